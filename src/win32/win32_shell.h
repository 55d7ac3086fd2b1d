// The form model's Shell on Win32: message boxes owned by the main window, its minimise and
// restore around picks, a message pump for long runs that also brings the window up to date,
// the clipboard, the screen and the program's place.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "app/shell.h"

namespace vorn::win32 {

class Win32Shell : public Shell {
 public:
  static constexpr std::chrono::milliseconds kPumpInterval{50};

  Win32Shell();

  // The main window, how to bring it up to date with the form (called before pending
  // messages are handled, so a long run's progress shows) and how it handles the keyboard's
  // navigation in the message loop.
  void SetMainWindow(HWND window, std::function<void()> refresh,
                     std::function<bool(MSG&)> preTranslate = {});
  HWND MainWindow() const { return mainWindow_; }
  // The font of the main window, which its dialogs share.
  void SetFont(HFONT font) { font_ = font; }

  void ShowMessage(std::string_view caption, std::string_view text) override;
  void MinimizeMainWindow() override;
  void RestoreMainWindow() override;
  bool IsMainWindowNormal() const override;
  // Refreshes the window and handles the waiting messages, at most once per kPumpInterval;
  // the first call after the window was minimised or restored or a message shown always does.
  void ProcessMessages() override;
  void SetClipboardText(std::string_view text) override;
  void Sleep(int milliseconds) override;
  ScreenSize Screen() const override;
  std::filesystem::path ExecutablePath() const override { return executable_; }
  std::optional<std::string> Environment(std::string_view name) const override;
  bool IsFolderWritable(const std::filesystem::path& folder) const override;
  void PlaceTopMost() override;
  void ShowTargetCadDialog(TTargetCADForm& dialog) override;

 private:
  std::filesystem::path executable_;
  HWND mainWindow_ = nullptr;
  HFONT font_ = nullptr;
  std::function<void()> refresh_;
  std::function<bool(MSG&)> preTranslate_;
  std::chrono::steady_clock::time_point lastPump_{};
  bool pumpDue_ = true;
};

// Handles the messages waiting for this thread; a WM_QUIT among them is posted again for the
// program's own message loop. `preTranslate` may take a message first.
void PumpWaitingMessages(const std::function<bool(MSG&)>& preTranslate = {});

}  // namespace vorn::win32
