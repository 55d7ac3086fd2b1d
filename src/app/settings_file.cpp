/*
 * Reads and writes the form's settings in an ini file through one table of entries. Each entry
 * holds a section, a key, a kind, the member pointer of the control it fills, and a default.
 * ReadSettings and WriteSettings walk that table in order and switch on each entry's kind, so the
 * file's key order is the table order. The file name comes from the executable's name. SettingKeys
 * lists every entry as "section.key", expanding the check list into one key per level, and
 * NearestSettingKey uses a case-insensitive edit distance to suggest the closest key for a name
 * that matches none.
 */
#include "app/settings_file.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "app/data_folders.h"
#include "app/main_form.h"
#include "app/target_cad.h"

namespace vorn {

namespace {

// Chooses how ReadOne and WriteOne treat an entry. Left and Top are placed on the screen, Checks
// uses one key per list item, Smoothing feeds an up-down and its box, RadioWrittenOnly is written
// but never read, Area fills two radio groups, and Target holds a text of its own.
enum class Kind {
  Left,
  Top,
  Text,
  Bool,
  Radio,
  Combo,
  Checks,
  Smoothing,
  RadioWrittenOnly,
  Area,
  Target
};

// Only the member pointer that matches the kind is set; the others stay null. The default sits in
// text for Text entries and in number for integer and Boolean entries.
struct Setting {
  const char* section;
  const char* key;
  Kind kind;
  TEdit TForm1::*edit = nullptr;
  TCheckBox TForm1::*check = nullptr;
  TRadioGroup TForm1::*radio = nullptr;
  const char* text = "";               // default of a text key
  int number = 0;                      // default of an integer or Boolean key
  TComboBox TForm1::*combo = nullptr;  // a list whose default is its last item
};

// Each helper fills only the fields its kind uses and leaves the rest at null, empty or zero.
constexpr Setting Str(const char* s, const char* k, TEdit TForm1::*e, const char* d) {
  return {s, k, Kind::Text, e, nullptr, nullptr, d, 0};
}
constexpr Setting Flag(const char* s, const char* k, TCheckBox TForm1::*c, bool d) {
  return {s, k, Kind::Bool, nullptr, c, nullptr, "", d ? 1 : 0};
}
constexpr Setting Radio(const char* s, const char* k, TRadioGroup TForm1::*r, int d) {
  return {s, k, Kind::Radio, nullptr, nullptr, r, "", d};
}
constexpr Setting Combo(const char* s, const char* k, TComboBox TForm1::*c) {
  return {s, k, Kind::Combo, nullptr, nullptr, nullptr, "", 0, c};
}
// Carries no member pointer: the kind's case in ReadOne and WriteOne names the controls itself.
constexpr Setting Special(const char* s, const char* k, Kind kind, int d = 0) {
  return {s, k, kind, nullptr, nullptr, nullptr, "", d};
}

// Every key in the order the file is written.
constexpr std::array kSettings = {
    Special("Form", "Left", Kind::Left),
    Special("Form", "Top", Kind::Top),
    Str("Common", "ido1", &TForm1::Edit3, "36"),
    Str("Common", "ido2", &TForm1::Edit5, "0"),
    Str("Common", "ido3", &TForm1::Edit23, "0"),
    Str("Common", "makita", &TForm1::Edit12, "90.0"),
    Str("Common", "takasa", &TForm1::Edit4, "4.0"),
    Str("Tokutei", "takasa", &TForm1::Edit6, "0.0"),
    Str("Common", "takasa2", &TForm1::Edit38, "300.0"),
    Radio("Common", "kisetsu", &TForm1::RadioGroup1, 0),
    Str("Common", "hiduke", &TForm1::Edit43, "2026-12-22"),
    Flag("Common", "hyoujunji", &TForm1::CheckBox13, false),
    Str("Common", "keido", &TForm1::Edit44, "135.0"),
    Str("Common", "sigosen", &TForm1::Edit45, "135.0"),
    Flag("Jikoku", "NotHoui", &TForm1::CheckBox11, true),
    Str("Jikoku", "kaishi", &TForm1::Edit2, "8.0"),
    Str("Jikoku", "owari", &TForm1::Edit7, "16.0"),
    Str("Jikoku", "kankaku", &TForm1::Edit11, "1.0"),
    Special("Touji", "chk", Kind::Checks, 1),
    Radio("Touji", "kankaku", &TForm1::RadioGroup3, 1),
    Radio("Touji", "kankaku2", &TForm1::RadioGroup5, 1),
    Radio("Touji", "kankaku3", &TForm1::RadioGroup6, 1),
    Special("Touji", "tyokusen", Kind::Smoothing, 4),
    Flag("Touji", "tyokuchk", &TForm1::CheckBox8, true),
    Setting{"Nini", "kankaku", Kind::RadioWrittenOnly, nullptr, nullptr, &TForm1::RadioGroup3},
    Flag("Hekimen", "senjou", &TForm1::CheckBox4, true),
    Flag("Hekimen", "block", &TForm1::CheckBox12, false),
    Str("Tenku", "Takasa", &TForm1::Edit17, "0"),
    Special("Tenku", "Menseki", Kind::Area, 0),
    Str("Tenku", "Hankei", &TForm1::Edit15, "25"),
    Flag("Tenku", "Kyuseki", &TForm1::CheckBox3, true),
    Str("Tenku", "Syakudo", &TForm1::Edit19, "200"),
    Str("Tenku", "Moji", &TForm1::Edit20, "3.0"),
    Flag("Tenku", "tateiti", &TForm1::CheckBox5, true),
    Str("Tenku", "HankeiB", &TForm1::Edit21, "100"),
    Flag("Tenku", "KyusekiB", &TForm1::CheckBox6, true),
    Str("Tenku", "MojiB", &TForm1::Edit22, "10.0"),
    Flag("Tenku", "tateitiB", &TForm1::CheckBox7, true),
    Flag("Tenku", "NextRow", &TForm1::CheckBox9, false),
    Str("Tenku", "MemoriB", &TForm1::Edit24, "10"),
    Str("Tenku", "HatchB", &TForm1::Edit25, "2"),
    Str("Tenku", "Memori", &TForm1::Edit13, "0"),
    Str("Tenku", "Hatch", &TForm1::Edit18, "0"),
    Str("Layer", "Jikoku", &TForm1::Edit27, "VORN_JIKOKU"),
    Str("Layer", "Touji", &TForm1::Edit28, "VORN_TOUJI"),
    Str("Layer", "Hekimen", &TForm1::Edit29, "VORN_HEKIMEN"),
    Str("Layer", "Hwaku", &TForm1::Edit30, "VORN_HWAKU"),
    Str("Layer", "Htouji", &TForm1::Edit31, "VORN_HTOJI"),
    Str("Layer", "Nini", &TForm1::Edit32, "VORN_NINI"),
    Str("Layer", "Tenku", &TForm1::Edit33, "VORN_TENKU"),
    Str("Layer", "Tmemori", &TForm1::Edit34, "VORN_TMEMORI"),
    Str("Layer", "Thatch", &TForm1::Edit35, "VORN_THATCH"),
    Str("Layer", "Tsansya", &TForm1::Edit36, "VORN_TSANSYA"),
    Str("Layer", "Ttateiti", &TForm1::Edit37, "VORN_TTATEITI"),
    Str("Tenku", "IkkatsuA", &TForm1::Edit8, "75"),
    Str("Tenku", "IkkatsuB", &TForm1::Edit40, "300"),
    // The points by rule and the verdict's margin (page "天空３"); Kaiten stays the last key.
    Radio("Tenku", "Kisei", &TForm1::RadioGroup7, 0),
    Radio("Tenku", "Kubun", &TForm1::RadioGroup8, 0),
    Str("Tenku", "Fukuin", &TForm1::Edit46, "6"),
    Str("Tenku", "Pitch", &TForm1::Edit47, "2"),
    Str("Tenku", "Kigou", &TForm1::Edit48, "A"),
    Flag("Tenku", "Kyoukai", &TForm1::CheckBox14, false),
    Str("Tenku", "Yoyu", &TForm1::Edit49, "0"),
    Flag("Tenku", "Kaiten", &TForm1::CheckBox10, true),
    // The shadow check's boxes (page "設定２").
    Combo("Kisei", "Kubun", &TForm1::ComboBox2),
    Str("Kisei", "Jikan", &TForm1::Edit50, "3,2"),
    Str("Kisei", "Douro", &TForm1::Edit51, ""),
    // The slope check's boxes (page "斜線").
    Combo("Shasen", "Youto", &TForm1::ComboBox3),
    Str("Shasen", "Youseki", &TForm1::Edit52, "200"),
    Flag("Shasen", "Rinchi", &TForm1::CheckBox15, false),
    Flag("Shasen", "Bikou", &TForm1::CheckBox16, false),
    Flag("Shasen", "Jourei", &TForm1::CheckBox17, false),
    Radio("Shasen", "Koubai", &TForm1::RadioGroup9, 0),
    Radio("Shasen", "Zettai", &TForm1::RadioGroup10, 0),
    Str("Shasen", "Fukuin", &TForm1::Edit53, ""),
    Str("Shasen", "Kouen", &TForm1::Edit54, ""),
    Str("Shasen", "Takasa", &TForm1::Edit55, "0"),
    Special("Target", "ProgID", Kind::Target),
};

// Only SettingKeys uses this count; reading and writing go by the length of CheckListBox1's own
// list.
constexpr std::size_t kCheckCount = 14;  // the isochrone levels 1.5 ... 8.0 hours

// Index 0 gives "chk0" and index 13 gives "chk13".
std::string CheckKey(std::size_t index) { return "chk" + std::to_string(index); }

// Centred when stored past the far edge; 64-bit so that a huge stored value cannot overflow.
int PlaceOnScreen(int stored, int size, int screen) {
  // For example, screen 1920, size 800 and stored 1500 give 1500 + 800 = 2300, which is past 1920,
  // so the result is centred at 560. Only the far edge is tested, so a negative stored value is
  // kept.
  const int centred = (screen - size) / 2;
  return static_cast<int64_t>(stored) + size > screen ? centred : stored;
}

// The stored item, or the last one when the stored index names none.
void ReadCombo(TComboBox& box, int stored) {
  // An empty list gives last = -1, so every stored index falls to -1 and the text becomes empty.
  // With 3 items, a stored 5 becomes 2.
  const int last = static_cast<int>(box.Items.size()) - 1;
  box.ItemIndex = stored >= 0 && stored <= last ? stored : last;
  box.Text = box.ItemIndex >= 0 ? box.Items[static_cast<std::size_t>(box.ItemIndex)] : "";
}

void ReadOne(TForm1& f, const IniFile& ini, const Setting& s, ScreenSize screen) {
  switch (s.kind) {
    case Kind::Left:
      // When the key is missing, the default is already the centred position, which PlaceOnScreen
      // then returns as well.
      f.Left = PlaceOnScreen(ini.ReadInteger(s.section, s.key, (screen.width - f.Width) / 2),
                             f.Width, screen.width);
      break;
    case Kind::Top:
      f.Top = PlaceOnScreen(ini.ReadInteger(s.section, s.key, (screen.height - f.Height) / 2),
                            f.Height, screen.height);
      break;
    case Kind::Text:
      (f.*s.edit).Text = ini.ReadString(s.section, s.key, s.text);
      break;
    case Kind::Bool:
      (f.*s.check).Checked = ini.ReadBool(s.section, s.key, s.number != 0);
      break;
    case Kind::Radio:
      (f.*s.radio).SetItemIndex(ini.ReadInteger(s.section, s.key, s.number));
      break;
    case Kind::Combo:
      // A missing key reads as -1, which ReadCombo turns into the list's last item.
      ReadCombo(f.*s.combo, ini.ReadInteger(s.section, s.key, -1));
      break;
    case Kind::Checks:
      for (std::size_t i = 0; i < f.CheckListBox1.Checked.size(); ++i) {
        // Each item's default comes from number, which is 1 for the Touji entry, so a fresh file
        // checks every level.
        f.CheckListBox1.Checked[i] = ini.ReadBool(s.section, CheckKey(i), s.number != 0);
      }
      break;
    case Kind::Smoothing:
      f.UpDown5.SetPosition(ini.ReadInteger(s.section, s.key, s.number));
      // Position is read back after SetPosition, so the box shows whatever value the up-down ended
      // up holding.
      f.Edit9.Text = std::to_string(f.UpDown5.Position);
      break;
    case Kind::RadioWrittenOnly:
      // RadioGroup3 is read from Touji.kankaku; the Nini key only receives the same index when the
      // file is written.
      break;
    case Kind::Area:
      f.RadioGroup2.SetItemIndex(ini.ReadInteger(s.section, s.key, s.number));
      // RadioGroup4 copies RadioGroup2 on reading; only RadioGroup2 is written back.
      f.RadioGroup4.SetItemIndex(f.RadioGroup2.ItemIndex);
      break;
    case Kind::Target:
      f.TargetProgID = ini.ReadString(s.section, s.key, kDefaultTargetProgID);
      break;
  }
}

void WriteOne(const TForm1& f, IniFile& ini, const Setting& s) {
  switch (s.kind) {
    case Kind::Left:
      ini.WriteInteger(s.section, s.key, f.Left);
      break;
    case Kind::Top:
      ini.WriteInteger(s.section, s.key, f.Top);
      break;
    case Kind::Text:
      ini.WriteString(s.section, s.key, (f.*s.edit).Text);
      break;
    case Kind::Bool:
      ini.WriteBool(s.section, s.key, (f.*s.check).Checked);
      break;
    case Kind::Radio:
    // Both kinds write the radio group's index, so Nini.kankaku and Touji.kankaku carry the same
    // value.
    case Kind::RadioWrittenOnly:
      ini.WriteInteger(s.section, s.key, (f.*s.radio).ItemIndex);
      break;
    case Kind::Combo:
      ini.WriteInteger(s.section, s.key, (f.*s.combo).ItemIndex);
      break;
    case Kind::Checks:
      for (std::size_t i = 0; i < f.CheckListBox1.Checked.size(); ++i) {
        ini.WriteBool(s.section, CheckKey(i), f.CheckListBox1.Checked[i]);
      }
      break;
    case Kind::Smoothing:
      ini.WriteInteger(s.section, s.key, f.UpDown5.Position);
      break;
    case Kind::Area:
      ini.WriteInteger(s.section, s.key, f.RadioGroup2.ItemIndex);
      break;
    case Kind::Target:
      ini.WriteString(s.section, s.key, f.TargetProgID);
      break;
  }
}

}  // namespace

std::string SettingsFileName(const std::filesystem::path& executable) {
  std::filesystem::path name = executable.filename();
  // An executable named "tool.exe" gives "tool.ini"; a path with no file name part gives
  // "vorn.ini".
  if (name.empty()) name = "vorn";
  name.replace_extension(".ini");
  return name.string();
}

// The read path and the write path use the same file name but are resolved separately by the
// form's folders.
std::filesystem::path SettingsReadPath(const TForm1& form) {
  return form.folders().ReadPath(SettingsFileName(form.shell().ExecutablePath()));
}

std::filesystem::path SettingsWritePath(const TForm1& form) {
  return form.folders().WritePath(SettingsFileName(form.shell().ExecutablePath()));
}

void ReadSettings(TForm1& form, const IniFile& ini, ScreenSize screen) {
  for (const Setting& s : kSettings) ReadOne(form, ini, s, screen);
}

// Works on its own copy of the ini file and returns it, with every table entry written.
IniFile WriteSettings(const TForm1& form, IniFile ini) {
  for (const Setting& s : kSettings) WriteOne(form, ini, s);
  return ini;
}

std::vector<std::string> SettingKeys() {
  std::vector<std::string> keys;
  for (const Setting& s : kSettings) {
    if (s.kind == Kind::Checks) {
      // The check list expands to "Touji.chk0" through "Touji.chk13".
      for (std::size_t i = 0; i < kCheckCount; ++i) keys.push_back(s.section + ("." + CheckKey(i)));
    } else {
      keys.push_back(std::string(s.section) + "." + s.key);
    }
  }
  return keys;
}

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Only ASCII letters change; other bytes, including multi-byte text, stay as they are.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// A one-row edit distance, where diagonal keeps the previous row's value at j-1. For example,
// "kaiten" against "kaitne" gives 2, from two substitutions.
std::size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::optional<std::string> NearestSettingKey(std::string_view name) {
  const std::string wanted = Lower(name);
  std::optional<std::string> nearest;
  // best is read only after nearest is set, so its starting 0 never wins a comparison.
  std::size_t best = 0;
  for (const std::string& key : SettingKeys()) {
    const std::size_t distance = EditDistance(wanted, Lower(key));
    // A name that matches a key, ignoring ASCII case, needs no suggestion. On a tie, the strict
    // comparison below keeps the key that comes first in the table.
    if (distance == 0) return std::nullopt;
    if (!nearest || distance < best) {
      nearest = key;
      best = distance;
    }
  }
  return nearest;
}

}  // namespace vorn
