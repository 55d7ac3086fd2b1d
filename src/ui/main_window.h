// The main window: renders every control of the form model TForm1 on its eight pages, sends
// the user's input to the form's handlers and refreshes after each handler (and, through the
// shell, whenever a long run lets pending events through).
#pragma once

#include <QCursor>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/form_focus.h"
#include "app/form_handler_runner.h"
#include "app/main_form.h"
#include "ui/control_bindings.h"

class QMenu;
class QTabWidget;

namespace vorn::ui {

class PreviewImage;

class MainWindow final : public QWidget, private FormView {
 public:
  // The form must outlive the window.
  explicit MainWindow(TForm1& form, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Copies the whole form into the widgets.
  void Refresh();
  // The widget showing a control of the form ("Edit3", "Button3", "StringGrid1", ...).
  QWidget* Control(const std::string& name) const;
  // The grids' menu (PopupMenu1) and the building button's menu (PopupMenu2).
  QMenu* GridMenu() const { return Menu("PopupMenu1"); }
  QMenu* PickMenu() const { return Menu("PopupMenu2"); }
  // A pop-up menu of the form ("PopupMenu1", ...), or null.
  QMenu* Menu(const std::string& name) const;
  QTabWidget* Pages() const { return pages_; }
  // Whether the window shows itself busy: the wait cursor over it, an enabled stop button
  // aside.
  bool ShowsBusy() const { return shownBusy_; }
  PreviewImage* Preview() const { return preview_; }
  // Pictures of the window with each page in front, "main-page-1.png" ... "main-page-7.png" in
  // `folder`; the first page comes back to the front afterwards. False when one could not be
  // written.
  bool SavePagePictures(const QString& folder);
  // A pick or placement waits in `pickWindow`: this window steps aside (minimised, its commands
  // held) and what is typed into it goes to the pick window, until EndPick.
  void BeginPick(QWidget* pickWindow);
  void EndPick();
  // Runs when the user closes the window, before it goes.
  void OnClose(std::function<void()> onClose) { onClose_ = std::move(onClose); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class PageBuilder;

  void RunHandler(const std::function<void()>& handler) override;
  bool KeyPress(const std::string& control, char32_t key) override;
  void Click(const TButton& button, const std::function<void()>& handler) override;

  void BuildMenus();
  void BuildPages();
  void Register(const std::string& name, QWidget* widget, Refresher refresh = {});
  void RefreshMenus();
  void RefreshBusyCursor();
  void FollowFocus(QWidget* now);
  void ApplyActiveControl();

  TForm1& form_;
  QTabWidget* pages_ = nullptr;
  PreviewImage* preview_ = nullptr;
  std::map<std::string, QMenu*> menus_;
  std::map<std::string, QWidget*> controls_;
  std::vector<Refresher> refreshers_;
  std::function<void()> onClose_;
  FormFocus focus_;
  FormHandlerRunner handlers_;
  QPointer<QWidget> pickWindow_;
  // While busy the window shows the wait cursor; the widgets with a cursor of their own (the
  // boxes' text cursor) keep it here meanwhile.
  bool shownBusy_ = false;
  std::vector<std::pair<QPointer<QWidget>, QCursor>> ownCursors_;
  bool minimisedForPick_ = false;
};

}  // namespace vorn::ui
