# Runs vorn.exe --version, --quit-after-start and --page-pictures from a copy in a fresh folder
# and checks what it leaves: the version line, nine different PNG pictures (one per page) and the settings
# file written at shut-down.
# Without a display to create windows on it says so, which CTest counts as skipped.
if(NOT DEFINED ENV{DISPLAY} OR "$ENV{DISPLAY}" STREQUAL "")
  if(DEFINED ENV{VORN_DESKTOP_EXPECTED})
    message(FATAL_ERROR "no display to create windows on, though one is expected")
  endif()
  message("no display to create windows on")
  return()
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/pictures)
file(COPY ${VORN_EXE} DESTINATION ${WORK})
get_filename_component(exe_name ${VORN_EXE} NAME)

execute_process(COMMAND ${WINE} ${WORK}/${exe_name} --version OUTPUT_VARIABLE version
                RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0 OR NOT version MATCHES "^vorn [0-9]+\\.[0-9]+\\.[0-9]+\n$")
  message(FATAL_ERROR "--version gave ${status}: '${version}'")
endif()

# The installer's smoke test: the whole start-up and shut-down once, the settings written.
execute_process(COMMAND ${WINE} ${WORK}/${exe_name} --quit-after-start RESULT_VARIABLE status
                TIMEOUT 120)
if(NOT status EQUAL 0 OR NOT EXISTS ${WORK}/vorn.ini)
  message(FATAL_ERROR "--quit-after-start ended with ${status} or wrote no settings")
endif()
file(REMOVE ${WORK}/vorn.ini)

execute_process(COMMAND ${WINE} ${WORK}/${exe_name} --page-pictures pictures
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "--page-pictures ended with ${status}")
endif()
set(hashes "")
foreach(page RANGE 1 9)
  set(picture ${WORK}/pictures/main-page-${page}.png)
  if(NOT EXISTS ${picture})
    message(FATAL_ERROR "no picture of page ${page}")
  endif()
  file(READ ${picture} signature LIMIT 8 HEX)
  if(NOT signature STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "main-page-${page}.png is not a PNG file")
  endif()
  # Each picture shows its own page.
  file(SHA256 ${picture} hash)
  list(FIND hashes ${hash} earlier)
  if(NOT earlier EQUAL -1)
    message(FATAL_ERROR "the picture of page ${page} is the same as an earlier page's")
  endif()
  list(APPEND hashes ${hash})
endforeach()
if(NOT EXISTS ${WORK}/vorn.ini)
  message(FATAL_ERROR "the settings were not written beside the program")
endif()
