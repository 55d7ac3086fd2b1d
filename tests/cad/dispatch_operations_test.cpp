// The CAD operations over the dispatch layer: the sequence of object-model calls a real CAD
// receives, member by member, for the housekeeping every drawing command does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/cad_operations.h"
#include "cad_fakes.h"
#include "scripted_cad.h"

namespace vorn::cad::testing {
namespace {

class DispatchOperations : public ::testing::Test {
 protected:
  CadLink Link(const std::string& progId) { return CadLink{progId, windows, clock, messages}; }

  ScriptedCad cad;
  RecordingWindows windows;
  FakeClock clock;
  RecordingMessages messages;
};

TEST_F(DispatchOperations, LastObjectIdIsThatOfTheLastEntityOfModelSpace) {
  cad.modelSpace->Returns("Count", int32_t{3});
  cad.entity->Returns("ObjectID", int64_t{0x7FF6AB001122});
  EXPECT_EQ(GetLastObjectID(*cad.Doc()), int64_t{0x7FF6AB001122});
  EXPECT_EQ(cad.log.Texts(), (std::vector<std::string>{
                                 "Document.ModelSpace",
                                 "ModelSpace.Count",
                                 "ModelSpace.Item(I4 2)",
                                 "Entity.ObjectID",
                             }));
}

TEST_F(DispatchOperations, AnEmptyOrRefusingModelSpaceGivesNoId) {
  cad.modelSpace->Returns("Count", int32_t{0});
  EXPECT_EQ(GetLastObjectID(*cad.Doc()), 0);
  EXPECT_EQ(cad.log.Last(), "ModelSpace.Count");
  cad.modelSpace->Fails("Count", dispatch::kDispException, "Call was rejected by callee");
  EXPECT_EQ(GetLastObjectID(*cad.Doc()), 0);
  TAcadPoint at;
  EXPECT_FALSE(ExplodeLastBlockRef(*cad.Doc(), "VORN_1", at));
}

TEST_F(DispatchOperations, TheHiddenLinetypeIsLoadedFromTheFileOfTheCadKind) {
  int count = 1;
  cad.linetypes->On("Count", [&count](auto) { return DispatchValue(int32_t{count}); });
  cad.linetype->On("Name", [&count](auto) {
    return DispatchValue(std::string(count == 1 ? "Continuous" : "HIDDEN2"));
  });
  cad.linetypes->On("Load", [&count](auto) {
    ++count;
    return DispatchValue{};
  });
  EXPECT_EQ(LoadHiddenLinetype(*cad.App(), Link("AutoCAD.Application.24")), "HIDDEN2");
  EXPECT_EQ(cad.log.Texts(), (std::vector<std::string>{
                                 "Application.ActiveDocument",
                                 "Document.Linetypes",
                                 "Linetypes.Count",
                                 "Linetypes.Item(I4 0)",
                                 "Linetype.Name",
                                 "Linetypes.Load(BSTR \"HIDDEN2\", BSTR \"acadiso.lin\")",
                                 "Linetypes.Count",
                                 "Linetypes.Item(I4 1)",
                                 "Linetype.Name",
                             }));
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DispatchOperations, ALoadTheCadRefusesShowsTheLinetypeMessage) {
  cad.linetypes->Returns("Count", int32_t{0});
  cad.linetypes->Fails("Load", dispatch::kDispException, "File not found");
  cad.application->Returns("HWND", int32_t{99});
  EXPECT_EQ(LoadHiddenLinetype(*cad.App(), Link("BricscadApp.AcadApplication")), "");
  EXPECT_EQ(messages.shown, (std::vector<std::string>{kLinetypeLoadError}));
  EXPECT_EQ(windows.calls, (std::vector<std::string>{"SetForegroundWindow 99"}));
}

TEST_F(DispatchOperations, AZwcadIsAskedForItsOwnStateOnceAndItIsPolledUntilIdle) {
  int polls = 0;
  cad.state->On("IsQuiescent", [&polls](auto) { return DispatchValue(++polls >= 3); });
  WaitCadIdle(*cad.App(), 100, Link("ZWCAD.Application"));
  EXPECT_EQ(cad.log.Texts(),
            (std::vector<std::string>{"Application.GetZcadState()", "State.IsQuiescent",
                                      "State.IsQuiescent", "State.IsQuiescent"}));
}

TEST_F(DispatchOperations, AGstarcadProgIdWaitsOnGetGcadState) {
  cad.state->Returns("IsQuiescent", true);
  WaitCadIdle(*cad.App(), 100, Link("GStarCAD.Application.26"));
  EXPECT_EQ(cad.log.Texts(),
            (std::vector<std::string>{"Application.GetGcadState()", "State.IsQuiescent"}));
}

TEST_F(DispatchOperations, ACadWithoutTheGuessedMemberIsAskedTheOthers) {
  ScriptedCad gstar;
  gstar.application->Fails("GetAcadState", dispatch::kDispUnknownName, "Unknown name");
  gstar.application->Fails("GetZcadState", dispatch::kDispUnknownName, "Unknown name");
  gstar.state->Returns("IsQuiescent", true);
  WaitCadIdle(*gstar.App(), 100, Link("SomeCad.Application"));
  EXPECT_EQ(gstar.log.Texts(),
            (std::vector<std::string>{"Application.GetAcadState()", "Application.GetZcadState()",
                                      "Application.GetGcadState()", "State.IsQuiescent"}));
}

TEST_F(DispatchOperations, ActivationReadsTheWindowHandleAsA64BitValue) {
  cad.application->Returns("HWND", int64_t{0x100000010});
  windows.iconic = true;
  ActivateCad(*cad.App(), Link("AutoCAD.Application"));
  EXPECT_EQ(windows.calls,
            (std::vector<std::string>{"OpenIcon 4294967312", "SetForegroundWindow 4294967312",
                                      "EscDown", "EscUp"}));
}

}  // namespace
}  // namespace vorn::cad::testing
