#include "win32/win32_shell.h"

#include <chrono>
#include <vector>

#include "cad/com/win32_desktop.h"
#include "win32/target_cad_window.h"
#include "win32/wide_text.h"

namespace vorn::win32 {

namespace {

std::filesystem::path ModulePath() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) return std::filesystem::path(std::wstring(path.data(), length));
    path.resize(path.size() * 2);
  }
}

}  // namespace

void PumpWaitingMessages(const std::function<bool(MSG&)>& preTranslate) {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    if (preTranslate && preTranslate(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

Win32Shell::Win32Shell() : executable_(ModulePath()) {}

void Win32Shell::SetMainWindow(HWND window, std::function<void()> refresh,
                               std::function<bool(MSG&)> preTranslate) {
  mainWindow_ = window;
  refresh_ = std::move(refresh);
  preTranslate_ = std::move(preTranslate);
}

void Win32Shell::ShowMessage(std::string_view caption, std::string_view text) {
  pumpDue_ = true;
  MessageBoxW(mainWindow_, ToWide(text).c_str(), ToWide(caption).c_str(), MB_OK | MB_TASKMODAL);
}

void Win32Shell::MinimizeMainWindow() {
  pumpDue_ = true;
  if (mainWindow_ != nullptr)
    cad::com::Win32MainWindow(reinterpret_cast<int64_t>(mainWindow_)).Minimize();
}

void Win32Shell::RestoreMainWindow() {
  pumpDue_ = true;
  if (mainWindow_ == nullptr) return;
  cad::com::Win32MainWindow(reinterpret_cast<int64_t>(mainWindow_)).Restore();
  SetForegroundWindow(mainWindow_);
}

bool Win32Shell::IsMainWindowNormal() const {
  return mainWindow_ == nullptr ||
         cad::com::Win32MainWindow(reinterpret_cast<int64_t>(mainWindow_)).IsNormal();
}

void Win32Shell::ProcessMessages() {
  // A run calls this at every step of its loops, thousands of times a second; the window needs
  // a refresh and the stop button a look only as often as a person can notice.
  const auto now = std::chrono::steady_clock::now();
  if (pumpDue_ || now - lastPump_ >= kPumpInterval) {
    pumpDue_ = false;
    lastPump_ = now;
    if (refresh_) refresh_();
    PumpWaitingMessages(preTranslate_);
  }
}

void Win32Shell::SetClipboardText(std::string_view text) {
  const std::wstring wide = ToWide(text);
  // Another program may hold the clipboard for a moment.
  bool opened = false;
  for (int attempt = 0; attempt < 10 && !opened; ++attempt) {
    opened = OpenClipboard(mainWindow_) != FALSE;
    if (!opened) ::Sleep(20);
  }
  if (!opened) return;
  EmptyClipboard();
  const size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    if (void* target = GlobalLock(memory)) {
      std::copy(wide.c_str(), wide.c_str() + wide.size() + 1, static_cast<wchar_t*>(target));
      GlobalUnlock(memory);
      if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
    } else {
      GlobalFree(memory);
    }
  }
  CloseClipboard();
}

void Win32Shell::Sleep(int milliseconds) {
  if (milliseconds > 0) ::Sleep(static_cast<DWORD>(milliseconds));
}

ScreenSize Win32Shell::Screen() const {
  return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

std::optional<std::string> Win32Shell::Environment(std::string_view name) const {
  const std::wstring key = ToWide(name);
  const DWORD size = GetEnvironmentVariableW(key.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(key.c_str(), value.data(), size);
  value.resize(length);
  return ToUtf8(value);
}

bool Win32Shell::IsFolderWritable(const std::filesystem::path& folder) const {
  return ProbeFolderWritable(folder);
}

void Win32Shell::PlaceTopMost() {
  if (mainWindow_ != nullptr) {
    cad::com::Win32MainWindow(reinterpret_cast<int64_t>(mainWindow_)).PlaceTopMost();
  }
}

void Win32Shell::ShowTargetCadDialog(TTargetCADForm& dialog) {
  RunTargetCadDialog(dialog, mainWindow_, font_);
}

}  // namespace vorn::win32
