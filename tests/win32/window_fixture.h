// The Win32 main window over a started form, a Win32 shell whose program lives in a temporary
// folder, and the built-in drawing host behind the form. Without a display (Wine without X)
// no window can be created and the tests skip.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/data_folders.h"
#include "app/form_fixture.h"
#include "desktop_check.h"
#include "win32/form_window.h"
#include "win32/wide_text.h"
#include "win32/win32_shell.h"

namespace vorn::testing {

// The Win32 shell with messages recorded instead of shown, and the user's own settings kept
// out of the tests.
class TestShell final : public win32::Win32Shell {
 public:
  explicit TestShell(const std::filesystem::path& root) : root_(root) {}

  void ShowMessage(std::string_view caption, std::string_view text) override {
    messages.push_back(std::string(caption) + ": " + std::string(text));
  }
  std::filesystem::path ExecutablePath() const override { return root_ / "bin" / "vorn.exe"; }
  std::optional<std::string> Environment(std::string_view name) const override {
    if (name == "APPDATA") return (root_ / "appdata").string();
    if (name == "HOME") return (root_ / "home").string();
    return std::nullopt;
  }

  // Runs inside each pass of event processing, as a user's input during a run arrives.
  void ProcessMessages() override {
    win32::Win32Shell::ProcessMessages();
    if (onProcessMessages) onProcessMessages();
  }

  std::vector<std::string> messages;
  std::function<void()> onProcessMessages;

 private:
  std::filesystem::path root_;
};

class Win32WindowTest : public ::testing::Test {
 protected:
  Win32WindowTest() : shell(temp.path()) {
    std::filesystem::create_directories(temp.path() / "bin");
  }

  std::unique_ptr<TForm1> NewForm() {
    auto form = std::make_unique<TForm1>(shell, DataFolders::FromShell(shell), cad.Environment());
    form->FormCreate();
    return form;
  }

  // The form started and its window shown, as a user sees it; false without a display.
  bool Start() {
    form = NewForm();
    try {
      window = std::make_unique<win32::FormWindow>(*form);
    } catch (const std::runtime_error&) {
      return false;
    }
    shell.SetMainWindow(
        window->Handle(), [this] { window->Refresh(); },
        [this](MSG& message) { return window->PreTranslate(message); });
    window->Show();
    win32::PumpWaitingMessages();
    return true;
  }

  HWND Control(const std::string& name) const {
    HWND control = window->Control(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  std::string Text(const std::string& name) const {
    return win32::ToUtf8(win32::WindowText(Control(name)));
  }
  void SetText(const std::string& name, const std::string& text) const {
    SendMessageW(Control(name), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(win32::ToWide(text).c_str()));
  }
  // Types characters into a box one by one, as the keyboard does.
  void Type(const std::string& name, std::u32string_view keys) const {
    for (const char32_t key : keys) SendMessageW(Control(name), WM_CHAR, key, 0);
  }
  void Click(HWND button) const { SendMessageW(button, BM_CLICK, 0, 0); }
  void Click(const std::string& name) const { Click(Control(name)); }
  bool Enabled(const std::string& name) const { return IsWindowEnabled(Control(name)) != FALSE; }
  bool Checked(HWND button) const { return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

  TempFolder temp;
  TestShell shell;
  std::vector<std::string> calls;
  TestCad cad{calls};
  std::unique_ptr<TForm1> form;
  std::unique_ptr<win32::FormWindow> window;
};

#define VORN_START_WINDOW() \
  if (!Start()) VORN_SKIP_WITHOUT_DESKTOP("no display to create windows on")

}  // namespace vorn::testing
