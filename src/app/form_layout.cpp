#include "app/form_layout.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "app/main_form.h"

namespace vorn {

namespace {

using Kind = ControlKind;
using Plain = ControlEvents::Plain;

constexpr int kBoxHeight = 19;
constexpr int kButtonHeight = 22;
constexpr int kCheckHeight = 16;
constexpr int kTextHeight = 14;
constexpr int kUpDownWidth = 14;

// Where the controls of one stretch of the table sit: a page, or a group or panel on it.
struct On {
  int page;
  std::string_view parent{};

  constexpr FormControl Control(Kind kind, std::string_view name, Bounds bounds,
                                ControlMember member = {}, ControlEvents events = {}) const {
    return FormControl{name, kind, page, parent, bounds, member, events};
  }
  constexpr FormControl Edit(std::string_view name, TEdit TForm1::*member, int x, int y, int width,
                             Plain change = nullptr) const {
    return Control(Kind::Edit, name, {x, y, width, kBoxHeight}, member,
                   {.change = change, .key = &TForm1::KeyPress});
  }
  constexpr FormControl Button(std::string_view name, TButton TForm1::*member, int x, int y,
                               int width, Plain click = nullptr) const {
    return Control(Kind::Button, name, {x, y, width, kButtonHeight}, member, {.click = click});
  }
  constexpr FormControl SpeedButton(std::string_view name, TButton TForm1::*member, int x, int y,
                                    int width, Plain click, int height = kBoxHeight) const {
    return Control(Kind::SpeedButton, name, {x, y, width, height}, member, {.click = click});
  }
  constexpr FormControl Check(std::string_view name, TCheckBox TForm1::*member, int x, int y,
                              int width, Plain click = nullptr) const {
    return Control(Kind::CheckBox, name, {x, y, width, kCheckHeight}, member, {.click = click});
  }
  constexpr FormControl Radio(std::string_view name, TRadioGroup TForm1::*member, Bounds bounds,
                              Plain click = nullptr, int columnsShown = 0) const {
    FormControl c = Control(Kind::RadioGroup, name, bounds, member, {.click = click});
    c.columnsShown = columnsShown;
    return c;
  }
  constexpr FormControl Group(std::string_view name, TGroupBox TForm1::*member,
                              Bounds bounds) const {
    return Control(Kind::GroupBox, name, bounds, member);
  }
  constexpr FormControl Label(std::string_view name, TLabel TForm1::*member, int x, int y,
                              int width) const {
    return Control(Kind::Label, name, {x, y, width, kTextHeight}, member);
  }
  // A fixed text; without a width it is as wide as its caption.
  constexpr FormControl Text(std::string_view caption, int x, int y, int width = 0) const {
    FormControl c = Control(Kind::StaticText, {}, {x, y, width, kTextHeight});
    c.caption = caption;
    return c;
  }
  // An up-down on its own, its arrows side by side.
  constexpr FormControl HorizontalUpDown(std::string_view name, TUpDown TForm1::*member,
                                         Bounds bounds, void (TForm1::*step)(bool)) const {
    FormControl c = Control(Kind::UpDown, name, bounds, member, {.step = step});
    c.orientation = Orientation::Horizontal;
    return c;
  }
  // An up-down on the right edge of its box, stepping the box's number.
  constexpr FormControl UpDownBeside(const FormControl& box, std::string_view name,
                                     TUpDown TForm1::*member, Plain click) const {
    const Bounds b = box.bounds;
    FormControl c = Control(Kind::UpDown, name, {b.x + b.width, b.y, kUpDownWidth, b.height},
                            member, {.click = click});
    c.associate = box.name;
    return c;
  }
  constexpr FormControl Grid(std::string_view name, TStringGrid TForm1::*member, Bounds bounds,
                             Plain selectRow) const {
    FormControl c = Control(Kind::StringGrid, name, bounds, member, {.selectRow = selectRow});
    c.popupMenu = "PopupMenu1";
    return c;
  }
};

constexpr On kWindow{kWindowPage};

constexpr On kJikoku{0};
constexpr On kPanel1{0, "Panel1"};
constexpr On kIdo{0, "GroupBoxIdo"};

constexpr On kTouji{1};
constexpr On kToujiGroup{1, "GroupBoxTouji"};
constexpr On kHekimen{1, "GroupBoxHekimen"};

constexpr On kTokutei{2};

constexpr On kTenku1{3};
constexpr On kTypeA{3, "GroupBoxTypeA"};
constexpr On kTypeB{3, "GroupBoxTypeB"};

constexpr On kTenku2{4};

constexpr On kSettei1{5};
constexpr On kLayer{5, "GroupBoxLayer"};
constexpr On kCommon{5, "GroupBoxCommon"};
constexpr On kSmoothing{5, "GroupBoxSmoothing"};

constexpr On kSettei2{6};
constexpr On kEval{6, "GroupBoxEval"};
constexpr On kJikokuGroup{6, "GroupBoxJikoku"};
constexpr On kTarget{6, "GroupBox15"};
constexpr On kAbout{6, "GroupBoxAbout"};
constexpr On kKisei{6, "GroupBoxKisei"};

constexpr On kShasen{8};
constexpr On kYouto{8, "GroupBoxYouto"};
constexpr On kDouro{8, "GroupBoxDouro"};

constexpr On kTenku3{7};
constexpr On kRule{7, "GroupBoxRule"};
constexpr On kVerdict{7, "GroupBoxVerdict"};

constexpr FormControl kEdit16 = kTypeA.Edit("Edit16", &TForm1::Edit16, 64, 50, 36);
constexpr FormControl kEdit14 = kTypeB.Edit("Edit14", &TForm1::Edit14, 4, 50, 36);
constexpr FormControl kEdit9 = kSmoothing.Edit("Edit9", &TForm1::Edit9, 6, 34, 40);

constexpr FormControl PageControl1() {
  return kWindow.Control(Kind::PageControl, "PageControl1", {0, 0, 336, 251}, &TForm1::PageControl1,
                         {.change = &TForm1::PageControl1Change});
}

constexpr FormControl Panel1() {
  FormControl c = kJikoku.Control(Kind::Panel, "Panel1", {2, 2, 150, 150});
  c.colour = 0x000000;
  return c;
}

constexpr FormControl SpeedButton2() {
  FormControl c = kJikoku.SpeedButton("SpeedButton2", &TForm1::SpeedButton2, 126, 154, 26,
                                      &TForm1::SpeedButton2Click, kButtonHeight);
  c.glyph = Glyph::ArrowDown;
  return c;
}

constexpr FormControl Button2() {
  FormControl c = kJikoku.Button("Button2", &TForm1::Button2, 158, 194, 40, &TForm1::Button2Click);
  c.on.mouseDown = &TForm1::Button2MouseDown;
  c.popupMenu = "PopupMenu2";
  return c;
}

constexpr FormControl ImageAbout() {
  FormControl c = kAbout.Control(Kind::Picture, "ImageAbout", {10, 10, 32, 32});
  c.glyph = Glyph::ApplicationIcon;
  return c;
}

// Layer-name boxes of page " 設定１", one row each.
constexpr FormControl LayerText(int row, std::string_view caption) {
  return kLayer.Text(caption, 6, 16 + 18 * row, 48);
}
constexpr FormControl LayerEdit(int row, std::string_view name, TEdit TForm1::*member) {
  return kLayer.Edit(name, member, 56, 14 + 18 * row, 136);
}

constexpr std::array kControls = {
    PageControl1(),
    kWindow.Control(Kind::ProgressBar, "ProgressBar1", {0, 251, 336, 10}, &TForm1::ProgressBar1),

    // ---- " 時刻": the preview on the left, the sun and time parameters on the right ----
    Panel1(),
    kPanel1.Control(Kind::Image, "Image2", {1, 1, 148, 148}, &TForm1::Image2),
    kJikoku.HorizontalUpDown("UpDown3", &TForm1::UpDown3, {2, 156, 32, 18}, &TForm1::UpDown3Click),
    kJikoku.HorizontalUpDown("UpDown4", &TForm1::UpDown4, {36, 156, 32, 18}, &TForm1::UpDown4Click),
    kJikoku.Check("CheckBox1", &TForm1::CheckBox1, 72, 157, 50, &TForm1::CheckBox1Click),
    SpeedButton2(),
    kJikoku.Control(Kind::ComboBox, "ComboBox1", {158, 2, 168, 20}, &TForm1::ComboBox1,
                    {.change = &TForm1::ComboBox1Change}),
    kJikoku.Group("GroupBoxIdo", &TForm1::GroupBoxIdo, {158, 24, 168, 40}),
    kIdo.Edit("Edit3", &TForm1::Edit3, 6, 16, 30),
    kJikoku.Text("度", 196, 42),
    kIdo.Edit("Edit5", &TForm1::Edit5, 54, 16, 26),
    kJikoku.Text("分", 240, 42),
    kIdo.Edit("Edit23", &TForm1::Edit23, 100, 16, 40),
    kJikoku.Text("真北", 158, 70),
    kJikoku.Edit("Edit12", &TForm1::Edit12, 190, 66, 110),
    kJikoku.SpeedButton("SpeedButton1", &TForm1::SpeedButton1, 302, 66, 24,
                        &TForm1::SpeedButton1Click),
    // Four items in two rows; the times below sit lower to make room.
    kJikoku.Radio("RadioGroup1", &TForm1::RadioGroup1, {158, 86, 168, 38},
                  &TForm1::RadioGroup1Click, 2),
    // The day of "日付" and its clock, under the preview; the longitudes are on "設定２".
    kJikoku.Edit("Edit43", &TForm1::Edit43, 2, 178, 82),
    kJikoku.Check("CheckBox13", &TForm1::CheckBox13, 88, 179, 64, &TForm1::CheckBox13Click),
    kJikoku.Text("時刻", 158, 130),
    kJikoku.Edit("Edit2", &TForm1::Edit2, 186, 126, 36),
    kJikoku.Text("～", 224, 130),
    kJikoku.Edit("Edit7", &TForm1::Edit7, 240, 126, 36),
    kJikoku.Text("時", 278, 130),
    kJikoku.Text("間隔", 186, 152),
    kJikoku.Edit("Edit11", &TForm1::Edit11, 214, 148, 36),
    kJikoku.Text("時間", 252, 152),
    kJikoku.Text("測定面の高さ", 158, 174),
    kJikoku.Edit("Edit4", &TForm1::Edit4, 240, 170, 36),
    kJikoku.Text("ｍ", 278, 174),
    Button2(),
    kJikoku.Button("Button17", &TForm1::Button17, 200, 194, 40, &TForm1::Button17Click),
    kJikoku.Button("Button3", &TForm1::Button3, 242, 194, 42, &TForm1::Button3Click),
    kJikoku.Button("Button10", &TForm1::Button10, 286, 194, 40, &TForm1::Button10Click),

    // ---- "等時間": ground isochrones on the left, the wall on the right ----
    kTouji.Group("GroupBoxTouji", &TForm1::GroupBoxTouji, {2, 2, 160, 196}),
    kToujiGroup.Control(Kind::CheckListBox, "CheckListBox1", {6, 16, 148, 98},
                        &TForm1::CheckListBox1, {.clickCheck = &TForm1::CheckListBox1Click}),
    kToujiGroup.Radio("RadioGroup5", &TForm1::RadioGroup5, {4, 116, 152, 32},
                      &TForm1::RadioGroup5Click, 3),
    // Under the step it replaces when ticked.
    kToujiGroup.Check("CheckBox15", &TForm1::CheckBox15, 6, 149, 148),
    // The status lines take the group's whole width; the button sits below the group.
    kToujiGroup.Label("Label22", &TForm1::Label22, 6, 166, 148),
    kToujiGroup.Label("Label2", &TForm1::Label2, 6, 180, 148),
    kTouji.Button("Button6", &TForm1::Button6, 2, 200, 80, &TForm1::Button6Click),
    kTouji.Group("GroupBoxHekimen", &TForm1::GroupBoxHekimen, {166, 2, 160, 196}),
    kHekimen.Check("CheckBox4", &TForm1::CheckBox4, 6, 16, 148),
    kHekimen.Check("CheckBox12", &TForm1::CheckBox12, 6, 34, 148),
    kHekimen.Radio("RadioGroup6", &TForm1::RadioGroup6, {4, 52, 152, 36}, nullptr, 3),
    kHekimen.Button("Button5", &TForm1::Button5, 6, 94, 148, &TForm1::Button5Click),
    kHekimen.Label("Label24", &TForm1::Label24, 6, 124, 148),
    kHekimen.Label("Label26", &TForm1::Label26, 6, 140, 148),
    kTouji.Button("Button7", &TForm1::Button7, 266, 200, 60, &TForm1::Button7Click),

    // ---- "特定点": specific points and their shadow times ----
    kTokutei.Button("Button21", &TForm1::Button21, 2, 2, 100, &TForm1::Button21Click),
    kTokutei.Button("Button22", &TForm1::Button22, 104, 2, 100, &TForm1::Button22Click),
    kTokutei.Text("番号修正", 2, 32),
    kTokutei.Edit("Edit41", &TForm1::Edit41, 52, 28, 44, &TForm1::Edit41Change),
    kTokutei.Text("測定面の高さ", 102, 32),
    kTokutei.Edit("Edit6", &TForm1::Edit6, 176, 28, 36, &TForm1::Edit6Change),
    kTokutei.Text("ﾒｰﾄﾙ", 214, 32),
    kTokutei.Radio("RadioGroup3", &TForm1::RadioGroup3, {252, 0, 74, 52}),
    kTokutei.Grid("StringGrid2", &TForm1::StringGrid2, {2, 54, 324, 142},
                  &TForm1::StringGrid2Click),
    kTokutei.Button("Button15", &TForm1::Button15, 2, 200, 60, &TForm1::Button15Click),
    kTokutei.Button("Button23", &TForm1::Button23, 64, 200, 60, &TForm1::Button23Click),
    // Switched with the command set but never shown.
    kTokutei.Button("Button4", &TForm1::Button4, 126, 200, 60, &TForm1::Button4Click),

    // ---- "天空１": the sky diagrams' settings, type A and type B side by side ----
    kTenku1.Text("図面の尺度", 2, 4),
    kTenku1.Edit("Edit19", &TForm1::Edit19, 2, 18, 70),
    kTenku1.SpeedButton("SpeedButton8", &TForm1::SpeedButton8, 74, 18, 24,
                        &TForm1::SpeedButton8Click),
    kTenku1.Text("測定面高さ", 2, 42),
    kTenku1.Edit("Edit17", &TForm1::Edit17, 2, 56, 50),
    kTenku1.Text("ﾒｰﾄﾙ", 54, 58),
    kTenku1.Radio("RadioGroup2", &TForm1::RadioGroup2, {2, 78, 98, 66}, &TForm1::RadioGroup2Click),
    kTenku1.Check("CheckBox10", &TForm1::CheckBox10, 2, 150, 98),
    kTenku1.Group("GroupBoxTypeA", &TForm1::GroupBoxTypeA, {104, 0, 130, 196}),
    kTenku1.Group("GroupBoxTypeB", &TForm1::GroupBoxTypeB, {238, 0, 88, 196}),
    kTypeA.Check("CheckBox3", &TForm1::CheckBox3, 4, 14, 80),
    kTypeA.Check("CheckBox5", &TForm1::CheckBox5, 4, 30, 80),
    kTypeB.Check("CheckBox6", &TForm1::CheckBox6, 4, 14, 80),
    kTypeB.Check("CheckBox7", &TForm1::CheckBox7, 4, 30, 80),
    kTypeA.Text("測定点No.", 4, 52),
    kEdit16,
    kTypeA.UpDownBeside(kEdit16, "UpDown2", &TForm1::UpDown2, &TForm1::UpDown2Click),
    kEdit14,
    kTypeB.UpDownBeside(kEdit14, "UpDown6", &TForm1::UpDown6, &TForm1::UpDown6Click),
    kTypeA.Text("半径", 4, 74),
    kTypeA.Edit("Edit15", &TForm1::Edit15, 64, 72, 32),
    kTypeA.Text("(図寸)", 98, 74),
    kTypeB.Edit("Edit21", &TForm1::Edit21, 4, 72, 44),
    kTypeA.Text("目盛", 4, 96),
    kTypeA.Edit("Edit13", &TForm1::Edit13, 64, 94, 32),
    kTypeA.Text("（度）", 98, 96),
    kTypeB.Edit("Edit24", &TForm1::Edit24, 4, 94, 44),
    kTypeA.Text("文字", 4, 118),
    kTypeA.Edit("Edit20", &TForm1::Edit20, 64, 116, 32),
    kTypeB.Edit("Edit22", &TForm1::Edit22, 4, 116, 44),
    kTypeA.Text("ﾊｯﾁ", 4, 140),
    kTypeA.Edit("Edit18", &TForm1::Edit18, 64, 138, 32),
    kTypeB.Edit("Edit25", &TForm1::Edit25, 4, 138, 44),
    kTypeA.Text("一括作図のXピッチ", 4, 158),
    kTypeA.Edit("Edit8", &TForm1::Edit8, 4, 172, 80),
    kTypeB.Edit("Edit40", &TForm1::Edit40, 4, 172, 80),
    kTenku1.Button("Button8", &TForm1::Button8, 104, 200, 130, &TForm1::Button8Click),
    kTenku1.Button("Button11", &TForm1::Button11, 238, 200, 88, &TForm1::Button11Click),

    // ---- "天空２": measurement points and their sky factors ----
    kTenku2.Button("Button12", &TForm1::Button12, 2, 2, 100, &TForm1::Button12Click),
    kTenku2.Button("Button16", &TForm1::Button16, 104, 2, 100, &TForm1::Button16Click),
    kTenku2.Radio("RadioGroup4", &TForm1::RadioGroup4, {252, 0, 74, 52}, &TForm1::RadioGroup4Click),
    kTenku2.Text("番号修正", 2, 32),
    kTenku2.Edit("Edit10", &TForm1::Edit10, 52, 28, 50, &TForm1::Edit10Change),
    kTenku2.Text("高さ修正", 108, 32),
    kTenku2.Edit("Edit26", &TForm1::Edit26, 158, 28, 40, &TForm1::Edit26Change),
    kTenku2.Text("ﾒｰﾄﾙ", 200, 32),
    kTenku2.Grid("StringGrid1", &TForm1::StringGrid1, {2, 54, 324, 142}, &TForm1::StringGrid1Click),
    kTenku2.Button("Button13", &TForm1::Button13, 2, 200, 52, &TForm1::Button13Click),
    kTenku2.Button("Button14", &TForm1::Button14, 56, 200, 52, &TForm1::Button14Click),
    kTenku2.Check("CheckBox9", &TForm1::CheckBox9, 112, 203, 28),
    kTenku2.Button("Button18", &TForm1::Button18, 142, 200, 52, &TForm1::Button18Click),
    kTenku2.Button("Button24", &TForm1::Button24, 196, 200, 52, &TForm1::Button24Click),
    kTenku2.Button("Button9", &TForm1::Button9, 266, 200, 60, &TForm1::Button9Click),

    // ---- " 設定１": layer names, text height, smoothing ----
    kSettei1.Group("GroupBoxLayer", &TForm1::GroupBoxLayer, {2, 0, 198, 218}),
    LayerText(0, "時刻"),
    LayerEdit(0, "Edit27", &TForm1::Edit27),
    LayerText(1, "等時間"),
    LayerEdit(1, "Edit28", &TForm1::Edit28),
    LayerText(2, "壁面"),
    LayerEdit(2, "Edit29", &TForm1::Edit29),
    LayerText(3, "(枠)"),
    LayerEdit(3, "Edit30", &TForm1::Edit30),
    LayerText(4, "(等時)"),
    LayerEdit(4, "Edit31", &TForm1::Edit31),
    LayerText(5, "特定点"),
    LayerEdit(5, "Edit32", &TForm1::Edit32),
    LayerText(6, "天空図"),
    LayerEdit(6, "Edit33", &TForm1::Edit33),
    LayerText(7, "(目盛)"),
    LayerEdit(7, "Edit34", &TForm1::Edit34),
    LayerText(8, "(三斜)"),
    LayerEdit(8, "Edit36", &TForm1::Edit36),
    LayerText(9, "(ﾊｯﾁ)"),
    LayerEdit(9, "Edit35", &TForm1::Edit35),
    LayerText(10, "(位置)"),
    LayerEdit(10, "Edit37", &TForm1::Edit37),
    kSettei1.Group("GroupBoxCommon", &TForm1::GroupBoxCommon, {204, 0, 122, 58}),
    kCommon.Text("文字高さ", 6, 16),
    kCommon.Edit("Edit38", &TForm1::Edit38, 6, 32, 50),
    kCommon.Text("(実寸)", 58, 34),
    kSettei1.Group("GroupBoxSmoothing", &TForm1::GroupBoxSmoothing, {204, 62, 122, 58}),
    kSmoothing.Check("CheckBox8", &TForm1::CheckBox8, 6, 16, 100),
    kEdit9,
    kSmoothing.UpDownBeside(kEdit9, "UpDown5", &TForm1::UpDown5, &TForm1::UpDown5Click),

    // ---- "設定２": boundary lines, the shadow regulation check, options, the target CAD, about
    kSettei2.Button("Button20", &TForm1::Button20, 2, 2, 90, &TForm1::Button20Click),
    kSettei2.Button("Button19", &TForm1::Button19, 94, 2, 60, &TForm1::Button19Click),
    kSettei2.Button("Button29", &TForm1::Button29, 158, 2, 104, &TForm1::Button29Click),
    kSettei2.Button("Button31", &TForm1::Button31, 264, 2, 62, &TForm1::Button31Click),
    kSettei2.Group("GroupBoxKisei", &TForm1::GroupBoxKisei, {2, 26, 324, 38}),
    kKisei.Control(Kind::ComboBox, "ComboBox2", {6, 13, 186, 20}, &TForm1::ComboBox2,
                   {.change = &TForm1::ComboBox2Change}),
    kKisei.Text("時間", 196, 16),
    kKisei.Edit("Edit50", &TForm1::Edit50, 222, 13, 34),
    kKisei.Text("道路", 260, 16),
    kKisei.Edit("Edit51", &TForm1::Edit51, 286, 13, 32),
    // The two options side by side, so that the date's longitude and meridian get a row of
    // their own, wide enough for a city's longitude.
    kSettei2.Group("GroupBoxEval", &TForm1::GroupBoxEval, {2, 66, 138, 32}),
    kEval.Check("CheckBox2", &TForm1::CheckBox2, 6, 13, 128),
    kSettei2.Group("GroupBoxJikoku", &TForm1::GroupBoxJikoku, {142, 66, 184, 32}),
    kJikokuGroup.Check("CheckBox11", &TForm1::CheckBox11, 4, 13, 176),
    kSettei2.Text("経度", 6, 104),
    kSettei2.Edit("Edit44", &TForm1::Edit44, 32, 100, 64),
    kSettei2.Text("子午線", 104, 104),
    kSettei2.Edit("Edit45", &TForm1::Edit45, 142, 100, 52),
    kSettei2.Button("Button32", &TForm1::Button32, 244, 98, 82, &TForm1::Button32Click),
    kSettei2.Group("GroupBox15", &TForm1::GroupBox15, {2, 122, 324, 42}),
    kTarget.Edit("Edit42", &TForm1::Edit42, 6, 16, 254),
    kTarget.SpeedButton("SpeedButton4", &TForm1::SpeedButton4, 264, 15, 54,
                        &TForm1::SpeedButton4Click, kButtonHeight),
    kSettei2.Control(Kind::GroupBox, "GroupBoxAbout", {2, 166, 324, 48}),
    ImageAbout(),
    kAbout.Label("LabelAboutName", &TForm1::LabelAboutName, 52, 6, 200),
    kAbout.Label("LabelAboutBuild", &TForm1::LabelAboutBuild, 52, 19, 200),
    kAbout.Label("LabelAboutVersion", &TForm1::LabelAboutVersion, 52, 32, 200),

    // ---- "天空３": measurement points by rule, the planned building against the conforming ----
    kTenku3.Group("GroupBoxRule", &TForm1::GroupBoxRule, {2, 0, 324, 114}),
    kRule.Radio("RadioGroup7", &TForm1::RadioGroup7, {4, 14, 176, 48}),
    kRule.Radio("RadioGroup8", &TForm1::RadioGroup8, {184, 14, 134, 48}),
    kRule.Text("幅員", 4, 69),
    kRule.Edit("Edit46", &TForm1::Edit46, 30, 65, 36),
    kRule.Text("ﾋﾟｯﾁ", 72, 69),
    kRule.Edit("Edit47", &TForm1::Edit47, 100, 65, 36),
    kRule.Text("記号", 142, 69),
    kRule.Edit("Edit48", &TForm1::Edit48, 168, 65, 30),
    kRule.Check("CheckBox14", &TForm1::CheckBox14, 206, 67, 112),
    kRule.Button("Button25", &TForm1::Button25, 4, 88, 100, &TForm1::Button25Click),
    kRule.Button("Button26", &TForm1::Button26, 108, 88, 100, &TForm1::Button26Click),
    kTenku3.Group("GroupBoxVerdict", &TForm1::GroupBoxVerdict, {2, 116, 324, 108}),
    kVerdict.Button("Button27", &TForm1::Button27, 4, 16, 100, &TForm1::Button27Click),
    kVerdict.Label("Label28", &TForm1::Label28, 110, 20, 208),
    kVerdict.Text("余裕", 4, 46),
    kVerdict.Edit("Edit49", &TForm1::Edit49, 30, 42, 40),
    kVerdict.Text("ﾎﾟｲﾝﾄ", 72, 46),
    kVerdict.Button("Button28", &TForm1::Button28, 220, 40, 98, &TForm1::Button28Click),
    kVerdict.Label("Label29", &TForm1::Label29, 4, 70, 314),
    kVerdict.Label("Label30", &TForm1::Label30, 4, 88, 314),

    // ---- "斜線": the zone and its designations, the front roads, the check ----
    kShasen.Group("GroupBoxYouto", &TForm1::GroupBoxYouto, {2, 0, 324, 112}),
    kYouto.Control(Kind::ComboBox, "ComboBox3", {6, 14, 200, 20}, &TForm1::ComboBox3),
    kYouto.Text("容積率", 212, 17),
    kYouto.Edit("Edit52", &TForm1::Edit52, 250, 14, 44),
    kYouto.Text("%", 298, 17),
    kYouto.Check("CheckBox16", &TForm1::CheckBox16, 6, 38, 100),
    kYouto.Check("CheckBox17", &TForm1::CheckBox17, 108, 38, 110),
    kYouto.Check("CheckBox18", &TForm1::CheckBox18, 220, 38, 100),
    kYouto.Radio("RadioGroup9", &TForm1::RadioGroup9, {4, 58, 156, 48}),
    kYouto.Radio("RadioGroup10", &TForm1::RadioGroup10, {164, 58, 154, 48}),
    kShasen.Group("GroupBoxDouro", &TForm1::GroupBoxDouro, {2, 114, 324, 64}),
    kDouro.Text("幅員", 6, 18),
    kDouro.Edit("Edit53", &TForm1::Edit53, 36, 14, 110),
    kDouro.Text("公園等", 152, 18),
    kDouro.Edit("Edit54", &TForm1::Edit54, 190, 14, 110),
    kDouro.Text("道路の高さ", 6, 42),
    kDouro.Edit("Edit55", &TForm1::Edit55, 66, 38, 44),
    kDouro.Text("m", 112, 42),
    kShasen.Button("Button30", &TForm1::Button30, 2, 182, 110, &TForm1::Button30Click),
    kShasen.Button("Button33", &TForm1::Button33, 116, 182, 110, &TForm1::Button33Click),
    kShasen.Label("Label31", &TForm1::Label31, 232, 186, 94),
};

constexpr std::array kMenuItems = {
    // The grids' menu.
    FormMenuItem{"PopupMenu1", &TForm1::N2, &TForm1::N2Click},
    FormMenuItem{.menu = "PopupMenu1", .item = &TForm1::N3},
    FormMenuItem{"PopupMenu1", &TForm1::N1, &TForm1::N1Click},
    // The building button's menu: both "adopt" items take the earlier building; "取り消し"
    // only closes the menu.
    FormMenuItem{"PopupMenu2", &TForm1::N8, &TForm1::N6Click},
    FormMenuItem{"PopupMenu2", &TForm1::N6, &TForm1::N6Click},
    FormMenuItem{.menu = "PopupMenu2", .item = &TForm1::N4},
    FormMenuItem{.menu = "PopupMenu2", .item = &TForm1::N5},
};

void StepAssociatedUpDown(TUpDown& model, const TEdit& box, bool up) {
  int shown = model.Position;
  const std::string& text = box.Text;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), shown);
  if (error != std::errc{} || end != text.data() + text.size()) shown = model.Position;
  model.SetPosition(shown + (up ? 1 : -1));
}

}  // namespace

std::span<const FormControl> FormControls() { return kControls; }

std::span<const FormMenuItem> FormMenuItems() { return kMenuItems; }

const FormControl* FindFormControl(std::string_view name) {
  if (name.empty()) return nullptr;
  const auto it = std::find_if(kControls.begin(), kControls.end(),
                               [name](const FormControl& c) { return c.name == name; });
  return it == kControls.end() ? nullptr : &*it;
}

void StepUpDown(TForm1& form, const FormControl& upDown, bool up) {
  if (const FormControl* box = FindFormControl(upDown.associate)) {
    StepAssociatedUpDown(form.*std::get<TUpDown TForm1::*>(upDown.member),
                         form.*std::get<TEdit TForm1::*>(box->member), up);
    if (upDown.on.click != nullptr) (form.*upDown.on.click)();
  } else if (upDown.on.step != nullptr) {
    (form.*upDown.on.step)(up);
  }
}

}  // namespace vorn
