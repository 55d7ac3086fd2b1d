// Replacing a file's whole content so that a failed write never leaves half a file and never
// touches any other file of the user's.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace vorn {

// A file that could not be written whole; the DXF writer's DxfSaveError is this error.
class FileSaveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes `bytes` to a new temporary file beside `path` (a name that did not exist, created
// exclusively) and renames it over `path`. On failure the temporary file is removed, `path`
// is as it was, and FileSaveError names what failed.
void ReplaceFileContents(const std::filesystem::path& path, std::string_view bytes);

}  // namespace vorn
