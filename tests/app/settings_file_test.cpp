/*
 * Tests the form's settings file in several ways: the defaults on a first start, a save through
 * FormDestroy followed by a new StartForm, the window placement rules, the order of sections and
 * keys in the written file, fallbacks for corrupt or binary content, keeping keys the form does
 * not own, and reading Japanese text. Two tables of pointers to members list the edit boxes and
 * check boxes with their first-start values. The same tables drive both the default checks and the
 * round trip. The FormTest fixture tests share the file at settingsFile(): each one either writes
 * it before StartForm or creates it by calling FormDestroy.
 */
#include "app/settings_file.h"

#include <gtest/gtest.h>

#include "app/ini_file.h"
#include "compliance/shadow_limits.h"
#include "form_fixture.h"

namespace vorn::testing {
namespace {

// A prefix and a number, appended: a literal before a temporary string makes GCC 12's optimiser
// report a false overlap (-Wrestrict) inside std::string in Release builds.
std::string Numbered(std::string_view prefix, int number) {
  // For example, Numbered("v", 36) gives "v36", the value the round trip gives the 37th row of
  // kTextDefaults.
  std::string text(prefix);
  text += std::to_string(number);
  return text;
}

// The member pointer lets one row set or read the same box on any form instance, and name labels a
// failed expectation with the control.
struct TextDefault {
  TEdit TForm1::*box;
  const char* name;
  const char* expected;
};

// The round trip gives each row "v" plus its index, so Edit3 gets "v0" and Edit9, the 37th row,
// gets "v36"; adding a row changes later values, but the test stays consistent.
const TextDefault kTextDefaults[] = {
    {&TForm1::Edit3, "Edit3", "36"},
    {&TForm1::Edit5, "Edit5", "0"},
    {&TForm1::Edit23, "Edit23", "0"},
    {&TForm1::Edit12, "Edit12", "90.0"},
    {&TForm1::Edit4, "Edit4", "4.0"},
    {&TForm1::Edit43, "Edit43", "2026-12-22"},
    {&TForm1::Edit44, "Edit44", "135.0"},
    {&TForm1::Edit45, "Edit45", "135.0"},
    {&TForm1::Edit6, "Edit6", "0.0"},
    {&TForm1::Edit38, "Edit38", "300.0"},
    {&TForm1::Edit2, "Edit2", "8.0"},
    {&TForm1::Edit7, "Edit7", "16.0"},
    {&TForm1::Edit11, "Edit11", "1.0"},
    {&TForm1::Edit17, "Edit17", "0"},
    {&TForm1::Edit15, "Edit15", "25"},
    {&TForm1::Edit19, "Edit19", "200"},
    {&TForm1::Edit20, "Edit20", "3.0"},
    {&TForm1::Edit21, "Edit21", "100"},
    {&TForm1::Edit22, "Edit22", "10.0"},
    {&TForm1::Edit24, "Edit24", "10"},
    {&TForm1::Edit25, "Edit25", "2"},
    {&TForm1::Edit13, "Edit13", "0"},
    {&TForm1::Edit18, "Edit18", "0"},
    {&TForm1::Edit27, "Edit27", "VORN_JIKOKU"},
    {&TForm1::Edit28, "Edit28", "VORN_TOUJI"},
    {&TForm1::Edit29, "Edit29", "VORN_HEKIMEN"},
    {&TForm1::Edit30, "Edit30", "VORN_HWAKU"},
    {&TForm1::Edit31, "Edit31", "VORN_HTOJI"},
    {&TForm1::Edit32, "Edit32", "VORN_NINI"},
    {&TForm1::Edit33, "Edit33", "VORN_TENKU"},
    {&TForm1::Edit34, "Edit34", "VORN_TMEMORI"},
    {&TForm1::Edit35, "Edit35", "VORN_THATCH"},
    {&TForm1::Edit36, "Edit36", "VORN_TSANSYA"},
    {&TForm1::Edit37, "Edit37", "VORN_TTATEITI"},
    {&TForm1::Edit8, "Edit8", "75"},
    {&TForm1::Edit40, "Edit40", "300"},
    {&TForm1::Edit9, "Edit9", "4"},
    {&TForm1::Edit46, "Edit46", "6"},
    {&TForm1::Edit47, "Edit47", "2"},
    {&TForm1::Edit48, "Edit48", "A"},
    {&TForm1::Edit49, "Edit49", "0"},
};

// The round trip sets every box to the opposite of expected, so each box is sure to differ from
// its default after a restart.
struct CheckDefault {
  TCheckBox TForm1::*box;
  const char* name;
  bool expected;
};

const CheckDefault kCheckDefaults[] = {
    {&TForm1::CheckBox11, "CheckBox11", true}, {&TForm1::CheckBox8, "CheckBox8", true},
    {&TForm1::CheckBox13, "CheckBox13", false},
    {&TForm1::CheckBox4, "CheckBox4", true},   {&TForm1::CheckBox12, "CheckBox12", false},
    {&TForm1::CheckBox3, "CheckBox3", true},   {&TForm1::CheckBox5, "CheckBox5", true},
    {&TForm1::CheckBox6, "CheckBox6", true},   {&TForm1::CheckBox7, "CheckBox7", true},
    {&TForm1::CheckBox9, "CheckBox9", false},  {&TForm1::CheckBox10, "CheckBox10", true},
    {&TForm1::CheckBox14, "CheckBox14", false},
};

void ExpectDefaults(TForm1& f) {
  for (const auto& d : kTextDefaults) EXPECT_EQ((f.*d.box).Text, d.expected) << d.name;
  for (const auto& d : kCheckDefaults) EXPECT_EQ((f.*d.box).Checked, d.expected) << d.name;
  EXPECT_EQ(f.RadioGroup1.ItemIndex, 0);
  EXPECT_EQ(f.RadioGroup3.ItemIndex, 1);
  EXPECT_EQ(f.RadioGroup5.ItemIndex, 1);
  EXPECT_EQ(f.RadioGroup6.ItemIndex, 1);
  EXPECT_EQ(f.RadioGroup2.ItemIndex, 0);
  EXPECT_EQ(f.RadioGroup4.ItemIndex, 0);
  EXPECT_EQ(f.RadioGroup7.ItemIndex, 0);
  EXPECT_EQ(f.RadioGroup8.ItemIndex, 0);
  EXPECT_EQ(f.UpDown5.Position, 4);
  // Fourteen items, matching the chk0 to chk13 keys that the written Touji section must hold.
  EXPECT_EQ(f.CheckListBox1.Checked, std::vector<bool>(14, true));
  EXPECT_EQ(f.TargetProgID, "PCAD_AC_X.AcadApplication");
}

TEST_F(FormTest, FirstStartShowsTheDefaultsOfTheSettings) {
  auto f = StartForm();
  ExpectDefaults(*f);
  // Centred on the 1920 × 1080 screen.
  EXPECT_EQ(f->Left, (1920 - f->Width) / 2);
  EXPECT_EQ(f->Top, (1080 - f->Height) / 2);
}

// Every control gets a value other than its default, goes through a save and a new start.
TEST_F(FormTest, SavedSettingsRestoreEveryControl) {
  {
    // The braces destroy the first form before the second starts, so the second form reads only
    // what FormDestroy wrote.
    auto f = StartForm();
    int n = 0;
    for (const auto& d : kTextDefaults) (f.get()->*d.box).Text = Numbered("v", n++);
    for (const auto& d : kCheckDefaults) (f.get()->*d.box).Checked = !d.expected;
    f->RadioGroup1.ItemIndex = 3;
    f->RadioGroup3.ItemIndex = 0;
    f->RadioGroup5.ItemIndex = 2;
    f->RadioGroup6.ItemIndex = 0;
    f->RadioGroup2.ItemIndex = 1;
    f->RadioGroup7.ItemIndex = 2;
    f->RadioGroup8.ItemIndex = 1;
    f->UpDown5.Position = 7;
    f->CheckListBox1.Checked = std::vector<bool>(14, false);
    f->CheckListBox1.Checked[3] = true;
    f->TargetProgID = "ZWCAD.Application";
    // 10 and 20 lie inside the 1920 × 1080 screen, so the position rule keeps them as stored.
    f->Left = 10;
    f->Top = 20;
    f->FormDestroy();
  }
  auto g = StartForm();
  int n = 0;
  for (const auto& d : kTextDefaults) {
    // Edit9 was given "v36" but comes back as "7", the position given to UpDown5, so its stored
    // text does not survive the restart.
    const std::string expected = d.box == &TForm1::Edit9 ? "7" : Numbered("v", n);
    EXPECT_EQ((g.get()->*d.box).Text, expected) << d.name;
    ++n;
  }
  for (const auto& d : kCheckDefaults) EXPECT_EQ((g.get()->*d.box).Checked, !d.expected) << d.name;
  EXPECT_EQ(g->RadioGroup1.ItemIndex, 3);
  EXPECT_EQ(g->RadioGroup3.ItemIndex, 0);
  EXPECT_EQ(g->RadioGroup5.ItemIndex, 2);
  EXPECT_EQ(g->RadioGroup6.ItemIndex, 0);
  EXPECT_EQ(g->RadioGroup2.ItemIndex, 1);
  // RadioGroup4 is never set above, yet it comes back as 1, the index given to RadioGroup2.
  EXPECT_EQ(g->RadioGroup4.ItemIndex, 1);
  EXPECT_EQ(g->RadioGroup7.ItemIndex, 2);
  EXPECT_EQ(g->RadioGroup8.ItemIndex, 1);
  EXPECT_EQ(g->UpDown5.Position, 7);
  std::vector<bool> checks(14, false);
  checks[3] = true;
  EXPECT_EQ(g->CheckListBox1.Checked, checks);
  EXPECT_EQ(g->TargetProgID, "ZWCAD.Application");
  EXPECT_EQ(g->Left, 10);
  EXPECT_EQ(g->Top, 20);
}

struct PositionCase {
  const char* stored;  // nullptr: no key
  int screen;
  int size;
  int expected;
};

class WindowPosition : public ::testing::TestWithParam<PositionCase> {};

TEST_P(WindowPosition, FollowsTheScreenRule) {
  const PositionCase c = GetParam();
  RecordingShell shell;
  TestCad cad(shell.calls);
  // A form built directly, without a settings folder, lets ReadSettings run against an IniFile and
  // a screen width chosen by each case.
  TForm1 f(shell, DataFolders("/nonexistent", "", nullptr), cad.Environment());
  f.Width = c.size;
  IniFile ini;
  if (c.stored != nullptr) ini.WriteString("Form", "Left", c.stored);
  ReadSettings(f, ini, ScreenSize{c.screen, 1080});
  EXPECT_EQ(f.Left, c.expected);
}

// With width 342 on 1920, the centre is 789 and the largest Left kept is 1578 = 1920 - 342, so
// 1579 is centred, as are 5000, INT_MAX, text and a missing key; -50 is kept; on a 300-wide screen
// centring gives (300 - 342) / 2 = -21.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowPosition,
    ::testing::Values(PositionCase{"5000", 1920, 342, 789}, PositionCase{nullptr, 1920, 342, 789},
                      PositionCase{"100", 1920, 342, 100}, PositionCase{"1578", 1920, 342, 1578},
                      PositionCase{"1579", 1920, 342, 789}, PositionCase{"-50", 1920, 342, -50},
                      PositionCase{"2147483647", 1920, 342, 789},
                      PositionCase{"junk", 1920, 342, 789}, PositionCase{nullptr, 300, 342, -21}));

TEST_F(FormTest, TopIsCentredWhenPastTheBottom) {
  // Left and Top are judged separately: Left=5 is kept while Top=5000, below the 1080 screen, is
  // centred.
  WriteFile(settingsFile(), "[Form]\r\nLeft=5\r\nTop=5000\r\n");
  auto f = StartForm();
  EXPECT_EQ(f->Left, 5);
  EXPECT_EQ(f->Top, (1080 - f->Height) / 2);
}

TEST_F(FormTest, WrittenFileHoldsNiniEqualToToujiAndEveryKeyInOrder) {
  auto f = StartForm();
  // The one RadioGroup3 index is written as kankaku in both Touji and Nini.
  f->RadioGroup3.ItemIndex = 2;
  f->FormDestroy();
  const IniFile ini = IniFile::Parse(ReadFile(settingsFile()));
  EXPECT_EQ(ini.Find("Nini", "kankaku"), "2");
  EXPECT_EQ(ini.Find("Touji", "kankaku"), "2");

  std::vector<std::string> sections;
  // The fixed indices used below (1 for Common, 4 for Touji, 7 for Tenku) rely on this order of
  // sections.
  for (const auto& s : ini.Sections()) sections.push_back(s.name);
  EXPECT_EQ(sections,
            (std::vector<std::string>{"Form", "Common", "Tokutei", "Jikoku", "Touji", "Nini",
                                      "Hekimen", "Tenku", "Layer", "Kisei", "Shasen", "Target"}));
  std::vector<std::string> common;
  for (const auto& e : ini.Sections()[1].entries) common.push_back(e.key);
  EXPECT_EQ(common, (std::vector<std::string>{"ido1", "ido2", "ido3", "makita", "takasa", "takasa2",
                                              "kisetsu", "hiduke", "hyoujunji", "keido",
                                              "sigosen"}));
  std::vector<std::string> touji;
  for (const auto& e : ini.Sections()[4].entries) touji.push_back(e.key);
  // The fourteen chk keys come first, then five more ending with tyokuchk.
  EXPECT_EQ(touji.size(), 14u + 5u);
  EXPECT_EQ(touji.front(), "chk0");
  EXPECT_EQ(touji[13], "chk13");
  EXPECT_EQ(touji.back(), "tyokuchk");
  EXPECT_EQ(ini.Sections()[7].entries.back().key, "Kaiten");
  EXPECT_EQ(ini.Find("Layer", "Htouji"), "VORN_HTOJI");
  EXPECT_EQ(ini.Find("Target", "ProgID"), "PCAD_AC_X.AcadApplication");
  EXPECT_EQ(ini.Find("Jikoku", "NotHoui"), "1");
  EXPECT_EQ(ini.Find("Hekimen", "block"), "0");
}

// The shadow check's zone, limits and roads come back as they were left, even limits other
// than the zone's own: the start-up does not run the zone list's change handler.
TEST_F(FormTest, TheShadowChecksBoxesSurviveARestart) {
  int item = 0;
  std::string zoneLimits;
  {
    auto f = StartForm();
    item = static_cast<int>(ShadowZoneTable().size()) + 1;  // a Hokkaido zone, not the first
    // ItemIndex and Text are set by hand and the change handler is then called, as the user's pick
    // would do, so Edit50 holds the zone's limits before the test overwrites them.
    f->ComboBox2.ItemIndex = item;
    f->ComboBox2.Text = f->ComboBox2.Items[static_cast<std::size_t>(item)];
    f->ComboBox2Change();
    zoneLimits = f->Edit50.Text;
    f->Edit50.Text = "4,2.5";
    f->Edit51.Text = "6,4.5";
    f->FormDestroy();
  }
  // If the zone's own limits were "4,2.5", a restart that reran the handler would pass unnoticed,
  // so the test stops here.
  ASSERT_NE(zoneLimits, "4,2.5") << "the typed limits must differ from the zone's";
  const IniFile ini = IniFile::Parse(ReadFile(settingsFile()));
  EXPECT_EQ(ini.Find("Kisei", "Kubun"), std::to_string(item));
  EXPECT_EQ(ini.Find("Kisei", "Jikan"), "4,2.5");
  EXPECT_EQ(ini.Find("Kisei", "Douro"), "6,4.5");
  auto g = StartForm();
  EXPECT_EQ(g->ComboBox2.ItemIndex, item);
  EXPECT_EQ(g->ComboBox2.Text, g->ComboBox2.Items[static_cast<std::size_t>(item)]);
  EXPECT_EQ(g->Edit50.Text, "4,2.5");
  EXPECT_EQ(g->Edit51.Text, "6,4.5");
}

// The slope page's boxes come back as they were left.
TEST_F(FormTest, TheSlopeChecksBoxesSurviveARestart) {
  {
    auto f = StartForm();
    f->ComboBox3.ItemIndex = 4;  // 第二種中高層住居専用地域
    f->ComboBox3.Text = f->ComboBox3.Items[4];
    f->Edit52.Text = "300";
    f->CheckBox15.Checked = true;
    f->CheckBox16.Checked = true;
    f->CheckBox17.Checked = true;
    f->RadioGroup9.SetItemIndex(1);
    f->RadioGroup10.SetItemIndex(1);
    f->Edit53.Text = "6,4";
    f->Edit54.Text = "0,3";
    f->Edit55.Text = "-2.4";
    f->FormDestroy();
  }
  const IniFile ini = IniFile::Parse(ReadFile(settingsFile()));
  EXPECT_EQ(ini.Find("Shasen", "Youto"), "4");
  EXPECT_EQ(ini.Find("Shasen", "Fukuin"), "6,4");
  auto g = StartForm();
  EXPECT_EQ(g->ComboBox3.Text, "第二種中高層住居専用地域");
  EXPECT_EQ(g->Edit52.Text, "300");
  EXPECT_TRUE(g->CheckBox15.Checked);
  EXPECT_TRUE(g->CheckBox16.Checked);
  EXPECT_TRUE(g->CheckBox17.Checked);
  EXPECT_EQ(g->RadioGroup9.ItemIndex, 1);
  EXPECT_EQ(g->RadioGroup10.ItemIndex, 1);
  EXPECT_EQ(g->Edit53.Text, "6,4");
  EXPECT_EQ(g->Edit54.Text, "0,3");
  EXPECT_EQ(g->Edit55.Text, "-2.4");
}

// Without the keys, or with a zone index that names no item, the check starts as it always
// did: limits typed, 3 h and 2 h, no roads. Texts are shown as stored, as every text key is;
// the check itself refuses limits or widths that are not numbers.
TEST_F(FormTest, TheShadowChecksBoxesFallBackToTheirDefaults) {
  // Each file must fall back to the last item: no file, no keys, a Kubun that is not a number,
  // past the items, -1, or 4294967296, which cut to 32 bits would be the valid index 0, and an
  // empty Kubun with Jikan given.
  const char* files[] = {
      "",
      "[Kisei]\r\n",
      "[Kisei]\r\nKubun=abc\r\n",
      "[Kisei]\r\nKubun=99\r\n",
      "[Kisei]\r\nKubun=-1\r\n",
      "[Kisei]\r\nKubun=4294967296\r\n",
      "[Kisei]\r\nKubun=\r\nJikan=3,2\r\nDouro=\r\n",
  };
  for (const char* file : files) {
    SCOPED_TRACE(file);
    WriteFile(settingsFile(), file);
    auto f = StartForm();
    // The last item is the one for typed limits, kTypedLimitsItem.
    EXPECT_EQ(f->ComboBox2.ItemIndex, static_cast<int>(f->ComboBox2.Items.size()) - 1);
    EXPECT_EQ(f->ComboBox2.Text, kTypedLimitsItem);
    EXPECT_EQ(f->Edit50.Text, "3,2");
    EXPECT_EQ(f->Edit51.Text, "");
  }
  // Kubun=0 is a valid index, and Jikan and Douro are kept verbatim even though they are not
  // well-formed lists.
  WriteFile(settingsFile(), "[Kisei]\r\nKubun=0\r\nJikan=3;x\r\nDouro=6,,4\r\n");
  auto f = StartForm();
  EXPECT_EQ(f->ComboBox2.ItemIndex, 0);
  EXPECT_EQ(f->ComboBox2.Text, f->ComboBox2.Items[0]);
  EXPECT_EQ(f->Edit50.Text, "3;x");
  EXPECT_EQ(f->Edit51.Text, "6,,4");
}

TEST_F(FormTest, NiniIsNeverRead) {
  // Nini alone is ignored, so RadioGroup3 keeps its default 1; with Touji present its 0 wins over
  // Nini's 2.
  WriteFile(settingsFile(), "[Nini]\r\nkankaku=2\r\n");
  EXPECT_EQ(StartForm()->RadioGroup3.ItemIndex, 1);
  WriteFile(settingsFile(), "[Touji]\r\nkankaku=0\r\n[Nini]\r\nkankaku=2\r\n");
  EXPECT_EQ(StartForm()->RadioGroup3.ItemIndex, 0);
}

TEST_F(FormTest, BinaryJunkStartsWithTheDefaults) {
  std::string junk;
  // Because 7919 is odd, each run of 256 bytes holds every value from 0 to 255, including NUL, CR,
  // LF, '[' and '='.
  for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 7919) % 256);
  WriteFile(settingsFile(), junk);
  ExpectDefaults(*StartForm());
}

TEST_F(FormTest, CorruptValuesFallBackOrAreKeptInRange) {
  // Expected outcomes: the key before any section is ignored; ido1 is trimmed and unquoted;
  // kankaku, kankaku2 and kankaku3 drive RadioGroup3, 5 and 6; chk1=xyz keeps its default while
  // chk2=2 counts as checked; Menseki drives RadioGroup2 and 4.
  WriteFile(settingsFile(),
            "Left=1\r\n"  // before any section: ignored
            "[Common]\r\nkisetsu=99999999999999999999\r\nido1=  \"35\"  \r\n"
            "[Touji]\r\nkankaku=abc\r\nkankaku2=7\r\nkankaku3=-5\r\ntyokusen=1000\r\n"
            "chk0=0\r\nchk1=xyz\r\nchk2=2\r\n"
            "[Tenku]\r\nMenseki=12\r\n[Jikoku\r\nkaishi=9.0\r\n");
  auto f = StartForm();
  EXPECT_EQ(f->RadioGroup1.ItemIndex, 0);  // too large for an integer: default
  EXPECT_EQ(f->Edit3.Text, "35");
  EXPECT_EQ(f->RadioGroup3.ItemIndex, 1);   // not a number: default
  EXPECT_EQ(f->RadioGroup5.ItemIndex, 2);   // past the last item: the last
  EXPECT_EQ(f->RadioGroup6.ItemIndex, -1);  // below -1: none
  // tyokusen=1000 ends at 20 in both UpDown5 and Edit9, so the position is capped and the box
  // shows the capped value.
  EXPECT_EQ(f->UpDown5.Position, 20);
  EXPECT_EQ(f->Edit9.Text, "20");
  EXPECT_FALSE(f->CheckListBox1.Checked[0]);
  EXPECT_TRUE(f->CheckListBox1.Checked[1]);
  EXPECT_TRUE(f->CheckListBox1.Checked[2]);
  // Menseki=12 puts both groups on their last item, 2.
  EXPECT_EQ(f->RadioGroup2.ItemIndex, 2);
  EXPECT_EQ(f->RadioGroup4.ItemIndex, 2);
  // A broken section header leaves its keys with the previous section.
  EXPECT_EQ(f->Edit2.Text, "8.0");
}

TEST_F(FormTest, StringValuesAreShownAsStoredAndParsedOnlyByCommands) {
  // takasa=abc is shown as stored, and an empty makita stays empty instead of taking the default
  // "90.0".
  WriteFile(settingsFile(), "[Common]\r\ntakasa=abc\r\nmakita=\r\n");
  auto f = StartForm();
  EXPECT_EQ(f->Edit4.Text, "abc");
  EXPECT_EQ(f->Edit12.Text, "");
}

TEST_F(FormTest, OtherKeysOfTheFileSurviveASave) {
  // Both an unknown section and an unknown key in a known section survive, next to the form's own
  // keys written with their defaults.
  WriteFile(settingsFile(), "[Extra]\r\nkeep=yes\r\n[Common]\r\nmine=1\r\n");
  StartForm()->FormDestroy();
  const IniFile ini = IniFile::Parse(ReadFile(settingsFile()));
  EXPECT_EQ(ini.Find("Extra", "keep"), "yes");
  EXPECT_EQ(ini.Find("Common", "mine"), "1");
  EXPECT_EQ(ini.Find("Common", "ido1"), "36");
}

TEST_F(FormTest, JapaneseTextSurvivesInUtf8AndOldCp932FilesAreRead) {
  {
    auto f = StartForm();
    f->Edit27.Text = "時刻日影";
    f->FormDestroy();
  }
  // The text is written as UTF-8 bytes with a CRLF line end.
  EXPECT_NE(ReadFile(settingsFile()).find("Jikoku=時刻日影\r\n"), std::string::npos);
  EXPECT_EQ(StartForm()->Edit27.Text, "時刻日影");
  WriteFile(settingsFile(), "[Layer]\r\nJikoku=\x8E\x9E\x8D\x8F\r\n");  // "時刻" in CP932
  // The CP932 bytes are read back as the UTF-8 text "時刻".
  EXPECT_EQ(StartForm()->Edit27.Text, "時刻");
}

TEST(SettingsFileName, ReplacesTheExtension) {
  // Only the file name is returned: the directory is dropped and the extension replaced, or added
  // when there is none.
  EXPECT_EQ(SettingsFileName("C:/Program Files/Vorn/Vorn2023.exe"), "Vorn2023.ini");
  EXPECT_EQ(SettingsFileName("/usr/bin/vorn"), "vorn.ini");
}

}  // namespace
}  // namespace vorn::testing
