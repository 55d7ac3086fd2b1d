#include "app/main_form.h"

#include <cmath>
#include <optional>
#include <string>

#include "app/city_list.h"
#include "app/command_outcomes.h"
#include "app/data_folders.h"
#include "app/ini_file.h"
#include "app/key_filter.h"
#include "app/number_box.h"
#include "app/result_grids.h"
#include "app/settings_file.h"
#include "app/shell.h"
#include "app/target_cad.h"
#include "cad/cad_operations.h"
#include "compliance/check_drawing.h"
#include "compliance/slopes.h"
#include "compliance/slopes_drawing.h"
#include "geometry/point_ops.h"
#include "geometry/sun_position.h"
#include "vorn/version.h"

namespace vorn {

namespace {

TButton Off(std::string caption, std::string hint = {}) {
  return TButton{std::move(caption), std::move(hint), false, true};
}

TButton On(std::string caption, std::string hint = {}) {
  return TButton{std::move(caption), std::move(hint), true, true};
}

TRadioGroup Seconds(std::string caption) {
  return TRadioGroup{std::move(caption), {"10秒", "30秒", "60秒"}, 1, -1, true};
}

TEdit Text(std::string text) { return TEdit{std::move(text), {}, true, false}; }

// Routes the CAD operations' messages and window requests to the shell. The CAD operations
// speak only to report what went wrong.
class ShellBridge final : public cad::UserMessages, public cad::MainWindowState {
 public:
  explicit ShellBridge(TForm1& form) : form_(form) {}
  void ShowMessage(const std::string& text) override { form_.Fail(text); }
  void Minimize() override { form_.shell().MinimizeMainWindow(); }
  void Restore() override { form_.shell().RestoreMainWindow(); }

 private:
  TForm1& form_;
};

}  // namespace

struct TForm1::Parts {
  Parts(TForm1& form, Shell& shell, DataFolders dataFolders)
      : folders(std::move(dataFolders)),
        targetCad(shell, std::string(kApplicationTitle), folders),
        bridge(form) {}

  DataFolders folders;
  TTargetCADForm targetCad;
  StudyResults results;
  std::optional<ShadowCheckReport> lastShadowCheck;
  std::optional<SlopeCheckReport> lastSlopeCheck;
  ShellBridge bridge;
};

TForm1::OwnedParts::~OwnedParts() { delete parts_; }

TForm1::TForm1(Shell& shell, DataFolders folders, CadEnvironment cad)
    : TargetProgID(kDefaultTargetProgID),
      parts_(new Parts(*this, shell, std::move(folders))),
      results(parts_->results),
      LastShadowCheck(parts_->lastShadowCheck),
      LastSlopeCheck(parts_->lastSlopeCheck),
      TargetCADForm(parts_->targetCad),
      shell_(shell),
      cad_(cad) {
  ProgressBar1 = TProgressBar{100, 0};
  PageControl1.Pages = {" 時刻",   "等時間", "特定点", "天空１", "天空２",
                        " 設定１", "設定２", "天空３", "斜線"};
  BuildPageJikoku();
  BuildPageTouji();
  BuildPageTokutei();
  BuildPageTenku1();
  BuildPageTenku2();
  BuildPageSettei();
  BuildPageTenku3();
  BuildPageShasen();
}

void TForm1::BuildPageJikoku() {
  Image2 = TImage{148, 148, std::vector<uint32_t>(148 * 148, 0)};
  SpeedButton2 = On("", "表示中のイメージを描画");
  UpDown3 = TUpDown{"左右に回転", 0, 1000, 315};
  UpDown4 = TUpDown{"上下に回転", 0, 1000, 60};
  CheckBox1 = TCheckBox{"直下", "仮想の直下線分を表示", true, true};
  ComboBox1.Text = "都市参照";
  ComboBox1.Hint = "主要都市の緯度を採用";
  ComboBox1.DropDownCount = 16;
  ComboBox1.FontName = "ＭＳ ゴシック";
  GroupBoxIdo.Caption = "緯度";
  SpeedButton1 = On("...", "２点指示で真北を設定");
  RadioGroup1 = TRadioGroup{"", {"冬至", "秋春", "夏至", "日付"}, 4, -1, true};
  Edit43.Hint = "日付（年-月-日）";
  CheckBox13 =
      TCheckBox{"標準時", "時刻を標準時で入力（経度と均時差で真太陽時に換算）", false, true};
  Edit44.Hint = "敷地の経度（東経、度）";
  Edit45.Hint = "標準時の子午線（東経、度）";
  Button2 = On("取得", "建物の図形を選択（右クリックで前回取得した建物）");
  Button17 = Off("ｱﾆﾒ", "時間ごとの日影線を表示");
  Button3 = Off("時刻", "時刻日影図を作成");
  Button10 = Off("中止", "アニメ、時刻日影の描画を中止");
}

void TForm1::BuildPageTouji() {
  GroupBoxTouji.Caption = "等時間日影図";
  CheckListBox1.Columns = 2;
  for (int i = 0; i < 14; ++i) {
    const int tenths = 15 + 5 * i;  // 1.5 … 8.0 hours
    CheckListBox1.Items.push_back(std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) +
                                  "Hr");
  }
  CheckListBox1.Checked.assign(14, false);
  RadioGroup5 = Seconds("評価時間");
  CheckBox15 =
      TCheckBox{"精密 (追跡法)", "等時間線を正確な日影時間から追跡して作成（評価時間は使わない）",
                false, true};
  Button6 = Off("等時間日影", "等時間日影図を作成");
  GroupBoxHekimen.Caption = "壁面/壁面等時間";
  CheckBox4 = TCheckBox{"壁線上に描く", {}, false, true};
  CheckBox12 = TCheckBox{"ブロックとして作成", {}, false, true};
  RadioGroup6 = Seconds("評価時間");
  Button5 = Off("壁面/壁面等時間", "壁面線分を選択");
  Button7 = Off("中止");
}

void TForm1::BuildPageTokutei() {
  Button21 = Off("特定点連続指示", "特定点を連続で指示");
  Button22 = Off("特定点一括取得", "複数の特定点のマーク（円、番号）を一括で選択");
  Edit41 = Text("1");
  Edit6 = Text("0");
  RadioGroup3 = Seconds("");
  Button15 = On("作成");
  Button23 = On("再計算");
  Button4 = TButton{"特定点", "特定点を指示", true, false};
}

void TForm1::BuildPageTenku1() {
  SpeedButton8 = On("...", "DIMSCALEを取得");
  RadioGroup2 = TRadioGroup{"求積対象", {"AREA", "計画建物", "適合建物"}, 1, -1, true};
  GroupBoxTypeA.Caption = "type A ";
  GroupBoxTypeB.Caption = "type B ";
  CheckBox3 = TCheckBox{"求積表", {}, false, true};
  CheckBox6 = TCheckBox{"求積表", {}, false, true};
  CheckBox5 = TCheckBox{"位置表", {}, false, true};
  CheckBox7 = TCheckBox{"位置表", {}, false, true};
  Edit16 = Text("1");
  Edit14 = Text("1");
  UpDown2 = TUpDown{{}, 1, 1000, 1};
  UpDown6 = TUpDown{{}, 1, 1000, 1};
  CheckBox10 = TCheckBox{"天空図回転", "方位に合わせて天空図を回転", false, true};
  Button8 = On("測定点指示", "測定位置を指示");
  Button11 = On("測定点指示", "測定位置を指示");
}

void TForm1::BuildPageTenku2() {
  Button12 = Off("測定点連続指示", "測定点の座標を連続で指示");
  Button16 = Off("測定点一括取得", "複数の測定点のマーク（円と文字）を選択");
  Edit10 = Text("1");
  Edit26 = Text("0");
  RadioGroup4 = TRadioGroup{"", {"AREA", "計画", "適合"}, 1, -1, true};
  Button13 = On("作図(A)");
  Button14 = On("作図(B)");
  CheckBox9 = TCheckBox{"↓", {}, false, true};
  Button18 = Off("一括(A)");
  Button24 = Off("一括(B)");
  Button9 = On("再計算", "天空率の計算だけを行います");
}

void TForm1::BuildPageTenku3() {
  GroupBoxRule.Caption = "測定点の配置";
  GroupBoxVerdict.Caption = "計画建築物と適合建築物";
  RadioGroup7 = TRadioGroup{"規制", {"道路", "隣地", "北側", "任意"}, 2, 0, true};
  RadioGroup8 = TRadioGroup{"区分", {"1.25・低層", "2.5・中高層"}, 1, 0, true};
  Edit46 = Text("6");
  Edit46.Hint = "前面道路の幅員（m）：間隔は幅員の1/2以内";
  Edit47 = Text("2");
  Edit47.Hint = "任意の間隔（m）";
  Edit48 = Text("A");
  Edit48.Hint = "測定点名の記号";
  CheckBox14 =
      TCheckBox{"境界線から", "選択した境界線を規制の距離だけ外側へ移した線に配置", false, true};
  Button25 = On("２点で配置", "線の始点と終点を指示");
  Button26 = On("線を選択", "線分またはポリラインを選択");
  Button27 = On("適合建物取得", "適合建築物の図形を選択");
  Edit49 = Text("0");
  Edit49.Hint = "判定の余裕（ポイント）";
  Button28 = On("判定表作図", "判定表を測定点の右に作図");
  Label28.Caption = "適合建物: なし";
}

void TForm1::BuildPageShasen() {
  GroupBoxYouto.Caption = "用途地域と指定";
  for (const SlopeZone& zone : SlopeZoneTable()) ComboBox3.Items.push_back(zone.name);
  ComboBox3.ItemIndex = static_cast<int>(ComboBox3.Items.size()) - 1;
  ComboBox3.Text = ComboBox3.Items.back();
  ComboBox3.Hint = "用途地域（指定なし：用途地域の指定のない区域）";
  ComboBox3.DropDownCount = 14;
  Edit52 = Text("200");
  Edit52.Hint = "指定容積率（%）";
  CheckBox16 = TCheckBox{"隣地斜線 2.5", "隣地斜線の勾配 2.5 の区域（31m + 2.5）", false, true};
  CheckBox17 =
      TCheckBox{"別表第三備考三", "道路斜線の適用距離と勾配が読み替えられる区域", false, true};
  CheckBox18 =
      TCheckBox{"日影規制条例", "日影規制の対象区域（中高層住専に北側斜線なし）", false, true};
  RadioGroup9 = TRadioGroup{"指定なしの道路勾配", {"1.25", "1.5"}, 2, 0, true};
  RadioGroup10 = TRadioGroup{"絶対高さ", {"10m", "12m"}, 2, 0, true};
  GroupBoxDouro.Caption = "前面道路";
  Edit53.Hint = "前面道路の幅員（m、カンマ区切り）：各幅員について面する辺を指示";
  Edit54.Hint = "道路の反対側の公園・広場・水面等の幅（m、カンマ区切り、道路の順）";
  Edit55 = Text("0");
  Edit55.Hint = "敷地の地盤面に対する道路中心の高さ（m、敷地が高いときは負）";
  Button30 = On("斜線チェック", "敷地と前面道路に面する辺を指示して斜線制限を判定");
  Button33 = On("適合建物作成", "敷地と前面道路に面する辺を指示して適合建築物と算定位置を作図");
}

void TForm1::BuildPageSettei() {
  GroupBoxLayer.Caption = "画層";
  GroupBoxCommon.Caption = "共通";
  GroupBoxSmoothing.Caption = "等時間・壁面等時間";
  GroupBoxEval.Caption = "等時間";
  GroupBoxJikoku.Caption = "時刻日影図";
  CheckBox8 = TCheckBox{"ｽﾑｰｼﾞﾝｸﾞ係数", {}, false, true};
  Edit9.ReadOnly = true;
  UpDown5 = TUpDown{{}, 2, 20, 4};
  Button20 = On("境界線作成", "敷地の線分を選択");
  Button19 = On("線分化");
  CheckBox2 = TCheckBox{"評価時間を 1/10 に", {}, false, true};
  CheckBox11 = TCheckBox{"時刻のみ記入（方位角不要）", {}, false, true};
  GroupBox15.Caption = "ターゲットCAD";
  Edit42.ReadOnly = true;
  SpeedButton4 = On("変更");
  LabelAboutName.Caption = "Vorn2023";
  LabelAboutBuild.Caption = "Build 2023.08.05 Beta";
  LabelAboutVersion.Caption = "Version " + std::string(kVersion);
  GroupBoxKisei.Caption = "日影規制";
  for (const ShadowZoneClass& zone : ShadowZoneTable()) {
    ComboBox2.Items.push_back(ZoneClassText(zone));
  }
  for (const ShadowZoneClass& zone : ShadowZoneTable()) {
    ComboBox2.Items.push_back(ZoneClassText(zone) + " " + kHokkaidoMark);
  }
  ComboBox2.Items.push_back(kTypedLimitsItem);
  ComboBox2.ItemIndex = static_cast<int>(ComboBox2.Items.size()) - 1;
  ComboBox2.Text = ComboBox2.Items.back();
  ComboBox2.Hint = "区域・号・測定面（道：北海道 9～15時、直接指定：時刻ページの測定面と時刻）";
  Edit50 = Text("3,2");
  Edit50.Hint = "規制時間 5mライン,10mライン（時間）";
  Edit51.Hint = "敷地が面する道路等の幅（m、カンマ区切り）";
  Button29 = On("日影規制チェック", "敷地と道路等に面する辺を指示して日影規制を判定");
  Button31 = On("逆日影", "敷地と道路等に面する辺を指示して建築可能ボリュームを作図");
  Button32 =
      On("申請図一式",
         "日影規制チェックに続けて測定線上の日影時間、30分毎の時刻日影図と日影形状算定表を作成");
}

TForm1::~TForm1() = default;

const DataFolders& TForm1::folders() const { return parts_->folders; }

cad::MainWindowState& TForm1::MainWindow() { return parts_->bridge; }

void TForm1::FormCreate() { FormCreate(IniFile::Load(SettingsReadPath(*this))); }

void TForm1::FormCreate(const IniFile& settings) {
  TargetProgID = std::string(kDefaultTargetProgID);
  // The raster tables of the isochrones are constants of that layer; nothing to fill here.
  ComboBox1.Items = LoadCityItems(folders().ReadPath(kCityFileName));
  GB_hyoukaidx = -1;
  GB_toujiidx = -1;
  PageControl1.ActivePageIndex = 0;
  SetupSkyGrid(StringGrid1);
  SetupPointGrid(StringGrid2);
  RadioGroup1.SetItemIndex(0);
  CheckListBox1.Checked[0] = true;
  Label22.Caption.clear();
  Label2.Caption.clear();
  Label24.Caption.clear();
  Label26.Caption.clear();
  ReadSettings(*this, settings, shell_.Screen());
  ShowTargetCad();
  StayOnTop = true;
  RadioGroup1Click();
  RadioGroup2Click();
  if (cad_.filterRegistry != nullptr) {
    MessageFilter.RegisterFilter(*cad_.filterRegistry, cad_.filterHandle);
  }
  shell_.PlaceTopMost();
  KeepGridTables();
}

void TForm1::FormDestroy() {
  const auto path = SettingsWritePath(*this);
  const std::string error = WriteSettings(*this, IniFile::Load(path)).Save(path);
  if (!error.empty()) ShowMessage(error);
  if (cad_.filterRegistry != nullptr) MessageFilter.RevokeFilter(*cad_.filterRegistry);
}

cad::CadLink TForm1::MakeCadLink() {
  return cad::CadLink{TargetProgID, cad_.windows, cad_.clock, parts_->bridge};
}

bool TForm1::RunCommand(CommandBody body) {
  const std::optional<std::string> problem = RunGuarded(body);
  if (problem) Refuse(*problem);
  return !problem;
}

void TForm1::ShowMessage(std::string_view text) { shell_.ShowMessage(Title, text); }

void TForm1::Refuse(std::string_view message) {
  ShowMessage(message);
  RecordOutcome(RunOutcome::Refused(std::string(message)));
}

void TForm1::Fail(std::string_view message) {
  ShowMessage(message);
  RecordOutcome(RunOutcome::Failed(std::string(message)));
}

void TForm1::SetKernelProgress(bool on) { kernelProgress_ = on; }

bool TForm1::KeyPress(std::string_view control, char32_t key) {
  const KeyVerdict verdict = FilterKey(control, key);
  if (control == "Edit26" && key == kKeyEnter) {
    Edit26Enter();
    return false;
  }
  if (verdict.action == KeyAction::Focus) ActiveControl = verdict.focus;
  return verdict.action == KeyAction::Pass;
}

void TForm1::ComboBox1Change() {
  const int i = ComboBox1.ItemIndex;
  if (i < 0 || i >= static_cast<int>(ComboBox1.Items.size())) return;
  const CityLatitude lat = ParseCityLatitude(ComboBox1.Items[i]);
  Edit3.Text = lat.degrees;
  Edit5.Text = lat.minutes;
  Edit23.Text = lat.seconds;
  if (const auto longitude = ParseCityLongitude(ComboBox1.Items[i])) {
    Edit44.Text = LongitudeText(*longitude);
  }
  WarnOfLongitudeAtMeridian();
}

void TForm1::CheckBox13Click() { WarnOfLongitudeAtMeridian(); }

void TForm1::WarnOfLongitudeAtMeridian() {
  // Clock times are turned into solar time by the site's distance from the zone's meridian:
  // a longitude that still reads as the meridian, for a city well away from it (a city file
  // without longitudes), shifts every time by minutes without a word otherwise.
  constexpr double kFarFromMeridian = 0.5;  // degrees: two minutes of clock time
  if (!CheckBox13.Checked || RadioGroup1.ItemIndex != kDateItem) return;
  const int i = ComboBox1.ItemIndex;
  if (i < 0 || i >= static_cast<int>(ComboBox1.Items.size())) return;
  const std::optional<double> city = KnownCityLongitude(ComboBox1.Items[i]);
  if (!city) return;
  double longitude = 0;
  double meridian = 0;
  try {
    longitude = BoxToLongitude(Edit44);
    meridian = BoxToLongitude(Edit45);
  } catch (const ConversionError&) {
    return;  // the run names the box that is not a number
  }
  if (longitude != meridian || std::fabs(*city - meridian) < kFarFromMeridian) return;
  ShowMessage("経度が子午線と同じ " + Edit44.Text + " のままです（" + CityName(ComboBox1.Items[i]) +
              " は東経 " + LongitudeText(*city) + "）．");
}

void TForm1::RadioGroup1Click() {
  // With no season chosen the last declination stays; a day has its own at every instant.
  const int item = RadioGroup1.ItemIndex;
  if (item >= 0 && item <= 2) workspace.sun.SunDeclination = SeasonDeclination(item);
  // The seasons are days of true solar time; only a date has a clock.
  const bool dated = item == kDateItem;
  Edit43.Enabled = dated;
  CheckBox13.Enabled = dated;
  Edit44.Enabled = dated;
  Edit45.Enabled = dated;
}

std::optional<SunDay> TForm1::ReadSunDay() const {
  if (RadioGroup1.ItemIndex != kDateItem) return std::nullopt;
  const CivilDate date = BoxToDate(Edit43);
  const double longitude = BoxToLongitude(Edit44);
  const double meridian = BoxToLongitude(Edit45);
  return MakeSunDay(date, longitude, meridian, CheckBox13.Checked);
}

void TForm1::ReadShadowParameters() {
  GB_kita = BoxToDouble(Edit12);
  GB_kisetu = RadioGroup1.ItemIndex;
  ReadLatitude();
  GB_takasa = BoxToDouble(Edit4) * 1000.0;
  GB_kaisi = BoxToDouble(Edit2);
  GB_owari = BoxToDouble(Edit7);
  SetSunState(workspace.sun, workspace.sun.SunDeclination,
              LatitudeRadians(GB_idodo, GB_idohun, GB_idobyou), GB_kita);
  workspace.sun.day = ReadSunDay();
}

void TForm1::ReadLatitude() {
  GB_idodo = BoxToDouble(Edit3);
  GB_idohun = BoxToDouble(Edit5);
  GB_idobyou = BoxToDouble(Edit23);
  // Beyond the pole the sun formulas give shadows of a place that does not exist.
  if (!(std::abs(LatitudeRadians(GB_idodo, GB_idohun, GB_idobyou)) <= kPi / 2 + 1e-12)) {
    throw RangeError(kLatitudeRangeMessage);
  }
}

std::vector<std::string> TForm1::ResultLayers() const {
  std::vector<std::string> layers;
  for (const TEdit* box : {&Edit27, &Edit28, &Edit29, &Edit30, &Edit31, &Edit32, &Edit33, &Edit34,
                           &Edit36, &Edit35, &Edit37}) {
    layers.push_back(box->Text);
  }
  return layers;
}

void TForm1::MirrorAreaChoice(int itemIndex) {
  RadioGroup2.SetItemIndex(itemIndex);
  RadioGroup4.SetItemIndex(itemIndex);
  const bool tables = RadioGroup2.ItemIndex != 0;
  CheckBox3.Enabled = tables;
  CheckBox6.Enabled = tables;
  CheckBox5.Enabled = tables;
  CheckBox7.Enabled = tables;
}

void TForm1::RadioGroup2Click() { MirrorAreaChoice(RadioGroup2.ItemIndex); }
void TForm1::RadioGroup4Click() { MirrorAreaChoice(RadioGroup4.ItemIndex); }

void TForm1::UpDown5Click() { Edit9.Text = std::to_string(UpDown5.Position); }
void TForm1::UpDown2Click() { Edit16.Text = std::to_string(UpDown2.Position); }
void TForm1::UpDown6Click() { Edit14.Text = std::to_string(UpDown6.Position); }

void TForm1::Edit6Change() { Button15.Enabled = false; }

void TForm1::Edit10Change() {
  if (RowHasX(StringGrid1, StringGrid1.Row)) StringGrid1.SetCell(3, StringGrid1.Row, Edit10.Text);
  KeepGridTables();
}

void TForm1::Edit26Change() {
  if (!RowHasXY(StringGrid1, StringGrid1.Row)) return;
  StringGrid1.SetCell(4, StringGrid1.Row, Edit26.Text);
  KeepGridTables();
  // The diagrams would use a height the sky factors were not computed for.
  Button13.Enabled = false;
  Button14.Enabled = false;
  Button18.Enabled = false;
  Button24.Enabled = false;
}

void TForm1::Edit26Enter() {
  const int row = StringGrid1.Row;
  if (!RowHasXY(StringGrid1, row)) return;
  if (Edit26.Text.find_first_not_of(" \t") != std::string::npos) {
    StringGrid1.SetCell(4, row, Edit26.Text);
    KeepGridTables();
  }
  StringGrid1.Row = row + 1 < StringGrid1.RowCount() ? row + 1 : 1;
  ActiveControl = "Edit10";
}

void TForm1::Edit41Change() {
  if (RowHasX(StringGrid2, StringGrid2.Row)) StringGrid2.SetCell(3, StringGrid2.Row, Edit41.Text);
  KeepGridTables();
}

void TForm1::StringGrid1Click() {
  const int row = StringGrid1.Row;
  if (!RowHasX(StringGrid1, row)) return;
  Edit10.Text = StringGrid1.Cells(3, row);
  Edit26.Text = StringGrid1.Cells(4, row);
}

void TForm1::StringGrid2Click() {
  const int row = StringGrid2.Row;
  if (RowHasX(StringGrid2, row)) Edit41.Text = StringGrid2.Cells(3, row);
}

void TForm1::N2Click() {
  sg = PageControl1.ActivePageIndex == 2 ? &StringGrid2 : &StringGrid1;
  ReverseRows(*sg);
  KeepGridTables();
}

void TForm1::N1Click() {
  sg = PageControl1.ActivePageIndex == 2 ? &StringGrid2 : &StringGrid1;
  shell_.SetClipboardText(GridText(*sg));
}

void TForm1::ShowTargetCad() {
  const auto lines = ReadTargetList(folders().ReadPath(kTargetListFileName));
  if (!lines) return;
  const auto match = MatchTarget(*lines, TargetProgID);
  if (!match) return;
  Caption = Title + " [ " + match->name + " ]";
  GroupBox15.Caption = "ターゲットCAD = " + match->name;
  Edit42.Text = match->progId;
}

void TForm1::ApplyTarget(const std::string& name, const std::string& progId) {
  Caption = Title + " [ " + name + " ]";
  TargetProgID = progId;
  Edit42.Text = progId;
  GroupBox15.Caption = "ターゲットCAD = " + name;
}

void TForm1::SpeedButton4Click() {
  TargetCADForm.FormShow(TargetProgID);
  shell_.ShowTargetCadDialog(TargetCADForm);
  if (TargetCADForm.ModalResult == TTargetCADForm::Result::Ok) {
    ApplyTarget(TargetCADForm.Edit1.Text, TargetCADForm.Edit2.Text);
  }
}

}  // namespace vorn
