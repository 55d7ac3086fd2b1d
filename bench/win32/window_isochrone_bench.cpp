// vorn-window-bench: how long the isochrones of the sample drawing take through vorn.exe's own
// window, against the same study through vorn-batch, on this machine (under Wine in the cross
// build). Both draw all 14 levels at the 30-second step of the winter solstice, 8:00 to 16:00,
// the building on the layer 建物.
//
//   vorn-window-bench VORN.EXE VORN-BATCH.EXE VORN-HOST-SERVER.EXE SAMPLE.dxf WORK-FOLDER
//
// vorn.exe runs from a copy in WORK-FOLDER with its settings beside it, its target the stand-in
// CAD vorn-host-server serving the sample; the clicks on 取得 and 等時間日影 are posted to its
// buttons as a user's would arrive. The window's time runs from the click on 等時間日影 until the
// button takes clicks again (the label "所要時間 : ..." then tells that the run drew);
// vorn-batch's is its whole process (reading the drawing and the pick included). Prints one line:
//
//   windows-bench: isochrones 14 levels at 30s: vorn.exe N s, vorn-batch M s
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <objbase.h>
#include <oleauto.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr wchar_t kServerProgId[] = L"Vorn.PCADHost.Application";
constexpr wchar_t kFormClass[] = L"VornForm1";
constexpr wchar_t kDialogClass[] = L"#32770";
constexpr auto kPoll = std::chrono::milliseconds(20);
constexpr auto kStartLimit = std::chrono::seconds(120);
constexpr auto kRunLimit = std::chrono::minutes(40);

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                      nullptr, nullptr);
  return text;
}

// The text the window system keeps for another program's window: no message that the busy
// program would have to answer.
std::wstring TextOf(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// A program started with its arguments; ended by force if it outlives the bench.
class Process {
 public:
  Process(const fs::path& program, const std::vector<std::wstring>& args,
          const fs::path& folder = {}) {
    std::wstring line = L"\"" + program.wstring() + L"\"";
    for (const std::wstring& arg : args) line += L" \"" + arg + L"\"";
    // The programs' own output (the server's command echo, the batch tool's report) would
    // mix with the bench's one line: it goes nowhere.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    quiet_ = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                         OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = quiet_;
    startup.hStdError = quiet_;
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &info_)) {
      CloseHandle(quiet_);
      throw std::runtime_error("cannot start " + Utf8(program.wstring()));
    }
  }
  ~Process() {
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(info_.hProcess, 99);
      WaitForSingleObject(info_.hProcess, 10000);
    }
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
    CloseHandle(quiet_);
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  DWORD Id() const { return info_.dwProcessId; }
  bool Ended(DWORD milliseconds = 0) const {
    return WaitForSingleObject(info_.hProcess, milliseconds) == WAIT_OBJECT_0;
  }
  DWORD ExitCode() const {
    DWORD code = 0;
    GetExitCodeProcess(info_.hProcess, &code);
    return code;
  }

 private:
  PROCESS_INFORMATION info_{};
  HANDLE quiet_ = INVALID_HANDLE_VALUE;
};

// Waits until the condition holds; false when the time ran out first.
bool WaitFor(const std::function<bool()>& condition, Clock::duration limit) {
  const auto end = Clock::now() + limit;
  while (!condition()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(kPoll);
  }
  return true;
}

IDispatch* RunningServer() {
  CLSID id;
  if (FAILED(CLSIDFromProgID(kServerProgId, &id))) return nullptr;
  IUnknown* unknown = nullptr;
  if (FAILED(GetActiveObject(id, nullptr, &unknown)) || unknown == nullptr) return nullptr;
  IDispatch* dispatch = nullptr;
  unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
  unknown->Release();
  return dispatch;
}

void QuitServer() {
  IDispatch* server = RunningServer();
  if (server == nullptr) return;
  LPOLESTR name = const_cast<LPOLESTR>(L"Quit");
  DISPID id = 0;
  if (SUCCEEDED(server->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id))) {
    DISPPARAMS none{};
    server->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr,
                   nullptr);
  }
  server->Release();
}

std::vector<HWND> TopWindowsOf(DWORD process, const wchar_t* windowClass) {
  struct Search {
    DWORD process;
    const wchar_t* windowClass;
    std::vector<HWND> found;
  } search{process, windowClass, {}};
  EnumWindows(
      [](HWND window, LPARAM data) {
        auto& s = *reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == s.process && ClassOf(window) == s.windowClass) s.found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The first child window of the class whose text begins with `text`.
HWND ChildWithText(HWND parent, const wchar_t* windowClass, const std::wstring& text) {
  struct Search {
    const wchar_t* windowClass;
    const std::wstring& text;
    HWND found;
  } search{windowClass, text, nullptr};
  EnumChildWindows(
      parent,
      [](HWND window, LPARAM data) {
        auto& s = *reinterpret_cast<Search*>(data);
        if (ClassOf(window) != s.windowClass) return TRUE;
        if (TextOf(window).rfind(s.text, 0) != 0) return TRUE;
        s.found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A message box of the program means the study did not run as it should.
void ThrowOnMessageBox(const Process& vorn) {
  for (HWND box : TopWindowsOf(vorn.Id(), kDialogClass)) {
    if (!IsWindowVisible(box)) continue;
    std::wstring text;
    EnumChildWindows(
        box,
        [](HWND child, LPARAM data) {
          if (ClassOf(child) == L"Static") *reinterpret_cast<std::wstring*>(data) += TextOf(child);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&text));
    throw std::runtime_error("vorn.exe said: " + Utf8(text));
  }
  if (vorn.Ended()) throw std::runtime_error("vorn.exe ended during the study");
}

void WriteSettings(const fs::path& file) {
  std::ofstream out(file, std::ios::binary);
  out << "[Common]\r\nkisetsu=0\r\n[Jikoku]\r\nkaishi=8.0\r\nowari=16.0\r\n[Touji]\r\n";
  for (int level = 0; level < 14; ++level) out << "chk" << level << "=1\r\n";
  out << "kankaku2=1\r\n[Target]\r\nProgID=Vorn.PCADHost.Application\r\n";
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The isochrones through vorn.exe's window against the served sample, in seconds.
double WindowRun(const fs::path& vornExe, const fs::path& server, const fs::path& sample,
                 const fs::path& work) {
  const fs::path folder = work / "vorn";
  fs::create_directories(folder);
  const fs::path exe = folder / "vorn.exe";
  fs::copy_file(vornExe, exe, fs::copy_options::overwrite_existing);
  WriteSettings(folder / "vorn.ini");
  {
    std::ofstream picks(work / "picks.txt", std::ios::binary);
    picks << "select-layer \xE5\xBB\xBA\xE7\x89\xA9\n";  // 建物
  }
  {
    const Process registration(server, {L"/regserver"});
    if (!registration.Ended(60000) || registration.ExitCode() != 0) {
      throw std::runtime_error("vorn-host-server could not register itself");
    }
  }
  Process cad(server, {L"--script", (work / "picks.txt").wstring(), sample.wstring()});
  if (!WaitFor(
          [] {
            IDispatch* running = RunningServer();
            if (running != nullptr) running->Release();
            return running != nullptr;
          },
          kStartLimit)) {
    throw std::runtime_error("vorn-host-server did not appear in the running object table");
  }
  Process vorn(exe, {}, folder);
  HWND form = nullptr;
  if (!WaitFor(
          [&] {
            const auto found = TopWindowsOf(vorn.Id(), kFormClass);
            form = found.empty() ? nullptr : found.front();
            return form != nullptr && IsWindowVisible(form);
          },
          kStartLimit)) {
    throw std::runtime_error("vorn.exe showed no window");
  }
  const HWND pick = ChildWithText(form, L"Button", L"\u53D6\u5F97");  // 取得
  const HWND isochrones = ChildWithText(form, L"Button", L"\u7B49\u6642\u9593\u65E5\u5F71");
  if (pick == nullptr || isochrones == nullptr) {
    throw std::runtime_error("vorn.exe's window has no 取得 or 等時間日影 button");
  }
  PostMessageW(pick, BM_CLICK, 0, 0);
  if (!WaitFor(
          [&] {
            ThrowOnMessageBox(vorn);
            return IsWindowEnabled(isochrones) != FALSE;
          },
          kStartLimit)) {
    throw std::runtime_error("the building pick did not end");
  }
  // The run holds the button from its start to its end.
  const auto start = Clock::now();
  PostMessageW(isochrones, BM_CLICK, 0, 0);
  if (!WaitFor([&] { return IsWindowEnabled(isochrones) == FALSE || vorn.Ended(); }, kStartLimit) ||
      !WaitFor(
          [&] {
            ThrowOnMessageBox(vorn);
            return IsWindowEnabled(isochrones) != FALSE;
          },
          kRunLimit)) {
    throw std::runtime_error("the isochrones did not end within the time allowed");
  }
  const double seconds = Seconds(Clock::now() - start);
  ThrowOnMessageBox(vorn);
  const std::wstring drawn = L"\u6240\u8981\u6642\u9593 : ";  // 所要時間
  if (ChildWithText(form, L"Static", drawn) == nullptr) {
    throw std::runtime_error("the isochrones ended without drawing");
  }
  PostMessageW(form, WM_CLOSE, 0, 0);
  vorn.Ended(30000);
  QuitServer();
  cad.Ended(30000);
  return seconds;
}

// The same study through vorn-batch, in seconds.
double BatchRun(const fs::path& batchExe, const fs::path& sample, const fs::path& work) {
  const fs::path folder = work / "batch";
  fs::create_directories(folder);
  const auto start = Clock::now();
  const Process batch(
      batchExe,
      {sample.wstring(), L"isochrones", L"--building-layer", L"\u5EFA\u7269", L"--season",
       L"winter", L"--hours", L"8-16/1", L"--levels",
       L"1.5,2.0,2.5,3.0,3.5,4.0,4.5,5.0,5.5,6.0,6.5,7.0,7.5,8.0", L"--set", L"Touji.kankaku2=1",
       L"--work-dir", folder.wstring(), L"-o", (folder / L"batch.dxf").wstring()});
  if (!batch.Ended(static_cast<DWORD>(std::chrono::milliseconds(kRunLimit).count()))) {
    throw std::runtime_error("vorn-batch did not end within the time allowed");
  }
  if (batch.ExitCode() != 0) {
    throw std::runtime_error("vorn-batch ended with " + std::to_string(batch.ExitCode()));
  }
  return Seconds(Clock::now() - start);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 6) {
    std::fputs(
        "usage: vorn-window-bench VORN.EXE VORN-BATCH.EXE VORN-HOST-SERVER.EXE SAMPLE.dxf "
        "WORK-FOLDER\n",
        stderr);
    return 2;
  }
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
  int status = 0;
  try {
    const fs::path work = argv[5];
    const double window = WindowRun(argv[1], argv[3], argv[4], work);
    const double batch = BatchRun(argv[2], argv[4], work);
    std::printf("windows-bench: isochrones 14 levels at 30s: vorn.exe %.1f s, vorn-batch %.1f s\n",
                window, batch);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vorn-window-bench: %s\n", e.what());
    status = 1;
  }
  CoUninitialize();
  return status;
}
