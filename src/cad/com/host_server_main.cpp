// vorn-host-server: the drawing host as an out-of-process automation server, a stand-in CAD
// over real COM for the tests and for users without a CAD.
//
//   vorn-host-server /regserver | /unregserver      (per user, no administrator rights)
//   vorn-host-server [--script PICKS.txt] [DRAWING.dxf]
//
// It opens the drawing (or starts a new one), publishes its application object in the running
// object table under its ProgID and serves until a client calls Application.Quit; a client
// saves with Document.SaveAs(path). The user's picks come from the script
// (interaction_script.h); the command echo goes to the console.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <objbase.h>
#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cad/com/com_server.h"
#include "cad/com/com_text.h"
#include "cad/com/host_server_identity.h"
#include "cad/dispatch/served_objects.h"
#include "cad/host/drawing_files.h"
#include "cad/host/drawing_host.h"
#include "cad/host/interaction_script.h"
#include "vorn/version.h"

namespace {

namespace fs = std::filesystem;
using namespace vorn::cad;
using vorn::TAcadPoint;

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitBadArguments = 2;
// The exit code of a script's "exit": the process ends as a killed CAD would, mid-call.
constexpr UINT kExitScripted = 3;

std::vector<std::string> Utf8Arguments() {
  int count = 0;
  const std::unique_ptr<LPWSTR, decltype(&LocalFree)> argv(
      CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree);
  std::vector<std::string> args;
  for (int i = 1; argv && i < count; ++i) args.push_back(com::WideToUtf8(argv.get()[i]));
  return args;
}

fs::path PathOf(const std::string& utf8) { return fs::path(com::Utf8ToWide(utf8)); }

struct ServerOptions {
  std::string drawing;
  std::string script;
};

// The script's answers in order; at its "exit" the process ends without a word, as a CAD
// that crashes or is killed while the caller waits for it.
class ScriptedPicks final : public host::Interaction {
 public:
  explicit ScriptedPicks(host::InteractionScript script) : script_(std::move(script)) {}

  std::optional<host::SelectionAnswer> SelectObjects(const std::string& prompt) override {
    Next();
    return script_.answers.SelectObjects(prompt);
  }
  std::optional<TAcadPoint> GetPoint(const std::string& prompt,
                                     const std::optional<TAcadPoint>& base) override {
    Next();
    return script_.answers.GetPoint(prompt, base);
  }
  std::optional<double> GetAngle(const std::string& prompt,
                                 const std::optional<TAcadPoint>& base) override {
    Next();
    return script_.answers.GetAngle(prompt, base);
  }
  std::optional<host::EntityAnswer> GetEntity(const std::string& prompt) override {
    Next();
    return script_.answers.GetEntity(prompt);
  }
  std::optional<TAcadPoint> GetInsertionPoint(const std::string& blockName,
                                              const std::string& prompt) override {
    Next();
    return script_.answers.GetInsertionPoint(blockName, prompt);
  }

 private:
  void Next() {
    if (script_.exitAfter && answered_ == *script_.exitAfter) {
      std::cout << "vorn-host-server: the script ends the program here" << std::endl;
      TerminateProcess(GetCurrentProcess(), kExitScripted);
    }
    ++answered_;
  }

  host::InteractionScript script_;
  std::size_t answered_ = 0;
};

host::InteractionScript ReadScript(const std::string& path) {
  if (path.empty()) return {};
  std::ifstream in(PathOf(path), std::ios::binary);
  if (!in) throw CadError("cannot read the script " + path);
  std::ostringstream text;
  text << in.rdbuf();
  try {
    return host::ParseInteractionScript(text.str());
  } catch (const CadError& e) {
    throw CadError(path + ": " + e.what());
  }
}

// Serves the drawing until a client calls Application.Quit.
int Serve(const ServerOptions& options) {
  host::InteractionScript script = ReadScript(options.script);
  const auto view = script.view;
  ScriptedPicks picks(std::move(script));
  host::DxfDrawingFiles files;
  host::DrawingHost host(picks, files);
  if (options.drawing.empty()) {
    host.NewDrawing();
  } else {
    host.Open(PathOf(options.drawing));
  }
  host.SetView(view);
  host.SetPromptListener([](const std::string& text) { std::cout << text << std::flush; });

  dispatch::ServedProgramActions actions;
  actions.saveAs = [&host](const std::string& path) {
    host.SaveAs(PathOf(path));
    std::cout << "vorn-host-server: saved " << path << std::endl;
  };
  actions.quit = [] { PostQuitMessage(0); };
  auto* application =
      new com::ComServedObject(dispatch::ServeApplication(host.Application(), std::move(actions)));
  {
    const com::PublishedObject published(com::kHostServerClassId, application);
    std::cout << "vorn-host-server: serving " << com::kHostServerProgId << std::endl;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  // Clients that still hold objects get disconnected rather than kept waiting.
  CoDisconnectObject(application, 0);
  application->Release();
  return kExitSuccess;
}

// Per user; and, where the system does not look at per-user classes (Wine's COM reads only
// the machine's), machine-wide too, so that clients find the ProgID either way.
int Register(bool add) {
  using com::RegistryScope;
  const char* progId = com::kHostServerProgId;
  if (!add) {
    com::UnregisterLocalServer(RegistryScope::kUser, com::kHostServerClassId, progId);
    try {
      com::UnregisterLocalServer(RegistryScope::kMachine, com::kHostServerClassId, progId);
    } catch (const CadError&) {
      // Without administrator rights there is nothing machine-wide of ours to remove either.
    }
    std::cout << "vorn-host-server: unregistered " << progId << std::endl;
    return kExitSuccess;
  }
  wchar_t program[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  com::RegisterLocalServer(RegistryScope::kUser, com::kHostServerClassId, progId,
                           com::kHostServerDescription, fs::path(program));
  std::cout << "vorn-host-server: registered " << progId << " for this user" << std::endl;
  CLSID found{};
  if (FAILED(CLSIDFromProgID(com::Utf8ToWide(progId).c_str(), &found))) {
    com::RegisterLocalServer(RegistryScope::kMachine, com::kHostServerClassId, progId,
                             com::kHostServerDescription, fs::path(program));
    std::cout << "vorn-host-server: this system reads only machine-wide classes; registered "
              << progId << " there too" << std::endl;
  }
  return kExitSuccess;
}

bool IsSwitch(const std::string& arg, const char* name) {
  if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-')) return false;
  std::string rest = arg.substr(arg[1] == '-' ? 2 : 1);
  for (char& c : rest) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return rest == name;
}

int Run(const std::vector<std::string>& args) {
  ServerOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (IsSwitch(arg, "regserver")) return Register(true);
    if (IsSwitch(arg, "unregserver")) return Register(false);
    if (IsSwitch(arg, "version")) {
      std::cout << "vorn-host-server " << vorn::kVersion << std::endl;
      return kExitSuccess;
    }
    if (IsSwitch(arg, "embedding")) continue;  // started by COM for a client
    if (IsSwitch(arg, "script") && i + 1 < args.size()) {
      options.script = args[++i];
    } else if (!arg.empty() && arg[0] != '-' && arg[0] != '/' && options.drawing.empty()) {
      options.drawing = arg;
    } else {
      std::cerr << "vorn-host-server: unknown argument " << arg << "\n"
                << "usage: vorn-host-server /regserver | /unregserver | "
                   "[--script PICKS.txt] [DRAWING.dxf]\n";
      return kExitBadArguments;
    }
  }
  return Serve(options);
}

}  // namespace

int main() {
  SetConsoleOutputCP(CP_UTF8);
  const HRESULT initialised = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(initialised)) {
    std::cerr << "vorn-host-server: COM cannot be initialised: " << com::SystemMessage(initialised)
              << "\n";
    return kExitFailure;
  }
  int status = kExitFailure;
  try {
    status = Run(Utf8Arguments());
  } catch (const std::exception& e) {
    std::cerr << "vorn-host-server: " << e.what() << "\n";
  }
  CoUninitialize();
  return status;
}
