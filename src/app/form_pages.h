// The controls of the main window, page by page. TForm1 is made of these in this order, so the
// controls lie back to back from ProgressBar1 to the last menu item; code that needs one page's
// controls can take that page alone.
#pragma once

#include "app/controls.h"

namespace vorn {

// The window's own controls: the progress bar and the tabs.
struct WindowControls {
  TProgressBar ProgressBar1;
  TPageControl PageControl1;
};

// Page " 時刻": the preview, the site's latitude and north, the day and the hourly shadows.
struct JikokuPage {
  TImage Image2;  // the wireframe preview, in Panel1; pixels 0xRRGGBB row by row from the top
  TButton SpeedButton2;
  TUpDown UpDown3;
  TUpDown UpDown4;
  TCheckBox CheckBox1;
  TComboBox ComboBox1;
  TGroupBox GroupBoxIdo;
  TEdit Edit3, Edit5, Edit23;  // latitude degrees, minutes, seconds
  TEdit Edit12;                // true north, degrees
  TButton SpeedButton1;
  TRadioGroup RadioGroup1;     // season, or the day of Edit43
  TEdit Edit43;                // that day, YYYY-MM-DD
  TCheckBox CheckBox13;        // the day's times typed as standard time
  TEdit Edit44, Edit45;        // longitude of the site, meridian of the time zone (deg east)
  TEdit Edit2, Edit7, Edit11;  // hours from, to, step
  TEdit Edit4;                 // plane height of the hourly shadows, m
  TButton Button2, Button17, Button3, Button10;
};

// Page "等時間": the isochrones and the wall shadows.
struct ToujiPage {
  TGroupBox GroupBoxTouji;
  TCheckListBox CheckListBox1;
  TRadioGroup RadioGroup5;
  TCheckBox CheckBox15;  // 精密 (追跡法): the lines traced on the exact durations
  TLabel Label22, Label2;
  TButton Button6;
  TGroupBox GroupBoxHekimen;
  TCheckBox CheckBox4, CheckBox12;
  TRadioGroup RadioGroup6;
  TLabel Label24, Label26;
  TButton Button5, Button7;
};

// Page "特定点": shadow times at points.
struct TokuteiPage {
  TButton Button21, Button22;
  TEdit Edit41, Edit6;
  TRadioGroup RadioGroup3;
  TStringGrid StringGrid2;
  TButton Button15, Button23;
  TButton Button4;  // not shown, but switched with the command set
};

// Page "天空１": the sky-factor diagrams.
struct Tenku1Page {
  TEdit Edit19;  // drawing scale
  TButton SpeedButton8;
  TEdit Edit17;  // sky-factor plane height, m
  TRadioGroup RadioGroup2;
  TGroupBox GroupBoxTypeA, GroupBoxTypeB;
  TCheckBox CheckBox3, CheckBox6;  // area tables A, B
  TCheckBox CheckBox5, CheckBox7;  // position tables A, B
  TEdit Edit16, Edit14;            // point numbers A, B
  TUpDown UpDown2, UpDown6;
  TEdit Edit15, Edit21;  // radius A, B
  TEdit Edit13, Edit24;  // scale marks A, B
  TEdit Edit20, Edit22;  // text A, B
  TEdit Edit18, Edit25;  // hatch A, B
  TEdit Edit8, Edit40;   // batch X pitch A, B
  TCheckBox CheckBox10;
  TButton Button8, Button11;
};

// Page "天空２": sky factors at points.
struct Tenku2Page {
  TButton Button12, Button16;
  TEdit Edit10, Edit26;
  TRadioGroup RadioGroup4;
  TStringGrid StringGrid1;
  TButton Button13, Button14;
  TCheckBox CheckBox9;
  TButton Button18, Button24, Button9;
};

// Page " 設定１": the result layers, the text height and the smoothing.
struct Settei1Page {
  TGroupBox GroupBoxLayer, GroupBoxCommon, GroupBoxSmoothing;
  TEdit Edit27, Edit28, Edit29, Edit30, Edit31, Edit32, Edit33, Edit34, Edit36, Edit35, Edit37;
  TEdit Edit38;  // text height
  TCheckBox CheckBox8;
  TEdit Edit9;
  TUpDown UpDown5;
};

// Page "設定２": boundary lines, options of the isochrones and the hourly diagram, the target
// CAD, the program's version and the shadow regulation check.
struct Settei2Page {
  TGroupBox GroupBoxEval, GroupBoxJikoku;
  TButton Button20, Button19;
  TCheckBox CheckBox2, CheckBox11;
  TGroupBox GroupBox15;
  TEdit Edit42;
  TButton SpeedButton4;
  TLabel LabelAboutName, LabelAboutBuild, LabelAboutVersion;
  // The shadow regulation check: the zone class (the last item takes the plane and the period
  // of the 時刻 page and the limits typed beside it), the limits "FIRST,SECOND" in hours, the
  // widths of the roads the site faces in metres "W1,W2,..." and the button; beside it the
  // buildable volume (逆日影) under the same zone, limits, roads and site.
  TGroupBox GroupBoxKisei;
  TComboBox ComboBox2;
  TEdit Edit50, Edit51;
  TButton Button29, Button31;
  TButton Button32;  // the shadow application set (申請図一式)
};

// Page "天空３": points placed by the sky-factor rule and their verdict.
struct Tenku3Page {
  TGroupBox GroupBoxRule, GroupBoxVerdict;
  TRadioGroup RadioGroup7;  // the rule of the placed points: road, adjacent, north, typed pitch
  TRadioGroup RadioGroup8;  // its class: 1 (slope 1.25, low-rise) or 2 (slope 2.5, mid/high-rise)
  TEdit Edit46;             // road width, m
  TEdit Edit47;             // typed pitch, m
  TEdit Edit48;             // prefix of the points' names
  TCheckBox CheckBox14;     // the picked line is the boundary: offset it by the rule's distance
  TButton Button25, Button26;        // points on a line by two points, on a picked line or polyline
  TButton Button27;                  // the conforming building pick
  TEdit Edit49;                      // margin of the verdict, points
  TButton Button28;                  // the verdict table beside the points
  TLabel Label28, Label29, Label30;  // conforming building, overall verdict, closest point
};

// Page "斜線": the height limits by slope of the site, its roads and its zone.
struct ShasenPage {
  TGroupBox GroupBoxYouto, GroupBoxDouro;
  TComboBox ComboBox3;       // the zone (用途地域), or 指定なし
  TEdit Edit52;              // the designated 容積率, %
  TCheckBox CheckBox16;      // the adjacent slope 2.5 designated
  TCheckBox CheckBox17;      // an area designated under 別表第三備考三
  TCheckBox CheckBox18;      // a shadow ordinance applies (no north slope in 中高層)
  TRadioGroup RadioGroup9;   // the road slope where no zone is designated: 1.25, 1.5
  TRadioGroup RadioGroup10;  // the absolute height: 10 m, 12 m
  TEdit Edit53;              // the front roads' widths "W1,W2,...", m
  TEdit Edit54;              // park, plaza or water beyond each road "P1,P2,...", m
  TEdit Edit55;              // the roads' centre height against the site's ground, m
  TButton Button30;          // the check
  TLabel Label31;            // its verdict
  TButton Button33;          // the conforming buildings and their points only
};

// The pop-up menus of the grids and of the building pick.
struct FormMenus {
  TMenuItem N2{.Name = "N2", .Caption = "順位を反転"};
  TMenuItem N3{.Name = "N3", .Caption = "-"};
  TMenuItem N1{.Name = "N1", .Caption = "すべてをクリップボードにコピー"};
  TMenuItem N4{.Name = "N4", .Caption = "-"};
  TMenuItem N8{.Name = "N8", .Caption = "直前に取得した図形を採用"};
  TMenuItem N6{.Name = "N6", .Caption = "その１つ前に取得した図形を採用"};
  TMenuItem N5{.Name = "N5", .Caption = "取り消し"};
};

}  // namespace vorn
