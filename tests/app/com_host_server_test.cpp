// The program and the CAD in two processes over real COM: vorn-host-server serves the sample
// drawing, the form finds it through GetActiveObject by its ProgID, the studies run across
// the process boundary (every object-model call marshalled), and the server saves on request.
// The saved drawing must be the one the same session gives on the drawing host inside this
// process; with VORN_COM_E2E_SAVED set it is also copied there, for scripts/com-e2e-compare to
// hold it against vorn-batch's drawing on Linux.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/data_folders.h"
#include "app/file_io.h"
#include "app/ini_file.h"
#include "app/main_form.h"
#include "app/shell.h"
#include "cad/com/com_dispatch.h"
#include "cad/com/com_server.h"
#include "cad/com/com_session.h"
#include "cad/com/host_server_identity.h"
#include "cad/dispatch/dispatch_marshal.h"
#include "cad/dispatch/dispatch_objects.h"
#include "cad/dispatch/served_objects.h"
#include "study_sequence.h"
#include "test_files.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using cad::dispatch::DispatchArgument;
using cad::dispatch::DispatchObjectPtr;
using cad::dispatch::InvokeKind;
using vorn::testing::TempFolder;
using vorn::testing::WriteFile;

const fs::path kServer = VORN_HOST_SERVER;
const fs::path kSample = fs::path(VORN_SOURCE_DIR) / "examples" / "sample_site.dxf";

// One run of the server program; ended by force if it outlives the test.
class ServerProcess {
 public:
  explicit ServerProcess(const std::vector<fs::path>& args) {
    std::wstring line = L"\"" + kServer.wstring() + L"\"";
    for (const fs::path& arg : args) line += L" \"" + arg.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process_)) {
      ADD_FAILURE() << "cannot start " << kServer << " (error " << GetLastError() << ")";
    }
  }
  ~ServerProcess() {
    if (process_.hProcess == nullptr) return;
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(process_.hProcess, 99);
      WaitForSingleObject(process_.hProcess, INFINITE);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // The exit code once the process has ended within the time, else nothing.
  std::optional<DWORD> ExitCode(DWORD milliseconds) const {
    if (process_.hProcess == nullptr ||
        WaitForSingleObject(process_.hProcess, milliseconds) != WAIT_OBJECT_0) {
      return std::nullopt;
    }
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }

 private:
  PROCESS_INFORMATION process_{};
};

class HostServer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const ServerProcess registration({"/regserver"});
    ASSERT_EQ(registration.ExitCode(60000), 0u) << "the server could not register itself";
  }

  // The server on the sample drawing with these picks, once it is in the running object table.
  std::unique_ptr<ServerProcess> StartServer(const char* picks) {
    const fs::path script = temp / "picks.txt";
    WriteFile(script, picks);
    auto server = std::make_unique<ServerProcess>(std::vector<fs::path>{"--script", script, kSample});
    for (int i = 0; i < 600 && !com.Connector().HasActiveObject(cad::com::kHostServerProgId); ++i) {
      if (server->ExitCode(0)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(com.Connector().HasActiveObject(cad::com::kHostServerProgId))
        << "the server did not appear in the running object table";
    return server;
  }

  // The form as the Windows program makes it, its target the server.
  std::unique_ptr<TForm1> StartForm() {
    shell.executable = temp / "bin" / "vorn.exe";
    fs::create_directories(temp / "bin");
    auto form = std::make_unique<TForm1>(
        shell, DataFolders(temp / "bin", {}, ProbeFolderWritable),
        CadEnvironment{com.Connector(), com.Windows(), clock, &com.FilterRegistry(),
                       com.FilterHandle()});
    IniFile settings = testing::StudySettings();
    settings.WriteString("Target", "ProgID", cad::com::kHostServerProgId);
    form->FormCreate(settings);
    EXPECT_EQ(form->TargetProgID, cad::com::kHostServerProgId);
    return form;
  }

  static DispatchObjectPtr Member(const DispatchObjectPtr& object, const char* member) {
    std::vector<DispatchArgument> none;
    return cad::dispatch::ToObject(object->Invoke(InvokeKind::kPropertyGet, member, none), member);
  }

  TempFolder temp;
  cad::com::ComSession com;
  cad::SystemClock clock;
  RecordingShell shell;
};

TEST_F(HostServer, TheStudiesAcrossTheProcessBoundaryDrawWhatTheHostDrawsInProcess) {
  auto server = StartServer(testing::StudyPicks());
  {
    auto form = StartForm();
    testing::RunStudies(*form, shell);
  }
  const fs::path saved = temp / "saved over COM.dxf";
  {
    cad::com::ComRunningObjects running;
    const DispatchObjectPtr app = running.GetActiveObject(cad::com::kHostServerProgId);
    std::vector<DispatchArgument> path{{PathUtf8(saved), false}};
    Member(app, "ActiveDocument")->Invoke(InvokeKind::kMethod, "SaveAs", path);
    std::vector<DispatchArgument> none;
    app->Invoke(InvokeKind::kMethod, "Quit", none);
  }
  EXPECT_EQ(server->ExitCode(30000), 0u) << "the server did not end after Quit";

  const std::string overCom = vorn::testing::ReadFile(saved);
  const std::string inProcess = testing::SessionOnHost(temp / "in-process");
  EXPECT_GT(overCom.size(), vorn::testing::ReadFile(kSample).size() + 100000);
  EXPECT_EQ(testing::FirstDifference(overCom, inProcess), "");
  if (const char* copy = std::getenv("VORN_COM_E2E_SAVED")) {
    fs::copy_file(saved, Utf8Path(copy), fs::copy_options::overwrite_existing);
  }
}

// The CAD's process ends while the sky diagram waits for the user's point: the command ends
// with its failure message instead of waiting for an answer that never comes.
TEST_F(HostServer, ACadThatDiesMidCommandEndsTheCommandWithAMessage) {
  auto server = StartServer("select-layer 建物\nexit\n");
  auto form = StartForm();
  form->Button2Click();
  ASSERT_FALSE(form->workspace.BuildingEdges.empty());
  form->Button8Click();
  EXPECT_EQ(server->ExitCode(30000), 3u);
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0].caption, "Vorn2023");
  EXPECT_FALSE(shell.messages[0].text.empty());
  // A later command does not wait either, whatever the running object table still holds.
  form->Button3Click();
  EXPECT_LE(shell.messages.size(), 2u);
}

// The served objects behind IDispatch in this process, called through real VARIANTs: answers,
// out arguments, and failures with the server's own text.
TEST_F(HostServer, TheServedObjectsAnswerThroughIDispatch) {
  cad::host::ScriptedInteraction user;
  cad::host::DxfDrawingFiles files;
  cad::host::DrawingHost host(user, files);
  host.Open(kSample);
  auto* served = new cad::com::ComServedObject(cad::dispatch::ServeApplication(host.Application()));
  const auto object = std::make_shared<cad::com::ComDispatchObject>(served);
  served->Release();
  const auto document = cad::dispatch::WrapApplication(object)->ActiveDocument();

  EXPECT_EQ(document->ModelSpace()->Count(), static_cast<int>(host.Document().modelSpace.size()));
  const std::string handle = host.Document().modelSpace.front().entity.common.handle;
  user.Entity(handle, {1.5, 2.5, 0});
  const cad::PickedEntity picked = document->Utility()->GetEntity("pick");
  EXPECT_EQ(picked.entity->Handle(), handle);
  EXPECT_EQ(picked.pickPoint.y, 2.5);

  try {
    document->ObjectIDToObject(987654321);
    ADD_FAILURE() << "an unknown object ID was answered";
  } catch (const cad::CadError& e) {
    const std::string text = e.what();
    EXPECT_EQ(text.rfind("Document.ObjectIDToObject: ", 0), 0u) << text;
    EXPECT_NE(text.find("0x80020009"), std::string::npos) << text;
  }
  std::vector<DispatchArgument> none;
  try {
    object->Invoke(InvokeKind::kMethod, "NoSuchMember", none);
    ADD_FAILURE() << "an unknown member was answered";
  } catch (const cad::dispatch::DispatchFailure& failure) {
    // Refused by name already, before any call, as AutoCAD's objects do.
    EXPECT_EQ(static_cast<uint32_t>(failure.hresult()), 0x80020006u);  // DISP_E_UNKNOWNNAME
  }
}

}  // namespace
}  // namespace vorn
