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

// The names a server refuses already in GetIDsOfNames, before any call, as AutoCAD's do.
TEST_F(ServedObjects, EachObjectTellsWhichNamesItHas) {
  EXPECT_TRUE(app->HasMember("ActiveDocument"));
  EXPECT_TRUE(app->HasMember("getgcadstate"));
  EXPECT_FALSE(app->HasMember("NoSuchMember"));
  EXPECT_FALSE(app->HasMember("SaveAs"));
  auto document = Document();
  EXPECT_TRUE(document->HasMember("SaveAs"));
  EXPECT_TRUE(document->HasMember("SetVariable"));
  EXPECT_FALSE(document->HasMember("Quit"));
  // Without the program's actions their members are not served.
  auto plain = cad::dispatch::ServeApplication(host.Application());
  EXPECT_FALSE(plain->HasMember("Quit"));
}

// Integer variables travel as VT_I2 both ways; SetVariable converts nothing.
TEST_F(ServedObjects, SystemVariablesKeepAutoCadsTypes) {
  using cad::dispatch::DispatchType;
  using cad::dispatch::DispatchValue;
  auto document = Document();
  auto get = [&](const char* name) {
    std::vector<DispatchArgument> args{{std::string(name), false}};
    return document->Invoke(InvokeKind::kMethod, "GetVariable", args).Type();
  };
  EXPECT_EQ(get("SNAPMODE"), DispatchType::kShort);
  EXPECT_EQ(get("INSUNITSDEFSOURCE"), DispatchType::kShort);
  EXPECT_EQ(get("DIMSCALE"), DispatchType::kDouble);
  EXPECT_EQ(get("CLAYER"), DispatchType::kString);
  EXPECT_EQ(get("LASTPOINT"), DispatchType::kDoubleArray);
  struct Case {
    const char* name;
    DispatchValue value;
    bool taken;
  };
  const Case cases[] = {
      {"SNAPMODE", int16_t{1}, true},
      {"SNAPMODE", int32_t{1}, false},
      {"SNAPMODE", 1.0, false},
      {"SNAPMODE", true, false},
      {"DIMSCALE", 2.0, true},
      {"DIMSCALE", int16_t{2}, false},
      {"CLAYER", std::string("0"), true},
      {"CLAYER", int16_t{0}, false},
      {"LASTPOINT", std::vector<double>{1, 2, 3}, true},
      {"LASTPOINT", std::vector<DispatchValue>{1.0, 2.0, 3.0}, false},
  };
  for (const Case& c : cases) {
    std::vector<DispatchArgument> args{{std::string(c.name), false}, {c.value, false}};
    if (c.taken) {
      EXPECT_NO_THROW(document->Invoke(InvokeKind::kMethod, "SetVariable", args))
          << c.name << " " << cad::dispatch::Describe(c.value);
    } else {
      EXPECT_THROW(document->Invoke(InvokeKind::kMethod, "SetVariable", args), DispatchFailure)
          << c.name << " " << cad::dispatch::Describe(c.value);
    }
  }
  EXPECT_EQ(std::get<int32_t>(host.Document().variables.at("SNAPMODE")), 1);
}

// Item takes "Integer or String": a table's record by its name, in any case.
TEST_F(ServedObjects, TablesFindTheirRecordsByName) {
  std::vector<DispatchArgument> none;
  auto layers =
      *Document()->Invoke(InvokeKind::kPropertyGet, "Layers", none).Get<DispatchObjectPtr>();
  const std::string name = host.Document().layers.back().name;
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::vector<DispatchArgument> byName{{lower, false}};
  auto layer = *layers->Invoke(InvokeKind::kMethod, "Item", byName).Get<DispatchObjectPtr>();
  EXPECT_EQ(*layer->Invoke(InvokeKind::kPropertyGet, "Name", none).Get<std::string>(), name);
  std::vector<DispatchArgument> missing{{std::string("NO SUCH LAYER"), false}};
  EXPECT_THROW(layers->Invoke(InvokeKind::kMethod, "Item", missing), DispatchFailure);
}

// "LightweightPolyline object: The variant has two elements."
TEST_F(ServedObjects, ALightweightPolylinesCoordinateHasTwoNumbers) {
  std::string handle;
  for (const auto& e : host.Document().modelSpace) {
    if (std::holds_alternative<dxf::LwPolyline>(e.entity.data)) handle = e.entity.common.handle;
  }
  ASSERT_FALSE(handle.empty());
  user.Entity(handle, {0, 0, 0});
  std::vector<DispatchArgument> none;
  auto utility =
      *Document()->Invoke(InvokeKind::kPropertyGet, "Utility", none).Get<DispatchObjectPtr>();
  std::vector<DispatchArgument> args{
      {DispatchObjectPtr{}, true}, {cad::dispatch::DispatchValue{}, true}, {"pick", false}};
  utility->Invoke(InvokeKind::kMethod, "GetEntity", args);
  auto entity = *args[0].value.Get<DispatchObjectPtr>();
  std::vector<DispatchArgument> first{{int16_t{0}, false}};
  const auto coordinate = entity->Invoke(InvokeKind::kPropertyGet, "Coordinate", first);
  ASSERT_NE(coordinate.Get<std::vector<double>>(), nullptr);
  EXPECT_EQ(coordinate.Get<std::vector<double>>()->size(), 2u);
  // Through the program's own wrapper it is still the vertex.
  const TAcadPoint vertex = cad::dispatch::WrapEntity(entity)->Coordinate(0);
  const auto* lw = [&]() -> const dxf::LwPolyline* {
    for (const auto& e : host.Document().modelSpace) {
      if (e.entity.common.handle == handle) return std::get_if<dxf::LwPolyline>(&e.entity.data);
    }
    return nullptr;
  }();
  ASSERT_NE(lw, nullptr);
  EXPECT_DOUBLE_EQ(vertex.x, lw->vertices.front().x);
  EXPECT_DOUBLE_EQ(vertex.y, lw->vertices.front().y);
}

}  // namespace
}  // namespace vorn
