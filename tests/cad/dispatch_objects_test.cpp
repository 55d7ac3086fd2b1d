// Every object-model member the commands call, through the dispatch layer over scripted
// automation objects: the member's name, the kind of call, the number, order and VARIANT
// types of its arguments, and the conversion of its answer.
#include "cad/dispatch/dispatch_objects.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "scripted_cad.h"

namespace vorn::cad::testing {
namespace {

using dispatch::DispatchMissing;

// Wraps a list of doubles as a scripted answer, which the log and the error messages render as an
// R8[] array such as R8[] {1, 2, 3, 4}.
DispatchValue Doubles(std::vector<double> values) { return DispatchValue(std::move(values)); }

// Checks each axis on its own, so a failure reports every coordinate that differs rather than
// stopping at the first.
void ExpectPoint(const TAcadPoint& actual, const TAcadPoint& expected) {
  EXPECT_DOUBLE_EQ(actual.x, expected.x);
  EXPECT_DOUBLE_EQ(actual.y, expected.y);
  EXPECT_DOUBLE_EQ(actual.z, expected.z);
}

// One row of the parameterized test: what a scripted object answers, the call that reaches it
// through the wrappers, and the text the log must hold for that call.
struct MemberCase {
  // Becomes the test name through CaseName, so it must be unique within its suite and hold only
  // letters, digits and underscores.
  std::string label;
  std::string role;    // the scripted object that answers
  std::string member;  // the member it answers
  // Scripted only when member is non-empty; rows with an empty member leave it default and check
  // just the form of the call.
  DispatchValue answer;
  std::function<void(ScriptedCad&)> call;  // makes the call and checks the converted answer
  std::string expected;                    // the call as the object received it
};

// Names each instantiated test after its row's label instead of a running index.
std::string CaseName(const ::testing::TestParamInfo<MemberCase>& info) { return info.param.label; }
// Found by gtest through argument-dependent lookup, so a failing row prints its label instead of
// raw bytes, since the std::function member has no printer.
void PrintTo(const MemberCase& c, std::ostream* os) { *os << c.label; }

// Has no setup; each test body builds its own ScriptedCad, so no log or script carries over
// between rows.
class ObjectModelMember : public ::testing::TestWithParam<MemberCase> {};

// Rows only script the member under test, so the objects reached on the way (document,
// collections, items) must be answered by ScriptedCad itself.
TEST_P(ObjectModelMember, IsCalledByNameWithItsArgumentsAndItsAnswerConverted) {
  const MemberCase& c = GetParam();
  ScriptedCad cad;
  // An empty member means nothing is scripted; those rows test calls whose answer ScriptedCad
  // already supplies, such as ActiveDocument, which must come back non-null.
  if (!c.member.empty()) {
    cad.Object(c.role).Returns(c.member, c.answer);
  }
  // Runs the row's call, which also checks the converted answer where the row has one to check.
  c.call(cad);
  // Only the last logged call is compared, so the navigation calls made before it, such as Doc(),
  // Layers() or Item(0), are not part of the expectation.
  EXPECT_EQ(cad.log.Last(), c.expected);
}

// A fractional and a negative coordinate, so the expected logs show how both are written: {1.5,
// -2, 3}.
const TAcadPoint kP{1.5, -2, 3};
// Second point, used where a call needs two points so that their order in the log can be checked
// against kP.
const TAcadPoint kQ{10, 20, 0};

// The HWND rows show both widths being accepted: 0x1234567890 is 78187493520, above the 32-bit
// range, so it must come back as int64, while an int32 answer of 4660 is widened to the same
// return type.
std::vector<MemberCase> ApplicationAndDocumentCases() {
  // SetVariable rows show how a CadValue picks its VARIANT type: int32 0 goes out as I2 0, but
  // 70000, above 32767, must go out as I4; reals go as R8, text as BSTR and a point as R8[].
  return {
      {"HWND_64bit", "Application", "HWND", int64_t{0x1234567890},
       [](ScriptedCad& cad) { EXPECT_EQ(cad.App()->Hwnd(), int64_t{0x1234567890}); },
       "Application.HWND"},
      {"HWND_32bit", "Application", "HWND", int32_t{4660},
       [](ScriptedCad& cad) { EXPECT_EQ(cad.App()->Hwnd(), 4660); }, "Application.HWND"},
      {"ActiveDocument",
       "",
       "",
       {},
       [](ScriptedCad& cad) { EXPECT_NE(cad.App()->ActiveDocument(), nullptr); },
       "Application.ActiveDocument"},
      {"GetAcadState",
       "",
       "",
       {},
       [](ScriptedCad& cad) { cad.App()->GetAcadState(); },
       "Application.GetAcadState()"},
      {"GetZcadState",
       "",
       "",
       {},
       [](ScriptedCad& cad) { cad.App()->GetZcadState(); },
       "Application.GetZcadState()"},
      {"GetGcadState",
       "",
       "",
       {},
       [](ScriptedCad& cad) { cad.App()->GetGcadState(); },
       "Application.GetGcadState()"},
      {"IsQuiescent", "State", "IsQuiescent", false,
       [](ScriptedCad& cad) { EXPECT_FALSE(cad.App()->GetGcadState()->IsQuiescent()); },
       "State.IsQuiescent"},
      {"ModelSpace",
       "",
       "",
       {},
       [](ScriptedCad& cad) { cad.Doc()->ModelSpace(); },
       "Document.ModelSpace"},
      {"Blocks", "", "", {}, [](ScriptedCad& cad) { cad.Doc()->Blocks(); }, "Document.Blocks"},
      {"Layers", "", "", {}, [](ScriptedCad& cad) { cad.Doc()->Layers(); }, "Document.Layers"},
      {"Linetypes",
       "",
       "",
       {},
       [](ScriptedCad& cad) { cad.Doc()->Linetypes(); },
       "Document.Linetypes"},
      {"SelectionSets",
       "",
       "",
       {},
       [](ScriptedCad& cad) { cad.Doc()->SelectionSets(); },
       "Document.SelectionSets"},
      {"Utility", "", "", {}, [](ScriptedCad& cad) { cad.Doc()->Utility(); }, "Document.Utility"},
      {"SendCommand",
       "Document",
       "SendCommand",
       {},
       [](ScriptedCad& cad) { cad.Doc()->SendCommand("ID\r"); },
       "Document.SendCommand(BSTR \"ID\r\")"},
      {"SetVariable_short",
       "Document",
       "SetVariable",
       {},
       [](ScriptedCad& cad) { cad.Doc()->SetVariable("FILEDIA", CadValue{int32_t{0}}); },
       "Document.SetVariable(BSTR \"FILEDIA\", I2 0)"},
      {"SetVariable_wideInteger",
       "Document",
       "SetVariable",
       {},
       [](ScriptedCad& cad) { cad.Doc()->SetVariable("USERI1", CadValue{int32_t{70000}}); },
       "Document.SetVariable(BSTR \"USERI1\", I4 70000)"},
      {"SetVariable_real",
       "Document",
       "SetVariable",
       {},
       [](ScriptedCad& cad) { cad.Doc()->SetVariable("DIMSCALE", CadValue{250.5}); },
       "Document.SetVariable(BSTR \"DIMSCALE\", R8 250.5)"},
      {"SetVariable_text",
       "Document",
       "SetVariable",
       {},
       [](ScriptedCad& cad) { cad.Doc()->SetVariable("USERS1", CadValue{std::string("日影")}); },
       "Document.SetVariable(BSTR \"USERS1\", BSTR \"日影\")"},
      {"SetVariable_point",
       "Document",
       "SetVariable",
       {},
       [](ScriptedCad& cad) { cad.Doc()->SetVariable("LASTPOINT", CadValue{kP}); },
       "Document.SetVariable(BSTR \"LASTPOINT\", R8[] {1.5, -2, 3})"},
      {"GetVariable_short", "Document", "GetVariable", int16_t{1},
       [](ScriptedCad& cad) {
         // The scripted answer is int16 1, yet the result holds the int32 alternative; std::get
         // throws if another alternative is held, which fails the test.
         EXPECT_EQ(std::get<int32_t>(cad.Doc()->GetVariable("SNAPMODE")), 1);
       },
       "Document.GetVariable(BSTR \"SNAPMODE\")"},
      {"GetVariable_real", "Document", "GetVariable", 100.0,
       [](ScriptedCad& cad) {
         // An R8 answer is kept as the double alternative of the result.
         EXPECT_EQ(std::get<double>(cad.Doc()->GetVariable("DIMSCALE")), 100.0);
       },
       "Document.GetVariable(BSTR \"DIMSCALE\")"},
      {"GetVariable_point", "Document", "GetVariable", Doubles({4, 5, 6}),
       [](ScriptedCad& cad) {
         // A three-element R8 array answer comes back as a value that CadValueToPoint turns into
         // x, y and z in order.
         ExpectPoint(CadValueToPoint(cad.Doc()->GetVariable("LASTPOINT")), {4, 5, 6});
       },
       "Document.GetVariable(BSTR \"LASTPOINT\")"},
      {"GetVariable_pointOfVariants", "Document", "GetVariable",
       std::vector<DispatchValue>{7.0, int32_t{8}, 9.5},
       [](ScriptedCad& cad) {
         // A point may also come as an array of VARIANTs of mixed types; here the int32 8 becomes
         // the y value 8.0.
         ExpectPoint(CadValueToPoint(cad.Doc()->GetVariable("LASTPOINT")), {7, 8, 9.5});
       },
       "Document.GetVariable(BSTR \"LASTPOINT\")"},
      {"GetVariable_text", "Document", "GetVariable", "C:\\dwg",
       [](ScriptedCad& cad) {
         // Backslashes in the text pass through unchanged in both directions.
         EXPECT_EQ(std::get<std::string>(cad.Doc()->GetVariable("DWGPREFIX")), "C:\\dwg");
       },
       "Document.GetVariable(BSTR \"DWGPREFIX\")"},
      {"StartUndoMark",
       "Document",
       "StartUndoMark",
       {},
       [](ScriptedCad& cad) { cad.Doc()->StartUndoMark(); },
       "Document.StartUndoMark()"},
      {"EndUndoMark",
       "Document",
       "EndUndoMark",
       {},
       [](ScriptedCad& cad) { cad.Doc()->EndUndoMark(); },
       "Document.EndUndoMark()"},
      {"Regen",
       "Document",
       "Regen",
       {},
       [](ScriptedCad& cad) { cad.Doc()->Regen(1); },
       "Document.Regen(I4 1)"},
      {"ObjectIDToObject",
       "",
       "",
       {},
       [](ScriptedCad& cad) {
         // 0x7FF612345678 needs more than 32 bits, so the ID must be sent as I8; the log writes it
         // in decimal as 140694844102264.
         EXPECT_NE(cad.Doc()->ObjectIDToObject(int64_t{0x7FF612345678}), nullptr);
       },
       "Document.ObjectIDToObject(I8 140694844102264)"},
  };
}

// Collection rows: Count answers are converted to int (an int16 2 for Linetypes included), Item
// indexes are sent as I4, and Add sends its name as BSTR.
std::vector<MemberCase> CollectionCases() {
  // Blocks.Add sends its origin point before the name, and AddLine sends its two points in the
  // order given, as the swapped kQ, kP row checks.
  return {
      {"Layers_Count", "Layers", "Count", int32_t{3},
       [](ScriptedCad& cad) { EXPECT_EQ(cad.Doc()->Layers()->Count(), 3); }, "Layers.Count"},
      {"Layers_Item",
       "",
       "",
       {},
       [](ScriptedCad& cad) { cad.Doc()->Layers()->Item(2); },
       "Layers.Item(I4 2)"},
      {"Layers_Add",
       "",
       "",
       {},
       [](ScriptedCad& cad) { cad.Doc()->Layers()->Add("日影"); },
       "Layers.Add(BSTR \"日影\")"},
      {"Layer_Name", "Layer", "Name", "壁面",
       [](ScriptedCad& cad) { EXPECT_EQ(cad.Doc()->Layers()->Item(0)->Name(), "壁面"); },
       "Layer.Name"},
      {"Layer_Delete",
       "Layer",
       "Delete",
       {},
       [](ScriptedCad& cad) { cad.Doc()->Layers()->Item(0)->Delete(); },
       "Layer.Delete()"},
      {"Linetypes_Count", "Linetypes", "Count", int16_t{2},
       [](ScriptedCad& cad) { EXPECT_EQ(cad.Doc()->Linetypes()->Count(), 2); }, "Linetypes.Count"},
      {"Linetypes_Item",
       "",
       "",
       {},
       [](ScriptedCad& cad) { cad.Doc()->Linetypes()->Item(1); },
       "Linetypes.Item(I4 1)"},
      {"Linetypes_Add",
       "",
       "",
       {},
       [](ScriptedCad& cad) { cad.Doc()->Linetypes()->Add("DOT"); },
       "Linetypes.Add(BSTR \"DOT\")"},
      {"Linetypes_Load",
       "Linetypes",
       "Load",
       {},
       [](ScriptedCad& cad) { cad.Doc()->Linetypes()->Load("HIDDEN2", "acadiso.lin"); },
       "Linetypes.Load(BSTR \"HIDDEN2\", BSTR \"acadiso.lin\")"},
      {"Linetype_Name", "Linetype", "Name", "Hidden2",
       [](ScriptedCad& cad) { EXPECT_EQ(cad.Doc()->Linetypes()->Item(0)->Name(), "Hidden2"); },
       "Linetype.Name"},
      {"Blocks_Count", "Blocks", "Count", int32_t{12},
       [](ScriptedCad& cad) { EXPECT_EQ(cad.Doc()->Blocks()->Count(), 12); }, "Blocks.Count"},
      {"Blocks_Item",
       "",
       "",
       {},
       [](ScriptedCad& cad) { cad.Doc()->Blocks()->Item(0); },
       "Blocks.Item(I4 0)"},
      {"Blocks_Add",
       "",
       "",
       {},
       [](ScriptedCad& cad) {
         // A braced origin is sent as a full three-element R8 array, not omitted.
         cad.Doc()->Blocks()->Add({0, 0, 0}, "VORN_11");
       },
       "Blocks.Add(R8[] {0, 0, 0}, BSTR \"VORN_11\")"},
      {"Block_Name", "Block", "Name", "VORN_3",
       [](ScriptedCad& cad) { EXPECT_EQ(cad.Doc()->Blocks()->Item(0)->Name(), "VORN_3"); },
       "Block.Name"},
      {"Block_Delete",
       "Block",
       "Delete",
       {},
       [](ScriptedCad& cad) { cad.Doc()->Blocks()->Item(0)->Delete(); },
       "Block.Delete()"},
      {"Block_Count", "Block", "Count", int32_t{5},
       [](ScriptedCad& cad) { EXPECT_EQ(cad.Doc()->Blocks()->Item(0)->Count(), 5); },
       "Block.Count"},
      {"Block_Item",
       "",
       "",
       {},
       [](ScriptedCad& cad) { cad.Doc()->Blocks()->Item(0)->Item(4); },
       "Block.Item(I4 4)"},
      {"Block_AddLine",
       "",
       "",
       {},
       [](ScriptedCad& cad) { cad.Doc()->Blocks()->Item(0)->AddLine(kP, kQ); },
       "Block.AddLine(R8[] {1.5, -2, 3}, R8[] {10, 20, 0})"},
      {"Block_AddText",
       "",
       "",
       {},
       [](ScriptedCad& cad) { cad.Doc()->Blocks()->Item(0)->AddText("8:30", kQ, 250); },
       "Block.AddText(BSTR \"8:30\", R8[] {10, 20, 0}, R8 250)"},
      {"ModelSpace_AddLine",
       "",
       "",
       {},
       [](ScriptedCad& cad) { EXPECT_NE(cad.Doc()->ModelSpace()->AddLine(kQ, kP), nullptr); },
       "ModelSpace.AddLine(R8[] {10, 20, 0}, R8[] {1.5, -2, 3})"},
      {"SelectionSets_Count", "SelectionSets", "Count", int32_t{0},
       [](ScriptedCad& cad) { EXPECT_EQ(cad.Doc()->SelectionSets()->Count(), 0); },
       "SelectionSets.Count"},
      {"SelectionSets_Item",
       "",
       "",
       {},
       [](ScriptedCad& cad) { cad.Doc()->SelectionSets()->Item(3); },
       "SelectionSets.Item(I4 3)"},
      {"SelectionSets_Add",
       "",
       "",
       {},
       [](ScriptedCad& cad) { cad.Doc()->SelectionSets()->Add("ssTemp"); },
       "SelectionSets.Add(BSTR \"ssTemp\")"},
  };
}

// Reaches the first selection set through the collection; the Item(0) call it logs is never the
// last call, so the rows below still compare only their own member.
std::shared_ptr<CadSelectionSet> Set(ScriptedCad& cad) {
  return cad.Doc()->SelectionSets()->Item(0);
}

// Select rows show that an empty point is sent as R8[] {0, 0, 0} and that the mode constants are
// sent as I4 (kSelectLast as 4, kSelectCrossing as 1).
std::vector<MemberCase> SelectionAndUtilityCases() {
  // A filter is sent as two trailing arguments: the group codes as an I2 array and the values as
  // an array of VARIANTs holding BSTRs.
  return {
      {"Set_Name", "SelectionSet", "Name", "ssVorn",
       [](ScriptedCad& cad) { EXPECT_EQ(Set(cad)->Name(), "ssVorn"); }, "SelectionSet.Name"},
      {"Set_Clear",
       "SelectionSet",
       "Clear",
       {},
       [](ScriptedCad& cad) { Set(cad)->Clear(); },
       "SelectionSet.Clear()"},
      {"Set_Delete",
       "SelectionSet",
       "Delete",
       {},
       [](ScriptedCad& cad) { Set(cad)->Delete(); },
       "SelectionSet.Delete()"},
      {"Set_Count", "SelectionSet", "Count", int32_t{7},
       [](ScriptedCad& cad) { EXPECT_EQ(Set(cad)->Count(), 7); }, "SelectionSet.Count"},
      {"Set_Item",
       "",
       "",
       {},
       [](ScriptedCad& cad) { Set(cad)->Item(0); },
       "SelectionSet.Item(I4 0)"},
      {"Set_SelectLast",
       "SelectionSet",
       "Select",
       {},
       [](ScriptedCad& cad) { Set(cad)->Select(kSelectLast, {}, {}); },
       "SelectionSet.Select(I4 4, R8[] {0, 0, 0}, R8[] {0, 0, 0})"},
      {"Set_SelectCrossingFiltered",
       "SelectionSet",
       "Select",
       {},
       [](ScriptedCad& cad) {
         // Two codes and two values, so the filter is well formed; a mismatch is refused before
         // any call, as the DispatchSelectionSet test further down shows.
         Set(cad)->Select(kSelectCrossing, kP, kQ, {{0, 8}, {"CIRCLE,TEXT", "測定点"}});
       },
       "SelectionSet.Select(I4 1, R8[] {1.5, -2, 3}, R8[] {10, 20, 0}, I2[] {0, 8}, "
       "VARIANT[] {BSTR \"CIRCLE,TEXT\", BSTR \"測定点\"})"},
      {"Set_SelectOnScreen",
       "SelectionSet",
       "SelectOnScreen",
       {},
       [](ScriptedCad& cad) { Set(cad)->SelectOnScreen(); },
       "SelectionSet.SelectOnScreen()"},
      {"Set_SelectOnScreenFiltered",
       "SelectionSet",
       "SelectOnScreen",
       {},
       [](ScriptedCad& cad) {
         // With no points, a filter is the only argument SelectOnScreen sends.
         Set(cad)->SelectOnScreen({{0}, {"CIRCLE,TEXT"}});
       },
       "SelectionSet.SelectOnScreen(I2[] {0}, VARIANT[] {BSTR \"CIRCLE,TEXT\"})"},
      {"Set_Highlight",
       "SelectionSet",
       "Highlight",
       {},
       [](ScriptedCad& cad) { Set(cad)->Highlight(false); },
       "SelectionSet.Highlight(Bool false)"},
      {"Utility_Prompt",
       "Utility",
       "Prompt",
       {},
       [](ScriptedCad& cad) { cad.Doc()->Utility()->Prompt("計算中\r\n"); },
       "Utility.Prompt(BSTR \"計算中\r\n\")"},
      {"Utility_GetPoint", "Utility", "GetPoint", Doubles({100, 200, 0}),
       [](ScriptedCad& cad) {
         // A base point given as nullopt is sent as a Missing argument, so the CAD treats it as
         // not supplied; the prompt follows it.
         ExpectPoint(cad.Doc()->Utility()->GetPoint(std::nullopt, "点: "), {100, 200, 0});
       },
       "Utility.GetPoint(Missing, BSTR \"点: \")"},
      {"Utility_GetPointFromBase", "Utility", "GetPoint", Doubles({1, 2, 3}),
       [](ScriptedCad& cad) { cad.Doc()->Utility()->GetPoint(kQ, "次: "); },
       "Utility.GetPoint(R8[] {10, 20, 0}, BSTR \"次: \")"},
      {"Utility_GetAngle", "Utility", "GetAngle", 1.25,
       [](ScriptedCad& cad) {
         // GetAngle also sends Missing for an absent base and returns the R8 answer unchanged.
         EXPECT_DOUBLE_EQ(cad.Doc()->Utility()->GetAngle(std::nullopt, "北: "), 1.25);
       },
       "Utility.GetAngle(Missing, BSTR \"北: \")"},
      {"Utility_GetOrientation", "Utility", "GetOrientation", 0.5,
       [](ScriptedCad& cad) {
         // A given base point is sent as R8[] ahead of the prompt.
         EXPECT_DOUBLE_EQ(cad.Doc()->Utility()->GetOrientation(kQ, "北: "), 0.5);
       },
       "Utility.GetOrientation(R8[] {10, 20, 0}, BSTR \"北: \")"},
  };
}

// Builds rows for entity properties through three helpers, each of which reads the property
// through a pointer to a CadEntity member and expects the log text "Entity." followed by the
// member name.
std::vector<MemberCase> EntityCases() {
  // Text properties: the scripted BSTR answer must come back as the same std::string.
  const auto text = [](const char* label, const char* member, const char* answer,
                       std::string (CadEntity::*read)()) {
    return MemberCase{
        label,
        "Entity",
        member,
        answer,
        [read, answer](ScriptedCad& cad) { EXPECT_EQ(((*cad.Entity()).*read)(), answer); },
        std::string("Entity.") + member};
  };
  // Numeric properties: the answer may be any dispatch value, so a row can check that an int32
  // such as 300 is read as 300.0.
  const auto number = [](const char* label, const char* member, DispatchValue answer,
                         double expected, double (CadEntity::*read)()) {
    return MemberCase{label,
                      "Entity",
                      member,
                      std::move(answer),
                      [read, expected](ScriptedCad& cad) {
                        EXPECT_DOUBLE_EQ(((*cad.Entity()).*read)(), expected);
                      },
                      std::string("Entity.") + member};
  };
  // Point properties: every row answers with kP as three doubles and expects kP back.
  const auto point = [](const char* label, const char* member, TAcadPoint (CadEntity::*read)()) {
    return MemberCase{label,
                      "Entity",
                      member,
                      Doubles({kP.x, kP.y, kP.z}),
                      [read](ScriptedCad& cad) { ExpectPoint(((*cad.Entity()).*read)(), kP); },
                      std::string("Entity.") + member};
  };
  // ObjectID rows show both widths: an I8 answer above 32 bits and a negative int32 answer must
  // both keep their signed value.
  return {
      text("EntityName", "EntityName", "AcDbBlockReference", &CadEntity::EntityName),
      text("Handle", "Handle", "2F", &CadEntity::Handle),
      text("Layer", "Layer", "建物", &CadEntity::Layer),
      text("Name", "Name", "VORN_4", &CadEntity::Name),
      text("TextString", "TextString", "10:30", &CadEntity::TextString),
      {"ObjectID_64bit", "Entity", "ObjectID", int64_t{0x7FF600001234},
       [](ScriptedCad& cad) { EXPECT_EQ(cad.Entity()->ObjectID(), int64_t{0x7FF600001234}); },
       "Entity.ObjectID"},
      {"ObjectID_32bit", "Entity", "ObjectID", int32_t{-2106432},
       [](ScriptedCad& cad) { EXPECT_EQ(cad.Entity()->ObjectID(), -2106432); }, "Entity.ObjectID"},
      {"Closed", "Entity", "Closed", true,
       [](ScriptedCad& cad) { EXPECT_TRUE(cad.Entity()->Closed()); }, "Entity.Closed"},
      point("InsertionPoint", "InsertionPoint", &CadEntity::InsertionPoint),
      point("StartPoint", "StartPoint", &CadEntity::StartPoint),
      point("EndPoint", "EndPoint", &CadEntity::EndPoint),
      point("center", "center", &CadEntity::center),
      point("MajorAxis", "MajorAxis", &CadEntity::MajorAxis),
      point("Normal", "Normal", &CadEntity::Normal),
      number("Radius", "Radius", 2500.0, 2500.0, &CadEntity::Radius),
      number("Radius_fromInteger", "Radius", int32_t{300}, 300.0, &CadEntity::Radius),
      number("StartAngle", "StartAngle", 0.5, 0.5, &CadEntity::StartAngle),
      number("EndAngle", "EndAngle", 4.0, 4.0, &CadEntity::EndAngle),
      number("RadiusRatio", "RadiusRatio", 0.25, 0.25, &CadEntity::RadiusRatio),
      number("StartParameter", "StartParameter", 0.1, 0.1, &CadEntity::StartParameter),
      number("EndParameter", "EndParameter", 6.0, 6.0, &CadEntity::EndParameter),
      number("Thickness", "Thickness", 3000.0, 3000.0, &CadEntity::Thickness),
      number("Elevation", "Elevation", -150.0, -150.0, &CadEntity::Elevation),
      number("ScaleFactor", "ScaleFactor", 0.8, 0.8, &CadEntity::ScaleFactor),
      {"Coordinates", "Entity", "Coordinates", Doubles({0, 0, 5, 0, 5, 5}),
       [](ScriptedCad& cad) {
         // Coordinates returns the flat array as it came, with no grouping into points; six values
         // here.
         EXPECT_EQ(cad.Entity()->Coordinates(), (std::vector<double>{0, 0, 5, 0, 5, 5}));
       },
       "Entity.Coordinates"},
      {"Coordinate_2d", "Entity", "Coordinate", Doubles({5, 6}),
       [](ScriptedCad& cad) {
         // An indexed property get is logged with brackets; a two-element answer {5, 6} becomes a
         // point whose z is 0.
         ExpectPoint(cad.Entity()->Coordinate(2), {5, 6, 0});
       },
       "Entity.Coordinate[I4 2]"},
      {"GetBulge", "Entity", "GetBulge", -0.4142,
       [](ScriptedCad& cad) { EXPECT_DOUBLE_EQ(cad.Entity()->GetBulge(1), -0.4142); },
       "Entity.GetBulge(I4 1)"},
      {"color", "Entity", "color", int32_t{256},
       [](ScriptedCad& cad) { EXPECT_EQ(cad.Entity()->color(), 256); }, "Entity.color"},
      {"SetColor",
       "Entity",
       "color",
       {},
       [](ScriptedCad& cad) { cad.Entity()->SetColor(3); },
       "Entity.color = I4 3"},
      {"SetScaleFactor",
       "Entity",
       "ScaleFactor",
       {},
       [](ScriptedCad& cad) { cad.Entity()->SetScaleFactor(0.7); },
       "Entity.ScaleFactor = R8 0.7"},
      {"Highlight",
       "Entity",
       "Highlight",
       {},
       [](ScriptedCad& cad) { cad.Entity()->Highlight(false); },
       "Entity.Highlight(Bool false)"},
      {"Delete",
       "Entity",
       "Delete",
       {},
       [](ScriptedCad& cad) { cad.Entity()->Delete(); },
       "Entity.Delete()"},
  };
}

// All four suites share one fixture and one test body; gtest joins the suite prefix and the row
// label, so labels only need to be unique within their suite.
INSTANTIATE_TEST_SUITE_P(ApplicationAndDocument, ObjectModelMember,
                         ::testing::ValuesIn(ApplicationAndDocumentCases()), CaseName);
// Collection rows share this suite.
INSTANTIATE_TEST_SUITE_P(Collections, ObjectModelMember, ::testing::ValuesIn(CollectionCases()),
                         CaseName);
// Selection-set and utility rows share this suite.
INSTANTIATE_TEST_SUITE_P(SelectionAndUtility, ObjectModelMember,
                         ::testing::ValuesIn(SelectionAndUtilityCases()), CaseName);
// Entity rows share this suite.
INSTANTIATE_TEST_SUITE_P(Entity, ObjectModelMember, ::testing::ValuesIn(EntityCases()), CaseName);

// Both parts are the same scripted object, so reading parts[1] proves the second array element is
// wrapped as an entity on its own.
TEST(DispatchEntity, ExplodeGivesThePartsTheCadAdded) {
  ScriptedCad cad;
  // A scripted object that logs into the same log, under the name Entity, as the parts it stands
  // for.
  auto line = Scripted(cad.log, "Entity");
  line->Returns("EntityName", "AcDbLine");
  cad.entity->Returns("Explode",
                      std::vector<DispatchValue>{DispatchObjectPtr(line), DispatchObjectPtr(line)});
  // Entity() itself logs nothing, so the log holds just the Explode call and the one EntityName
  // read below.
  const auto parts = cad.Entity()->Explode();
  // ASSERT stops the test here if the count is wrong, so parts[1] is never read out of range.
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[1]->EntityName(), "AcDbLine");
  // Only parts[1] is read, so exactly one EntityName call follows Explode.
  EXPECT_EQ(cad.log.Texts(), (std::vector<std::string>{"Entity.Explode()", "Entity.EntityName"}));
}

// GetEntity returns nothing useful; its results come back through the first two arguments, which
// the scripted handler fills in.
TEST(DispatchUtility, GetEntityReadsTheEntityAndThePickPointFromItsOutArguments) {
  ScriptedCad cad;
  // The handler writes into the argument span, standing in for the CAD filling the by-reference
  // arguments.
  cad.utility->On("GetEntity", [&cad](std::span<DispatchArgument> args) {
    args[0].value = DispatchObjectPtr(cad.entity);
    args[1].value = Doubles({12, 34, 0});
    // The return value is Empty, so the picked entity and point can only come from the out
    // arguments.
    return DispatchValue{};
  });
  cad.entity->Returns("EntityName", "AcDbCircle");
  const PickedEntity picked = dispatch::WrapUtility(cad.utility)->GetEntity("建物を選択: ");
  // The log shows the two out arguments as references holding a null object and Empty when the
  // call was made, followed by the prompt as BSTR.
  EXPECT_EQ(cad.log.Last(), "Utility.GetEntity(&Object null, &Empty, BSTR \"建物を選択: \")");
  ExpectPoint(picked.pickPoint, {12, 34, 0});
  EXPECT_EQ(picked.entity->EntityName(), "AcDbCircle");
}

// A failed call names the object and the member, and keeps the CAD's own text and HRESULT.
TEST(DispatchFailures, NameTheMemberAndCarryTheCadsText) {
  // Fails scripts an exception-style failure carrying the CAD's own text, which must reach the
  // message along with its HRESULT.
  ScriptedCad cad;
  cad.document->Fails("SendCommand", dispatch::kDispException, "コマンドを実行できません");
  try {
    // The message starts with the object and member names, so the failing call can be found from
    // the error alone.
    cad.Doc()->SendCommand("-INSERT\r");
    FAIL() << "no error";
  } catch (const CadError& e) {
    EXPECT_STREQ(e.what(), "Document.SendCommand: コマンドを実行できません (HRESULT 0x80020009)");
  }
  try {
    // RadiusRatio is not scripted, so the dispatch layer reports an unknown name, formatted the
    // same way as a failure the CAD raises.
    cad.Entity()->RadiusRatio();  // nobody answers: an unknown name
    FAIL() << "no error";
  } catch (const CadError& e) {
    EXPECT_STREQ(e.what(), "Entity.RadiusRatio: Unknown name. (HRESULT 0x80020006)");
  }
}

// One row of the wrong-answer test: the scripted answer of an unexpected type or shape, the call
// that reads it, and the exact CadError message.
struct WrongAnswer {
  std::string label;
  std::string role;
  std::string member;
  DispatchValue answer;
  std::function<void(ScriptedCad&)> call;
  std::string message;
};

// Prints the label for failing rows, as for MemberCase.
void PrintTo(const WrongAnswer& c, std::ostream* os) { *os << c.label; }

// Each row scripts a single member, so everything reached before it must succeed on ScriptedCad's
// own answers.
class AnswerOfTheWrongShape : public ::testing::TestWithParam<WrongAnswer> {};

// Every row must throw CadError with the full expected text; returning normally fails the row.
TEST_P(AnswerOfTheWrongShape, IsACadErrorNamingTheMember) {
  const WrongAnswer& c = GetParam();
  ScriptedCad cad;
  // Unlike MemberCase, every row here scripts an answer, Empty and null objects included.
  cad.Object(c.role).Returns(c.member, c.answer);
  try {
    c.call(cad);
    FAIL() << "no error";
  } catch (const CadError& e) {
    EXPECT_EQ(std::string(e.what()), c.message);
  }
}

// The messages name the type that came back and what was wanted; 1 << 40 is 1099511627776, above
// the 32-bit range Count needs, and a point needs exactly three numbers, so four are refused.
INSTANTIATE_TEST_SUITE_P(
    Results, AnswerOfTheWrongShape,
    ::testing::Values(
        WrongAnswer{"TextForANumber", "Entity", "Radius", "12",
                    [](ScriptedCad& cad) { cad.Entity()->Radius(); },
                    "Entity.Radius returned BSTR \"12\" where a number was expected"},
        WrongAnswer{"FourNumbersForAPoint", "Entity", "InsertionPoint", Doubles({1, 2, 3, 4}),
                    [](ScriptedCad& cad) { cad.Entity()->InsertionPoint(); },
                    "Entity.InsertionPoint returned R8[] {1, 2, 3, 4} where a point was "
                    "expected"},
        WrongAnswer{"NoObject", "Layers", "Item", DispatchValue{},
                    [](ScriptedCad& cad) { cad.Doc()->Layers()->Item(0); },
                    "Layers.Item returned Empty where an object was expected"},
        WrongAnswer{"NullObject", "Application", "ActiveDocument", DispatchObjectPtr{},
                    [](ScriptedCad& cad) { cad.App()->ActiveDocument(); },
                    "Application.ActiveDocument returned Object null where an object was "
                    "expected"},
        WrongAnswer{"RealForAnId", "Entity", "ObjectID", 3.0,
                    [](ScriptedCad& cad) { cad.Entity()->ObjectID(); },
                    "Entity.ObjectID returned R8 3 where an integer was expected"},
        WrongAnswer{"CountBeyond32Bits", "Blocks", "Count", int64_t{1} << 40,
                    [](ScriptedCad& cad) { cad.Doc()->Blocks()->Count(); },
                    "Blocks.Count returned I8 1099511627776 where a 32-bit integer was "
                    "expected"},
        WrongAnswer{"ObjectForAVariable", "Document", "GetVariable", DispatchObjectPtr{},
                    [](ScriptedCad& cad) { cad.Doc()->GetVariable("X"); },
                    "Document.GetVariable returned Object null where a system variable's "
                    "value was expected"},
        WrongAnswer{"TextAmongExplodedParts", "Entity", "Explode",
                    std::vector<DispatchValue>{"AcDbLine"},
                    [](ScriptedCad& cad) { cad.Entity()->Explode(); },
                    "Entity.Explode returned BSTR \"AcDbLine\" where an object was expected"},
        WrongAnswer{"NoFlag", "State", "IsQuiescent", DispatchValue{},
                    [](ScriptedCad& cad) { cad.App()->GetAcadState()->IsQuiescent(); },
                    "State.IsQuiescent returned Empty where a Bool was expected"}),
    [](const ::testing::TestParamInfo<WrongAnswer>& info) { return info.param.label; });

// The set is wrapped directly from the scripted object, so no navigation calls land in the log and
// an empty log proves no call was made.
TEST(DispatchSelectionSet, AFilterWithoutAValuePerCodeIsRefusedBeforeTheCall) {
  ScriptedCad cad;
  const auto set = dispatch::WrapSelectionSet(cad.selectionSet);
  try {
    // Two group codes with one value; the message reports both counts.
    set->Select(kSelectCrossing, kP, kQ, {{0, 8}, {"LINE"}});
    FAIL() << "no error";
  } catch (const CadError& e) {
    EXPECT_EQ(std::string(e.what()),
              "SelectionSet.Select: a selection filter needs one value per group code "
              "(2 codes, 1 values)");
  }
  // 70000 cannot be sent as an I2 group code, so this call must also be refused before it reaches
  // the object.
  EXPECT_THROW(set->SelectOnScreen({{70000}, {"X"}}), CadError);
  // Neither refused call may reach the CAD.
  EXPECT_TRUE(cad.log.calls.empty());
}

// Esc during SelectOnScreen has no error of its own in the reference: a failed selection that
// leaves an empty set the CAD still counts is the user's cancel; anything else is a failure.
TEST(DispatchSelectionSet, AFailedOnScreenSelectionWithAnEmptySetIsACancel) {
  // Each case scripts SelectOnScreen to fail with the same text and changes only what Count
  // reports afterwards.
  struct Case {
    const char* label;
    // Decides the outcome: a Count of 0 marks a cancel, any other count or a failing Count marks
    // an error.
    std::optional<int32_t> count;  // nullopt: Count fails too
    bool cancelled;
  };
  // Three cases: an empty set is a cancel, two picked items are a failure, and a set whose Count
  // also fails is a failure.
  for (const Case& c :
       {Case{"empty", 0, true}, Case{"some picked", 2, false}, Case{"gone", std::nullopt, false}}) {
    // A fresh ScriptedCad per case, so scripts and logs from one case do not reach the next.
    ScriptedCad cad;
    cad.selectionSet->Fails("SelectOnScreen", dispatch::kDispException, "*Cancel*");
    if (c.count) {
      cad.selectionSet->Returns("Count", *c.count);
    } else {
      cad.selectionSet->Fails("Count", static_cast<int32_t>(0x800706BA), "RPC server unavailable");
    }
    const auto set = dispatch::WrapSelectionSet(cad.selectionSet);
    // CadCancelled is caught before CadError, so a cancel is matched by its own handler even where
    // the general handler would also accept it.
    try {
      set->SelectOnScreen({{0}, {"CIRCLE,TEXT"}});
      ADD_FAILURE() << c.label << ": no error";
    } catch (const CadCancelled& e) {
      EXPECT_TRUE(c.cancelled) << c.label;
      // The cancel keeps the CAD's text from the failed selection.
      EXPECT_THAT(std::string(e.what()), ::testing::HasSubstr("*Cancel*"));
    } catch (const CadError&) {
      EXPECT_FALSE(c.cancelled) << c.label;
    }
  }
}

// An empty CadValue has no VARIANT type to send, so it is refused before any call and the log
// stays empty.
TEST(DispatchDocument, ASystemVariableCannotBeSetToNothing) {
  ScriptedCad cad;
  EXPECT_THROW(cad.Doc()->SetVariable("FILEDIA", CadValue{}), CadError);
  EXPECT_TRUE(cad.log.calls.empty());
}

// Each HasActiveObject and GetActiveObject call makes its own lookup, so the lookups list has two
// entries per ProgID.
TEST(DispatchConnector, FindsTheRunningCadByProgIdAndReportsAMissingOne) {
  ScriptedCad cad;
  ScriptedRunningObjects running;
  running.application = cad.application;
  dispatch::DispatchConnector connector(running);
  EXPECT_TRUE(connector.HasActiveObject("ZWCAD.Application"));
  cad.application->Returns("HWND", int32_t{42});
  // The found object is wrapped as an application, so its HWND read goes to the scripted answer
  // 42.
  EXPECT_EQ(connector.GetActiveObject("ZWCAD.Application")->Hwnd(), 42);
  // After this, lookups fail: HasActiveObject returns false and GetActiveObject throws.
  running.running = false;
  EXPECT_FALSE(connector.HasActiveObject("GCAD.Application"));
  try {
    connector.GetActiveObject("GCAD.Application");
    FAIL() << "no error";
  } catch (const CadError& e) {
    // The message names the lookup and its ProgID, then the error text and its HRESULT.
    EXPECT_EQ(std::string(e.what()),
              "GetActiveObject(GCAD.Application): Operation unavailable (HRESULT 0x800401E3)");
  }
  // The lookups are kept in call order, so the list also checks that the connector does not cache
  // a result between calls.
  EXPECT_EQ(running.lookups, (std::vector<std::string>{"ZWCAD.Application", "ZWCAD.Application",
                                                       "GCAD.Application", "GCAD.Application"}));
}

}  // namespace
}  // namespace vorn::cad::testing
