#include "win32/form_window.h"

#include <algorithm>
#include <stdexcept>

#include "app/japanese_fonts.h"
#include "app/key_filter.h"
#include "win32/form_window_parts.h"
#include "win32/wide_text.h"

namespace vorn::win32 {

namespace {

constexpr wchar_t kWindowClass[] = L"VornForm1";
constexpr UINT kFirstMenuCommand = 1000;

void RegisterClasses() {
  static const bool registered = [] {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_TAB_CLASSES | ICC_UPDOWN_CLASS |
                                                        ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS |
                                                        ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW form{};
    form.cbSize = sizeof(form);
    form.lpfnWndProc = FormWindowProc;
    form.hInstance = instance;
    form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    form.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    form.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    if (form.hIcon == nullptr) form.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    form.lpszClassName = kWindowClass;
    RegisterClassExW(&form);
    WNDCLASSEXW container = form;
    container.lpfnWndProc = ContainerProc;
    container.hIcon = nullptr;
    container.lpszClassName = kContainerClass;
    RegisterClassExW(&container);
    WNDCLASSEXW preview = container;
    preview.lpfnWndProc = PreviewProc;
    preview.hbrBackground = nullptr;
    preview.lpszClassName = kPreviewClass;
    RegisterClassExW(&preview);
    return true;
  }();
  (void)registered;
}

int CALLBACK CollectFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM list) {
  reinterpret_cast<std::vector<std::string>*>(list)->push_back(ToUtf8(font->lfFaceName));
  return 1;
}

// The families with the Japanese characters: only those can stand in for the form's font.
std::vector<std::string> JapaneseFamilies() {
  std::vector<std::string> families;
  HDC dc = GetDC(nullptr);
  LOGFONTW all{};
  all.lfCharSet = SHIFTJIS_CHARSET;
  EnumFontFamiliesExW(dc, &all, CollectFamily, reinterpret_cast<LPARAM>(&families), 0);
  ReleaseDC(nullptr, dc);
  return families;
}

// The window's own screen's: a per-monitor aware program scales itself on each screen.
int WindowDpi(HWND window) {
  const UINT dpi = GetDpiForWindow(window);
  return dpi > 0 ? static_cast<int>(dpi) : 96;
}

}  // namespace

LRESULT CALLBACK FormWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<FormWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr || self->window_ == nullptr) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return self->Handle(message, wParam, lParam);
}

// A box's typed characters go through the form's key filter; Enter reaches the box (and its
// filter) instead of the keyboard navigation.
LRESULT CALLBACK EditKeysProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR data) {
  auto* self = reinterpret_cast<FormWindow*>(data);
  switch (message) {
    case WM_GETDLGCODE: {
      const auto* pending = reinterpret_cast<const MSG*>(lParam);
      LRESULT code = DefSubclassProc(window, message, wParam, lParam);
      if (pending != nullptr && pending->wParam == VK_RETURN &&
          (pending->message == WM_KEYDOWN || pending->message == WM_CHAR)) {
        code |= DLGC_WANTALLKEYS;
      }
      return code;
    }
    case WM_CHAR: {
      const auto key = static_cast<char32_t>(wParam);
      // Control characters other than Backspace and Enter are shortcuts (copy, paste), not
      // the filters' business.
      if (key < 32 && key != kKeyBackspace && key != kKeyEnter) break;
      const FormWindow::View* view = self->Find(window);
      if (view != nullptr && !self->handlers_.KeyPress(std::string(view->c->name), key)) return 0;
      break;
    }
    case WM_NCDESTROY:
      RemoveWindowSubclass(window, EditKeysProc, kEditKeys);
      break;
    default:
      break;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

// The right mouse button on a control with a mouse-down handler asks the form whether to pop
// the control's menu up.
LRESULT CALLBACK RightClickProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                DWORD_PTR data) {
  auto* self = reinterpret_cast<FormWindow*>(data);
  if (message == WM_RBUTTONDOWN) {
    if (FormWindow::View* view = self->Find(window)) self->OnRightClick(*view);
    return 0;
  }
  if (message == WM_NCDESTROY) RemoveWindowSubclass(window, RightClickProc, kRightClick);
  return DefSubclassProc(window, message, wParam, lParam);
}

// A click on an item of the check list, or the space bar, turns its check mark over.
LRESULT CALLBACK CheckListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                               DWORD_PTR data) {
  auto* self = reinterpret_cast<FormWindow*>(data);
  FormWindow::View* view = self->Find(window);
  if (message == WM_LBUTTONDOWN && view != nullptr) {
    const LRESULT hit = SendMessageW(window, LB_ITEMFROMPOINT, 0, lParam);
    const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    if (HIWORD(hit) == 0) self->ToggleCheck(*view, LOWORD(hit));
    return result;
  }
  if (message == WM_CHAR && wParam == L' ' && view != nullptr) {
    const auto current = static_cast<int>(SendMessageW(window, LB_GETCURSEL, 0, 0));
    if (current >= 0) self->ToggleCheck(*view, current);
    return 0;
  }
  if (message == WM_NCDESTROY) RemoveWindowSubclass(window, CheckListProc, kCheckList);
  return DefSubclassProc(window, message, wParam, lParam);
}

FormWindow::FormWindow(TForm1& form)
    : form_(form), focus_(form), handlers_(form, [this] {
        if (window_ != nullptr) Refresh();
      }) {
  RegisterClasses();
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  const DWORD exStyle = WS_EX_CONTROLPARENT | (form.StayOnTop ? WS_EX_TOPMOST : 0);
  HWND created =
      CreateWindowExW(exStyle, kWindowClass, ToWide(form.Caption).c_str(), style, form.Left,
                      form.Top, 100, 100, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (created == nullptr) throw std::runtime_error("the main window cannot be created");
  window_ = created;
  dpi_ = WindowDpi(window_);
  ChooseFont();
  BuildMenus();
  Build();
  Layout();
  Refresh();
}

FormWindow::~FormWindow() {
  if (window_ != nullptr) {
    HWND window = window_;
    window_ = nullptr;
    // Hidden first, so that nothing is painted again while the controls go one by one.
    ShowWindow(window, SW_HIDE);
    DestroyWindow(window);
  }
  for (auto& [name, menu] : menus_) DestroyMenu(menu);
  if (font_ != nullptr) DeleteObject(font_);
}

void FormWindow::Show(int showCommand) {
  ShowWindow(window_, showCommand);
  UpdateWindow(window_);
}

void FormWindow::ChooseFont() {
  if (fontFace_.empty()) {
    fontFace_ = ToWide(ChooseJapaneseFamily(form_.FontName, JapaneseFamilies()));
  }
  if (font_ != nullptr) DeleteObject(font_);
  font_ = CreateFontW(-Px(form_.FontHeight), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                      DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                      DEFAULT_PITCH | FF_DONTCARE, fontFace_.c_str());
}

void FormWindow::BuildMenus() {
  const auto items = FormMenuItems();
  for (size_t i = 0; i < items.size(); ++i) {
    const FormMenuItem& entry = items[i];
    HMENU& menu = menus_[std::string(entry.menu)];
    if (menu == nullptr) menu = CreatePopupMenu();
    const TMenuItem& item = form_.*entry.item;
    if (item.Caption == "-") {
      AppendMenuW(menu, MF_SEPARATOR, kFirstMenuCommand + i, nullptr);
    } else {
      AppendMenuW(menu, MF_STRING, kFirstMenuCommand + i, ToWide(item.Caption).c_str());
    }
  }
}

HMENU FormWindow::Menu(const std::string& name) const {
  const auto it = menus_.find(name);
  return it == menus_.end() ? nullptr : it->second;
}

UINT FormWindow::MenuCommand(const TMenuItem& item) const {
  const auto items = FormMenuItems();
  for (size_t i = 0; i < items.size(); ++i) {
    if (&(form_.*items[i].item) == &item) return kFirstMenuCommand + static_cast<UINT>(i);
  }
  return 0;
}

void FormWindow::RefreshMenus() {
  const auto items = FormMenuItems();
  shownMenuItems_.resize(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    const TMenuItem& item = form_.*items[i].item;
    std::optional<TMenuItem>& shown = shownMenuItems_[i];
    if (shown && shown->Caption == item.Caption && shown->Enabled == item.Enabled) continue;
    shown = item;
    HMENU menu = Menu(std::string(items[i].menu));
    const UINT id = kFirstMenuCommand + static_cast<UINT>(i);
    if (item.Caption != "-") {
      ModifyMenuW(menu, id, MF_BYCOMMAND | MF_STRING, id, ToWide(item.Caption).c_str());
    }
    EnableMenuItem(menu, id, MF_BYCOMMAND | (item.Enabled ? MF_ENABLED : MF_GRAYED));
  }
}

HWND FormWindow::ParentOf(const FormControl& c) const {
  if (!c.parent.empty()) return Control(std::string(c.parent));
  if (c.page == kWindowPage) return window_;
  return PageWindow(c.page);
}

HWND FormWindow::PageWindow(int page) const {
  return page >= 0 && page < static_cast<int>(pages_.size()) ? pages_[page] : nullptr;
}

void FormWindow::Build() {
  for (const FormControl& c : FormControls()) CreateControl(c);
  // Hints as tooltips of the controls.
  tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
  for (const auto& view : views_) {
    TOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(view->window);
    tool.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

HWND FormWindow::Control(const std::string& name) const {
  const auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second->window;
}

HWND FormWindow::RadioItem(const std::string& group, int item) const {
  const auto it = byName_.find(group);
  if (it == byName_.end() || item < 0 || item >= static_cast<int>(it->second->items.size())) {
    return nullptr;
  }
  return it->second->items[item];
}

std::vector<std::pair<std::string, HWND>> FormWindow::StaticTexts(HWND parent) const {
  std::vector<std::pair<std::string, HWND>> texts;
  for (const auto& [c, window] : texts_) {
    if (GetParent(window) == parent) texts.emplace_back(std::string(c->caption), window);
  }
  return texts;
}

std::string FormWindow::Hint(const std::string& name) const {
  const auto it = byName_.find(name);
  return it == byName_.end() ? std::string() : it->second->hint;
}

FormWindow::View* FormWindow::Find(HWND window) {
  const auto it = byWindow_.find(window);
  return it == byWindow_.end() ? nullptr : it->second;
}

void FormWindow::ShowPage(int page) {
  if (View* tabs = Find(tabs_)) tabs->shown.index = page;
  for (size_t i = 0; i < pages_.size(); ++i) {
    ShowWindow(pages_[i], static_cast<int>(i) == page ? SW_SHOWNA : SW_HIDE);
  }
  if (TabCtrl_GetCurSel(tabs_) != page) TabCtrl_SetCurSel(tabs_, page);
}

void FormWindow::SelectPage(int page) {
  if (form_.PageControl1.ActivePageIndex == page) return;
  form_.PageControl1.ActivePageIndex = page;
  ShowPage(page);
  const FormControl* c = FindFormControl("PageControl1");
  RunHandler([this, change = c->on.change] {
    if (change != nullptr) (form_.*change)();
  });
}

void FormWindow::Refresh() {
  refreshing_ = true;
  if (shownCaption_ != form_.Caption) {
    shownCaption_ = form_.Caption;
    const std::wstring caption = ToWide(form_.Caption);
    if (WindowText(window_) != caption) SetWindowTextW(window_, caption.c_str());
  }
  for (const auto& view : views_) RefreshControl(*view);
  RefreshMenus();
  refreshing_ = false;
  ApplyActiveControl();
  RefreshBusyCursor();
}

void FormWindow::RefreshBusyCursor() {
  const bool busy = handlers_.Busy();
  if (busy == shownBusy_) return;
  shownBusy_ = busy;
  // Windows asks for the cursor only when the mouse moves: one resting over the window is
  // given its new shape now.
  POINT at;
  if (!GetCursorPos(&at)) return;
  HWND under = WindowFromPoint(at);
  if (under != nullptr && (under == window_ || IsChild(window_, under))) {
    SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  }
}

bool FormWindow::OnSetCursor(HWND under) {
  // A message box of the run's makes the window disabled: the arrow points at the box.
  if (!shownBusy_ || !IsWindowEnabled(window_)) return false;
  // The stop button of the run in progress is the one thing a click can reach meanwhile.
  if (const View* view = Find(under);
      view != nullptr && IsWindowEnabled(under) &&
      (view->c->kind == ControlKind::Button || view->c->kind == ControlKind::SpeedButton) &&
      form_.IsStopButton(form_.*std::get<TButton TForm1::*>(view->c->member))) {
    return false;
  }
  SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  return true;
}

void FormWindow::SetHint(View& view, const std::string& hint) {
  if (view.hint == hint) return;
  view.hint = hint;
  std::wstring text = ToWide(hint);
  TOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.uFlags = TTF_IDISHWND;
  tool.hwnd = window_;
  tool.uId = reinterpret_cast<UINT_PTR>(view.window);
  tool.lpszText = text.data();
  SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

void FormWindow::RunHandler(const std::function<void()>& handler) { handlers_.Run(handler); }

void FormWindow::FollowFocus(HWND now) {
  const View* view = Find(now);
  if (view == nullptr || view->c->name.empty()) return;
  focus_.Follow(std::string(view->c->name));
}

void FormWindow::ApplyActiveControl() {
  const FormControl* moved = focus_.TakeMove();
  if (moved == nullptr) return;
  const auto it = byName_.find(std::string(moved->name));
  if (it == byName_.end()) return;
  if (moved->page != kWindowPage) ShowPage(moved->page);
  SetFocus(it->second->window);
}

void FormWindow::OnCommand(HWND control, int code, int id) {
  if (control == nullptr) {
    // A pop-up menu's item.
    const auto items = FormMenuItems();
    const int index = id - static_cast<int>(kFirstMenuCommand);
    if (index < 0 || index >= static_cast<int>(items.size())) return;
    const auto click = items[index].click;
    if (click != nullptr) RunHandler([this, click] { (form_.*click)(); });
    return;
  }
  View* view = Find(control);
  if (view == nullptr) return;
  const FormControl& c = *view->c;
  if (code == EN_SETFOCUS || code == BN_SETFOCUS || code == CBN_SETFOCUS) {
    FollowFocus(view->window);
    return;
  }
  if (refreshing_) return;
  const auto call = [this](ControlEvents::Plain handler) {
    RunHandler([this, handler] {
      if (handler != nullptr) (form_.*handler)();
    });
  };
  switch (c.kind) {
    case ControlKind::Edit:
      if (code == EN_CHANGE) {
        TEdit& model = form_.*std::get<TEdit TForm1::*>(c.member);
        model.Text = ToUtf8(WindowText(control));
        view->shown.text = model.Text;
        call(c.on.change);
      }
      break;
    case ControlKind::Button:
    case ControlKind::SpeedButton:
      if (code == BN_CLICKED) {
        const TButton& model = form_.*std::get<TButton TForm1::*>(c.member);
        handlers_.Click(model, [this, handler = c.on.click] {
          if (handler != nullptr) (form_.*handler)();
        });
      }
      break;
    case ControlKind::CheckBox:
      if (code == BN_CLICKED) {
        TCheckBox& model = form_.*std::get<TCheckBox TForm1::*>(c.member);
        model.Checked = SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
        view->shown.checked = model.Checked;
        call(c.on.click);
      }
      break;
    case ControlKind::RadioGroup:
      if (code == BN_CLICKED) {
        const auto item = std::find(view->items.begin(), view->items.end(), control);
        if (item == view->items.end()) break;
        // The radio buttons check themselves; a handler that puts the choice back has them
        // follow it at the refresh.
        TRadioGroup& model = form_.*std::get<TRadioGroup TForm1::*>(c.member);
        model.SetItemIndex(static_cast<int>(item - view->items.begin()));
        view->shown.index = static_cast<int>(item - view->items.begin());
        call(c.on.click);
      }
      break;
    case ControlKind::ComboBox: {
      TComboBox& model = form_.*std::get<TComboBox TForm1::*>(c.member);
      if (code == CBN_SELCHANGE) {
        model.ItemIndex = static_cast<int>(SendMessageW(control, CB_GETCURSEL, 0, 0));
        model.Text = model.ItemIndex >= 0 && model.ItemIndex < static_cast<int>(model.Items.size())
                         ? model.Items[model.ItemIndex]
                         : std::string();
        view->shown.index = model.ItemIndex;
        view->shown.text.reset();
        call(c.on.change);
      } else if (code == CBN_EDITCHANGE) {
        model.Text = ToUtf8(WindowText(control));
        model.ItemIndex = -1;
        view->shown.text = model.Text;
        view->shown.index.reset();
        call(nullptr);
      }
      break;
    }
    default:
      break;
  }
}

LRESULT FormWindow::OnNotify(const NMHDR& header) {
  if (header.code == NM_SETFOCUS) FollowFocus(header.hwndFrom);
  if (header.hwndFrom == tabs_ && header.code == TCN_SELCHANGE) {
    SelectPage(TabCtrl_GetCurSel(tabs_));
    return 0;
  }
  View* view = Find(header.hwndFrom);
  if (view == nullptr || refreshing_) return 0;
  const FormControl& c = *view->c;
  switch (c.kind) {
    case ControlKind::UpDown:
      if (header.code == UDN_DELTAPOS) {
        const auto& change = reinterpret_cast<const NMUPDOWN&>(header);
        RunHandler([this, &c, up = change.iDelta > 0] { StepUpDown(form_, c, up); });
        return TRUE;  // the form keeps the position, not the control
      }
      break;
    case ControlKind::StringGrid:
      if (header.code == LVN_ITEMCHANGED) {
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        if ((change.uNewState & LVIS_SELECTED) == 0 || (change.uOldState & LVIS_SELECTED) != 0) {
          break;
        }
        TStringGrid& model = form_.*std::get<TStringGrid TForm1::*>(c.member);
        model.Row = change.iItem + model.FixedRows;
        view->shown.index = change.iItem;
        RunHandler([this, handler = c.on.selectRow] {
          if (handler != nullptr) (form_.*handler)();
        });
      } else if (header.code == NM_RCLICK) {
        POINT at;
        GetCursorPos(&at);
        PopUp(std::string(c.popupMenu), at);
      }
      break;
    default:
      break;
  }
  return 0;
}

void FormWindow::ToggleCheck(View& view, int item) {
  const FormControl& c = *view.c;
  TCheckListBox& model = form_.*std::get<TCheckListBox TForm1::*>(c.member);
  if (!model.Enabled || item < 0 || item >= static_cast<int>(model.Checked.size())) return;
  model.Checked[item] = !model.Checked[item];
  RunHandler([this, handler = c.on.clickCheck] {
    if (handler != nullptr) (form_.*handler)();
  });
}

void FormWindow::OnRightClick(View& view) {
  const FormControl& c = *view.c;
  bool popUp = false;
  RunHandler([this, &popUp, mouseDown = c.on.mouseDown] { popUp = (form_.*mouseDown)(true); });
  if (!popUp) return;
  POINT at;
  GetCursorPos(&at);
  PopUp(std::string(c.popupMenu), at);
}

void FormWindow::PopUp(const std::string& menu, POINT at) {
  HMENU popup = Menu(menu);
  if (popup == nullptr) return;
  const UINT command = static_cast<UINT>(TrackPopupMenu(
      popup, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, window_, nullptr));
  if (command != 0) OnCommand(nullptr, 0, static_cast<int>(command));
}

bool FormWindow::PreTranslate(MSG& message) {
  return window_ != nullptr && IsDialogMessageW(window_, &message) != FALSE;
}

LRESULT FormWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(reinterpret_cast<HWND>(lParam), HIWORD(wParam), LOWORD(wParam));
      return 0;
    case WM_NOTIFY:
      return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_SETCURSOR:
      // The controls ask their parents first, so this covers the whole window.
      if (OnSetCursor(reinterpret_cast<HWND>(wParam))) return TRUE;
      break;
    case WM_DRAWITEM:
      DrawCheckItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_MOVE:
      // The settings keep where the window was left.
      if (IsWindowVisible(window_) && !IsIconic(window_)) {
        RECT place;
        GetWindowRect(window_, &place);
        form_.Left = place.left;
        form_.Top = place.top;
      }
      break;
    case WM_DPICHANGED: {
      dpi_ = HIWORD(wParam);
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      ChooseFont();
      Layout();
      Refresh();
      return 0;
    }
    case WM_CLOSE:
      // A run in progress is inside a handler further down the stack: it stops at its next
      // poll instead of going on drawing into a drawing nobody sees.
      form_.RunningFlag = false;
      if (onClose_) onClose_();
      return 0;
    case WM_NCDESTROY: {
      HWND window = window_;
      window_ = nullptr;
      return DefWindowProcW(window, message, wParam, lParam);
    }
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace vorn::win32
