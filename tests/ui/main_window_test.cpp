// The main window shows the form as it is: every control of the form's description where the
// description puts it, in its first-start state; the key filters of the boxes, the grids and
// their menu, the preview picture.
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "app/form_coverage.h"
#include "app/form_layout.h"
#include "app/form_static_texts.h"
#include "ui/preview_image.h"
#include "ui/text.h"
#include "window_fixture.h"

namespace vorn::testing {
namespace {

using ui::Q;

class MainWindowView : public WindowTest {
 protected:
  // The widget of a control of the form's description shows the control's value in `expected`.
  void ExpectShows(const FormControl& c, const TForm1& expected) const {
    std::visit(
        [&](auto member) {
          if constexpr (!std::is_same_v<decltype(member), std::monostate>) {
            ExpectShows(std::string(c.name), expected.*member);
          }
        },
        c.member);
  }

  void ExpectShows(const std::string& name, const TEdit& model) const {
    auto* edit = Widget<QLineEdit>(name);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), Q(model.Text));
    EXPECT_EQ(edit->isEnabled(), model.Enabled);
    EXPECT_EQ(edit->isReadOnly(), model.ReadOnly);
    EXPECT_EQ(edit->toolTip(), Q(model.Hint));
  }
  void ExpectShows(const std::string& name, const TButton& model) const {
    auto* button = Widget<QAbstractButton>(name);
    ASSERT_NE(button, nullptr);
    if (!model.Caption.empty()) {
      EXPECT_EQ(button->text(), Q(model.Caption));
    }
    EXPECT_EQ(button->isEnabled(), model.Enabled);
    EXPECT_EQ(!button->isHidden(), model.Visible);
    EXPECT_EQ(button->toolTip(), Q(model.Hint));
  }
  void ExpectShows(const std::string& name, const TCheckBox& model) const {
    auto* box = Widget<QCheckBox>(name);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), Q(model.Caption));
    EXPECT_EQ(box->isChecked(), model.Checked);
    EXPECT_EQ(box->isEnabled(), model.Enabled);
    EXPECT_EQ(box->toolTip(), Q(model.Hint));
  }
  void ExpectShows(const std::string& name, const TRadioGroup& model) const {
    auto* group = Widget<QGroupBox>(name);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), Q(model.Caption));
    const auto radios = group->findChildren<QRadioButton*>();
    ASSERT_EQ(radios.size(), static_cast<qsizetype>(model.Items.size()));
    for (int i = 0; i < static_cast<int>(model.Items.size()); ++i) {
      auto* radio = group->findChild<QRadioButton*>(Q(name + "_" + std::to_string(i)));
      ASSERT_NE(radio, nullptr);
      EXPECT_EQ(radio->text(), Q(model.Items[i]));
      EXPECT_EQ(radio->isChecked(), i == model.ItemIndex) << i;
    }
  }
  void ExpectShows(const std::string& name, const TGroupBox& model) const {
    auto* group = Widget<QGroupBox>(name);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), Q(model.Caption));
  }
  void ExpectShows(const std::string& name, const TLabel& model) const {
    auto* label = Widget<QLabel>(name);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), Q(model.Caption));
  }
  void ExpectShows(const std::string& name, const TUpDown& model) const {
    QWidget* upDown = window->Control(name);
    ASSERT_NE(upDown, nullptr);
    EXPECT_EQ(upDown->toolTip(), Q(model.Hint));
  }
  void ExpectShows(const std::string& name, const TStringGrid& model) const {
    auto* table = Widget<QTableWidget>(name);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->columnCount(), model.ColCount());
    EXPECT_EQ(table->rowCount(), model.RowCount() - 1);
    for (int col = 0; col < model.ColCount(); ++col) {
      EXPECT_EQ(table->horizontalHeaderItem(col)->text(), Q(model.Cells(col, 0))) << col;
      // The model's width, or wider where a cell or the header needs more room.
      EXPECT_GE(table->columnWidth(col), model.ColWidths[col]) << col;
      EXPECT_GE(table->columnWidth(col), table->horizontalHeader()->sectionSizeHint(col)) << col;
    }
    EXPECT_EQ(table->toolTip(), Q(model.Hint));
  }
  void ExpectShows(const std::string& name, const TComboBox& model) const {
    auto* combo = Widget<QComboBox>(name);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText(), Q(model.Text));
    ASSERT_EQ(combo->count(), static_cast<int>(model.Items.size()));
    for (int i = 0; i < combo->count(); ++i) {
      EXPECT_EQ(combo->itemText(i), Q(model.Items[i]));
    }
    EXPECT_EQ(combo->maxVisibleItems(), model.DropDownCount);
    EXPECT_EQ(combo->toolTip(), Q(model.Hint));
  }
  void ExpectShows(const std::string& name, const TCheckListBox& model) const {
    auto* list = Widget<QListWidget>(name);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), static_cast<int>(model.Items.size()));
    for (int i = 0; i < list->count(); ++i) {
      EXPECT_EQ(list->item(i)->text(), Q(model.Items[i]));
      EXPECT_EQ(list->item(i)->checkState() == Qt::Checked, model.Checked[i]);
    }
  }
  void ExpectShows(const std::string& name, const TPageControl& model) const {
    auto* pages = Widget<QTabWidget>(name);
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->count(), static_cast<int>(model.Pages.size()));
    for (int i = 0; i < pages->count(); ++i) {
      EXPECT_EQ(pages->tabText(i), Q(model.Pages[i]));
    }
    EXPECT_EQ(pages->currentIndex(), 0);
  }
  void ExpectShows(const std::string& name, const TProgressBar& model) const {
    auto* progress = Widget<QProgressBar>(name);
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->maximum(), model.Max);
    EXPECT_EQ(progress->value(), model.Position);
  }
  void ExpectShows(const std::string& name, const TImage& model) const {
    auto* preview = dynamic_cast<ui::PreviewImage*>(window->Control(name));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->size(), QSize(model.Width, model.Height));
  }

  // The widget where the description puts it: its page, its group, its place.
  void ExpectPlaced(const FormControl& c) const {
    QWidget* widget = window->Control(std::string(c.name));
    ASSERT_NE(widget, nullptr);
    QWidget* parent = window.get();
    if (!c.parent.empty()) {
      parent = window->Control(std::string(c.parent));
    } else if (c.page != kWindowPage) {
      parent = window->Pages()->widget(c.page);
    }
    EXPECT_EQ(widget->parentWidget(), parent);
    const Bounds& b = c.bounds;
    EXPECT_EQ(widget->geometry(), QRect(b.x, b.y, b.width, b.height));
  }

  // The box shows all of its text: the text's advance, the frame and the box's margins fit in
  // its width, and the box lies within its page or group.
  void ExpectWholeText(const std::string& name) const {
    auto* edit = Widget<QLineEdit>(name);
    ASSERT_NE(edit, nullptr);
    const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
    const QMargins margins = edit->textMargins();
    // Two pixels of the line edit's own margin on each side, one for the cursor.
    const int needed = edit->fontMetrics().horizontalAdvance(edit->text()) + 2 * frame +
                       margins.left() + margins.right() + 4 + 1;
    EXPECT_LE(needed, edit->width()) << name << " '" << edit->text().toStdString() << "'";
  }
  // A group's caption lies whole within its frame: the title's advance and the style's indent
  // and margin on either side of it fit in the group's width.
  void ExpectWholeCaption(const std::string& name) const {
    auto* group = Widget<QGroupBox>(name);
    ASSERT_NE(group, nullptr);
    const int needed = group->fontMetrics().horizontalAdvance(group->title()) + 2 * 8;
    EXPECT_LE(needed, group->width()) << name << " '" << group->title().toStdString() << "'";
  }
  void ExpectInsideParent(const std::string& name) const {
    QWidget* widget = window->Control(name);
    ASSERT_NE(widget, nullptr);
    // The pages not shown have no size of their own yet; each is as large as the one shown.
    QWidget* parent = widget->parentWidget();
    const bool onPage = window->Pages()->indexOf(parent) >= 0;
    const QRect area = onPage ? window->Pages()->currentWidget()->rect() : parent->rect();
    EXPECT_TRUE(area.contains(widget->geometry()))
        << name << " " << widget->geometry().bottom() << " in " << area.bottom();
  }

  // A fixed text of the description, shown in its page or group at its place.
  void ExpectPlacedText(const FormControl& c) const {
    QWidget* parent =
        c.parent.empty() ? window->Pages()->widget(c.page) : window->Control(std::string(c.parent));
    ASSERT_NE(parent, nullptr);
    bool found = false;
    for (QLabel* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
      found = found || (label->text() == Q(c.caption) && !label->isHidden() &&
                        label->pos() == QPoint(c.bounds.x, c.bounds.y));
    }
    EXPECT_TRUE(found);
  }
};

// All nine tabs in view at once, each with its whole caption: no page hides behind the tab
// bar's scroll arrows.
TEST_F(MainWindowView, EveryPagesTabIsInViewWithItsWholeCaption) {
  Start();
  QTabBar* tabs = window->Pages()->tabBar();
  ASSERT_EQ(tabs->count(), static_cast<int>(form->PageControl1.Pages.size()));
  for (int i = 0; i < tabs->count(); ++i) {
    const QRect place = tabs->tabRect(i);
    EXPECT_GE(place.left(), 0) << i;
    EXPECT_LE(place.right(), tabs->width() - 1) << i;
    EXPECT_GE(place.width(), tabs->fontMetrics().horizontalAdvance(tabs->tabText(i))) << i;
  }
}

TEST_F(MainWindowView, ShowsTheFirstStartStateOfEveryControl) {
  Start();
  // A form started on its own is what the window must show.
  const std::unique_ptr<TForm1> expected = NewForm();
  EXPECT_EQ(window->windowTitle(), Q(expected->Caption));
  EXPECT_EQ(window->size(), QSize(expected->ClientWidth, expected->ClientHeight));
  EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);

  // The form's description names every control of the form once.
  EXPECT_EQ(ControlsNotDescribedOnce(*expected), std::vector<std::string>{});
  for (const FormControl& c : FormControls()) {
    SCOPED_TRACE(c.name.empty() ? c.caption : c.name);
    if (c.kind == ControlKind::StaticText) {
      ExpectPlacedText(c);
      continue;
    }
    ExpectPlaced(c);
    ExpectShows(c, *expected);
    if (c.kind == ControlKind::Edit) ExpectWholeText(std::string(c.name));
    if (c.kind == ControlKind::GroupBox) ExpectWholeCaption(std::string(c.name));
    if (c.page != kWindowPage) ExpectInsideParent(std::string(c.name));
  }

  // Every fixed text of a page is on that page.
  auto* pages = Widget<QTabWidget>("PageControl1");
  ASSERT_NE(pages, nullptr);
  for (const auto& [page, captions] : kStaticTexts) {
    for (const std::string& caption : captions) {
      bool found = false;
      for (QLabel* label : pages->widget(page)->findChildren<QLabel*>()) {
        found = found || (label->text() == Q(caption) && !label->isHidden());
      }
      EXPECT_TRUE(found) << page << " " << caption;
    }
  }
}

TEST_F(MainWindowView, LettersDoNotReachTheLatitudeBoxAndEnterMovesTheFocusOn) {
  Start();
  auto* edit3 = Widget<QLineEdit>("Edit3");
  auto* edit5 = Widget<QLineEdit>("Edit5");
  auto* edit23 = Widget<QLineEdit>("Edit23");
  ASSERT_TRUE(edit3 && edit5 && edit23);
  edit3->setFocus();
  edit3->selectAll();
  QTest::keyClicks(edit3, "3a4b");
  EXPECT_EQ(edit3->text(), QStringLiteral("34"));
  EXPECT_EQ(form->Edit3.Text, "34");
  QTest::keyClicks(edit3, "x.-");
  EXPECT_EQ(edit3->text(), QStringLiteral("34"));

  QTest::keyClick(edit3, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), edit5);
  EXPECT_EQ(edit3->text(), QStringLiteral("34"));
  QTest::keyClick(edit5, Qt::Key_Enter);
  EXPECT_EQ(QApplication::focusWidget(), edit23);

  // Backspace gets through; the true-north box takes a sign and a point, Enter goes to Edit2.
  QTest::keyClick(edit3, Qt::Key_Backspace);
  auto* edit12 = Widget<QLineEdit>("Edit12");
  edit12->setFocus();
  edit12->selectAll();
  QTest::keyClicks(edit12, "-12.5e");
  EXPECT_EQ(form->Edit12.Text, "-12.5");
  QTest::keyClick(edit12, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), Widget<QLineEdit>("Edit2"));
}

TEST_F(MainWindowView, TheGridMenuCopiesTheGridAsTabSeparatedTextAndReversesItsRows) {
  Start();
  form->StringGrid2.SetRowCount(3);
  form->StringGrid2.SetCell(0, 1, "1");
  form->StringGrid2.SetCell(1, 1, "100.000");
  form->StringGrid2.SetCell(3, 1, "A");
  form->StringGrid2.SetCell(0, 2, "2");
  form->StringGrid2.SetCell(1, 2, "-5.5");
  form->StringGrid2.SetCell(4, 2, "2:30");
  window->Refresh();
  Widget<QTabWidget>("PageControl1")->setCurrentIndex(2);
  EXPECT_EQ(form->PageControl1.ActivePageIndex, 2);

  QAction* copy = window->GridMenu()->findChild<QAction*>(QStringLiteral("N1"));
  if (copy == nullptr) {
    for (QAction* a : window->GridMenu()->actions()) {
      if (a->objectName() == QStringLiteral("N1")) copy = a;
    }
  }
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->text(), QStringLiteral("すべてをクリップボードにコピー"));
  copy->trigger();

  // The text built cell by cell: tabs between the cells, CRLF after every row.
  std::string expected;
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 11; ++col) {
      if (col > 0) expected += '\t';
      expected += form->StringGrid2.Cells(col, row);
    }
    expected += "\r\n";
  }
  EXPECT_EQ(QGuiApplication::clipboard()->text(), Q(expected));
  EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("\t-5.5\t")));

  QAction* reverse = nullptr;
  for (QAction* a : window->GridMenu()->actions()) {
    if (a->objectName() == QStringLiteral("N2")) reverse = a;
  }
  ASSERT_NE(reverse, nullptr);
  reverse->trigger();
  auto* table = Widget<QTableWidget>("StringGrid2");
  EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("-5.5"));
  EXPECT_EQ(table->item(1, 3)->text(), QStringLiteral("A"));
}

TEST_F(MainWindowView, ClickingAGridRowFillsTheNameBoxAndTypingRenamesThePoint) {
  Start();
  form->StringGrid1.SetRowCount(3);
  form->StringGrid1.SetCell(1, 1, "10");
  form->StringGrid1.SetCell(2, 1, "20");
  form->StringGrid1.SetCell(3, 1, "P1");
  form->StringGrid1.SetCell(4, 1, "1.5");
  form->StringGrid1.SetCell(1, 2, "30");
  form->StringGrid1.SetCell(2, 2, "40");
  form->StringGrid1.SetCell(3, 2, "P2");
  form->StringGrid1.SetCell(4, 2, "2.5");
  Widget<QTabWidget>("PageControl1")->setCurrentIndex(4);
  window->Refresh();
  auto* table = Widget<QTableWidget>("StringGrid1");
  const QRect cell = table->visualItemRect(table->item(1, 2));
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(form->StringGrid1.Row, 2);
  EXPECT_EQ(Widget<QLineEdit>("Edit10")->text(), QStringLiteral("P2"));
  EXPECT_EQ(Widget<QLineEdit>("Edit26")->text(), QStringLiteral("2.5"));

  auto* edit10 = Widget<QLineEdit>("Edit10");
  edit10->setFocus();
  edit10->selectAll();
  TypeText(edit10, QStringLiteral("南側"));
  EXPECT_EQ(table->item(1, 3)->text(), QStringLiteral("南側"));
  EXPECT_EQ(form->StringGrid1.Cells(3, 2), "南側");
}

TEST_F(MainWindowView, TheUpDownBesideABoxStepsFromTheTypedNumberWithinItsRange) {
  Start();
  auto* box = Widget<QLineEdit>("Edit9");
  auto* upDown = dynamic_cast<ui::UpDownButtons*>(window->Control("UpDown5"));
  ASSERT_NE(upDown, nullptr);
  form->Edit9.Text = "19";
  window->Refresh();
  upDown->UpButton()->click();
  EXPECT_EQ(box->text(), QStringLiteral("20"));
  upDown->UpButton()->click();
  EXPECT_EQ(box->text(), QStringLiteral("20"));  // the range ends at 20
  EXPECT_EQ(form->UpDown5.Position, 20);
  upDown->DownButton()->click();
  EXPECT_EQ(box->text(), QStringLiteral("19"));
}

TEST_F(MainWindowView, ThePreviewShowsTheFormsPixels) {
  Start();
  form->Image2.Pixels[0] = 0xff0000;                // top-left red
  form->Image2.Pixels[148 * 147 + 147] = 0x00c0c0;  // bottom-right
  window->Refresh();
  const QImage& picture = window->Preview()->Picture();
  ASSERT_EQ(picture.size(), QSize(148, 148));
  EXPECT_EQ(picture.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(picture.pixel(147, 147), qRgb(0, 0xc0, 0xc0));
  EXPECT_EQ(picture.pixel(1, 0), qRgb(0, 0, 0));
}

}  // namespace
}  // namespace vorn::testing
