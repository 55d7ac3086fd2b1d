// The main window's controls, built from the form's one description: every widget takes its
// kind, place, value and handlers from the table; captions, hints, states and items come from
// the form.
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include "app/form_layout.h"
#include "ui/japanese_font.h"
#include "ui/main_window.h"
#include "ui/preview_image.h"
#include "ui/text.h"

namespace vorn::ui {

namespace {

// The right mouse button on a control with a mouse-down handler asks the form whether to pop
// the control's menu up.
class RightClickFilter final : public QObject {
 public:
  RightClickFilter(std::function<void(QPoint)> onRightClick, QObject* parent)
      : QObject(parent), onRightClick_(std::move(onRightClick)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::RightButton) {
        onRightClick_(mouse->globalPosition().toPoint());
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void(QPoint)> onRightClick_;
};

QRect Rect(const Bounds& bounds) { return QRect(bounds.x, bounds.y, bounds.width, bounds.height); }

QIcon GlyphIcon(const QStyle& style, Glyph glyph) {
  switch (glyph) {
    case Glyph::ArrowDown:
      return style.standardIcon(QStyle::SP_ArrowDown);
    case Glyph::ApplicationIcon:
      return style.standardIcon(QStyle::SP_DesktopIcon);
    case Glyph::None:
      break;
  }
  return {};
}

}  // namespace

// Creates the widget of one control of the table, places it and binds it to the form.
class PageBuilder {
 public:
  explicit PageBuilder(MainWindow& window) : w_(window), f_(window.form_) {}

  void Build(const FormControl& c) {
    auto [widget, refresh] = Make(c, Parent(c));
    if (!c.name.empty()) w_.Register(std::string(c.name), widget, std::move(refresh));
  }

 private:
  struct Built {
    QWidget* widget;
    Refresher refresh;
  };

  QWidget* Parent(const FormControl& c) const {
    if (!c.parent.empty()) return w_.Control(std::string(c.parent));
    if (c.page == kWindowPage) return &w_;
    return w_.pages_->widget(c.page);
  }

  // The widget named and in place before its binding, which may lay out inside it.
  template <class W>
  W* New(const FormControl& c, QWidget* parent) const {
    auto* widget = new W(parent);
    if (!c.name.empty()) widget->setObjectName(Q(c.name));
    widget->setGeometry(Rect(c.bounds));
    return widget;
  }

  template <class T>
  T& Value(const FormControl& c) const {
    return f_.*std::get<T TForm1::*>(c.member);
  }

  Handler Call(ControlEvents::Plain handler) const {
    if (handler == nullptr) return {};
    return [&f = f_, handler] { (f.*handler)(); };
  }

  Built Make(const FormControl& c, QWidget* parent) const {
    switch (c.kind) {
      case ControlKind::PageControl:
        return PageControl(c, parent);
      case ControlKind::ProgressBar: {
        auto* bar = New<QProgressBar>(c, parent);
        return {bar, BindProgressBar(Value<TProgressBar>(c), bar)};
      }
      case ControlKind::Panel: {
        auto* panel = New<QWidget>(c, parent);
        if (c.colour >= 0) {
          panel->setStyleSheet(QStringLiteral("#%1 { background: %2; }")
                                   .arg(Q(c.name), QColor::fromRgb(c.colour).name()));
        }
        return {panel, {}};
      }
      case ControlKind::Image: {
        auto* preview = New<PreviewImage>(c, parent);
        w_.preview_ = preview;
        return {preview, [preview, &image = Value<TImage>(c)] { preview->Show(image); }};
      }
      case ControlKind::Picture: {
        auto* picture = New<QLabel>(c, parent);
        picture->setPixmap(GlyphIcon(*w_.style(), c.glyph).pixmap(c.bounds.width, c.bounds.height));
        return {picture, {}};
      }
      case ControlKind::GroupBox: {
        auto* group = New<QGroupBox>(c, parent);
        if (std::holds_alternative<std::monostate>(c.member)) return {group, {}};
        return {group, BindGroupBox(Value<TGroupBox>(c), group)};
      }
      case ControlKind::Edit: {
        auto* edit = New<QLineEdit>(c, parent);
        edit->setFrame(true);
        return {edit, BindEdit(w_, Value<TEdit>(c), edit, std::string(c.name), Call(c.on.change))};
      }
      case ControlKind::Button: {
        auto* button = New<QPushButton>(c, parent);
        button->setAutoDefault(false);
        if (c.on.mouseDown != nullptr) PopUpOnRightClick(c, button);
        return {button, BindButton(w_, Value<TButton>(c), button, Call(c.on.click))};
      }
      case ControlKind::SpeedButton: {
        auto* button = New<QToolButton>(c, parent);
        if (c.glyph != Glyph::None) button->setIcon(GlyphIcon(*w_.style(), c.glyph));
        return {button, BindButton(w_, Value<TButton>(c), button, Call(c.on.click))};
      }
      case ControlKind::CheckBox: {
        auto* box = New<QCheckBox>(c, parent);
        return {box, BindCheckBox(w_, Value<TCheckBox>(c), box, Call(c.on.click))};
      }
      case ControlKind::RadioGroup: {
        auto* box = New<QGroupBox>(c, parent);
        TRadioGroup& model = Value<TRadioGroup>(c);
        box->setTitle(Q(model.Caption));
        return {box, BindRadioGroup(w_, model, box, Call(c.on.click), c.columnsShown)};
      }
      case ControlKind::ComboBox: {
        auto* combo = New<QComboBox>(c, parent);
        TComboBox& model = Value<TComboBox>(c);
        combo->setFont(JapaneseFont(Q(model.FontName), f_.FontHeight));
        return {combo, BindComboBox(w_, model, combo, Call(c.on.change))};
      }
      case ControlKind::CheckListBox: {
        auto* list = New<QListWidget>(c, parent);
        return {list, BindCheckListBox(w_, Value<TCheckListBox>(c), list, Call(c.on.clickCheck))};
      }
      case ControlKind::Label: {
        auto* label = New<QLabel>(c, parent);
        return {label, BindLabel(Value<TLabel>(c).Caption, label)};
      }
      case ControlKind::StaticText:
        return StaticText(c, parent);
      case ControlKind::UpDown:
        return UpDown(c, parent);
      case ControlKind::StringGrid:
        return StringGrid(c, parent);
    }
    return {nullptr, {}};
  }

  Built PageControl(const FormControl& c, QWidget* parent) const {
    auto* pages = New<QTabWidget>(c, parent);
    w_.pages_ = pages;
    // Nine tabs side by side in the narrow window, as on the native control: narrow margins,
    // so that all of them are in view without the scroll arrows.
    pages->tabBar()->setStyleSheet(QStringLiteral(
        "QTabBar::tab { padding: 2px 1px; border: 1px solid palette(mid); border-bottom: none;"
        " border-top-left-radius: 2px; border-top-right-radius: 2px; background: palette(button); }"
        " QTabBar::tab:selected { background: palette(window); }"));
    TPageControl& model = Value<TPageControl>(c);
    for (const auto& caption : model.Pages) pages->addTab(new QWidget(pages), Q(caption));
    return {pages, BindPageControl(w_, model, pages, Call(c.on.change))};
  }

  Built StaticText(const FormControl& c, QWidget* parent) const {
    auto* label = new QLabel(Q(c.caption), parent);
    label->setObjectName(QStringLiteral("static"));
    label->setProperty("page", c.page);
    QRect place = Rect(c.bounds);
    if (place.width() == 0) place.setWidth(label->sizeHint().width());
    label->setGeometry(place);
    label->setVisible(true);
    return {label, {}};
  }

  Built UpDown(const FormControl& c, QWidget* parent) const {
    const Qt::Orientation orientation =
        c.orientation == Orientation::Horizontal ? Qt::Horizontal : Qt::Vertical;
    auto* buttons = new UpDownButtons(
        orientation,
        [&w = w_, &f = f_, &c](bool up) { w.RunHandler([&] { StepUpDown(f, c, up); }); }, parent);
    buttons->setObjectName(Q(c.name));
    buttons->setGeometry(Rect(c.bounds));
    return {buttons, BindUpDown(Value<TUpDown>(c), buttons)};
  }

  Built StringGrid(const FormControl& c, QWidget* parent) const {
    auto* table = New<QTableWidget>(c, parent);
    TStringGrid& model = Value<TStringGrid>(c);
    if (!model.FontName.empty()) table->setFont(JapaneseFont(Q(model.FontName), f_.FontHeight));
    QMenu* menu = w_.Menu(std::string(c.popupMenu));
    return {table, BindStringGrid(w_, model, table, Call(c.on.selectRow),
                                  [menu](QPoint at) { menu->popup(at); })};
  }

  void PopUpOnRightClick(const FormControl& c, QWidget* widget) const {
    QMenu* menu = w_.Menu(std::string(c.popupMenu));
    widget->installEventFilter(new RightClickFilter(
        [&w = w_, &f = f_, mouseDown = c.on.mouseDown, menu](QPoint at) {
          bool popUp = false;
          w.RunHandler([&] { popUp = (f.*mouseDown)(true); });
          if (popUp && menu != nullptr) menu->popup(at);
        },
        widget));
  }

  MainWindow& w_;
  TForm1& f_;
};

void MainWindow::BuildPages() {
  PageBuilder builder(*this);
  for (const FormControl& control : FormControls()) builder.Build(control);
}

}  // namespace vorn::ui
