// The Win32 main window shows the form as it is: every control of the form's description, in
// the window class its kind asks for, where the description puts it, in its first-start state;
// the fixed texts of each page and the items of the pop-up menus.
#include <map>
#include <type_traits>
#include <variant>

#include "app/form_coverage.h"
#include "app/form_static_texts.h"
#include "window_fixture.h"
// After windows.h, which it builds on.
#include <commctrl.h>

namespace vorn::testing {
namespace {

using win32::ToUtf8;
using win32::WindowText;

std::string TextOf(HWND window) { return ToUtf8(WindowText(window)); }

std::string ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return ToUtf8(name);
}

// The window class each kind of control is drawn with.
std::string ExpectedClass(ControlKind kind) {
  switch (kind) {
    case ControlKind::PageControl:
      return "SysTabControl32";
    case ControlKind::ProgressBar:
      return "msctls_progress32";
    case ControlKind::Edit:
      return "Edit";
    case ControlKind::Button:
    case ControlKind::SpeedButton:
    case ControlKind::CheckBox:
      return "Button";
    case ControlKind::ComboBox:
      return "ComboBox";
    case ControlKind::CheckListBox:
      return "ListBox";
    case ControlKind::StringGrid:
      return "SysListView32";
    case ControlKind::Label:
    case ControlKind::StaticText:
    case ControlKind::Picture:
      return "Static";
    case ControlKind::UpDown:
      return "msctls_updown32";
    case ControlKind::Image:
      return "VornPreview";
    case ControlKind::Panel:
    case ControlKind::GroupBox:
    case ControlKind::RadioGroup:
      return "VornContainer";
  }
  return {};
}

std::wstring ListText(HWND list, int item, int column) {
  wchar_t text[256] = {};
  ListView_GetItemText(list, item, column, text, 256);
  return text;
}

class Win32MainWindowView : public Win32WindowTest {
 protected:
  RECT PlaceInParent(HWND control) const {
    RECT place;
    GetWindowRect(control, &place);
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
    return place;
  }

  HWND ExpectedParent(const FormControl& c) const {
    if (!c.parent.empty()) return window->Control(std::string(c.parent));
    if (c.page == kWindowPage) return window->Handle();
    return window->PageWindow(c.page);
  }

  void ExpectPlaced(const FormControl& c, HWND control) const {
    EXPECT_EQ(GetParent(control), ExpectedParent(c));
    EXPECT_EQ(ClassOf(control), ExpectedClass(c.kind));
    const RECT place = PlaceInParent(control);
    const Bounds& b = c.bounds;
    EXPECT_EQ(place.left, window->Px(b.x));
    EXPECT_EQ(place.top, window->Px(b.y));
    EXPECT_EQ(place.right - place.left, window->Px(b.width));
    // A combo box's window includes the list that drops down.
    if (c.kind != ControlKind::ComboBox) {
      EXPECT_EQ(place.bottom - place.top, window->Px(b.height));
    }
  }

  void ExpectShows(const FormControl& c, const TForm1& expected) const {
    std::visit(
        [&](auto member) {
          if constexpr (!std::is_same_v<decltype(member), std::monostate>) {
            ExpectShows(std::string(c.name), expected.*member);
          }
        },
        c.member);
  }

  void ExpectShows(const std::string& name, const TEdit& m) const {
    HWND edit = Control(name);
    EXPECT_EQ(TextOf(edit), m.Text);
    EXPECT_EQ(IsWindowEnabled(edit) != FALSE, m.Enabled);
    EXPECT_EQ((GetWindowLongPtrW(edit, GWL_STYLE) & ES_READONLY) != 0, m.ReadOnly);
    EXPECT_EQ(window->Hint(name), m.Hint);
  }
  void ExpectShows(const std::string& name, const TButton& m) const {
    HWND button = Control(name);
    if (!m.Caption.empty()) {
      EXPECT_EQ(TextOf(button), m.Caption);
    }
    EXPECT_EQ(IsWindowEnabled(button) != FALSE, m.Enabled);
    EXPECT_EQ((GetWindowLongPtrW(button, GWL_STYLE) & WS_VISIBLE) != 0, m.Visible);
    EXPECT_EQ(window->Hint(name), m.Hint);
  }
  void ExpectShows(const std::string& name, const TCheckBox& m) const {
    HWND box = Control(name);
    EXPECT_EQ(TextOf(box), m.Caption);
    EXPECT_EQ(Checked(box), m.Checked);
    EXPECT_EQ(IsWindowEnabled(box) != FALSE, m.Enabled);
    EXPECT_EQ(window->Hint(name), m.Hint);
  }
  void ExpectShows(const std::string& name, const TRadioGroup& m) const {
    EXPECT_EQ(Text(name), m.Caption);
    for (int i = 0; i < static_cast<int>(m.Items.size()); ++i) {
      HWND radio = window->RadioItem(name, i);
      ASSERT_NE(radio, nullptr) << i;
      EXPECT_EQ(GetParent(radio), Control(name));
      EXPECT_EQ(TextOf(radio), m.Items[i]);
      EXPECT_EQ(Checked(radio), i == m.ItemIndex) << i;
    }
    EXPECT_EQ(window->RadioItem(name, static_cast<int>(m.Items.size())), nullptr);
  }
  void ExpectShows(const std::string& name, const TGroupBox& m) const {
    EXPECT_EQ(Text(name), m.Caption);
  }
  void ExpectShows(const std::string& name, const TLabel& m) const {
    EXPECT_EQ(Text(name), m.Caption);
  }
  void ExpectShows(const std::string& name, const TUpDown& m) const {
    EXPECT_EQ(window->Hint(name), m.Hint);
  }
  void ExpectShows(const std::string& name, const TStringGrid& m) const {
    HWND grid = Control(name);
    HWND header = ListView_GetHeader(grid);
    ASSERT_EQ(Header_GetItemCount(header), m.ColCount());
    EXPECT_EQ(ListView_GetItemCount(grid), m.RowCount() - m.FixedRows);
    for (int col = 0; col < m.ColCount(); ++col) {
      wchar_t title[128] = {};
      LVCOLUMNW column{};
      column.mask = LVCF_TEXT;
      column.pszText = title;
      column.cchTextMax = 128;
      ListView_GetColumn(grid, col, &column);
      EXPECT_EQ(ToUtf8(title), m.Cells(col, 0)) << col;
      EXPECT_GE(ListView_GetColumnWidth(grid, col), window->Px(m.ColWidths[col])) << col;
      // No header cut short.
      EXPECT_GE(ListView_GetColumnWidth(grid, col), ListView_GetStringWidth(grid, title)) << col;
    }
    for (int row = 0; row + m.FixedRows < m.RowCount(); ++row) {
      for (int col = 0; col < m.ColCount(); ++col) {
        EXPECT_EQ(ToUtf8(ListText(grid, row, col)), m.Cells(col, row + m.FixedRows));
      }
    }
    EXPECT_EQ(window->Hint(name), m.Hint);
  }
  void ExpectShows(const std::string& name, const TComboBox& m) const {
    HWND combo = Control(name);
    EXPECT_EQ(TextOf(combo), m.Text);
    ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), static_cast<LRESULT>(m.Items.size()));
    for (size_t i = 0; i < m.Items.size(); ++i) {
      wchar_t item[128] = {};
      SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
      EXPECT_EQ(ToUtf8(item), m.Items[i]);
    }
    EXPECT_EQ(window->Hint(name), m.Hint);
  }
  void ExpectShows(const std::string& name, const TCheckListBox& m) const {
    HWND list = Control(name);
    ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), static_cast<LRESULT>(m.Items.size()));
    for (int i = 0; i < static_cast<int>(m.Items.size()); ++i) {
      wchar_t item[64] = {};
      SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(item));
      EXPECT_EQ(ToUtf8(item), m.Items[i]);
      EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, i, 0) == 1, m.Checked[i]) << i;
    }
    // Every item in view: the columns and rows fit the box.
    RECT inside;
    GetClientRect(list, &inside);
    RECT last;
    SendMessageW(list, LB_GETITEMRECT, m.Items.size() - 1, reinterpret_cast<LPARAM>(&last));
    EXPECT_LE(last.right, inside.right);
    EXPECT_LE(last.bottom, inside.bottom);
  }
  void ExpectShows(const std::string& name, const TPageControl& m) const {
    HWND tabs = Control(name);
    ASSERT_EQ(TabCtrl_GetItemCount(tabs), static_cast<int>(m.Pages.size()));
    for (int i = 0; i < TabCtrl_GetItemCount(tabs); ++i) {
      wchar_t caption[64] = {};
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = caption;
      item.cchTextMax = 64;
      TabCtrl_GetItem(tabs, i, &item);
      EXPECT_EQ(ToUtf8(caption), m.Pages[i]);
      EXPECT_EQ(GetParent(window->PageWindow(i)), tabs);
      EXPECT_EQ(IsWindowVisible(window->PageWindow(i)) != FALSE, i == m.ActivePageIndex) << i;
    }
    EXPECT_EQ(TabCtrl_GetCurSel(tabs), m.ActivePageIndex);
  }
  void ExpectShows(const std::string& name, const TProgressBar& m) const {
    HWND bar = Control(name);
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), m.Max);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), m.Position);
  }
  void ExpectShows(const std::string& name, const TImage& m) const {
    RECT area;
    GetClientRect(Control(name), &area);
    EXPECT_EQ(area.right, window->Px(m.Width));
    EXPECT_EQ(area.bottom, window->Px(m.Height));
  }

  // The box shows all of its text: the text's extent in the box's font and the box's margins
  // fit in its client area (a combo box's: its edit part's).
  void ExpectWholeText(const std::string& name) const {
    HWND box = Control(name);
    COMBOBOXINFO combo{};
    combo.cbSize = sizeof(combo);
    if (GetComboBoxInfo(box, &combo) && combo.hwndItem != nullptr) box = combo.hwndItem;
    RECT inside;
    GetClientRect(box, &inside);
    const auto margins = static_cast<DWORD>(SendMessageW(box, EM_GETMARGINS, 0, 0));
    EXPECT_LE(TextWidth(box) + LOWORD(margins) + HIWORD(margins), inside.right)
        << name << " '" << ToUtf8(WindowText(box)) << "'";
  }
  // The width of the control's text in the control's font.
  static LONG TextWidth(HWND control) {
    const std::wstring text = WindowText(control);
    HDC dc = GetDC(control);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size.cx;
  }
  // A group's caption lies whole within its frame: the caption's extent in the group's font and
  // the indent and margin on either side of it fit in the group's width.
  void ExpectWholeCaption(const std::string& name) const {
    HWND group = Control(name);
    RECT inside;
    GetClientRect(group, &inside);
    EXPECT_LE(TextWidth(group) + 2 * window->Px(8), inside.right)
        << name << " '" << ToUtf8(WindowText(group)) << "'";
  }
  // The control lies within its page or group.
  void ExpectInsideParent(const FormControl& c, HWND control) const {
    RECT area;
    GetClientRect(GetParent(control), &area);
    const RECT place = PlaceInParent(control);
    EXPECT_LE(place.right, area.right);
    // A combo box's window includes the list that drops down.
    if (c.kind != ControlKind::ComboBox) {
      EXPECT_LE(place.bottom, area.bottom);
    }
  }

  // A fixed text of the description, shown in its page or group at its place.
  void ExpectPlacedText(const FormControl& c) const {
    bool found = false;
    for (const auto& [caption, text] : window->StaticTexts(ExpectedParent(c))) {
      const RECT place = PlaceInParent(text);
      found =
          found || (caption == c.caption && TextOf(text) == caption &&
                    (GetWindowLongPtrW(text, GWL_STYLE) & WS_VISIBLE) != 0 &&
                    place.left == window->Px(c.bounds.x) && place.top == window->Px(c.bounds.y));
    }
    EXPECT_TRUE(found);
  }

  // Whether a fixed text with that caption is on the page, directly or in one of its groups.
  bool PageShowsText(int page, const std::string& caption) const {
    for (const FormControl& c : FormControls()) {
      if (c.page != page || c.kind != ControlKind::StaticText) continue;
      for (const auto& [shown, text] : window->StaticTexts(ExpectedParent(c))) {
        if (shown == caption && TextOf(text) == caption) return true;
      }
    }
    return false;
  }
};

TEST_F(Win32MainWindowView, ShowsTheFirstStartStateOfEveryControl) {
  VORN_START_WINDOW();
  // A form started on its own is what the window must show.
  const std::unique_ptr<TForm1> expected = NewForm();
  EXPECT_EQ(TextOf(window->Handle()), expected->Caption);
  RECT client;
  GetClientRect(window->Handle(), &client);
  EXPECT_EQ(client.right, window->Px(expected->ClientWidth));
  EXPECT_EQ(client.bottom, window->Px(expected->ClientHeight));
  // Stay-on-top from the start: the form asks for it at start-up.
  EXPECT_TRUE(expected->StayOnTop);
  EXPECT_NE(GetWindowLongPtrW(window->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);

  // The form's description names every control of the form once.
  EXPECT_EQ(ControlsNotDescribedOnce(*expected), std::vector<std::string>{});
  for (const FormControl& c : FormControls()) {
    SCOPED_TRACE(std::string(c.name.empty() ? c.caption : c.name));
    if (c.kind == ControlKind::StaticText) {
      ExpectPlacedText(c);
      continue;
    }
    HWND control = Control(std::string(c.name));
    ASSERT_NE(control, nullptr);
    ExpectPlaced(c, control);
    ExpectShows(c, *expected);
    if (c.kind == ControlKind::Edit || c.kind == ControlKind::ComboBox) {
      ExpectWholeText(std::string(c.name));
    }
    if (c.kind == ControlKind::GroupBox) ExpectWholeCaption(std::string(c.name));
    if (c.page != kWindowPage) ExpectInsideParent(c, control);
    // Everything that shows text shows it in the form's font.
    const bool showsText = c.kind != ControlKind::UpDown && c.kind != ControlKind::Image &&
                           c.kind != ControlKind::Picture && c.kind != ControlKind::ProgressBar;
    if (showsText) {
      EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), window->Font());
    }
  }

  // Every fixed text of a page is on that page.
  for (const auto& [page, captions] : kStaticTexts) {
    for (const std::string& caption : captions) {
      EXPECT_TRUE(PageShowsText(page, caption)) << page << " " << caption;
    }
  }
}

TEST_F(Win32MainWindowView, PopUpMenusHoldTheFormsItemsInOrder) {
  VORN_START_WINDOW();
  std::map<std::string, int> positions;
  for (const FormMenuItem& entry : FormMenuItems()) {
    const TMenuItem& item = form.get()->*entry.item;
    HMENU menu = window->Menu(std::string(entry.menu));
    ASSERT_NE(menu, nullptr) << entry.menu;
    const int position = positions[std::string(entry.menu)]++;
    SCOPED_TRACE(item.Name);
    EXPECT_EQ(GetMenuItemID(menu, position), window->MenuCommand(item));
    if (item.Caption == "-") {
      EXPECT_NE(GetMenuState(menu, position, MF_BYPOSITION) & MF_SEPARATOR, 0u);
      continue;
    }
    wchar_t caption[128] = {};
    GetMenuStringW(menu, position, caption, 128, MF_BYPOSITION);
    EXPECT_EQ(ToUtf8(caption), item.Caption);
    EXPECT_EQ((GetMenuState(menu, position, MF_BYPOSITION) & MF_GRAYED) == 0, item.Enabled);
  }
  for (const auto& [menu, count] : positions) {
    EXPECT_EQ(GetMenuItemCount(window->Menu(menu)), count) << menu;
  }
}

TEST_F(Win32MainWindowView, TheJapaneseFontWhenTheSystemHasIt) {
  VORN_START_WINDOW();
  // "ＭＳ Ｐゴシック" itself on a Windows that has it; a Japanese stand-in elsewhere, never a
  // face without the Japanese characters when the system has one with them.
  LOGFONTW shown{};
  GetObjectW(window->Font(), sizeof(shown), &shown);
  EXPECT_EQ(ToUtf8(shown.lfFaceName), ToUtf8(window->FontFace()));
  EXPECT_EQ(shown.lfHeight, -window->Px(form->FontHeight));
  HDC dc = GetDC(window->Handle());
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  const std::wstring face = win32::ToWide(form->FontName);
  std::copy(face.begin(), face.end(), wanted.lfFaceName);
  bool present = false;
  EnumFontFamiliesExW(
      dc, &wanted,
      [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
        *reinterpret_cast<bool*>(found) = true;
        return 0;
      },
      reinterpret_cast<LPARAM>(&present), 0);
  if (present) {
    EXPECT_EQ(ToUtf8(window->FontFace()), form->FontName);
  }
  // A stand-in is chosen only among the faces with the Japanese characters.
  const HGDIOBJ old = SelectObject(dc, window->Font());
  WORD glyph = 0;
  GetGlyphIndicesW(dc, L"時", 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS);
  SelectObject(dc, old);
  ReleaseDC(window->Handle(), dc);
  if (present || ToUtf8(window->FontFace()) != form->FontName) {
    EXPECT_NE(glyph, 0xffff);
  }
}

}  // namespace
}  // namespace vorn::testing
