// The main window on Win32: every control of the form model TForm1, built from the form's one
// description (its kind, place, value and handlers), the user's input sent to the form's
// handlers and the whole form shown again after each one. Common controls only: a tab control
// with one page window per tab, edits, buttons, up-downs, an owner-drawn list for the check
// list, list views for the grids, a progress bar and a painted preview.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/form_focus.h"
#include "app/form_handler_runner.h"
#include "app/form_layout.h"
#include "app/main_form.h"

namespace vorn::win32 {

struct ContainerLook;

LRESULT CALLBACK FormWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

class FormWindow {
 public:
  // The form must outlive the window. Creates the window hidden; Show() shows it.
  explicit FormWindow(TForm1& form);
  ~FormWindow();
  FormWindow(const FormWindow&) = delete;
  FormWindow& operator=(const FormWindow&) = delete;

  HWND Handle() const { return window_; }
  void Show(int showCommand = SW_SHOWNORMAL);
  // Brings the controls up to date with the form: only what changed since the last refresh
  // reaches the window system.
  void Refresh();
  // The window of a control of the form ("Edit3", "Button3", "StringGrid1", ...), or null.
  HWND Control(const std::string& name) const;
  // The radio button of a radio group's item.
  HWND RadioItem(const std::string& group, int item) const;
  // The window a control's page or group gives it as parent (the page's window for a page).
  HWND PageWindow(int page) const;
  // The font the controls are drawn in and its face name.
  HFONT Font() const { return font_; }
  const std::wstring& FontFace() const { return fontFace_; }
  // A pop-up menu of the form ("PopupMenu1", "PopupMenu2"), or null, and the command that
  // one of its items sends.
  HMENU Menu(const std::string& name) const;
  UINT MenuCommand(const TMenuItem& item) const;
  // The tooltip a control shows (its model's hint).
  std::string Hint(const std::string& name) const;
  // The fixed texts of a page or group, as (caption, window) pairs.
  std::vector<std::pair<std::string, HWND>> StaticTexts(HWND parent) const;
  // Pixels per 96 of an inch: the scale of the form's coordinates on this screen.
  int Dpi() const { return dpi_; }
  int Px(int units) const { return MulDiv(units, dpi_, 96); }

  // Runs when the user closes the window, before it goes.
  void OnClose(std::function<void()> onClose) { onClose_ = std::move(onClose); }
  size_t PageCount() const { return pages_.size(); }
  int ShownPage() const { return form_.PageControl1.ActivePageIndex; }
  // Brings a page to the front as a click on its tab does, the form's handler included.
  void SelectPage(int page);

  // Handles one message of the message loop for keyboard navigation (Tab between the
  // controls); true when it was handled.
  bool PreTranslate(MSG& message);
  // Whether the window shows itself busy: the wait cursor over it, an enabled stop button
  // aside.
  bool ShowsBusy() const { return shownBusy_; }

 private:
  struct View;
  friend LRESULT CALLBACK FormWindowProc(HWND, UINT, WPARAM, LPARAM);
  friend LRESULT CALLBACK EditKeysProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  friend LRESULT CALLBACK RightClickProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  friend LRESULT CALLBACK CheckListProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);

  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Build();
  void BuildMenus();
  void CreateControl(const FormControl& c);
  void Layout();
  void ChooseFont();
  void RunHandler(const std::function<void()>& handler);
  void OnCommand(HWND control, int code, int id);
  LRESULT OnNotify(const NMHDR& header);
  void OnRightClick(View& view);
  void ToggleCheck(View& view, int item);
  void DrawCheckItem(const DRAWITEMSTRUCT& item) const;
  void PopUp(const std::string& menu, POINT at);
  void FollowFocus(HWND now);
  void ApplyActiveControl();
  void RefreshMenus();
  void RefreshBusyCursor();
  bool OnSetCursor(HWND under);
  void RefreshControl(View& view);
  void RefreshGrid(View& view, const TStringGrid& model);
  void SetHint(View& view, const std::string& hint);
  void ShowPage(int page);
  View* Find(HWND window);
  HWND ParentOf(const FormControl& c) const;

  TForm1& form_;
  FormFocus focus_;
  FormHandlerRunner handlers_;
  HWND window_ = nullptr;
  HWND tabs_ = nullptr;
  HWND tooltip_ = nullptr;
  std::vector<HWND> pages_;
  std::vector<std::unique_ptr<ContainerLook>> pageLooks_;
  std::vector<std::unique_ptr<View>> views_;
  std::map<std::string, View*> byName_;
  std::map<HWND, View*> byWindow_;
  std::vector<std::pair<const FormControl*, HWND>> texts_;
  std::map<std::string, HMENU> menus_;
  // What the caption and the menus' items show, so that a refresh touches only what changed.
  std::string shownCaption_;
  std::vector<std::optional<TMenuItem>> shownMenuItems_;
  HFONT font_ = nullptr;
  std::wstring fontFace_;
  int dpi_ = 96;
  bool refreshing_ = false;
  bool shownBusy_ = false;
  std::function<void()> onClose_;
};

}  // namespace vorn::win32
