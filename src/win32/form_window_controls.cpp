// The controls of the main window: each created from its line of the form's description, placed
// at the screen's scale, shown as the form has it, and the containers and the preview painted.
#include <algorithm>

#include "win32/form_window_parts.h"
#include "win32/wide_text.h"

namespace vorn::win32 {

namespace {

// Builds each control of the main window from its line of the form's description (CreateControl),
// places every control at the screen's scale (Layout), and copies the form's model onto the
// controls (RefreshControl, RefreshGrid). Each View keeps a ShownState of what was last sent, and
// Changes compares the model with it, so a refresh sends only the differences; resetting a field
// forces it to be sent again. Containers and the preview paint themselves from a pointer in
// GWLP_USERDATA: a ContainerLook owned by a View or by pageLooks_, or the form's own TImage.
// Layout reads tabs_, which CreateControl sets when it builds the page control.
constexpr int32_t kNoColour = -1;
// Room beside a grid cell's text: the list view's margins and its grid line.
constexpr int kCellPadding = 14;

// Splits a 0xRRGGBB integer into its bytes, so 0x336699 gives red 0x33, green 0x66 and blue 0x99;
// RGB then packs them in the window system's own order.
COLORREF ToColorRef(int32_t rgb) { return RGB((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff); }

// Fills the client area with the look's colour, or with the button face when there is no colour.
// Framed looks also get an etched frame and their caption painted over that frame's top edge.
void PaintContainer(HWND window, HDC dc) {
  const auto* look =
      reinterpret_cast<const ContainerLook*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  RECT area;
  GetClientRect(window, &area);
  // kNoColour in the look means the system's button face is used. Only a brush created here is
  // deleted below; the system's brush is left alone.
  const bool coloured = look != nullptr && look->colour != kNoColour;
  HBRUSH brush =
      coloured ? CreateSolidBrush(ToColorRef(look->colour)) : GetSysColorBrush(COLOR_BTNFACE);
  FillRect(dc, &area, brush);
  if (coloured) DeleteObject(brush);
  // Panels, whose look is not framed, and windows with no look stop after the fill.
  if (look == nullptr || !look->framed) return;
  const HGDIOBJ oldFont =
      SelectObject(dc, look->font ? look->font : GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  RECT frame = area;
  // The frame starts half a text line down so its top edge runs through the middle of the caption:
  // with tmHeight 16 the edge is at 8.
  frame.top += metrics.tmHeight / 2;
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  const std::wstring caption = WindowText(window);
  if (!caption.empty()) {
    // The spaces on either side, painted opaque in the face colour, clear a gap in the frame line
    // around the caption.
    const std::wstring padded = L" " + caption + L" ";
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    SetBkMode(dc, OPAQUE);
    // The caption starts one average character width from the left edge, at the very top of the
    // client area.
    TextOutW(dc, metrics.tmAveCharWidth, 0, padded.c_str(), static_cast<int>(padded.size()));
  }
  SelectObject(dc, oldFont);
}

// Reads the window's own text and sets it only when it differs, so an unchanged text sends no
// WM_SETTEXT at all.
void SetTextIfDifferent(HWND window, std::string_view text) {
  const std::wstring wide = ToWide(text);
  if (WindowText(window) != wide) SetWindowTextW(window, wide.c_str());
}

void EnableIfDifferent(HWND window, bool enabled) {
  // IsWindowEnabled returns a BOOL, so it is turned into a bool before the comparison.
  if ((IsWindowEnabled(window) != FALSE) != enabled) EnableWindow(window, enabled ? TRUE : FALSE);
}

void SetCheckIfDifferent(HWND button, bool checked) {
  const WPARAM state = checked ? BST_CHECKED : BST_UNCHECKED;
  // BM_GETCHECK can also return BST_INDETERMINATE, which matches neither state and is therefore
  // replaced.
  if (static_cast<WPARAM>(SendMessageW(button, BM_GETCHECK, 0, 0)) != state) {
    SendMessageW(button, BM_SETCHECK, state, 0);
  }
}

// The width of the widest of the texts in the font, in pixels.
int WidestText(HWND window, HFONT font, const std::vector<std::string>& texts) {
  // Borrows the window's device context, selects the font for measuring, and puts back the old
  // font before releasing the context.
  HDC dc = GetDC(window);
  const HGDIOBJ old = SelectObject(dc, font);
  int widest = 0;
  for (const std::string& text : texts) {
    const std::wstring wide = ToWide(text);
    SIZE size{};
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    widest = std::max<int>(widest, size.cx);
  }
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return widest;
}

// Whether the value differs from what the control shows, which it then records as shown.
template <class T>
bool Changes(std::optional<T>& shown, const T& now) {
  // An empty optional means nothing has been shown yet, so the first call always returns true.
  // Callers reset() a field to force the next call to send it. Example: shown 5 and now 5 returns
  // false; shown 5 and now 6 stores 6 and returns true.
  if (shown && *shown == now) return false;
  shown = now;
  return true;
}

// While the model's text is the same as last shown, the window is not read at all. Once it
// changes, the window's text is still compared before being set.
void ShowText(ShownState& shown, HWND window, const std::string& text) {
  if (Changes(shown.text, text)) SetTextIfDifferent(window, text);
}

void ShowEnabled(ShownState& shown, HWND window, bool enabled) {
  if (Changes(shown.enabled, enabled)) EnableIfDifferent(window, enabled);
}

// The glyph a speed button shows when it has no caption.
std::wstring GlyphText(Glyph glyph) { return glyph == Glyph::ArrowDown ? L"\u25BC" : L""; }

// Image2: the model's pixels as they are, stretched to the control on a scaled screen.
void PaintPreview(HWND window, HDC dc) {
  // The pointer is the form's TImage, stored by CreateControl. The preview paints black when the
  // size is not positive or the pixel count does not match: a 4 by 3 image needs exactly 12
  // pixels.
  const auto* image = reinterpret_cast<const TImage*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  RECT area;
  GetClientRect(window, &area);
  if (image == nullptr || image->Width <= 0 || image->Height <= 0 ||
      image->Pixels.size() != static_cast<size_t>(image->Width) * image->Height) {
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    return;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = image->Width;
  info.bmiHeader.biHeight = -image->Height;  // rows from the top
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;  // 0x00RRGGBB, the model's own layout
  info.bmiHeader.biCompression = BI_RGB;
  // The whole image is stretched over the whole client area, so its aspect follows the control and
  // not the image.
  StretchDIBits(dc, 0, 0, area.right, area.bottom, 0, 0, image->Width, image->Height,
                image->Pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
}

}  // namespace

// Returning 1 for WM_ERASEBKGND skips the erase, because the paint covers the whole client area
// anyway. WM_PRINTCLIENT paints into the context it is given.
LRESULT CALLBACK PreviewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PRINTCLIENT:
      PaintPreview(window, reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      PaintPreview(window, dc);
      EndPaint(window, &paint);
      return 0;
    }
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// Pages, panels and groups: they paint their face and pass their controls' notifications on to
// the main window, which handles them all.
LRESULT CALLBACK ContainerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
      // Child controls notify their immediate parent, which may be a group inside a page inside
      // the tab control. GA_ROOT reaches the main window however deep the nesting is.
      return SendMessageW(GetAncestor(window, GA_ROOT), message, wParam, lParam);
    case WM_SETFONT:
      // The font is kept in the look, where PaintContainer and WM_GETFONT read it. A window
      // without a look ignores it, and the default handling is skipped in both cases.
      if (auto* look = reinterpret_cast<ContainerLook*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
        look->font = reinterpret_cast<HFONT>(wParam);
      }
      return 0;
    case WM_GETFONT: {
      const auto* look =
          reinterpret_cast<const ContainerLook*>(GetWindowLongPtrW(window, GWLP_USERDATA));
      // A null answer means the system font.
      return reinterpret_cast<LRESULT>(look != nullptr ? look->font : nullptr);
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_PRINTCLIENT:
      PaintContainer(window, reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      PaintContainer(window, dc);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_SETTEXT: {
      // Once the default handling has stored the text, the whole window is invalidated, because
      // the caption is drawn by PaintContainer and not by the system.
      const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
      InvalidateRect(window, nullptr, TRUE);
      return result;
    }
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// Creates the window or windows for one line of the description at zero size; Layout places them
// later. Registers the View by window and by name, and views_ owns it. The View keeps a pointer to
// c, so the description must outlive the window.
void FormWindow::CreateControl(const FormControl& c) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  HWND parent = ParentOf(c);
  // Every control is a visible child with font_ and no id. Messages find its View through
  // byWindow_, by window handle.
  const auto make = [&](DWORD exStyle, const wchar_t* cls, const std::wstring& text, DWORD style) {
    HWND w = CreateWindowExW(exStyle, cls, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                             parent, nullptr, instance, nullptr);
    SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    return w;
  };
  auto view = std::make_unique<View>();
  view->c = &c;
  const auto container = [&](bool framed, int32_t colour) {
    // The look belongs to the View, so the pointer stored in the window's user data stays valid as
    // long as views_ holds the View.
    view->look = std::make_unique<ContainerLook>(ContainerLook{framed, colour, font_});
    // WS_EX_CONTROLPARENT lets dialog-style navigation step into the container's children.
    HWND w = make(WS_EX_CONTROLPARENT, kContainerClass, L"", WS_CLIPCHILDREN);
    SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(view->look.get()));
    return w;
  };
  switch (c.kind) {
    case ControlKind::PageControl: {
      // Seven tabs side by side in the narrow window, as on the native control.
      tabs_ = make(0, WC_TABCONTROLW, L"",
                   WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_TABSTOP | TCS_FIXEDWIDTH);
      view->window = tabs_;
      // The member is a pointer to a member of TForm1 held in a variant. std::get throws
      // bad_variant_access when the line holds a different kind.
      const auto& pages = (form_.*std::get<TPageControl TForm1::*>(c.member)).Pages;
      for (size_t i = 0; i < pages.size(); ++i) {
        std::wstring caption = ToWide(pages[i]);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        // pszText points into caption, which stays alive until the insert returns.
        item.pszText = caption.data();
        TabCtrl_InsertItem(tabs_, static_cast<int>(i), &item);
        pageLooks_.push_back(std::make_unique<ContainerLook>());
        // Pages are children of the tab control with a default look of their own. They are created
        // without WS_VISIBLE, so each stays hidden until shown.
        HWND page = CreateWindowExW(WS_EX_CONTROLPARENT, kContainerClass, caption.c_str(),
                                    WS_CHILD | WS_CLIPCHILDREN, 0, 0, 0, 0, tabs_, nullptr,
                                    instance, nullptr);
        SetWindowLongPtrW(page, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pageLooks_.back().get()));
        // Tab i, pages_[i] and the form's page i all share one index.
        pages_.push_back(page);
      }
      break;
    }
    case ControlKind::ProgressBar:
      view->window = make(0, PROGRESS_CLASSW, L"", 0);
      break;
    case ControlKind::Panel:
      view->window = container(false, c.colour);
      break;
    case ControlKind::Image:
      view->window = make(0, kPreviewClass, L"", 0);
      SetWindowLongPtrW(view->window, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(&(form_.*std::get<TImage TForm1::*>(c.member))));
      break;
    case ControlKind::Picture: {
      view->window = make(0, WC_STATICW, L"", SS_ICON | SS_REALSIZECONTROL);
      // The executable's icon resource 1 is used, or the stock application icon when it has none.
      HICON icon = LoadIconW(instance, MAKEINTRESOURCEW(1));
      if (icon == nullptr) icon = LoadIconW(nullptr, IDI_APPLICATION);
      SendMessageW(view->window, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
      break;
    }
    case ControlKind::GroupBox:
    case ControlKind::RadioGroup:
      view->window = container(true, c.colour);
      break;
    case ControlKind::Edit:
      view->window = make(WS_EX_CLIENTEDGE, WC_EDITW, L"", WS_TABSTOP | ES_AUTOHSCROLL);
      // The subclass reference data is this, through which EditKeysProc reaches the FormWindow.
      SetWindowSubclass(view->window, EditKeysProc, kEditKeys, reinterpret_cast<DWORD_PTR>(this));
      break;
    case ControlKind::Button:
    case ControlKind::SpeedButton:
      view->window =
          make(0, WC_BUTTONW, GlyphText(c.glyph), WS_TABSTOP | BS_PUSHBUTTON | BS_NOTIFY);
      // Only buttons whose description has a mouse-down handler get the right-click subclass.
      if (c.on.mouseDown != nullptr) {
        SetWindowSubclass(view->window, RightClickProc, kRightClick,
                          reinterpret_cast<DWORD_PTR>(this));
      }
      break;
    case ControlKind::CheckBox:
      view->window = make(0, WC_BUTTONW, L"", WS_TABSTOP | BS_AUTOCHECKBOX | BS_NOTIFY);
      break;
    case ControlKind::ComboBox:
      view->window =
          make(0, WC_COMBOBOXW, L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL);
      break;
    case ControlKind::CheckListBox:
      // An owner-drawn list in columns, each item with its check box, as the native control.
      view->window = make(WS_EX_CLIENTEDGE, WC_LISTBOXW, L"",
                          WS_TABSTOP | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_MULTICOLUMN |
                              LBS_NOINTEGRALHEIGHT | LBS_NOTIFY);
      // CheckListProc gets the FormWindow through the reference data, as the edits do.
      SetWindowSubclass(view->window, CheckListProc, kCheckList, reinterpret_cast<DWORD_PTR>(this));
      break;
    case ControlKind::Label:
      view->window = make(0, WC_STATICW, L"", SS_LEFT | SS_NOPREFIX);
      break;
    case ControlKind::StaticText:
      // A static text's caption is fixed at creation and RefreshControl never touches it. texts_
      // keeps it for StaticTexts().
      view->window = make(0, WC_STATICW, ToWide(c.caption), SS_LEFT | SS_NOPREFIX);
      texts_.emplace_back(&c, view->window);
      break;
    case ControlKind::UpDown:
      view->window =
          make(0, UPDOWN_CLASSW, L"", c.orientation == Orientation::Horizontal ? UDS_HORZ : 0);
      // A rising range: the upper (or right) arrow steps up. The form keeps the position.
      SendMessageW(view->window, UDM_SETRANGE32, 0, 100);
      break;
    case ControlKind::StringGrid:
      view->window = make(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                          WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS);
      // Full-row selection and grid lines make the list view look like a grid.
      ListView_SetExtendedListViewStyle(view->window, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
      break;
  }
  // The radio buttons are children of the group's container window. Only the first has WS_GROUP
  // and WS_TABSTOP, so Tab enters the group once. Each radio is also mapped to the group's View,
  // so a click on one finds the group.
  if (c.kind == ControlKind::RadioGroup) {
    const TRadioGroup& model = form_.*std::get<TRadioGroup TForm1::*>(c.member);
    for (size_t i = 0; i < model.Items.size(); ++i) {
      const DWORD style = BS_AUTORADIOBUTTON | BS_NOTIFY | (i == 0 ? WS_GROUP | WS_TABSTOP : 0);
      HWND radio = CreateWindowExW(0, WC_BUTTONW, ToWide(model.Items[i]).c_str(),
                                   WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, view->window, nullptr,
                                   instance, nullptr);
      SendMessageW(radio, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
      view->items.push_back(radio);
      byWindow_[radio] = view.get();
    }
  }
  byWindow_[view->window] = view.get();
  // Lines without a name can be found only by their window.
  if (!c.name.empty()) byName_[std::string(c.name)] = view.get();
  views_.push_back(std::move(view));
}

// Sizes the main window so that its client area is the form's size in pixels; AdjustWindowRectEx
// adds the frame and caption. With dpi 144, a ClientWidth of 400 becomes 600 pixels, since Px is
// MulDiv(units, dpi, 96).
void FormWindow::Layout() {
  RECT outer{0, 0, Px(form_.ClientWidth), Px(form_.ClientHeight)};
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE));
  AdjustWindowRectEx(&outer, style, FALSE, exStyle);
  SetWindowPos(window_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  HDC dc = GetDC(window_);
  const HGDIOBJ oldFont = SelectObject(dc, font_);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  // Every control gets its font and place with repainting held back (FALSE); a single RedrawWindow
  // at the end repaints everything.
  for (const auto& view : views_) {
    const FormControl& c = *view->c;
    const Bounds& b = c.bounds;
    int width = Px(b.width);
    // A static text of width 0 is as wide as its caption in font_, plus one pixel.
    if (c.kind == ControlKind::StaticText && b.width == 0) {
      const std::wstring text = ToWide(c.caption);
      SIZE size{};
      GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
      width = size.cx + 1;
    }
    int height = Px(b.height);
    if (c.kind == ControlKind::ComboBox) {
      const TComboBox& model = form_.*std::get<TComboBox TForm1::*>(c.member);
      // A combo box's window height includes its drop-down list: with tmHeight 16 and
      // DropDownCount 8 it grows by 128 pixels.
      height += metrics.tmHeight * model.DropDownCount;  // the list that drops down
    }
    SendMessageW(view->window, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    if (view->look) view->look->font = font_;
    MoveWindow(view->window, Px(b.x), Px(b.y), width, height, FALSE);
    if (c.kind == ControlKind::CheckListBox) {
      // Columns that fit exactly the model's number of them, rows that fit its items.
      const TCheckListBox& model = form_.*std::get<TCheckListBox TForm1::*>(c.member);
      RECT inside;
      GetClientRect(view->window, &inside);
      const int columns = std::max(model.Columns, 1);
      const int count = static_cast<int>(model.Items.size());
      // The row count rounds up: 10 items in 3 columns need 4 rows. Each row is a text line plus 3
      // pixels, shrunk so that all the rows fit the client height.
      const int rows = std::max((count + columns - 1) / columns, 1);
      const int rowHeight = std::min<int>(metrics.tmHeight + Px(3), inside.bottom / rows);
      SendMessageW(view->window, LB_SETITEMHEIGHT, 0, rowHeight);
      // Each column gets an equal share of the client width.
      SendMessageW(view->window, LB_SETCOLUMNWIDTH, inside.right / columns, 0);
    }
    if (c.kind == ControlKind::RadioGroup) {
      const TRadioGroup& model = form_.*std::get<TRadioGroup TForm1::*>(c.member);
      const int count = static_cast<int>(view->items.size());
      // A positive columnsShown in the description overrides the model's Columns, and there is
      // always at least one column.
      const int columns = std::max(c.columnsShown > 0 ? c.columnsShown : model.Columns, 1);
      const int rows = std::max((count + columns - 1) / columns, 1);
      // With a caption, the items start one text line down, below it; without one, just 4 pixels
      // down.
      const int top = model.Caption.empty() ? Px(4) : metrics.tmHeight;
      const int cellWidth = (width - Px(8)) / columns;
      const int cellHeight = std::max((height - top - Px(3)) / rows, 1);
      for (int i = 0; i < count; ++i) {
        // Items fill the columns one after the other, as the native group does.
        SendMessageW(view->items[i], WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        // Items fill the columns top to bottom: with 5 items in 2 columns there are 3 rows, so
        // item 3 sits in column 1, row 0. Each item is at most 16 units high.
        MoveWindow(view->items[i], Px(4) + (i / rows) * cellWidth, top + (i % rows) * cellHeight,
                   cellWidth, std::min(cellHeight, Px(16)), FALSE);
      }
    }
  }
  SelectObject(dc, oldFont);
  ReleaseDC(window_, dc);
  RECT display;
  GetClientRect(tabs_, &display);
  const int tabCount = std::max(TabCtrl_GetItemCount(tabs_), 1);
  // All tabs share the width of the tab control less 6 pixels: 420 pixels over 7 tabs gives 59
  // each.
  TabCtrl_SetItemSize(tabs_, (display.right - Px(6)) / tabCount, metrics.tmHeight + Px(6));
  TabCtrl_SetPadding(tabs_, Px(2), Px(2));
  // With FALSE, the rectangle shrinks to the display area below the tabs, and every page is moved
  // to fill it.
  TabCtrl_AdjustRect(tabs_, FALSE, &display);
  for (HWND page : pages_) {
    SendMessageW(page, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    MoveWindow(page, display.left, display.top, display.right - display.left,
               display.bottom - display.top, FALSE);
  }
  // Repaints the main window and all its children, with erasing, once everything is placed.
  RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// For each kind of control, compares the model's fields with view.shown through Changes and sends
// the window only what differs.
void FormWindow::RefreshControl(View& view) {
  const FormControl& c = *view.c;
  HWND w = view.window;
  ShownState& shown = view.shown;
  switch (c.kind) {
    case ControlKind::PageControl: {
      const int page = form_.PageControl1.ActivePageIndex;
      // The page is shown again only when the active page index has changed.
      if (Changes(shown.index, page)) ShowPage(page);
      break;
    }
    case ControlKind::ProgressBar: {
      const TProgressBar& m = form_.*std::get<TProgressBar TForm1::*>(c.member);
      // The range runs from 0 to Max, with a negative Max raised to 0.
      if (Changes(shown.maximum, m.Max)) SendMessageW(w, PBM_SETRANGE32, 0, std::max(m.Max, 0));
      if (Changes(shown.position, m.Position)) {
        SendMessageW(w, PBM_SETPOS, static_cast<WPARAM>(m.Position), 0);
      }
      break;
    }
    case ControlKind::Image: {
      const TImage& m = form_.*std::get<TImage TForm1::*>(c.member);
      // The model is compared with its own copy in shownImage. The repaint reads the model through
      // the user data, and it does not erase, since the paint covers everything.
      if (m.Pixels != view.shownImage.Pixels || m.Width != view.shownImage.Width) {
        view.shownImage = m;
        InvalidateRect(w, nullptr, FALSE);
      }
      break;
    }
    case ControlKind::GroupBox:
      // A group box whose member is monostate has no model, so its caption is never changed.
      if (!std::holds_alternative<std::monostate>(c.member)) {
        ShowText(shown, w, (form_.*std::get<TGroupBox TForm1::*>(c.member)).Caption);
      }
      break;
    case ControlKind::Edit: {
      const TEdit& m = form_.*std::get<TEdit TForm1::*>(c.member);
      ShowText(shown, w, m.Text);
      ShowEnabled(shown, w, m.Enabled);
      if (Changes(shown.readOnly, m.ReadOnly)) SendMessageW(w, EM_SETREADONLY, m.ReadOnly, 0);
      SetHint(view, m.Hint);
      break;
    }
    case ControlKind::Button:
    case ControlKind::SpeedButton: {
      const TButton& m = form_.*std::get<TButton TForm1::*>(c.member);
      // Buttons drawn with a glyph keep it; their caption is empty.
      if (!m.Caption.empty()) ShowText(shown, w, m.Caption);
      ShowEnabled(shown, w, m.Enabled);
      // SW_SHOWNA shows the button without activating it.
      if (Changes(shown.visible, m.Visible)) ShowWindow(w, m.Visible ? SW_SHOWNA : SW_HIDE);
      SetHint(view, m.Hint);
      break;
    }
    case ControlKind::CheckBox: {
      const TCheckBox& m = form_.*std::get<TCheckBox TForm1::*>(c.member);
      ShowText(shown, w, m.Caption);
      // Even after a change, the button's actual state is checked before BM_SETCHECK is sent.
      if (Changes(shown.checked, m.Checked)) SetCheckIfDifferent(w, m.Checked);
      ShowEnabled(shown, w, m.Enabled);
      SetHint(view, m.Hint);
      break;
    }
    case ControlKind::RadioGroup: {
      const TRadioGroup& m = form_.*std::get<TRadioGroup TForm1::*>(c.member);
      ShowText(shown, w, m.Caption);
      // Only the radio whose index equals ItemIndex is checked, so -1 clears them all.
      if (Changes(shown.index, m.ItemIndex)) {
        for (size_t i = 0; i < view.items.size(); ++i) {
          SetCheckIfDifferent(view.items[i], static_cast<int>(i) == m.ItemIndex);
        }
      }
      if (Changes(shown.enabled, m.Enabled)) {
        // Only the radios are enabled or disabled; the group's own window stays as it is.
        for (HWND item : view.items) EnableIfDifferent(item, m.Enabled);
      }
      break;
    }
    case ControlKind::ComboBox: {
      const TComboBox& m = form_.*std::get<TComboBox TForm1::*>(c.member);
      // The list is replaced whole. CB_RESETCONTENT drops the selection, so the index and text are
      // forgotten and sent again below.
      if (Changes(shown.items, m.Items)) {
        SendMessageW(w, CB_RESETCONTENT, 0, 0);
        for (const auto& item : m.Items) {
          SendMessageW(w, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ToWide(item).c_str()));
        }
        // The list that drops down as wide as its longest entry.
        SendMessageW(w, CB_SETDROPPEDWIDTH,
                     static_cast<WPARAM>(WidestText(w, font_, m.Items) + Px(24)), 0);
        shown.index.reset();
        shown.text.reset();
      }
      if (Changes(shown.index, m.ItemIndex)) {
        SendMessageW(w, CB_SETCURSEL, static_cast<WPARAM>(m.ItemIndex), 0);
        // CB_SETCURSEL writes the selected item into the edit part, so the text is forgotten and
        // the model's Text is sent again after it.
        shown.text.reset();
      }
      ShowText(shown, w, m.Text);
      SetHint(view, m.Hint);
      break;
    }
    case ControlKind::CheckListBox: {
      const TCheckListBox& m = form_.*std::get<TCheckListBox TForm1::*>(c.member);
      const int count = static_cast<int>(m.Items.size());
      // Rebuilding the list clears all item data, so every item starts unchecked in shown.checks
      // and the loop below sends each checked mark again.
      if (Changes(shown.items, m.Items)) {
        SendMessageW(w, LB_RESETCONTENT, 0, 0);
        for (const auto& item : m.Items) {
          SendMessageW(w, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ToWide(item).c_str()));
        }
        shown.checks.assign(m.Items.size(), false);
      }
      // Each item's check mark is its item data, which the drawing shows.
      for (int i = 0; i < count; ++i) {
        // An item beyond the end of Checked counts as unchecked.
        const bool checked = i < static_cast<int>(m.Checked.size()) && m.Checked[i];
        if (shown.checks[i] == checked) continue;
        shown.checks[i] = checked;
        SendMessageW(w, LB_SETITEMDATA, i, checked ? 1 : 0);
        RECT item;
        // Only the changed item's rectangle is repainted, which redraws its box through
        // DrawCheckItem.
        if (SendMessageW(w, LB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&item)) != LB_ERR) {
          InvalidateRect(w, &item, FALSE);
        }
      }
      ShowEnabled(shown, w, m.Enabled);
      break;
    }
    case ControlKind::Label:
      // A label takes only its caption from the model.
      ShowText(shown, w, (form_.*std::get<TLabel TForm1::*>(c.member)).Caption);
      break;
    case ControlKind::UpDown:
      // An up-down takes only its hint from the model; the form keeps the position itself.
      SetHint(view, (form_.*std::get<TUpDown TForm1::*>(c.member)).Hint);
      break;
    case ControlKind::StringGrid:
      RefreshGrid(view, form_.*std::get<TStringGrid TForm1::*>(c.member));
      break;
    case ControlKind::Panel:
    case ControlKind::Picture:
    case ControlKind::StaticText:
      break;
  }
}

namespace {

// Keeps the grid's columns and list items as many as the model's, the new ones empty; true
// when their number changed.
bool MatchGridShape(HWND w, ShownState& shown, const TStringGrid& m, int defaultWidth) {
  // Columns are added or removed at the end. List items are the model's rows less its fixed rows,
  // so RowCount 5 with FixedRows 1 gives 4 items. shown.cells keeps every model row, fixed rows
  // included, and new entries are empty so that RefreshGrid's comparison sends them.
  const int cols = m.ColCount();
  const int rows = m.RowCount();
  const bool same = shown.columns == cols && static_cast<int>(shown.cells.size()) == rows;
  while (shown.columns > cols) ListView_DeleteColumn(w, --shown.columns);
  for (; shown.columns < cols; ++shown.columns) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<wchar_t*>(L"");
    column.cx = defaultWidth;
    ListView_InsertColumn(w, shown.columns, &column);
  }
  // More fixed rows than rows gives no items rather than a negative count.
  const int items = std::max(rows - m.FixedRows, 0);
  for (int shownItems = ListView_GetItemCount(w); shownItems > items; --shownItems) {
    ListView_DeleteItem(w, shownItems - 1);
  }
  for (int r = ListView_GetItemCount(w); r < items; ++r) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = r;
    item.pszText = const_cast<wchar_t*>(L"");
    ListView_InsertItem(w, &item);
  }
  shown.cells.resize(static_cast<size_t>(rows));
  shown.cellWidths.resize(static_cast<size_t>(rows));
  for (int r = 0; r < rows; ++r) {
    shown.cells[r].resize(static_cast<size_t>(cols));
    shown.cellWidths[r].resize(static_cast<size_t>(cols));
  }
  // Only the new columns get the default width; existing entries keep theirs.
  shown.columnWidths.resize(static_cast<size_t>(cols), defaultWidth);
  return !same;
}

// Row 0 is always shown as the column headers. Other rows before FixedRows are not shown, and
// later rows go to item row minus FixedRows: with FixedRows 1, row 3 is item 2.
void ShowGridCell(HWND w, const TStringGrid& m, int col, int row, const std::wstring& text) {
  if (row == 0) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT;
    column.pszText = const_cast<wchar_t*>(text.c_str());
    ListView_SetColumn(w, col, &column);
  } else if (row >= m.FixedRows) {
    ListView_SetItemText(w, row - m.FixedRows, col, const_cast<wchar_t*>(text.c_str()));
  }
}

}  // namespace

void FormWindow::RefreshGrid(View& view, const TStringGrid& m) {
  HWND w = view.window;
  ShownState& shown = view.shown;
  const int cols = m.ColCount();
  const int rows = m.RowCount();
  const bool reshaped = MatchGridShape(w, shown, m, Px(m.DefaultColWidth));
  // Only the cells that changed are sent and measured again.
  std::vector<bool> remeasure(static_cast<size_t>(cols),
                              reshaped || shown.modelWidths != m.ColWidths);
  HDC dc = nullptr;
  HGDIOBJ oldFont = nullptr;
  for (int r = 0; r < rows; ++r) {
    const std::vector<std::string>& row = m.Rows(r);
    // A whole row equal to what is shown is skipped before any cell is compared.
    if (row == shown.cells[r]) continue;
    for (int c = 0; c < cols; ++c) {
      if (row[c] == shown.cells[r][c]) continue;
      shown.cells[r][c] = row[c];
      const std::wstring text = ToWide(row[c]);
      ShowGridCell(w, m, c, r, text);
      // The device context is taken only once a cell has changed, and it is released after the
      // loop.
      if (dc == nullptr) {
        dc = GetDC(w);
        oldFont = SelectObject(dc, font_);
      }
      SIZE size{};
      GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
      // Each cell's measured width is cached, so measuring a column again does not measure its
      // unchanged cells.
      shown.cellWidths[r][c] = size.cx;
      remeasure[c] = true;
    }
  }
  if (dc != nullptr) {
    SelectObject(dc, oldFont);
    ReleaseDC(w, dc);
  }
  // The model's widths, or wider where a cell or the header needs more room, so that no
  // number is cut.
  for (int c = 0; c < cols && c < static_cast<int>(m.ColWidths.size()); ++c) {
    if (!remeasure[c]) continue;
    int widest = 0;
    for (int r = 0; r < rows; ++r) widest = std::max(widest, shown.cellWidths[r][c]);
    // With ColWidths 40 at 96 dpi and a widest text of 50 pixels, the column becomes 64 pixels
    // wide: 50 plus the 14 of padding.
    const int width = std::max(Px(m.ColWidths[c]), widest + Px(kCellPadding));
    if (shown.columnWidths[c] != width) {
      ListView_SetColumnWidth(w, c, width);
      shown.columnWidths[c] = width;
    }
  }
  shown.modelWidths = m.ColWidths;
  const int items = std::max(rows - m.FixedRows, 0);
  const int selected = m.Row - m.FixedRows;
  // After a reshape the items may be new, so the selection is forgotten and applied again.
  if (reshaped) shown.index.reset();
  // Row counts from the first non-fixed row. A row outside the items is recorded but selects
  // nothing.
  if (Changes(shown.index, selected) && selected >= 0 && selected < items) {
    ListView_SetItemState(w, selected, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(w, selected, FALSE);
  }
  SetHint(view, m.Hint);
}

// Draws one item of the check list on the WM_DRAWITEM that the containers forward. An itemID of -1
// comes with an empty list and draws nothing.
void FormWindow::DrawCheckItem(const DRAWITEMSTRUCT& item) const {
  if (item.itemID == static_cast<UINT>(-1)) return;
  HDC dc = item.hDC;
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  const bool disabled = (item.itemState & ODS_DISABLED) != 0;
  FillRect(dc, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  // The box is at most 13 units square, two pixels shorter than the item where the item is small,
  // and centred vertically.
  const int side = std::min<int>(item.rcItem.bottom - item.rcItem.top - 2, Px(13));
  RECT box{item.rcItem.left + Px(2),
           item.rcItem.top + (item.rcItem.bottom - item.rcItem.top - side) / 2, 0, 0};
  box.right = box.left + side;
  box.bottom = box.top + side;
  // Item data 1 means checked, as RefreshControl sets it.
  const bool checked = SendMessageW(item.hwndItem, LB_GETITEMDATA, item.itemID, 0) == 1;
  DrawFrameControl(
      dc, &box, DFC_BUTTON,
      DFCS_BUTTONCHECK | DFCS_FLAT | (checked ? DFCS_CHECKED : 0) | (disabled ? DFCS_INACTIVE : 0));
  const auto length = SendMessageW(item.hwndItem, LB_GETTEXTLEN, item.itemID, 0);
  // One extra character leaves room for the terminator that LB_GETTEXT writes. A negative length
  // is clamped to 0, and the string is then trimmed to the text.
  std::wstring text(static_cast<size_t>(std::max<LRESULT>(length, 0)) + 1, L'\0');
  SendMessageW(item.hwndItem, LB_GETTEXT, item.itemID, reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(std::max<LRESULT>(length, 0)));
  RECT place = item.rcItem;
  place.left = box.right + Px(3);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(disabled   ? COLOR_GRAYTEXT
                               : selected ? COLOR_HIGHLIGHTTEXT
                                          : COLOR_WINDOWTEXT));
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &place,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  // The focus rectangle is drawn over the whole item only when the list says the item has the
  // focus.
  if ((item.itemState & ODS_FOCUS) != 0) DrawFocusRect(dc, &item.rcItem);
}

}  // namespace vorn::win32
