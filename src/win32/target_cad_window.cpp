#include "win32/target_cad_window.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "app/key_filter.h"
#include "win32/wide_text.h"

namespace vorn::win32 {

namespace {

constexpr UINT_PTR kEditKeys = 1;

// The dialog while it is shown.
struct Dialog {
  TTargetCADForm& form;
  HWND window = nullptr;
  HWND list = nullptr;
  HWND label1 = nullptr, label2 = nullptr;
  HWND edit1 = nullptr, edit2 = nullptr;
  bool refreshing = false;

  struct ButtonSpec {
    TButton TTargetCADForm::*model;
    int x, width;
    void (TTargetCADForm::*click)();
    HWND window = nullptr;
  };
  std::array<ButtonSpec, 5> buttons{{
      {&TTargetCADForm::SpeedButton1, 8, 50, &TTargetCADForm::SpeedButton1Click},
      {&TTargetCADForm::SpeedButton2, 60, 50, &TTargetCADForm::SpeedButton2Click},
      {&TTargetCADForm::SpeedButton3, 112, 50, &TTargetCADForm::SpeedButton3Click},
      {&TTargetCADForm::Button1, 172, 64, &TTargetCADForm::Button1Click},
      {&TTargetCADForm::Button2, 240, 67, &TTargetCADForm::Button2Click},
  }};

  void Refresh();
  void Run(void (TTargetCADForm::*handler)()) {
    (form.*handler)();
    Refresh();
  }
};

}  // namespace

TabStop TargetListTabStop(HWND list, const std::vector<std::string>& lines) {
  HDC dc = GetDC(list);
  const HGDIOBJ old =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
  // A list box counts its tab stops in quarters of its font's average width of the letters.
  static constexpr wchar_t kLetters[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  SIZE letters{};
  GetTextExtentPoint32W(dc, kLetters, 52, &letters);
  const int average = std::max<int>((letters.cx / 26 + 1) / 2, 1);
  int widest = 0;
  for (const std::string& line : lines) {
    const std::wstring name = ToWide(SplitTargetLine(line).name);
    SIZE size{};
    GetTextExtentPoint32W(dc, name.c_str(), static_cast<int>(name.size()), &size);
    widest = std::max<int>(widest, size.cx);
  }
  SelectObject(dc, old);
  ReleaseDC(list, dc);
  const int wanted = widest + 2 * average;
  TabStop stop;
  stop.quarters = (wanted * 4 + average - 1) / average;
  stop.pixels = stop.quarters * average / 4;
  stop.widestName = widest;
  return stop;
}

namespace {

void SetText(HWND window, const std::string& text) {
  const std::wstring wide = ToWide(text);
  if (WindowText(window) != wide) SetWindowTextW(window, wide.c_str());
}

void Dialog::Refresh() {
  refreshing = true;
  SetWindowTextW(window, ToWide(form.Caption).c_str());
  const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  bool same = count == static_cast<int>(form.ListBox1.Items.size());
  for (int i = 0; same && i < count; ++i) {
    const int length = static_cast<int>(SendMessageW(list, LB_GETTEXTLEN, i, 0));
    std::wstring text(static_cast<size_t>(std::max(length, 0)) + 1, L'\0');
    SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(std::max(length, 0)));
    same = text == ToWide(form.ListBox1.Items[i]);
  }
  if (!same) {
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    // The ProgIDs in one column after the longest name.
    INT stop = TargetListTabStop(list, form.ListBox1.Items).quarters;
    SendMessageW(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
    for (const auto& item : form.ListBox1.Items) {
      SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ToWide(item).c_str()));
    }
  }
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(form.ListBox1.ItemIndex), 0);
  SetText(label1, form.Label1.Caption);
  SetText(label2, form.Label2.Caption);
  SetText(edit1, form.Edit1.Text);
  SetText(edit2, form.Edit2.Text);
  for (const ButtonSpec& spec : buttons) {
    const TButton& model = form.*spec.model;
    SetText(spec.window, model.Caption);
    EnableWindow(spec.window, model.Enabled ? TRUE : FALSE);
  }
  refreshing = false;
}

// Enter in a box changes the selected entry.
LRESULT CALLBACK BoxKeysProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                             DWORD_PTR data) {
  auto* dialog = reinterpret_cast<Dialog*>(data);
  if (message == WM_GETDLGCODE) {
    LRESULT code = DefSubclassProc(window, message, wParam, lParam);
    const auto* pending = reinterpret_cast<const MSG*>(lParam);
    if (pending != nullptr && pending->wParam == VK_RETURN) code |= DLGC_WANTALLKEYS;
    return code;
  }
  if (message == WM_CHAR && (wParam == kKeyEnter || wParam >= 32 || wParam == kKeyBackspace)) {
    const bool pass = dialog->form.EditKeyPress(static_cast<char32_t>(wParam));
    dialog->Refresh();
    if (!pass) return 0;
  }
  if (message == WM_NCDESTROY) RemoveWindowSubclass(window, BoxKeysProc, kEditKeys);
  return DefSubclassProc(window, message, wParam, lParam);
}

LRESULT CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* dialog = reinterpret_cast<Dialog*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (dialog == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_COMMAND: {
      if (dialog->refreshing) return 0;
      const auto control = reinterpret_cast<HWND>(lParam);
      const int code = HIWORD(wParam);
      if (control == dialog->list && code == LBN_SELCHANGE) {
        dialog->form.ListBox1.ItemIndex =
            static_cast<int>(SendMessageW(control, LB_GETCURSEL, 0, 0));
        dialog->Run(&TTargetCADForm::ListBox1Click);
      } else if (control == dialog->edit1 && code == EN_CHANGE) {
        dialog->form.Edit1.Text = ToUtf8(WindowText(control));
      } else if (control == dialog->edit2 && code == EN_CHANGE) {
        dialog->form.Edit2.Text = ToUtf8(WindowText(control));
      } else if (code == BN_CLICKED) {
        for (const auto& spec : dialog->buttons) {
          if (spec.window == control) dialog->Run(spec.click);
        }
      }
      return 0;
    }
    case WM_CLOSE:
      // Closing the window closes with cancel, as "取り消し" does.
      dialog->Run(&TTargetCADForm::Button2Click);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

void RunTargetCadDialog(TTargetCADForm& form, HWND owner, HFONT font) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  static const bool registered = [instance] {
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof(cls);
    cls.lpfnWndProc = DialogProc;
    cls.hInstance = instance;
    cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    cls.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    cls.lpszClassName = kTargetCadClass;
    return RegisterClassExW(&cls) != 0;
  }();
  (void)registered;

  const UINT dpi = owner != nullptr ? GetDpiForWindow(owner) : GetDpiForSystem();
  const auto px = [dpi](int units) {
    return MulDiv(units, dpi > 0 ? static_cast<int>(dpi) : 96, 96);
  };

  Dialog dialog{form};
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  RECT outer{0, 0, px(form.ClientWidth), px(form.ClientHeight)};
  AdjustWindowRectEx(&outer, style, FALSE, WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT);
  RECT ownerPlace{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (owner != nullptr) GetWindowRect(owner, &ownerPlace);
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  dialog.window =
      CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT | WS_EX_TOPMOST, kTargetCadClass,
                      L"", style, (ownerPlace.left + ownerPlace.right - width) / 2,
                      (ownerPlace.top + ownerPlace.bottom - height) / 2, width, height, owner,
                      nullptr, instance, nullptr);
  if (dialog.window == nullptr) return;
  SetWindowLongPtrW(dialog.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&dialog));
  const auto make = [&](const wchar_t* cls, DWORD style, DWORD exStyle, int x, int y, int w,
                        int h) {
    HWND control = CreateWindowExW(exStyle, cls, L"", WS_CHILD | WS_VISIBLE | style, px(x), px(y),
                                   px(w), px(h), dialog.window, nullptr, instance, nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
  };
  dialog.list = make(WC_LISTBOXW,
                     WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_USETABSTOPS,
                     WS_EX_CLIENTEDGE, 8, 8, 299, 176);
  dialog.label1 = make(WC_STATICW, SS_LEFT | SS_NOPREFIX, 0, 8, 190, 299, 16);
  dialog.edit1 = make(WC_EDITW, WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 8, 206, 299, 20);
  dialog.label2 = make(WC_STATICW, SS_LEFT | SS_NOPREFIX, 0, 8, 230, 299, 16);
  dialog.edit2 = make(WC_EDITW, WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 8, 246, 299, 20);
  for (HWND box : {dialog.edit1, dialog.edit2}) {
    SetWindowSubclass(box, BoxKeysProc, kEditKeys, reinterpret_cast<DWORD_PTR>(&dialog));
  }
  for (auto& spec : dialog.buttons) {
    spec.window = make(WC_BUTTONW, WS_TABSTOP | BS_PUSHBUTTON, 0, spec.x, 276, spec.width, 24);
  }
  form.ModalResult = TTargetCADForm::Result::None;
  dialog.Refresh();

  if (owner != nullptr) EnableWindow(owner, FALSE);
  ShowWindow(dialog.window, SW_SHOWNORMAL);
  SetFocus(dialog.list);
  MSG message;
  while (form.ModalResult == TTargetCADForm::Result::None && IsWindow(dialog.window)) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(message.wParam));  // for the program's own loop
      break;
    }
    if (got < 0) break;
    if (IsDialogMessageW(dialog.window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  if (owner != nullptr) EnableWindow(owner, TRUE);
  SetWindowLongPtrW(dialog.window, GWLP_USERDATA, 0);
  DestroyWindow(dialog.window);
  if (owner != nullptr) SetForegroundWindow(owner);
}

}  // namespace vorn::win32
