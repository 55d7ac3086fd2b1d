// The form as vorn.exe starts it: behind it the COM session of the window thread, the desktop's
// own windows for the command-line path, and no CAD of the chosen kind running. The commands
// then draw nothing and neither crash nor wait, and the form's message filter is the thread's
// while the form lives.
#include <objbase.h>

#include "app/cad_command.h"
#include "app/data_folders.h"
#include "cad/com/com_session.h"
#include "cad/command_line_win32.h"
#include "desktop_check.h"
#include "window_fixture.h"

namespace vorn::testing {
namespace {

// The message filter the thread has now, left in place.
std::uintptr_t CurrentMessageFilter() {
  IMessageFilter* current = nullptr;
  if (FAILED(CoRegisterMessageFilter(nullptr, &current))) return 0;
  IMessageFilter* ours = nullptr;
  CoRegisterMessageFilter(current, &ours);
  if (current != nullptr) current->Release();
  return reinterpret_cast<std::uintptr_t>(current);
}

TEST(Win32WithoutCad, CommandsDoNothingWhenNoCadOfTheKindRuns) {
  TempFolder temp;
  std::filesystem::create_directories(temp.path() / "bin");
  TestShell shell(temp.path());
  cad::com::ComSession session;
  const std::unique_ptr<cad::WindowSystem> desktop = cad::MakeWin32WindowSystem();
  cad::SystemClock clock;
  TForm1 form(shell, DataFolders::FromShell(shell),
              CadEnvironment{session.Connector(), session.Windows(), clock,
                             &session.FilterRegistry(), session.FilterHandle(), desktop.get()});
  form.FormCreate();
  EXPECT_EQ(CurrentMessageFilter(), session.FilterHandle());

  std::unique_ptr<win32::FormWindow> window;
  try {
    window = std::make_unique<win32::FormWindow>(form);
  } catch (const std::runtime_error&) {
    form.FormDestroy();
    VORN_SKIP_WITHOUT_DESKTOP("no display to create windows on");
  }
  shell.SetMainWindow(window->Handle(), [&window] { window->Refresh(); });
  window->Show();
  // The pick asks the CAD first and, with none, says so once and leaves everything as it was.
  SendMessageW(window->Control("Button2"), BM_CLICK, 0, 0);
  EXPECT_EQ(shell.messages, std::vector<std::string>{"Vorn2023: " + NoCadMessage(form)});
  EXPECT_NE(shell.messages[0].find(form.TargetProgID), std::string::npos);
  EXPECT_TRUE(form.workspace.BuildingEdges.empty());
  EXPECT_FALSE(form.Button3.Enabled);
  EXPECT_FALSE(IsWindowEnabled(window->Control("Button3")));

  // Every other command as if a building had been picked before: each ends without drawing
  // (the form's own checks of its boxes may still speak), and none hangs or leaves the window
  // minimised or the commands held.
  const std::vector<std::string> commands = {
      "Button3",  "Button4",  "Button5",  "Button6",      "Button8",     "Button9",
      "Button11", "Button12", "Button16", "Button20",     "Button21",    "Button22",
      "Button18", "Button24", "Button19", "SpeedButton1", "SpeedButton8"};
  for (const std::string& name : commands) {
    (form.*std::get<TButton TForm1::*>(FindFormControl(name)->member)).Enabled = true;
  }
  window->Refresh();
  for (const std::string& name : commands) {
    SCOPED_TRACE(name);
    SendMessageW(window->Control(name), BM_CLICK, 0, 0);
  }
  // The window is back in its normal state, ready for the next command.
  EXPECT_TRUE(shell.IsMainWindowNormal());
  EXPECT_FALSE(form.CommandsHeld());

  window.reset();
  form.FormDestroy();
  EXPECT_NE(CurrentMessageFilter(), session.FilterHandle());
}

}  // namespace
}  // namespace vorn::testing
