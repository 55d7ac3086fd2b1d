/*
 * Tests the CAD operations against two backends: the fakes from cad_fakes.h, whose calls record or
 * throw, and the in-memory DrawingHost that HostTest sets up with its app, doc, user and messages.
 * Each operation receives a CadLink that carries the ProgID together with the window, clock and
 * message services. FakeClock only adds up the time it is asked to sleep, so waits finish at once
 * and their exact sleep sequence can be asserted. The ProgID, and failing that the state member
 * the CAD answered, picks the idle member and the line-type file.
 */
#include "cad/cad_operations.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cad_fakes.h"
#include "host_fixture.h"

namespace vorn::cad::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Both lookups throw, so the test shows that IsCadActive turns a lookup error into false instead
// of letting it escape.
class ThrowingConnector final : public CadConnector {
 public:
  bool HasActiveObject(std::string_view) override { throw CadError("no class for this ProgID"); }
  CadApplicationPtr GetActiveObject(std::string_view) override { throw CadError("none"); }
};

TEST(IsCadActive, FollowsTheHostsOpenDrawingAndTreatsLookupErrorsAsNotRunning) {
  host::ScriptedInteraction user;
  host::DxfDrawingFiles files;
  host::DrawingHost host(user, files);
  // On the host the ProgID does not matter: any name counts as active while a drawing is open, and
  // none counts once it is closed.
  EXPECT_FALSE(IsCadActive(host, "PCAD_AC_X.AcadApplication"));
  host.NewDrawing();
  EXPECT_TRUE(IsCadActive(host, "AutoCAD.Application"));
  EXPECT_TRUE(IsCadActive(host, "anything at all"));
  host.Close();
  EXPECT_FALSE(IsCadActive(host, "PCAD_AC_X.AcadApplication"));
  EXPECT_THROW(host.GetActiveObject("PCAD_AC_X.AcadApplication"), CadError);

  ThrowingConnector broken;
  EXPECT_FALSE(IsCadActive(broken, "Broken.Application"));
}

TEST(ActivateCad, RestoresAMinimisedCadAndSendsEscOnlyWhenItCameToTheFront) {
  FakeDocumentApplication app;
  FakeClock clock;
  RecordingMessages messages;
  RecordingWindows windows;
  // An iconic window is opened before it is brought forward. The Esc press follows only after
  // checking that the window really became the foreground one.
  windows.iconic = true;
  ActivateCad(app, CadLink{"X", windows, clock, messages});
  EXPECT_THAT(windows.calls,
              ElementsAre("OpenIcon 55", "SetForegroundWindow 55", "EscDown", "EscUp"));
  EXPECT_THAT(clock.sleeps, ElementsAre(500, 5, 200));

  RecordingWindows stubborn;
  stubborn.comesToFront = false;
  FakeClock clock2;
  // Here the window never takes the foreground, so no Esc is sent and nothing sleeps. OpenIcon is
  // also skipped because the window is not iconic.
  ActivateCad(app, CadLink{"X", stubborn, clock2, messages});
  EXPECT_THAT(stubborn.calls, ElementsAre("SetForegroundWindow 55"));
  EXPECT_THAT(clock2.sleeps, IsEmpty());
}

struct IdleCase {
  const char* progId;
  const char* member;
};

// Names each parameter by its ProgID in gtest's output.
void PrintTo(const IdleCase& c, std::ostream* os) { *os << c.progId; }

class IdleMemberTest : public ::testing::TestWithParam<IdleCase> {};

// With busyPolls at 2 the state answers busy, busy, idle, which gives three polls.
TEST_P(IdleMemberTest, WaitCadIdleTakesTheStateOfThatKindOfCadOnceAndPollsIt) {
  IdleProbeApplication app;
  app.busyPolls = 2;
  FakeClock clock;
  RecordingMessages messages;
  RecordingWindows windows;
  WaitCadIdle(app, 100, CadLink{GetParam().progId, windows, clock, messages});
  EXPECT_EQ(IdleStateMember(GetParam().progId), GetParam().member);
  EXPECT_THAT(app.asked, ElementsAre(GetParam().member));
  EXPECT_EQ(app.polls, 3);
  // One interval before, one per busy answer, one after.
  EXPECT_THAT(clock.sleeps, ElementsAre(100, 100, 100, 100));
  EXPECT_THAT(messages.shown, IsEmpty());
  // The same connection keeps its state object.
  WaitCadIdle(app, 100, CadLink{GetParam().progId, windows, clock, messages});
  EXPECT_EQ(app.asked.size(), 1u);
  EXPECT_EQ(app.polls, 4);
}

// The match ignores letter case and tolerates a version suffix. A ProgID naming both ZWCAD and
// GCAD takes the Gcad member, and an unknown ProgID falls back to the Acad member.
INSTANTIATE_TEST_SUITE_P(EveryKind, IdleMemberTest,
                         ::testing::Values(IdleCase{"GCAD.Application", "GetGcadState"},
                                           IdleCase{"gcad.application", "GetGcadState"},
                                           IdleCase{"GStarCAD.Application", "GetGcadState"},
                                           IdleCase{"GStarCAD.Application.26", "GetGcadState"},
                                           IdleCase{"ZWCAD.Application", "GetZcadState"},
                                           IdleCase{"ZWCAD.GCAD.Both", "GetGcadState"},
                                           IdleCase{"AutoCAD.Application", "GetAcadState"},
                                           IdleCase{"PCAD_AC_X.AcadApplication", "GetAcadState"},
                                           IdleCase{"BricscadApp.AcadApplication", "GetAcadState"},
                                           IdleCase{"Unknown.Thing", "GetAcadState"}));

// A member the CAD lacks throws, and the wait moves on to the next one in the list. The member
// that answered is kept in connection().stateMember for later waits.
TEST(WaitCadIdle, AMemberTheCadLacksIsFollowedByTheOthersUntilOneAnswers) {
  IdleProbeApplication app;
  app.unknown = {"GetAcadState", "GetZcadState"};
  FakeClock clock;
  RecordingMessages messages;
  RecordingWindows windows;
  WaitCadIdle(app, 100, CadLink{"MyCad.Application", windows, clock, messages});
  EXPECT_THAT(app.asked, ElementsAre("GetAcadState", "GetZcadState", "GetGcadState"));
  EXPECT_EQ(app.connection().stateMember, "GetGcadState");
  // The member preferred for the ProgID comes first, then the rest in Acad, Zcad, Gcad order
  // without the one already tried.
  EXPECT_EQ(IdleStateMembersToTry("ZWCAD.Application"),
            (std::vector<std::string>{"GetZcadState", "GetAcadState", "GetGcadState"}));
  EXPECT_EQ(IdleStateMembersToTry("GStarCAD.Application"),
            (std::vector<std::string>{"GetGcadState", "GetAcadState", "GetZcadState"}));
}

// Once all three members have failed, the error from the last one tried escapes, so its text names
// GetGcadState. Each member is asked exactly once.
TEST(WaitCadIdle, ACadAnsweringNoStateMemberFailsTheWait) {
  IdleProbeApplication app;
  app.unknown = {"GetAcadState", "GetZcadState", "GetGcadState"};
  FakeClock clock;
  RecordingMessages messages;
  RecordingWindows windows;
  try {
    WaitCadIdle(app, 100, CadLink{"AutoCAD.Application", windows, clock, messages});
    FAIL() << "no state member answered, yet the wait went on";
  } catch (const CadError& e) {
    EXPECT_THAT(std::string(e.what()), ::testing::HasSubstr("Unknown name: GetGcadState"));
  }
  EXPECT_EQ(app.asked.size(), 3u);
}

// busyPolls of -1 never answers idle. With a 3000 ms limit the wait shows the timeout message
// once, then throws CadIdleTimeout.
TEST(WaitCadIdle, ACadThatNeverBecomesIdleEndsTheCommandWithAMessage) {
  IdleProbeApplication app;
  app.busyPolls = -1;
  FakeClock clock;
  RecordingMessages messages;
  RecordingWindows windows;
  CadLink link{"AutoCAD.Application", windows, clock, messages, 3000};
  EXPECT_THROW(WaitCadIdle(app, 200, link), CadIdleTimeout);
  EXPECT_THAT(messages.shown, ElementsAre(IdleTimeoutMessage(3000)));
  // The message states the limit as 3, so the 3000 ms is converted before it is written.
  EXPECT_NE(IdleTimeoutMessage(3000).find("3 秒"), std::string::npos);
  // The clock ends between 3000 and 3400, which holds the overrun past the limit to at most two
  // 200 ms intervals.
  EXPECT_GE(clock.now, 3000);
  EXPECT_LE(clock.now, 3400);
}

// FakeClock only advances by what Sleep is given. The throw therefore shows that a zero interval
// does not leave the wait polling for ever with the clock stuck at 0.
TEST(WaitCadIdle, AZeroIntervalStillReachesTheLimit) {
  IdleProbeApplication app;
  app.busyPolls = -1;
  FakeClock clock;
  RecordingMessages messages;
  RecordingWindows windows;
  EXPECT_THROW(WaitCadIdle(app, 0, CadLink{"X", windows, clock, messages, 50}), CadIdleTimeout);
}

// A ProgID, and the line-type name and file it must hand to Load.
struct LinetypeCase {
  const char* progId;
  const char* name;
  const char* file;
};

void PrintTo(const LinetypeCase& c, std::ostream* os) { *os << c.progId; }

class HiddenLinetypeTest : public ::testing::TestWithParam<LinetypeCase> {};

TEST_P(HiddenLinetypeTest, LoadsTheKindsLinetypeFromItsFile) {
  FakeDocumentApplication app;
  FakeClock clock;
  RecordingMessages messages;
  RecordingWindows windows;
  // The fake lists the loaded type under a different spelling, so the check proves the result is
  // the name the CAD lists after loading, not the requested name.
  app.document->linetypes->loadedSpelling = std::string(GetParam().name) + "_asSpelled";
  const std::string result =
      LoadHiddenLinetype(app, CadLink{GetParam().progId, windows, clock, messages});
  EXPECT_THAT(app.document->linetypes->loads,
              ElementsAre(std::string(GetParam().name) + "|" + GetParam().file));
  EXPECT_EQ(result, app.document->linetypes->loadedSpelling);  // the last linetype's name
  EXPECT_THAT(messages.shown, IsEmpty());
}

// A versioned AutoCAD ProgID still uses the acad file. GcadPcad counts as the Gcad kind, and a
// ProgID of no known kind loads with an empty file name.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, HiddenLinetypeTest,
    ::testing::Values(LinetypeCase{"GCAD.Application", "HIDDEN2", "gcadiso.lin"},
                      LinetypeCase{"GcadPcad.Application", "HIDDEN2", "gcadiso.lin"},
                      LinetypeCase{"GStarCAD.Application.26", "HIDDEN2", "gcadiso.lin"},
                      LinetypeCase{"AutoCAD.Application.24", "HIDDEN2", "acadiso.lin"},
                      LinetypeCase{"BricscadApp.AcadApplication", "HIDDEN2", "iso.lin"},
                      LinetypeCase{"ZWCAD.Application", "HIDDEN2", "zwcadiso.lin"},
                      LinetypeCase{"Other.Application", "HIDDEN2", ""}));

TEST(HiddenLinetypeFor, AProgIdOfNoKnownKindTakesTheKindOfTheStateMemberTheCadAnswered) {
  EXPECT_EQ(HiddenLinetypeFor("Other.Application", "GetGcadState").file, "gcadiso.lin");
  EXPECT_EQ(HiddenLinetypeFor("Other.Application", "GetZcadState").file, "zwcadiso.lin");
  EXPECT_EQ(HiddenLinetypeFor("Other.Application", "GetAcadState").file, "");
  EXPECT_EQ(HiddenLinetypeFor("Other.Application", "").file, "");
  // A ProgID that tells the kind wins over the member.
  EXPECT_EQ(HiddenLinetypeFor("BricscadApp.AcadApplication", "GetZcadState").file, "iso.lin");
}

// "Hidden2" already exists and matches HIDDEN2 despite its letter case. Nothing is loaded, and the
// CAD's own spelling is returned.
TEST(LoadHiddenLinetype, ReturnsAnExistingLinetypeAsTheCadSpellsIt) {
  FakeDocumentApplication app;
  FakeClock clock;
  RecordingMessages messages;
  RecordingWindows windows;
  app.document->linetypes->names.push_back("Hidden2");
  EXPECT_EQ(LoadHiddenLinetype(app, CadLink{"AutoCAD.Application", windows, clock, messages}),
            "Hidden2");
  EXPECT_THAT(app.document->linetypes->loads, IsEmpty());
}

// The PCAD path turns FILEDIA off, types the LINETYPE command, waits 100 ms and turns FILEDIA back
// on. It never calls Load. The fake only logs commands, so no HIDDEN type appears and the result
// is empty.
TEST(LoadHiddenLinetype, PcadTypesTheLinetypeCommandWithTheFileDialogOff) {
  FakeDocumentApplication app;
  FakeClock clock;
  RecordingMessages messages;
  RecordingWindows windows;
  EXPECT_EQ(LoadHiddenLinetype(app, CadLink{"pcad_ac_x.AcadApplication", windows, clock, messages}),
            "");
  EXPECT_THAT(app.document->log,
              ElementsAre("SetVariable FILEDIA 0", "SendCommand -LINETYPE\rL\rHIDDEN\rMM.LIN\r\r",
                          "SetVariable FILEDIA 1"));
  EXPECT_THAT(clock.sleeps, ElementsAre(100));
  EXPECT_THAT(app.document->linetypes->loads, IsEmpty());
}

// When Load throws, the error becomes a shown message and an empty result, and the CAD's window
// (Hwnd 55) is brought forward.
TEST(LoadHiddenLinetype, AFailingLoadShowsTheMessageAndBringsTheCadForward) {
  FakeDocumentApplication app;
  FakeClock clock;
  RecordingMessages messages;
  RecordingWindows windows;
  app.document->linetypes->failLoad = true;
  EXPECT_EQ(LoadHiddenLinetype(app, CadLink{"Other.Application", windows, clock, messages}), "");
  EXPECT_THAT(app.document->linetypes->loads, ElementsAre("HIDDEN2|"));
  EXPECT_THAT(messages.shown, ElementsAre("線種ロードエラー"));
  EXPECT_THAT(windows.calls, ElementsAre("SetForegroundWindow 55"));
}

// Against the host: its built-in line-type files serve every known kind; the PCAD command
// really loads HIDDEN; an unknown kind has no file and fails.
TEST_F(HostTest, LoadHiddenLinetypeWorksOnTheHostForEveryKind) {
  EXPECT_EQ(LoadHiddenLinetype(*app, Link("AutoCAD.Application")), "HIDDEN2");
  EXPECT_EQ(LoadHiddenLinetype(*app, Link("ZWCAD.Application")), "HIDDEN2");  // already there
  // On the host the PCAD command does load HIDDEN, yet this call still returns empty. The next
  // call finds HIDDEN already present and returns it. FILEDIA is back at 1 between the two calls.
  EXPECT_EQ(LoadHiddenLinetype(*app, Link("PCAD_AC_X.AcadApplication")), "");
  EXPECT_EQ(doc->GetVariable("FILEDIA"), CadValue{int32_t{1}});
  EXPECT_EQ(LoadHiddenLinetype(*app, Link("PCAD_AC_X.AcadApplication")), "HIDDEN");
  const auto* hidden = host::FindLineType(host.Document(), "HIDDEN");
  ASSERT_NE(hidden, nullptr);
  EXPECT_DOUBLE_EQ(hidden->patternLength, 9.525);
  EXPECT_THAT(messages.shown, IsEmpty());

  // A fresh drawing has no HIDDEN2. With no file for an unknown kind the load fails, and the error
  // message is shown.
  host.NewDrawing();
  app = host.Application();
  EXPECT_EQ(LoadHiddenLinetype(*app, Link("Unknown.Application")), "");
  EXPECT_THAT(messages.shown, ElementsAre("線種ロードエラー"));
}

TEST_F(HostTest, EnsureLayerAddsAMissingLayerOnce) {
  // The second call finds the layer and adds nothing. The count of 2 is the drawing's one starting
  // layer plus VORN_SHADOW.
  EXPECT_TRUE(EnsureLayer(*app, "VORN_SHADOW"));
  EXPECT_TRUE(EnsureLayer(*app, "VORN_SHADOW"));
  EXPECT_EQ(doc->Layers()->Count(), 2);
  EXPECT_EQ(doc->Layers()->Item(1)->Name(), "VORN_SHADOW");
}

// Block names to create first, and the name NextBlockName must then give.
struct BlockNameCase {
  std::vector<std::string> blocks;
  const char* expected;
};

void PrintTo(const BlockNameCase& c, std::ostream* os) { *os << c.expected; }

class NextBlockNameTest : public HostTest, public ::testing::WithParamInterface<BlockNameCase> {};

TEST_P(NextBlockNameTest, IsOneMoreThanTheLargestSerialInAnyLetterCase) {
  for (const auto& name : GetParam().blocks) doc->Blocks()->Add({}, name);
  const int before = doc->Blocks()->Count();
  EXPECT_EQ(NextBlockName(*doc, "VORN_"), GetParam().expected);
  EXPECT_EQ(doc->Blocks()->Count(), before);  // nothing created
}

// From {VORN_3, vorn_10, Vorn_abc} the largest serial is 10, so the result is VORN_11. A bare
// prefix, a non-digit suffix, another prefix, a negative number and 99999999999 add no serial.
// 2147483647 is counted and its successor goes past the 32-bit int range.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, NextBlockNameTest,
    ::testing::Values(BlockNameCase{{}, "VORN_1"},
                      BlockNameCase{{"VORN_3", "vorn_10", "Vorn_abc"}, "VORN_11"},
                      BlockNameCase{{"VORN_1", "vorn_7"}, "VORN_8"},
                      BlockNameCase{{"VORN_", "VORN_x1", "OTHER_40"}, "VORN_1"},
                      BlockNameCase{{"VORN_-5", "VORN_2"}, "VORN_3"},
                      BlockNameCase{{"VORN_99999999999"}, "VORN_1"},
                      BlockNameCase{{"VORN_2147483647"}, "VORN_2147483648"}));

// The existing vorn_4 makes the new block VORN_5. Its base is the origin even though vorn_4 sits
// at (5,5,0).
TEST_F(HostTest, CreateNumberedBlockAddsTheNextBlockAtTheOrigin) {
  doc->Blocks()->Add({5, 5, 0}, "vorn_4");
  auto block = CreateNumberedBlock(*doc, "VORN_");
  EXPECT_EQ(block->Name(), "VORN_5");
  ASSERT_NE(host::FindBlock(host.Document(), "VORN_5"), nullptr);
  EXPECT_EQ(host::FindBlock(host.Document(), "VORN_5")->base, (TAcadPoint{0, 0, 0}));
}

TEST_F(HostTest, DeleteBlockDefDeletesTheFirstMatchAndSwallowsAFailingDelete) {
  doc->Blocks()->Add({}, "VORN_1");
  doc->Blocks()->Add({}, "VORN_2");
  // The name matches regardless of letter case, and only VORN_1 goes.
  DeleteBlockDef(*doc, "vorn_1");
  EXPECT_EQ(host::FindBlock(host.Document(), "VORN_1"), nullptr);
  EXPECT_NE(host::FindBlock(host.Document(), "VORN_2"), nullptr);

  // A referenced block cannot be deleted; the error stays inside.
  doc->SendCommand("-INSERT\rVORN_2\r0,0\r1\r1\r0\r");
  EXPECT_NO_THROW(DeleteBlockDef(*doc, "VORN_2"));
  EXPECT_NE(host::FindBlock(host.Document(), "VORN_2"), nullptr);
  FakeDocument gone;
  EXPECT_NO_THROW(DeleteBlockDef(gone, "VORN_2"));
}

// The set is named ssTemp. A second call gives the same set back emptied, and no second set is
// created.
TEST_F(HostTest, GetTempSelectionSetReusesAndEmptiesTheSet) {
  auto line = doc->ModelSpace()->AddLine({0, 0, 0}, {1, 0, 0});
  auto first = GetTempSelectionSet(*doc);
  first->Select(kSelectLast, {}, {});
  EXPECT_EQ(first->Count(), 1);
  auto again = GetTempSelectionSet(*doc);
  EXPECT_EQ(again->Name(), "ssTemp");
  EXPECT_EQ(again->Count(), 0);
  EXPECT_EQ(doc->SelectionSets()->Count(), 1);
}

// An empty drawing gives 0, and so does a FakeDocument whose ModelSpace throws. No selection set
// is left behind.
TEST_F(HostTest, GetLastObjectIDGivesTheLastEntityAndLeavesNoSelectionSet) {
  EXPECT_EQ(GetLastObjectID(*doc), 0);
  doc->ModelSpace()->AddLine({0, 0, 0}, {1, 0, 0});
  auto text = doc->ModelSpace()->AddText("x", {0, 0, 0}, 2.5);
  EXPECT_EQ(GetLastObjectID(*doc), text->ObjectID());
  EXPECT_EQ(doc->SelectionSets()->Count(), 0);
  FakeDocument gone;
  EXPECT_EQ(GetLastObjectID(gone), 0);
}

// The block the user placed is found however the screen shows it: outside the view and on a
// current layer that is off, where the selection mode "Last" sees nothing.
TEST_F(HostTest, ThePlacedBlockIsFoundOffScreenAndOnALayerThatIsOff) {
  dxf::Drawing drawing;
  // A negative colour marks the layer as off in DXF. That layer is then made current, so the
  // inserted reference lands on it.
  drawing.layers = {dxf::Layer{"0"}, dxf::Layer{"HIDDEN_LAYER", -7}};
  files.inMemory["off.dxf"] = drawing;
  host.Open("off.dxf");
  app = host.Application();
  doc = app->ActiveDocument();
  doc->SetVariable("CLAYER", std::string("HIDDEN_LAYER"));
  doc->Blocks()->Add({0, 0, 0}, "VORN_1")->AddLine({0, 0, 0}, {10, 0, 0});
  // The view is set far from the insertion point, so the new reference is out of view.
  host.SetView(std::pair{TAcadPoint{-1e6, -1e6, 0}, TAcadPoint{-9e5, -9e5, 0}});
  const int64_t before = GetLastObjectID(*doc);
  doc->SendCommand("-INSERT\rVORN_1\rS\r1\rR\r0\r100,50\r");
  auto last = GetTempSelectionSet(*doc);
  last->Select(kSelectLast, {}, {});
  // Selection by "Last" finds nothing, yet GetLastObjectID has moved on. ExplodeLastBlockRef finds
  // the reference all the same and replaces it with its one line.
  EXPECT_EQ(last->Count(), 0);  // what a CAD's "Last" would give
  last->Delete();
  EXPECT_NE(GetLastObjectID(*doc), before);
  TAcadPoint at;
  EXPECT_TRUE(ExplodeLastBlockRef(*doc, "VORN_1", at));
  EXPECT_EQ(at, (TAcadPoint{100, 50, 0}));
  EXPECT_EQ(doc->ModelSpace()->Count(), 1);
  EXPECT_EQ(doc->ModelSpace()->Item(0)->EntityName(), "AcDbLine");
}

// Window selections see the view; the whole-drawing mode sees everything.
TEST_F(HostTest, WindowSelectionsSeeOnlyTheViewAndTheWholeDrawingModeSeesAll) {
  // The second line lies 5000 units away, inside the crossing window but later outside the small
  // view.
  const auto first = doc->ModelSpace()->AddLine({0, 0, 0}, {10, 0, 0});
  const auto second = doc->ModelSpace()->AddLine({5000, 0, 0}, {5010, 0, 0});
  auto set = GetTempSelectionSet(*doc);
  set->Select(kSelectCrossing, {-100, -100, 0}, {6000, 100, 0});
  EXPECT_EQ(set->Count(), 2);
  host.SetView(std::pair{TAcadPoint{-50, -50, 0}, TAcadPoint{50, 50, 0}});
  set->Clear();
  set->Select(kSelectCrossing, {-100, -100, 0}, {6000, 100, 0});
  EXPECT_EQ(set->Count(), 1);
  set->Clear();
  set->Select(kSelectAll, {}, {});
  EXPECT_EQ(set->Count(), 2);
  set->Clear();
  // "Last" is the most recently created visible object: the second line is out of view.
  set->Select(kSelectLast, {}, {});
  ASSERT_EQ(set->Count(), 1);
  EXPECT_EQ(set->Item(0)->ObjectID(), first->ObjectID());
  host.SetView(std::nullopt);
  set->Clear();
  set->Select(kSelectLast, {}, {});
  ASSERT_EQ(set->Count(), 1);
  EXPECT_EQ(set->Item(0)->ObjectID(), second->ObjectID());
}

TEST_F(HostTest, ExplodeLastBlockRefOnlyExplodesAReferenceToThatExactName) {
  auto block = doc->Blocks()->Add({0, 0, 0}, "VORN_1");
  block->AddLine({0, 0, 0}, {10, 0, 0});
  doc->SendCommand("-INSERT\rVORN_1\r100,50\r1\r1\r90\r");
  TAcadPoint at;
  // A name in another letter case is refused, and the reference is left in place.
  EXPECT_FALSE(ExplodeLastBlockRef(*doc, "vorn_1", at));  // exact comparison
  EXPECT_EQ(doc->ModelSpace()->Count(), 1);
  EXPECT_TRUE(ExplodeLastBlockRef(*doc, "VORN_1", at));
  EXPECT_EQ(at, (TAcadPoint{100, 50, 0}));
  auto model = doc->ModelSpace();
  ASSERT_EQ(model->Count(), 1);
  auto line = model->Item(0);
  EXPECT_EQ(line->EntityName(), "AcDbLine");
  // The block's end point (10,0) rotated by 90° becomes (0,10); moved to the insertion point
  // (100,50), that gives (100,60).
  EXPECT_NEAR(line->EndPoint().x, 100, 1e-9);
  EXPECT_NEAR(line->EndPoint().y, 60, 1e-9);
  EXPECT_EQ(doc->SelectionSets()->Count(), 0);
  // After the explosion the newest entity is a line, so nothing matches. On a FakeDocument the
  // call gives false rather than throwing.
  EXPECT_FALSE(ExplodeLastBlockRef(*doc, "VORN_1", at));  // the last entity is a line now
  FakeDocument gone;
  EXPECT_FALSE(ExplodeLastBlockRef(gone, "VORN_1", at));
}

// The block holds a line from the origin and text at (0,5). A click at (200,300) moves them to
// (200,300) and (200,305). The window is minimised during the pick, the definition is deleted, and
// Pending of 0 shows the scripted point was used.
TEST_F(HostTest, InsertBlockByUserPlacesTheBlockWhereTheUserClicksAndDissolvesIt) {
  auto block = CreateNumberedBlock(*doc, "VORN_");
  block->AddLine({0, 0, 0}, {10, 0, 0});
  block->AddText("label", {0, 5, 0}, 2.0);
  user.InsertionPoint({200, 300, 0});
  RecordingWindow window;
  InsertBlockByUser(*app, *doc, *block, Link(), window);
  EXPECT_THAT(window.calls, ElementsAre("Minimize", "Restore"));
  EXPECT_EQ(host::FindBlock(host.Document(), "VORN_1"), nullptr);
  auto model = doc->ModelSpace();
  ASSERT_EQ(model->Count(), 2);
  EXPECT_EQ(model->Item(0)->StartPoint(), (TAcadPoint{200, 300, 0}));
  EXPECT_EQ(model->Item(1)->InsertionPoint(), (TAcadPoint{200, 305, 0}));
  EXPECT_EQ(user.Pending(), 0u);
}

// A cancelled pick places nothing and keeps the definition, and the window is still restored.
TEST_F(HostTest, ACancelledInsertionKeepsTheBlockDefinitionAndCreatesNothing) {
  auto block = CreateNumberedBlock(*doc, "VORN_");
  block->AddLine({0, 0, 0}, {10, 0, 0});
  user.Cancel();
  RecordingWindow window;
  InsertBlockByUser(*app, *doc, *block, Link(), window);
  EXPECT_EQ(doc->ModelSpace()->Count(), 0);
  EXPECT_NE(host::FindBlock(host.Document(), "VORN_1"), nullptr);
  EXPECT_THAT(window.calls, ElementsAre("Minimize", "Restore"));
}

TEST(InsertBlockByUser, TheCommandStringAsTyped) {
  // Scale 1.0 and rotation 0.0 are typed in advance, and the string ends before the insertion
  // point, which the CAD then asks the user for.
  EXPECT_EQ(InsertBlockByUserCommand("VORN_12"), "-INSERT\rVORN_12\rS\r1.0\rR\r0.0\r");
}

}  // namespace
}  // namespace vorn::cad::testing
