// Every -INSERT form the system types, run against the host with a real DXF file: the
// inserted entities must land where the command string says.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>

#include "cad/diagram_insertion.h"
#include "dxf/code_page.h"
#include "dxf/dxf_document.h"
#include "host_fixture.h"
#include "python_checks.h"

namespace vorn::cad::testing {
namespace {

// A diagram holding the line (10,0)-(20,0) and the text "A" at (10,0).
std::filesystem::path WriteDiagram(const std::filesystem::path& folder, const std::string& name) {
  // The saved file's stem becomes the block name when the diagram is inserted whole: "VORN_4.dxf"
  // is checked as block "VORN_4" below, and "VORN 9.dxf" as "VORN 9".
  DxfDocument dxf;
  AddFrameOpening(dxf);
  AddDxfLine(dxf, "VORN", {10, 0, 0}, {20, 0, 0});
  DxfText text;
  text.layer = "VORN";
  text.position = {10, 0, 0};
  text.height = 2.5;
  text.text = "A";
  AddDxfText(dxf, text);
  AddFrameClosing(dxf);
  const auto path = folder / name;
  dxf.SaveToFile(path, kCadEncoding);
  return path;
}

// Each coordinate gets an absolute tolerance of 1e-9 rather than exact equality, because rotated
// points come from cosine and sine and leave tiny residues, for example cos(90°) is not exactly
// zero.
void ExpectNear(const TAcadPoint& actual, const TAcadPoint& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-9);
  EXPECT_NEAR(actual.y, expected.y, 1e-9);
  EXPECT_NEAR(actual.z, expected.z, 1e-9);
}

// The line and text start both begin at (10,0) in the diagram, so lineStart is also where the
// exploded text must land; textHeight is the expected height after any scaling.
struct InsertCase {
  const char* label;
  InsertionRequest request;
  TAcadPoint lineStart, lineEnd;
  double textHeight;
};

// Lets gtest print the case label instead of the raw bytes of the struct when a case fails.
void PrintTo(const InsertCase& c, std::ostream* os) { *os << c.label; }

class ExplodedInsertTest : public HostTest, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(ExplodedInsertTest, EntitiesLandWhereTheStringSays) {
  const auto file = WriteDiagram(temp.path(), "VORN_1.dxf");
  doc->SendCommand(InsertionCommandText(GetParam().request, file.string()));
  auto model = doc->ModelSpace();
  // Exploding leaves exactly the diagram's line and text and no block reference; the prompt log is
  // printed on failure to show where the command stopped.
  ASSERT_EQ(model->Count(), 2) << host.PromptLog();
  ExpectNear(model->Item(0)->StartPoint(), GetParam().lineStart);
  ExpectNear(model->Item(0)->EndPoint(), GetParam().lineEnd);
  ExpectNear(model->Item(1)->InsertionPoint(), GetParam().lineStart);
  // Every form expects the same 0.8, so the requested position, rotation and scale never change
  // this value.
  EXPECT_DOUBLE_EQ(model->Item(1)->ScaleFactor(), 0.8);
  EXPECT_NEAR(std::get<dxf::Text>(host.Document().modelSpace[1].entity.data).height,
              GetParam().textHeight, 1e-12);
  EXPECT_EQ(model->Item(0)->Layer(), "VORN");
  // With no "Cancel" on the log, the command string supplied every answer the command asked for.
  EXPECT_THAT(host.PromptLog(), ::testing::Not(::testing::HasSubstr("Cancel")));
}

// Worked example for "point and rotation": turning (10,0) by 90° gives (0,10), and adding
// (100,200) gives (100,210); (20,0) likewise gives (100,220). With -90° at the origin, (10,0) goes
// to (0,-10). The blank-end case moves (10,0) by (-5.5,1E-7) to (4.5,1e-7).
INSTANTIATE_TEST_SUITE_P(
    EveryForm, ExplodedInsertTest,
    ::testing::Values(
        InsertCase{
            "origin", Insertion(InsertionForm::kExplodedAtOrigin), {10, 0, 0}, {20, 0, 0}, 2.5},
        InsertCase{"origin, isochrone spelling",
                   Insertion(InsertionForm::kExplodedAtOrigin, "0", "0", "0", "-INsERT"),
                   {10, 0, 0},
                   {20, 0, 0},
                   2.5},
        InsertCase{"origin, split answers",
                   Insertion(InsertionForm::kExplodedAtOriginSplit),
                   {10, 0, 0},
                   {20, 0, 0},
                   2.5},
        InsertCase{"point",
                   Insertion(InsertionForm::kExplodedAtPoint, "100", "200"),
                   {110, 200, 0},
                   {120, 200, 0},
                   2.5},
        InsertCase{"point, blank at the end",
                   Insertion(InsertionForm::kExplodedAtPointBlank, "-5.5", "1E-7"),
                   {4.5, 1e-7, 0},
                   {14.5, 1e-7, 0},
                   2.5},
        InsertCase{"point and rotation",
                   Insertion(InsertionForm::kExplodedRotated, "100", "200", "90"),
                   {100, 210, 0},
                   {100, 220, 0},
                   2.5},
        InsertCase{"rotation in fixed decimals",
                   Insertion(InsertionForm::kExplodedRotated, "0", "0", "-90.000000000000"),
                   {0, -10, 0},
                   {0, -20, 0},
                   2.5}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so every other character of the
      // label becomes '_'. The cast to unsigned char keeps std::isalnum defined for bytes above
      // 127.
      std::string name = info.param.label;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

TEST_F(HostTest, ExplicitScaleAndPointInAnyLetterCase) {
  const auto file = WriteDiagram(temp.path(), "VORN_1.dxf");
  // A lower-case command name, "*" inside the quotes to explode, a 3D point, scale 2 and rotation
  // 0. The line start (10,0,0) doubled is (20,0,0); adding (5,5,1) gives (25,5,1), the end gives
  // (45,5,1), and the text height 2.5 doubles to 5.
  doc->SendCommand("-insert\r\"*" + file.string() + "\"\r5,5,1\r2\r0\r");
  auto line = doc->ModelSpace()->Item(0);
  ExpectNear(line->StartPoint(), {25, 5, 1});
  ExpectNear(line->EndPoint(), {45, 5, 1});
  EXPECT_NEAR(std::get<dxf::Text>(host.Document().modelSpace[1].entity.data).height, 5.0, 1e-12);
}

// The user is scripted to pick (100,200). The reference lands at that pick, not at the "0","0"
// passed in the request, while the typed 90 still becomes its rotation.
TEST_F(HostTest, BlockByUserBecomesOneReferenceAtThePickedPoint) {
  const auto file = WriteDiagram(temp.path(), "VORN_4.dxf");
  user.InsertionPoint({100, 200, 0});
  InsertionRequest request = Insertion(InsertionForm::kBlockByUser, "0", "0", "90.000000000000");
  doc->SendCommand(InsertionCommandText(request, file.string()));
  auto model = doc->ModelSpace();
  ASSERT_EQ(model->Count(), 1) << host.PromptLog();
  auto reference = model->Item(0);
  EXPECT_EQ(reference->EntityName(), "AcDbBlockReference");
  EXPECT_EQ(reference->Name(), "VORN_4");
  ExpectNear(reference->InsertionPoint(), {100, 200, 0});
  const auto& insert = std::get<dxf::Insert>(host.Document().modelSpace[0].entity.data);
  EXPECT_DOUBLE_EQ(insert.rotation, 90.0);
  EXPECT_EQ(insert.scale, (TAcadPoint{1, 1, 1}));

  // Exploding the reference gives what the rotated exploded form gives.
  auto pieces = reference->Explode();
  // The exploded pieces carry the reference's rotation about the picked point, matching the "point
  // and rotation" case above.
  ASSERT_EQ(pieces.size(), 2u);
  ExpectNear(pieces[0]->StartPoint(), {100, 210, 0});
  ExpectNear(pieces[0]->EndPoint(), {100, 220, 0});
  EXPECT_EQ(model->Count(), 3);  // Explode keeps the reference itself
}

// A block kept whole asks X scale, Y scale and rotation after a typed point; an exploded one a
// single scale. A command whose answers run out is cancelled (a CAD would keep waiting).
struct PromptOrderCase {
  // explode puts "*" before the file name; placed says whether any entity should result; scale is
  // the expected scale (only x is used for exploded cases); rotation is in degrees.
  const char* label;
  const char* answers;  // after the quoted file name
  bool explode;
  bool placed;
  TAcadPoint scale;
  double rotation;
};

void PrintTo(const PromptOrderCase& c, std::ostream* os) { *os << c.label; }

class InsertPromptOrderTest : public HostTest,
                              public ::testing::WithParamInterface<PromptOrderCase> {};

TEST_P(InsertPromptOrderTest, AnswersAreTakenInTheDocumentedOrder) {
  const PromptOrderCase& c = GetParam();
  const auto file = WriteDiagram(temp.path(), "VORN_3.dxf");
  // The quotes keep the whole path a single answer, and the "*" inside them selects the exploded
  // form.
  doc->SendCommand(std::string("-INSERT\r\"") + (c.explode ? "*" : "") + file.string() + "\"\r" +
                   c.answers);
  const auto& model = host.Document().modelSpace;
  // A case whose answers run out must leave model space empty and put the cancel marker on the
  // log.
  if (!c.placed) {
    EXPECT_TRUE(model.empty()) << host.PromptLog();
    EXPECT_THAT(host.PromptLog(), ::testing::HasSubstr("*キャンセル*"));
    return;
  }
  ASSERT_FALSE(model.empty()) << host.PromptLog();
  if (c.explode) {
    ASSERT_EQ(model.size(), 2u);
    const auto& line = std::get<dxf::Line>(model[0].entity.data);
    // Degrees are turned into radians. The line start (10,0) is scaled by X, rotated, then moved
    // to the typed point; for 30° at scale 1 that is (108.660…, 205).
    const double turn = c.rotation * std::numbers::pi / 180;
    ExpectNear(line.start,
               {100 + 10 * c.scale.x * std::cos(turn), 200 + 10 * c.scale.x * std::sin(turn), 0});
    return;
  }
  ASSERT_EQ(model.size(), 1u);
  const auto& insert = std::get<dxf::Insert>(model[0].entity.data);
  EXPECT_EQ(insert.blockName, "VORN_3");
  // Exact comparison is enough here because the point was typed as integers and no rotation
  // touches it.
  EXPECT_EQ(insert.position, (TAcadPoint{100, 200, 0}));
  EXPECT_EQ(insert.scale, c.scale);
  EXPECT_DOUBLE_EQ(insert.rotation, c.rotation);
}

// A point answer ends the option loop, so in the options-first cases nothing is asked after
// "100,200". The kept-whole cases that answer X and Y leave Z at 1, while "S" and an empty Y
// answer give the same value on all three axes.
INSTANTIATE_TEST_SUITE_P(
    KeptWholeOrExploded, InsertPromptOrderTest,
    ::testing::Values(
        // The form the wall elevation used to type: 30 became the Y scale, and the rotation
        // was still to come.
        PromptOrderCase{
            "point, then one scale and a rotation", "100,200\r1.0\r30\r", false, false, {}, 0},
        PromptOrderCase{
            "point, X, Y and rotation", "100,200\r1.0\r30\r45\r", false, true, {1, 30, 1}, 45},
        PromptOrderCase{"Enter keeps Y at X", "100,200\r2\r\r45\r", false, true, {2, 2, 2}, 45},
        PromptOrderCase{"a negative Y mirrors", "100,200\r1\r-1\r0\r", false, true, {1, -1, 1}, 0},
        PromptOrderCase{"options before the point end the command at it",
                        "S\r1.0\rR\r30\r100,200\r",
                        false,
                        true,
                        {1, 1, 1},
                        30},
        PromptOrderCase{"exploded: one scale, then the rotation",
                        "100,200\r1.0\r30\r",
                        true,
                        true,
                        {1, 1, 1},
                        30},
        PromptOrderCase{"exploded: options before the point",
                        "S\r2\rR\r90\r100,200\r",
                        true,
                        true,
                        {2, 2, 2},
                        90}),
    [](const auto& info) {
      // Same label-to-name conversion as the exploded suite.
      std::string name = info.param.label;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

TEST_F(HostTest, AZeroScaleIsRefused) {
  const auto file = WriteDiagram(temp.path(), "VORN_3.dxf");
  // After the zero X scale is refused, the answers still left over ("1", "0") do not lead to a
  // placed entity.
  doc->SendCommand("-INSERT\r\"" + file.string() + "\"\r100,200\r0\r1\r0\r");
  EXPECT_EQ(doc->ModelSpace()->Count(), 0);
  EXPECT_THAT(host.PromptLog(), ::testing::HasSubstr("尺度に 0 は指定できません"));
}

// The wall elevation kept as a block, typed as the program types it.
TEST_F(HostTest, TheRotatedBlockFormLandsWithScaleOneAndItsRotation) {
  // The point and rotation come from the request, so the user is never asked; the scale stays at 1
  // on every axis.
  const auto file = WriteDiagram(temp.path(), "VORN_3.dxf");
  doc->SendCommand(InsertionCommandText(
      Insertion(InsertionForm::kBlockRotated, "100", "200", "-30"), file.string()));
  ASSERT_EQ(doc->ModelSpace()->Count(), 1) << host.PromptLog();
  const auto& insert = std::get<dxf::Insert>(host.Document().modelSpace[0].entity.data);
  EXPECT_EQ(insert.position, (TAcadPoint{100, 200, 0}));
  EXPECT_EQ(insert.scale, (TAcadPoint{1, 1, 1}));
  EXPECT_DOUBLE_EQ(insert.rotation, -30.0);
  EXPECT_EQ(user.Requests().size(), 0u);
  EXPECT_THAT(host.PromptLog(), ::testing::Not(::testing::HasSubstr("Cancel")));
}

TEST_F(HostTest, ScaleAndRotationOptionsBeforeATypedPoint) {
  const auto file = WriteDiagram(temp.path(), "VORN_2.dxf");
  // Lower-case "s" and "r" are accepted as options, and the typed point comes last and ends the
  // command.
  doc->SendCommand("-INSERT\r\"" + file.string() + "\"\rs\r2\rr\r45\r10,10\r");
  const auto& insert = std::get<dxf::Insert>(host.Document().modelSpace.at(0).entity.data);
  EXPECT_EQ(insert.scale, (TAcadPoint{2, 2, 2}));
  EXPECT_DOUBLE_EQ(insert.rotation, 45.0);
  EXPECT_EQ(insert.position, (TAcadPoint{10, 10, 0}));
  EXPECT_EQ(user.Requests().size(), 0u);  // the point was typed, nobody was asked
}

// A file's content is scaled from its units (its $INSUNITS, else INSUNITSDEFSOURCE) into the
// drawing's (INSUNITS, else INSUNITSDEFTARGET); unitless on either side converts nothing.
struct UnitsCase {
  const char* label;
  int fileUnits;  // 0: no $INSUNITS in the file
  int32_t insunits, defSource, defTarget;
  double scale;
};

void PrintTo(const UnitsCase& c, std::ostream* os) { *os << c.label; }

class InsertUnitsTest : public HostTest, public ::testing::WithParamInterface<UnitsCase> {};

// Each case runs twice on the same file: exploded, where the conversion shows in the line's
// coordinates, and kept whole, where it shows in the reference's scale.
TEST_P(InsertUnitsTest, AFileArrivesScaledFromItsUnitsIntoTheDrawings) {
  const UnitsCase& c = GetParam();
  DxfDocument dxf;
  // A file with units gets a hand-written header carrying $INSUNITS (group code 70) before the
  // entities; without units the ordinary opening is used, which has no $INSUNITS.
  if (c.fileUnits != 0) {
    dxf.Add(
        "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1015\r\n  9\r\n"
        "$INSUNITS\r\n 70\r\n" +
        std::to_string(c.fileUnits) + "\r\n  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nENTITIES");
  } else {
    AddFrameOpening(dxf);
  }
  AddDxfLine(dxf, "VORN", {10, 0, 0}, {20, 0, 0});
  AddFrameClosing(dxf);
  const auto file = temp.path() / "VORN_5.dxf";
  dxf.SaveToFile(file, kCadEncoding);
  doc->SetVariable("INSUNITS", c.insunits);
  doc->SetVariable("INSUNITSDEFSOURCE", c.defSource);
  doc->SetVariable("INSUNITSDEFTARGET", c.defTarget);
  // Blanks separate the answers here just as "\r" does: point 0,0, scale 1, rotation 0.
  doc->SendCommand("-INSERT\r\"*" + file.string() + "\"\r0,0 1 0\r");
  ASSERT_EQ(doc->ModelSpace()->Count(), 1) << host.PromptLog();
  // The line end (20,0) is multiplied by the unit factor; for an inch source into a millimetre
  // drawing that is 20 × 25.4 = 508.
  ExpectNear(doc->ModelSpace()->Item(0)->EndPoint(), {20 * c.scale, 0, 0});
  // The typed scale is 1, so the reference's scale equals the unit factor alone.
  doc->SendCommand("-INSERT\r\"" + file.string() + "\"\rS\r1\rR\r0\r5,5\r");
  // back() takes the reference just added, after the exploded line from the first insertion.
  const auto& insert = std::get<dxf::Insert>(host.Document().modelSpace.back().entity.data);
  EXPECT_NEAR(insert.scale.x, c.scale, 1e-12);
  EXPECT_NEAR(insert.scale.y, c.scale, 1e-12);
}

// The codes follow the DXF INSUNITS table: 1 inches, 4 millimetres, 6 metres. A unitless drawing
// falls back to its default target (4 gives 25.4 from the inch default source), while a unitless
// default source converts nothing (factor 1).
INSTANTIATE_TEST_SUITE_P(
    Units, InsertUnitsTest,
    ::testing::Values(UnitsCase{"mm drawing, inch default source", 0, 4, 1, 1, 25.4},
                      UnitsCase{"mm file into a mm drawing", 4, 4, 1, 1, 1},
                      UnitsCase{"unitless drawing, mm default target", 0, 0, 1, 4, 25.4},
                      UnitsCase{"inch drawing, mm default source", 0, 1, 4, 1, 1 / 25.4},
                      UnitsCase{"metre file into a mm drawing", 6, 4, 1, 1, 1000},
                      UnitsCase{"unitless default source", 0, 4, 0, 1, 1},
                      UnitsCase{"the initial settings", 0, 0, 1, 1, 1}),
    [](const auto& info) {
      std::string name = info.param.label;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

TEST_F(HostTest, UnitCodesOutsideTheTableAreRefused) {
  // The starting values are a unitless drawing with an inch default source.
  EXPECT_EQ(doc->GetVariable("INSUNITS"), CadValue{int32_t{0}});
  EXPECT_EQ(doc->GetVariable("INSUNITSDEFSOURCE"), CadValue{int32_t{1}});
  // Code 21 is past the table, a double is refused even though 4 is a valid code, and negative
  // codes are refused.
  EXPECT_THROW(doc->SetVariable("INSUNITS", int32_t{21}), CadError);
  EXPECT_THROW(doc->SetVariable("INSUNITSDEFTARGET", 4.0), CadError);
  EXPECT_THROW(doc->SetVariable("INSUNITSDEFSOURCE", int32_t{-1}), CadError);
}

TEST_F(HostTest, AFileNameWithBlanksStaysOneAnswerInsideTheQuotes) {
  // The folder and file names contain blanks; quoting keeps the path one answer, and the block
  // name keeps the blank from the file stem.
  std::filesystem::create_directories(temp.path() / "out dir");
  const auto file = WriteDiagram(temp.path() / "out dir", "VORN 9.dxf");
  doc->SendCommand(
      InsertionCommandText(Insertion(InsertionForm::kExplodedAtOrigin), file.string()));
  EXPECT_EQ(doc->ModelSpace()->Count(), 2) << host.PromptLog();
  EXPECT_NE(host::FindBlock(host.Document(), "VORN 9"), nullptr);
}

TEST_F(HostTest, AnUnreadableFileAndAnUnknownCommandAreReportedOnThePromptLog) {
  // A missing file and a file that is not DXF are each reported with their name, an unknown
  // command is reported by name, and none of the three places an entity.
  doc->SendCommand("-INSERT\r\"*" + (temp.path() / "missing.dxf").string() + "\"\r0,0 1 0\r");
  EXPECT_THAT(host.PromptLog(), ::testing::HasSubstr("を挿入できません"));
  EXPECT_THAT(host.PromptLog(), ::testing::HasSubstr("missing.dxf"));
  std::ofstream(temp.path() / "bad.dxf") << "this is not a drawing\n";
  doc->SendCommand("-INSERT\r\"*" + (temp.path() / "bad.dxf").string() + "\"\r0,0 1 0\r");
  EXPECT_THAT(host.PromptLog(), ::testing::HasSubstr("bad.dxf"));
  doc->SendCommand("FROBNICATE\r1\r");
  EXPECT_THAT(host.PromptLog(), ::testing::HasSubstr("不明なコマンド \"FROBNICATE\""));
  EXPECT_EQ(doc->ModelSpace()->Count(), 0);
}

TEST_F(HostTest, CtrlCCancelsTheRunningCommandAndTheNextOneRuns) {
  // Block "B" is defined directly in the drawing, so the unquoted name refers to it rather than to
  // a file.
  doc->Blocks()->Add({}, "B")->AddLine({0, 0, 0}, {1, 0, 0});
  // The two Ctrl-C characters cancel the -INSERT while it waits for a scale after the point, so
  // nothing is placed. The LASTPOINT command that follows in the same string still runs, with
  // blanks ending its answers.
  doc->SendCommand("-INSERT\rB\r5,5\r\x03\x03LASTPOINT 123,456,789 ");
  EXPECT_EQ(doc->ModelSpace()->Count(), 0);
  EXPECT_EQ(doc->GetVariable("LASTPOINT"), CadValue{(TAcadPoint{123, 456, 789})});
  // The literal is split because a \x escape takes every hex digit after it, and "\x1bB…" would
  // swallow the 'B' of BLIPMODE.
  doc->SendCommand(
      "\x1b"
      "BLIPMODE 1 ");
  EXPECT_EQ(doc->GetVariable("BLIPMODE"), CadValue{int32_t{1}});
}

TEST_F(HostTest, IdStoresThePickedPointInLastpoint) {
  // The first ID gets a picked point and the second gets a cancel, in that order.
  user.Point({1.5, 2.5, 0}).Cancel();
  doc->SendCommand("iD\r");
  EXPECT_EQ(doc->GetVariable("LASTPOINT"), CadValue{(TAcadPoint{1.5, 2.5, 0})});
  EXPECT_THAT(host.PromptLog(), ::testing::HasSubstr("X = 1.5000"));
  // After the cancelled ID, LASTPOINT keeps this reset value instead of taking a new one.
  doc->SetVariable("LASTPOINT", TAcadPoint{0, 0, 0});
  doc->SendCommand("ID\r");  // the user presses ESC
  EXPECT_EQ(doc->GetVariable("LASTPOINT"), CadValue{(TAcadPoint{0, 0, 0})});
}

TEST_F(HostTest, LinetypeCommandLoadsFromTheNamedFile) {
  // With FILEDIA at 0, the file name is taken from the command line instead of a dialog. The two
  // trailing empty answers end the command.
  doc->SetVariable("FILEDIA", int32_t{0});
  doc->SendCommand("-LINETYPE\rL\rHIDDEN\rMM.LIN\r\r");
  EXPECT_NE(host::FindLineType(host.Document(), "HIDDEN"), nullptr);
  doc->SendCommand("-LINETYPE\rL\rNOSUCH\rMM.LIN\r\r");
  EXPECT_THAT(host.PromptLog(), ::testing::HasSubstr("線種 \"NOSUCH\" は \"MM.LIN\" にありません"));
}

// An independent reader must accept what the host saves after an insertion.
TEST_F(HostTest, ADrawingSavedAfterAnInsertionPassesAnIndependentAudit) {
  // The rotated exploded insertion is saved under a name with a blank. The Python check is skipped
  // only after the save, so saving runs even when Python is absent.
  const auto file = WriteDiagram(temp.path(), "VORN_1.dxf");
  doc->SendCommand(InsertionCommandText(Insertion(InsertionForm::kExplodedRotated, "5", "5", "30"),
                                        file.string()));
  const auto saved = temp.path() / "after insert.dxf";
  host.SaveAs(saved);
  VORN_SKIP_WITHOUT_PYTHON();
  // The script prints the audit error count, the sorted entity kinds in model space and whether
  // the TEXT still reads "A"; "0 LINE,TEXT True" is the only accepted output.
  const std::string script =
      "import sys, ezdxf\n"
      "doc = ezdxf.readfile(sys.argv[1])\n"
      "auditor = doc.audit()\n"
      "msp = doc.modelspace()\n"
      "kinds = sorted(e.dxftype() for e in msp)\n"
      "text = [e for e in msp if e.dxftype() == 'TEXT'][0].dxf.text\n"
      "print(len(auditor.errors), ','.join(kinds), text == 'A')\n";
  std::ofstream(temp.path() / "check.py") << script;
  const vorn::testing::PythonRun check = vorn::testing::RunPython(
      "\"" + (temp.path() / "check.py").string() + "\" \"" + saved.string() + "\"");
  ASSERT_EQ(check.status, 0) << check.output;
  EXPECT_EQ(check.output, "0 LINE,TEXT True\n");
}

}  // namespace
}  // namespace vorn::cad::testing
