// The Win32 window driven through window messages, page by page, as a user's clicks and keys
// arrive: BM_CLICK on buttons, boxes and radio items, WM_SETTEXT and WM_CHAR into the boxes
// (through the key filter), the tabs, the up-downs, the check list, the grids' menu and the
// target-CAD dialog, with the built-in drawing host behind the form.
#include <fstream>

#include "app/form_handler_runner.h"
#include "app/target_cad.h"
#include "win32/page_pictures.h"
#include "win32/target_cad_window.h"
#include "window_fixture.h"
// After windows.h, which it builds on.
#include <commctrl.h>

#include "desktop_check.h"

namespace vorn::testing {
namespace {

using win32::ToUtf8;
using win32::ToWide;

class Win32Clicks : public Win32WindowTest {
 protected:
  // The sample building ("box", 16 edges) picked with Button2.
  bool StartWithBuilding() {
    cad.host.Open(std::string(VORN_SOURCE_DIR) + "/tests/acquisition/fixtures/pick_cases.dxf");
    if (!Start()) return false;
    cad.user.SelectLayer("box");
    Click("Button2");
    EXPECT_EQ(form->workspace.BuildingEdges.size(), 16u);
    return true;
  }

  int CountOnLayer(const std::string& type, const std::string& layer) const {
    int n = 0;
    for (const auto& e : cad.host.Document().modelSpace) {
      if (cad::host::DxfTypeOf(e.entity) == type && e.entity.common.layer == layer) ++n;
    }
    return n;
  }

  // A click on an up-down's upper (or right) arrow, or its lower (or left) one.
  void ClickArrow(const std::string& name, bool up) const {
    HWND upDown = Control(name);
    RECT area;
    GetClientRect(upDown, &area);
    const bool horizontal = (GetWindowLongPtrW(upDown, GWL_STYLE) & UDS_HORZ) != 0;
    const int x = horizontal ? (up ? area.right * 3 / 4 : area.right / 4) : area.right / 2;
    const int y = horizontal ? area.bottom / 2 : (up ? area.bottom / 4 : area.bottom * 3 / 4);
    SendMessageW(upDown, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(upDown, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }

  // A click turns the box over, on the screen and in the form alike.
  void ExpectToggles(const std::string& name, const TCheckBox& model) const {
    const bool before = model.Checked;
    EXPECT_EQ(Checked(Control(name)), before) << name;
    Click(name);
    EXPECT_EQ(model.Checked, !before) << name;
    EXPECT_EQ(Checked(Control(name)), !before) << name;
  }

  void ClickItem(const std::string& list, int item) const {
    RECT place;
    SendMessageW(Control(list), LB_GETITEMRECT, item, reinterpret_cast<LPARAM>(&place));
    const LPARAM at = MAKELPARAM(place.left + 4, (place.top + place.bottom) / 2);
    SendMessageW(Control(list), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(Control(list), WM_LBUTTONUP, 0, at);
  }

  void ClickTab(int page) const { TabCtrl_SetCurFocus(Control("PageControl1"), page); }

  static std::string ClipboardText() {
    std::string text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
      if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
        text = ToUtf8(wide);
        GlobalUnlock(data);
      }
    }
    CloseClipboard();
    return text;
  }
};

TEST_F(Win32Clicks, TimesPageTypesThroughTheKeyFilterAndDrawsTheHourlyDiagram) {
  if (!StartWithBuilding()) VORN_SKIP_WITHOUT_DESKTOP("no display to create windows on");
  EXPECT_TRUE(Enabled("Button3"));

  // Letters never reach the latitude box; Enter moves on to the minutes.
  SetText("Edit3", "");
  Type("Edit3", U"3a5x.");
  EXPECT_EQ(Text("Edit3"), "35");
  EXPECT_EQ(form->Edit3.Text, "35");
  Type("Edit3", U"\r");
  EXPECT_EQ(GetFocus(), Control("Edit5"));
  EXPECT_EQ(form->ActiveControl, "Edit5");
  // Tab goes on through the controls in the description's order, as the message loop hands
  // it to the window.
  MSG tab{Control("Edit5"), WM_KEYDOWN, VK_TAB, 0, 0, {}};
  EXPECT_TRUE(window->PreTranslate(tab));
  EXPECT_EQ(GetFocus(), Control("Edit23"));
  EXPECT_EQ(form->ActiveControl, "Edit23");

  // Only the day of "日付" has a date box.
  Click(window->RadioItem("RadioGroup1", 3));
  EXPECT_EQ(form->RadioGroup1.ItemIndex, 3);
  EXPECT_TRUE(Enabled("Edit43"));
  Click(window->RadioItem("RadioGroup1", 2));
  EXPECT_EQ(form->RadioGroup1.ItemIndex, 2);
  EXPECT_FALSE(Enabled("Edit43"));
  EXPECT_FALSE(Checked(window->RadioItem("RadioGroup1", 3)));

  // 8:00 to 16:00 every two hours: five shadow outlines, each with its time.
  SetText("Edit2", "8");
  SetText("Edit7", "16");
  SetText("Edit11", "2");
  EXPECT_EQ(form->Edit11.Text, "2");
  Click("Button3");
  EXPECT_EQ(shell.messages, std::vector<std::string>{});
  EXPECT_EQ(CountOnLayer("POLYLINE", "VORN_JIKOKU"), 5);
  EXPECT_EQ(CountOnLayer("TEXT", "VORN_JIKOKU"), 5);
}

// The cursor the window gives when the mouse moves over a control: the controls ask their
// parents first, so the window's answer covers them.
HCURSOR CursorOver(HWND control) {
  SetCursor(LoadCursorW(nullptr, IDC_CROSS));
  SendMessageW(control, WM_SETCURSOR, reinterpret_cast<WPARAM>(control),
               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  return GetCursor();
}

// The report: a first click on 時刻 while the window worked out the mesh size again after a
// change of the levels did nothing. The window now shows the wait cursor meanwhile and draws
// the diagram once the read-out has ended.
TEST_F(Win32Clicks, AClickWhileTheMeshReadOutWorksShowsTheWaitCursorAndIsTakenAfterwards) {
  if (!StartWithBuilding()) VORN_SKIP_WITHOUT_DESKTOP("no display to create windows on");
  const HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  ClickTab(1);
  ASSERT_TRUE(form->CheckListBox1.Checked[0]);
  bool clicked = false;
  bool busyShown = false;
  int drawnDuringReadOut = -1;
  shell.onProcessMessages = [&] {
    if (clicked) return;  // the hourly run's own passes
    clicked = true;
    window->Refresh();  // as the pump does at most 50 ms later
    busyShown = window->ShowsBusy() && CursorOver(Control("Edit2")) == wait &&
                CursorOver(window->Handle()) == wait;
    Click("Button3");
    drawnDuringReadOut = CountOnLayer("POLYLINE", "VORN_JIKOKU");
  };

  ClickItem("CheckListBox1", 0);  // leaving out the lowest level moves the range

  EXPECT_FALSE(form->CheckListBox1.Checked[0]);
  EXPECT_TRUE(clicked);
  EXPECT_TRUE(busyShown);
  EXPECT_EQ(drawnDuringReadOut, 0);
  EXPECT_GT(CountOnLayer("POLYLINE", "VORN_JIKOKU"), 0);
  EXPECT_EQ(shell.messages, std::vector<std::string>{});
  EXPECT_FALSE(window->ShowsBusy());
  EXPECT_EQ(CursorOver(Control("Edit2")), LoadCursorW(nullptr, IDC_IBEAM));
}

// During a run with a stop button, the stop button alone keeps the arrow, and a command clicked
// meanwhile is not kept for minutes: it says why.
TEST_F(Win32Clicks, DuringARunOnlyTheStopButtonKeepsTheArrowAndOtherCommandsSayWhyNot) {
  if (!StartWithBuilding()) VORN_SKIP_WITHOUT_DESKTOP("no display to create windows on");
  ASSERT_TRUE(Enabled("Button6"));
  const HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  bool looked = false;
  HCURSOR overStop = nullptr;
  HCURSOR overCommand = nullptr;
  shell.onProcessMessages = [&] {
    if (looked || !form->Button10.Enabled) return;
    looked = true;
    window->Refresh();
    overStop = CursorOver(Control("Button10"));
    overCommand = CursorOver(Control("Button6"));
    Click("Button6");
  };

  Click("Button3");

  EXPECT_TRUE(looked);
  EXPECT_NE(overStop, wait);
  EXPECT_EQ(overCommand, wait);
  EXPECT_EQ(shell.messages, std::vector<std::string>{"Vorn2023: 「" + form->Button6.Caption +
                                                     "」: " + kBusyRunMessage});
  EXPECT_EQ(CountOnLayer("POLYLINE", "VORN_TOUJI"), 0);
  EXPECT_FALSE(window->ShowsBusy());
}

TEST_F(Win32Clicks, MessagesAreCaptionedWithTheApplicationTitle) {
  if (!StartWithBuilding()) VORN_SKIP_WITHOUT_DESKTOP("no display to create windows on");
  SetText("Edit3", "95");
  Click("Button3");
  EXPECT_EQ(shell.messages,
            std::vector<std::string>{"Vorn2023: " + std::string(kLatitudeRangeMessage)});
  EXPECT_EQ(CountOnLayer("POLYLINE", "VORN_JIKOKU"), 0);
}

TEST_F(Win32Clicks, ThePreviewShowsTheFormsPicture) {
  if (!StartWithBuilding()) VORN_SKIP_WITHOUT_DESKTOP("no display to create windows on");
  if (window->Dpi() != 96) GTEST_SKIP() << "the picture is stretched on this screen";
  HWND preview = Control("Image2");
  RedrawWindow(window->Handle(), nullptr, nullptr,
               RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  const RgbPicture shown = win32::CaptureClientArea(preview);
  ASSERT_EQ(shown.width, form->Image2.Width);
  ASSERT_EQ(shown.height, form->Image2.Height);
  // The building's wireframe: lit pixels on black, shown exactly as the form drew them.
  EXPECT_NE(std::count(form->Image2.Pixels.begin(), form->Image2.Pixels.end(), 0u),
            static_cast<std::ptrdiff_t>(form->Image2.Pixels.size()));
  EXPECT_TRUE(shown.pixels == form->Image2.Pixels);

  // Turning it with the arrows beside it draws it anew.
  const std::vector<uint32_t> before = form->Image2.Pixels;
  const int turn = form->GB_Draw3dHdeg;
  ClickArrow("UpDown3", true);
  EXPECT_NE(form->GB_Draw3dHdeg, turn);
  EXPECT_NE(form->Image2.Pixels, before);
}

// Without a building: with one, each tick reads the mesh out, a computation of its own that the
// form's tests cover.
TEST_F(Win32Clicks, IsochronePageTicksLevels) {
  VORN_START_WINDOW();
  ClickTab(1);
  EXPECT_EQ(form->PageControl1.ActivePageIndex, 1);
  EXPECT_TRUE(IsWindowVisible(window->PageWindow(1)));
  EXPECT_FALSE(IsWindowVisible(window->PageWindow(0)));

  Click(window->RadioItem("RadioGroup5", 2));
  EXPECT_EQ(form->RadioGroup5.ItemIndex, 2);
  // A click on the eleventh level (6.5Hr, second column) turns it over, and back again.
  std::vector<bool> ticked = form->CheckListBox1.Checked;
  ticked[10] = !ticked[10];
  ClickItem("CheckListBox1", 10);
  EXPECT_EQ(form->CheckListBox1.Checked, ticked);
  EXPECT_EQ(SendMessageW(Control("CheckListBox1"), LB_GETITEMDATA, 10, 0) == 1, ticked[10]);
  ClickItem("CheckListBox1", 10);
  ticked[10] = !ticked[10];
  EXPECT_EQ(form->CheckListBox1.Checked, ticked);
  // Back to the first page by its tab.
  ClickTab(0);
  EXPECT_EQ(form->PageControl1.ActivePageIndex, 0);
  EXPECT_TRUE(IsWindowVisible(window->PageWindow(0)));
}

TEST_F(Win32Clicks, PointPageEditsAndCopiesItsGrid) {
  if (!StartWithBuilding()) VORN_SKIP_WITHOUT_DESKTOP("no display to create windows on");
  ClickTab(2);
  ASSERT_TRUE(Enabled("Button15"));
  // A new plane height makes the points' times stale.
  SetText("Edit6", "1.5");
  EXPECT_EQ(form->Edit6.Text, "1.5");
  EXPECT_FALSE(Enabled("Button15"));

  // The grid's menu: "すべてをクリップボードにコピー".
  SendMessageW(window->Handle(), WM_COMMAND, window->MenuCommand(form->N1), 0);
  const std::string copied = ClipboardText();
  for (int col = 0; col < form->StringGrid2.ColCount(); ++col) {
    EXPECT_NE(copied.find(form->StringGrid2.Cells(col, 0)), std::string::npos) << col;
  }
}

TEST_F(Win32Clicks, SkyPageStepsThePointNumbersFromTheBox) {
  VORN_START_WINDOW();
  ClickTab(3);
  ClickArrow("UpDown2", true);
  EXPECT_EQ(Text("Edit16"), "2");
  // From the number typed into the box, as the native control does.
  SetText("Edit16", "7");
  ClickArrow("UpDown2", true);
  EXPECT_EQ(Text("Edit16"), "8");
  ClickArrow("UpDown6", false);  // already at its minimum
  EXPECT_EQ(Text("Edit14"), "1");
  ExpectToggles("CheckBox10", form->CheckBox10);
}

TEST_F(Win32Clicks, SkyFactorPageMirrorsTheAreaChoice) {
  VORN_START_WINDOW();
  ClickTab(4);
  Click(window->RadioItem("RadioGroup4", 1));
  EXPECT_EQ(form->RadioGroup4.ItemIndex, 1);
  EXPECT_EQ(form->RadioGroup2.ItemIndex, 1);
  EXPECT_TRUE(Checked(window->RadioItem("RadioGroup2", 1)));
  EXPECT_FALSE(Checked(window->RadioItem("RadioGroup2", 0)));
  ExpectToggles("CheckBox9", form->CheckBox9);
}

TEST_F(Win32Clicks, LayerPageTakesJapaneseNamesAndStepsTheSmoothing) {
  VORN_START_WINDOW();
  ClickTab(5);
  SetText("Edit27", "日影線");
  EXPECT_EQ(form->Edit27.Text, "日影線");
  SetText("Edit9", "4");
  ClickArrow("UpDown5", true);
  EXPECT_EQ(Text("Edit9"), "5");
  EXPECT_EQ(form->UpDown5.Position, 5);
  ExpectToggles("CheckBox8", form->CheckBox8);
}

// Plays the user in the target-CAD dialog once it is shown: chooses the line of the stand-in
// and presses OK.
// Where each line of the target list shows its ProgID, in pixels from the line's start, and
// whether the list expands its tabs; filled while the dialog is up.
struct TargetListColumns {
  bool usesTabStops = false;
  std::vector<int> progIdStarts;
  std::vector<int> nameEnds;
};
TargetListColumns shownTargetList;

void MeasureTargetList(HWND list) {
  shownTargetList = {};
  shownTargetList.usesTabStops = (GetWindowLongPtrW(list, GWL_STYLE) & LBS_USETABSTOPS) != 0;
  std::vector<std::string> lines;
  const auto count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    wchar_t line[256] = {};
    SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line));
    lines.push_back(ToUtf8(line));
  }
  const win32::TabStop stop = win32::TargetListTabStop(list, lines);
  HDC dc = GetDC(list);
  const HGDIOBJ old =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
  for (const std::string& line : lines) {
    const std::wstring wide = ToWide(line);
    const std::wstring name = wide.substr(0, wide.find(L'\t'));
    INT stops = stop.pixels;
    // The text up to the ProgID, its tab expanded at the list's stop, as the list draws it.
    const DWORD extent = GetTabbedTextExtentW(dc, (name + L"\t").c_str(),
                                              static_cast<int>(name.size() + 1), 1, &stops);
    shownTargetList.progIdStarts.push_back(LOWORD(extent));
    SIZE size{};
    GetTextExtentPoint32W(dc, name.c_str(), static_cast<int>(name.size()), &size);
    shownTargetList.nameEnds.push_back(size.cx);
  }
  SelectObject(dc, old);
  ReleaseDC(list, dc);
}

void CALLBACK ChooseStandIn(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = FindWindowW(win32::kTargetCadClass, nullptr);
  if (dialog == nullptr) return;
  KillTimer(nullptr, timer);
  HWND list = FindWindowExW(dialog, nullptr, L"ListBox", nullptr);
  MeasureTargetList(list);
  const auto count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    wchar_t line[256] = {};
    SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line));
    if (std::wstring(line).find(L"Stand-in") == std::wstring::npos) continue;
    SendMessageW(list, LB_SETCURSEL, i, 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(0, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  }
  SendMessageW(FindWindowExW(dialog, nullptr, L"Button", L"OK"), BM_CLICK, 0, 0);
}

// Closes the pop-up menu once it is open, marking the window it belongs to.
void CALLBACK CloseMenu(HWND window, UINT, UINT_PTR timer, DWORD) {
  if (FindWindowW(L"#32768", nullptr) == nullptr) return;
  SetPropW(window, L"VornMenuShown", reinterpret_cast<HANDLE>(1));
  KillTimer(window, timer);
  EndMenu();
}

TEST_F(Win32Clicks, RightClickOnThePickButtonPopsItsMenuUp) {
  VORN_START_WINDOW();
  // Without a building nor earlier picks, none of the "adopt" items applies.
  const UINT_PTR timer = SetTimer(window->Handle(), 1, 20, CloseMenu);
  SendMessageW(Control("Button2"), WM_RBUTTONDOWN, MK_RBUTTON, 0);
  KillTimer(window->Handle(), timer);
  EXPECT_NE(RemovePropW(window->Handle(), L"VornMenuShown"), nullptr);
  HMENU menu = window->Menu("PopupMenu2");
  for (const TMenuItem* item : {&form->N8, &form->N6}) {
    EXPECT_FALSE(item->Enabled) << item->Name;
    EXPECT_NE(GetMenuState(menu, window->MenuCommand(*item), MF_BYCOMMAND) & MF_GRAYED, 0u)
        << item->Name;
  }
}

TEST_F(Win32Clicks, SettingsPageChoosesTheTargetCadInItsDialog) {
  {
    // The shipped list and one line more.
    std::ifstream shipped(
        std::string(VORN_SOURCE_DIR) + "/packaging/windows/" + std::string(kTargetListFileName),
        std::ios::binary);
    std::ofstream list(temp.path() / "bin" / std::string(kTargetListFileName), std::ios::binary);
    list << shipped.rdbuf() << "Stand-in\tVornHost.Application\r\n";
  }
  VORN_START_WINDOW();
  ClickTab(6);
  ExpectToggles("CheckBox11", form->CheckBox11);

  const UINT_PTR timer = SetTimer(nullptr, 0, 20, ChooseStandIn);
  Click("SpeedButton4");
  KillTimer(nullptr, timer);
  EXPECT_EQ(form->TargetProgID, "VornHost.Application");
  EXPECT_EQ(Text("Edit42"), "VornHost.Application");
  EXPECT_EQ(Text("GroupBox15"), "ターゲットCAD = Stand-in");
  EXPECT_EQ(ToUtf8(win32::WindowText(window->Handle())), "Vorn2023 [ Stand-in ]");
  EXPECT_TRUE(IsWindowEnabled(window->Handle()));

  // The list's two columns line up: every ProgID starts at the same place, past every name.
  EXPECT_TRUE(shownTargetList.usesTabStops) << "a tab would show as a box";
  ASSERT_EQ(shownTargetList.progIdStarts.size(), 8u);  // the shipped list, GstarCAD twice
  const int start = shownTargetList.progIdStarts.front();
  for (size_t i = 0; i < shownTargetList.progIdStarts.size(); ++i) {
    EXPECT_EQ(shownTargetList.progIdStarts[i], start) << i;
    EXPECT_GT(start, shownTargetList.nameEnds[i]) << i;
  }
}

}  // namespace
}  // namespace vorn::testing
