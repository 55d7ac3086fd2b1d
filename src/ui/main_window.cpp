#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMoveEvent>
#include <QTabWidget>
#include <QTimer>

#include "app/form_layout.h"
#include "ui/japanese_font.h"
#include "ui/preview_image.h"
#include "ui/quiet_children.h"
#include "ui/text.h"

namespace vorn::ui {

namespace {

Qt::WindowFlags MainWindowFlags(bool stayOnTop) {
  // A single fixed border with only the minimise and close buttons.
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint;
  if (stayOnTop) flags |= Qt::WindowStaysOnTopHint;
  return flags;
}

QAction* AddItem(QMenu* menu, const TMenuItem& item) {
  QAction* action = item.Caption == "-" ? menu->addSeparator() : menu->addAction(Q(item.Caption));
  action->setObjectName(Q(item.Name));
  return action;
}

void ShowItem(QMenu* menu, const TMenuItem& item) {
  for (QAction* action : menu->actions()) {
    if (action->objectName() != Q(item.Name)) continue;
    if (!action->isSeparator() && action->text() != Q(item.Caption)) {
      action->setText(Q(item.Caption));
    }
    action->setEnabled(item.Enabled);
  }
}

}  // namespace

MainWindow::MainWindow(TForm1& form, QWidget* parent)
    : QWidget(parent, MainWindowFlags(form.StayOnTop)),
      form_(form),
      focus_(form),
      handlers_(form, [this] { Refresh(); }) {
  setObjectName(QStringLiteral("Form1"));
  setFont(JapaneseFont(Q(form.FontName), form.FontHeight));
  // The size is given in device-independent pixels; Qt scales it on high-density screens.
  setFixedSize(form.ClientWidth, form.ClientHeight);
  move(form.Left, form.Top);
  BuildMenus();
  BuildPages();
  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget*, QWidget* now) { FollowFocus(now); });
  Refresh();
}

MainWindow::~MainWindow() {
  qApp->removeEventFilter(this);
  disconnect(qApp, nullptr, this, nullptr);
  QuietChildren(*this);
}

void MainWindow::BuildMenus() {
  for (const FormMenuItem& entry : FormMenuItems()) {
    const std::string name(entry.menu);
    QMenu*& menu = menus_[name];
    if (menu == nullptr) {
      menu = new QMenu(this);
      menu->setObjectName(Q(name));
    }
    QAction* action = AddItem(menu, form_.*entry.item);
    if (entry.click != nullptr) {
      // The form by pointer: with `this` captured again by the inner lambda, GCC 12's sanitizer
      // build (-O1) read the form through a wrong object.
      TForm1* form = &form_;
      const auto click = entry.click;
      connect(action, &QAction::triggered, this,
              [this, form, click] { RunHandler([form, click] { (form->*click)(); }); });
    }
  }
}

QMenu* MainWindow::Menu(const std::string& name) const {
  const auto it = menus_.find(name);
  return it == menus_.end() ? nullptr : it->second;
}

void MainWindow::Register(const std::string& name, QWidget* widget, Refresher refresh) {
  if (widget->objectName().isEmpty()) widget->setObjectName(Q(name));
  controls_[name] = widget;
  if (refresh) refreshers_.push_back(std::move(refresh));
}

QWidget* MainWindow::Control(const std::string& name) const {
  const auto it = controls_.find(name);
  return it == controls_.end() ? nullptr : it->second;
}

void MainWindow::Refresh() {
  if (windowTitle() != Q(form_.Caption)) setWindowTitle(Q(form_.Caption));
  for (const Refresher& refresh : refreshers_) refresh();
  RefreshMenus();
  ApplyActiveControl();
  RefreshBusyCursor();
}

void MainWindow::RefreshBusyCursor() {
  const bool busy = handlers_.Busy();
  if (busy != shownBusy_) {
    shownBusy_ = busy;
    if (busy) {
      setCursor(Qt::WaitCursor);
      for (QWidget* child : findChildren<QWidget*>()) {
        if (!child->testAttribute(Qt::WA_SetCursor)) continue;
        ownCursors_.emplace_back(child, child->cursor());
        child->setCursor(Qt::WaitCursor);
      }
    } else {
      for (const auto& [child, cursor] : ownCursors_) {
        if (child) child->setCursor(cursor);
      }
      ownCursors_.clear();
      unsetCursor();
    }
  }
  // The stop button of the run in progress is the one thing a click can reach meanwhile.
  const std::pair<const TButton*, const char*> stopButtons[] = {
      {&form_.Button7, "Button7"}, {&form_.Button10, "Button10"}, {&form_.Button23, "Button23"}};
  for (const auto& [button, name] : stopButtons) {
    QWidget* widget = Control(name);
    if (widget == nullptr) continue;
    if (busy && button->Enabled && form_.IsStopButton(*button)) {
      widget->setCursor(Qt::ArrowCursor);
    } else if (widget->testAttribute(Qt::WA_SetCursor)) {
      widget->unsetCursor();
    }
  }
}

void MainWindow::RefreshMenus() {
  for (const FormMenuItem& entry : FormMenuItems()) {
    ShowItem(Menu(std::string(entry.menu)), form_.*entry.item);
  }
}

void MainWindow::RunHandler(const std::function<void()>& handler) { handlers_.Run(handler); }

void MainWindow::Click(const TButton& button, const std::function<void()>& handler) {
  handlers_.Click(button, handler);
}

void MainWindow::BeginPick(QWidget* pickWindow) {
  if (pickWindow_) return;
  pickWindow_ = pickWindow;
  form_.HoldCommands();
  Refresh();
  // Most commands minimise the window themselves around their picks and restore it when they
  // are done; for the others the pick's end brings it back.
  minimisedForPick_ = !isMinimized();
  if (minimisedForPick_) showMinimized();
  qApp->installEventFilter(this);
}

void MainWindow::EndPick() {
  if (!pickWindow_) return;
  qApp->removeEventFilter(this);
  pickWindow_ = nullptr;
  form_.ReleaseCommands();
  Refresh();
  if (minimisedForPick_) showNormal();
  minimisedForPick_ = false;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  const auto* widget = qobject_cast<QWidget*>(watched);
  if (!pickWindow_ || widget == nullptr || widget->window() != this) {
    return QWidget::eventFilter(watched, event);
  }
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      // Typed coordinates answer the pick, wherever the keyboard happens to be.
      QCoreApplication::sendEvent(pickWindow_, event);
      return true;
    case QEvent::ShortcutOverride:
      return true;
    default:
      return QWidget::eventFilter(watched, event);
  }
}

void MainWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A window manager may bring the window back while the pick still waits (a restore and the
  // next minimise handled out of order): it steps aside again.
  if (pickWindow_ &&
      (event->type() == QEvent::WindowStateChange || event->type() == QEvent::ActivationChange)) {
    QTimer::singleShot(0, this, [this] {
      if (!pickWindow_) return;
      if (!isMinimized()) showMinimized();
      if (isActiveWindow()) pickWindow_->activateWindow();
    });
  }
}

bool MainWindow::KeyPress(const std::string& control, char32_t key) {
  return handlers_.KeyPress(control, key);
}

void MainWindow::FollowFocus(QWidget* now) {
  if (now == nullptr || now->window() != this) return;
  std::string name;
  for (const auto& [control, widget] : controls_) {
    if (widget == now || widget->isAncestorOf(now)) name = control;
  }
  focus_.Follow(name);
}

void MainWindow::ApplyActiveControl() {
  const FormControl* moved = focus_.TakeMove();
  if (moved == nullptr) return;
  QWidget* widget = Control(std::string(moved->name));
  if (widget == nullptr) return;
  if (moved->page != kWindowPage && pages_->currentIndex() != moved->page) {
    pages_->setCurrentIndex(moved->page);
  }
  widget->setFocus(Qt::OtherFocusReason);
}

bool MainWindow::SavePagePictures(const QString& folder) {
  bool saved = true;
  const int shown = pages_->currentIndex();
  for (int i = 0; i < pages_->count(); ++i) {
    pages_->setCurrentIndex(i);
    const QString file = folder + QStringLiteral("/main-page-%1.png").arg(i + 1);
    saved = grab().save(file, "PNG") && saved;
  }
  pages_->setCurrentIndex(shown);
  return saved;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // A run in progress is inside a handler further down the stack: it stops at its next poll
  // instead of going on drawing into a drawing nobody sees.
  form_.RunningFlag = false;
  if (onClose_) onClose_();
  event->accept();
}

void MainWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // The settings keep where the window was left.
  if (isVisible() && !isMinimized()) {
    form_.Left = x();
    form_.Top = y();
  }
}

}  // namespace vorn::ui
