// The drawing host served as automation objects (what vorn-host-server puts behind IDispatch)
// and driven back through the dispatch layer gives the very drawing the host gives when the
// form drives it directly.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "cad/dispatch/dispatch_objects.h"
#include "cad/dispatch/served_objects.h"
#include "cad/host/drawing_host.h"
#include "study_sequence.h"
#include "test_files.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using cad::dispatch::DispatchArgument;
using cad::dispatch::DispatchFailure;
using cad::dispatch::DispatchObjectPtr;
using cad::dispatch::InvokeKind;
using vorn::testing::TempFolder;

const fs::path kSample = fs::path(VORN_SOURCE_DIR) / "examples" / "sample_site.dxf";

TEST(ServedHost, TheStudiesThroughTheServedObjectsDrawWhatTheHostDrawsDirectly) {
  TempFolder temp;
  const std::string direct = testing::SessionOnHost(temp.path() / "direct", false);
  const std::string served = testing::SessionOnHost(temp.path() / "served", true);
  EXPECT_GT(direct.size(), vorn::testing::ReadFile(kSample).size() + 100000);
  EXPECT_EQ(testing::FirstDifference(direct, served), "");
}

class ServedObjects : public ::testing::Test {
 protected:
  ServedObjects() { host.Open(kSample); }

  DispatchObjectPtr Document() {
    std::vector<DispatchArgument> none;
    return *app->Invoke(InvokeKind::kPropertyGet, "ActiveDocument", none).Get<DispatchObjectPtr>();
  }

  cad::host::ScriptedInteraction user;
  cad::host::DxfDrawingFiles files;
  cad::host::DrawingHost host{user, files};
  std::string savedTo;
  bool quit = false;
  DispatchObjectPtr app = cad::dispatch::ServeApplication(
      host.Application(),
      {[this](const std::string& path) { savedTo = path; }, [this] { quit = true; }});
};

TEST_F(ServedObjects, UnknownMembersAndFailedCallsAnswerAsAnAutomationServerDoes) {
  std::vector<DispatchArgument> none;
  try {
    app->Invoke(InvokeKind::kMethod, "NoSuchMember", none);
    ADD_FAILURE() << "an unknown member was answered";
  } catch (const DispatchFailure& failure) {
    EXPECT_EQ(failure.hresult(), cad::dispatch::kDispUnknownName);
  }
  std::vector<DispatchArgument> id{{int64_t{987654321}, false}};
  try {
    Document()->Invoke(InvokeKind::kMethod, "ObjectIDToObject", id);
    ADD_FAILURE() << "an unknown object ID was answered";
  } catch (const DispatchFailure& failure) {
    EXPECT_EQ(failure.hresult(), cad::dispatch::kDispException);
    EXPECT_FALSE(failure.text().empty());
  }
}

TEST_F(ServedObjects, TheProgramsOwnMembersSaveAndQuit) {
  std::vector<DispatchArgument> path{{std::string("C:/out/site.dxf"), false}};
  Document()->Invoke(InvokeKind::kMethod, "saveas", path);
  EXPECT_EQ(savedTo, "C:/out/site.dxf");
  std::vector<DispatchArgument> none;
  app->Invoke(InvokeKind::kMethod, "Quit", none);
  EXPECT_TRUE(quit);
  // Without the program's actions the members do not exist.
  auto plain = cad::dispatch::ServeApplication(host.Application());
  EXPECT_THROW(plain->Invoke(InvokeKind::kMethod, "Quit", none), DispatchFailure);
}

// The picks answered through GetEntity's out arguments, as a COM client passes them.
TEST_F(ServedObjects, GetEntityAnswersThroughItsOutArguments) {
  const std::string handle = host.Document().modelSpace.front().entity.common.handle;
  user.Entity(handle, {1, 2, 0});
  std::vector<DispatchArgument> none;
  auto utility =
      *Document()->Invoke(InvokeKind::kPropertyGet, "Utility", none).Get<DispatchObjectPtr>();
  std::vector<DispatchArgument> args{
      {DispatchObjectPtr{}, true}, {cad::dispatch::DispatchValue{}, true}, {"pick", false}};
  utility->Invoke(InvokeKind::kMethod, "GetEntity", args);
  auto entity = cad::dispatch::WrapEntity(*args[0].value.Get<DispatchObjectPtr>());
  EXPECT_EQ(entity->Handle(), handle);
  EXPECT_EQ(*args[1].value.Get<std::vector<double>>(), (std::vector<double>{1, 2, 0}));
}

TEST_F(ServedObjects, GetAngleAndGetOrientationAreServedWithTheAngleBase) {
  auto document = cad::dispatch::WrapDocument(Document());
  document->SetVariable("ANGBASE", 1.5707963267948966);
  user.Angle(0.25).Angle(0.25);
  auto utility = document->Utility();
  EXPECT_NEAR(utility->GetAngle(std::nullopt, "a"), 0.25 - 1.5707963267948966 + 6.283185307179586,
              1e-12);
  EXPECT_DOUBLE_EQ(utility->GetOrientation(std::nullopt, "o"), 0.25);
}

}  // namespace
}  // namespace vorn
