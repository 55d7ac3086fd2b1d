// The window's parts on their own: the font stand-ins, the preview picture, typed points of
// the stand-in interaction, and the target-CAD dialog.
#include <QAbstractButton>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "app/target_cad.h"
#include "ui/japanese_font.h"
#include "ui/preview_image.h"
#include "ui/target_cad_dialog.h"
#include "ui/text.h"
#include "window_fixture.h"

namespace vorn::testing {
namespace {

using ui::Q;

TEST(JapaneseFamily, TheWantedFontWhenInstalledElseAStandInOfTheSameKind) {
  struct Case {
    const char* wanted;
    QStringList installed;
    const char* chosen;
  };
  const Case cases[] = {
      {"ＭＳ Ｐゴシック", {"DejaVu Sans", "ＭＳ Ｐゴシック", "IPAPGothic"}, "ＭＳ Ｐゴシック"},
      {"ＭＳ Ｐゴシック", {"DejaVu Sans", "IPAGothic", "IPAPGothic"}, "IPAPGothic"},
      {"ＭＳ ゴシック", {"DejaVu Sans", "IPAPGothic", "IPAGothic"}, "IPAGothic"},
      {"ＭＳ Ｐゴシック", {"Noto Sans CJK JP", "DejaVu Sans"}, "Noto Sans CJK JP"},
      {"ＭＳ ゴシック", {"IPAPGothic"}, "IPAPGothic"},  // another kind beats none
      {"ＭＳ Ｐゴシック", {"DejaVu Sans"}, "ＭＳ Ｐゴシック"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ui::ChooseJapaneseFamily(Q(c.wanted), c.installed), Q(c.chosen)) << c.wanted;
  }
}

TEST(PreviewPicture, PixelsThatDoNotFitTheSizeGiveNoPicture) {
  EXPECT_TRUE(ui::ToQImage(TImage{2, 2, {0, 0, 0}}).isNull());
  EXPECT_TRUE(ui::ToQImage(TImage{0, 0, {}}).isNull());
  const QImage picture = ui::ToQImage(TImage{2, 1, {0x123456, 0xff808080}});
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.pixel(0, 0), qRgb(0x12, 0x34, 0x56));
  EXPECT_EQ(picture.pixel(1, 0), qRgb(0x80, 0x80, 0x80));
}

class TargetDialog : public WindowTest {
 protected:
  void WriteList(const std::string& text) {
    std::ofstream(Exe().parent_path() / "TargetCAD_APIVersion.txt", std::ios::binary) << text;
  }
};

TEST_F(TargetDialog, AddingAnEntrySavesTheListAndOkMakesItTheTarget) {
  WriteList("ZWCAD\tZWCAD.Application\n");
  Start();
  // The dialog as "変更" opens it: the user adds a CAD and presses OK.
  QTimer::singleShot(0, [] {
    auto* dialog = dynamic_cast<ui::TargetCadDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("ListBox1"));
    EXPECT_EQ(list->count(), 1);
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("Edit1"));
    auto* progId = dialog->findChild<QLineEdit*>(QStringLiteral("Edit2"));
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, "BricsCAD");
    progId->setFocus();
    progId->selectAll();
    QTest::keyClicks(progId, "BricscadApp.AcadApplication");
    dialog->findChild<QAbstractButton*>(QStringLiteral("SpeedButton1"))->click();
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("BricsCAD\tBricscadApp.AcadApplication"));
    dialog->findChild<QAbstractButton*>(QStringLiteral("Button1"))->click();
  });
  Widget<QAbstractButton>("SpeedButton4")->click();

  EXPECT_EQ(form->TargetProgID, "BricscadApp.AcadApplication");
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Vorn2023 [ BricsCAD ]"));
  EXPECT_EQ(Widget<QLineEdit>("Edit42")->text(), QStringLiteral("BricscadApp.AcadApplication"));
  std::ifstream saved(Exe().parent_path() / "TargetCAD_APIVersion.txt", std::ios::binary);
  const std::string content((std::istreambuf_iterator<char>(saved)), {});
  EXPECT_NE(content.find("BricsCAD\tBricscadApp.AcadApplication"), std::string::npos);
}

// Where the ink of each line of a list lies: the runs of columns that differ from the line's
// background, split where at least `gap` empty columns lie between them.
std::vector<std::pair<int, int>> InkRuns(const QImage& image, const QRect& line, int gap) {
  const QRgb background = image.pixel(line.right() - 1, line.center().y());
  std::vector<std::pair<int, int>> runs;
  int lastInk = -1000;
  for (int x = line.left(); x < line.right() - 1; ++x) {
    bool ink = false;
    for (int y = line.top(); y <= line.bottom() && !ink; ++y) {
      const QRgb pixel = image.pixel(x, y);
      ink = std::abs(qGray(pixel) - qGray(background)) > 60;
    }
    if (!ink) continue;
    if (x - lastInk > gap) runs.emplace_back(x, x);
    runs.back().second = x;
    lastInk = x;
  }
  return runs;
}

// As drawn: every line shows its name and its ProgID whole, in two columns that line up (a tab
// would otherwise show as a box or as a gap of its own width on each line).
TEST_F(TargetDialog, TheListsTwoColumnsLineUpAndShowEveryNameAndProgIdWhole) {
  WriteList(
      "AutoCAD\tAutoCAD.Application\nBricsCAD\tBricscadApp.AcadApplication\n"
      "Vorn 作図ホスト\tVornHost.Application\nIJCAD\tIcad.Application\n");
  Start();
  QTimer::singleShot(0, [] {
    auto* dialog = dynamic_cast<ui::TargetCadDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("ListBox1"));
    ASSERT_EQ(list->count(), 4);
    list->clearSelection();
    const QImage image = list->viewport()->grab().toImage();
    const int gap = list->fontMetrics().averageCharWidth() * 3 / 2;
    std::vector<int> progIdStarts;
    for (int i = 0; i < list->count(); ++i) {
      const QRect line = list->visualItemRect(list->item(i));
      const auto runs = InkRuns(image, line, gap);
      ASSERT_EQ(runs.size(), 2u) << i << " " << list->item(i)->text().toStdString();
      // The ProgID ends inside the list: nothing of it is cut.
      const QString progId = list->item(i)->text().section(QLatin1Char('\t'), 1);
      EXPECT_LT(runs[1].second, image.width() / image.devicePixelRatio() - 2) << i;
      EXPECT_GE(runs[1].second - runs[1].first + 3,
                list->fontMetrics().horizontalAdvance(progId) * 9 / 10)
          << i;
      progIdStarts.push_back(runs[1].first);
    }
    const auto [low, high] = std::minmax_element(progIdStarts.begin(), progIdStarts.end());
    EXPECT_LE(*high - *low, 2) << "the ProgIDs start in one column";
    dialog->close();
  });
  Widget<QAbstractButton>("SpeedButton4")->click();
}

TEST_F(TargetDialog, ClosingTheDialogKeepsTheTarget) {
  WriteList("ZWCAD\tZWCAD.Application\n");
  Start();
  const std::string before = form->TargetProgID;
  QTimer::singleShot(0, [] {
    auto* dialog = dynamic_cast<ui::TargetCadDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("ListBox1"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("Edit2"))->text(),
              QStringLiteral("ZWCAD.Application"));
    dialog->close();
  });
  Widget<QAbstractButton>("SpeedButton4")->click();
  EXPECT_EQ(form->TargetProgID, before);
  EXPECT_EQ(form->TargetCADForm.ModalResult, TTargetCADForm::Result::Cancel);
}

}  // namespace
}  // namespace vorn::testing
