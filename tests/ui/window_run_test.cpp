// Commands driven through the window's widgets on the sample drawing: the building pick and
// the hourly diagram, its progress, its stop button, and messages captioned with the title.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <algorithm>
#include <set>
#include <variant>

#include "app/form_handler_runner.h"
#include "cad/host/host_document.h"
#include "window_fixture.h"

namespace vorn::testing {
namespace {

class WindowRun : public WindowTest {
 protected:
  void SetUp() override {
    host.Open(std::filesystem::path(VORN_SOURCE_DIR) / "examples" / "sample_site.dxf");
    Start();
  }

  void Type(const std::string& name, const QString& text) {
    auto* edit = Widget<QLineEdit>(name);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
  }

  void Click(const std::string& name) {
    auto* button = Widget<QAbstractButton>(name);
    ASSERT_TRUE(button->isEnabled()) << name;
    QTest::mouseClick(button, Qt::LeftButton);
  }

  // The building picked as a user would: "取得", then the building's layer in the drawing.
  void PickBuilding() {
    user.SelectLayer("建物");
    Click("Button2");
    ASSERT_FALSE(form->workspace.BuildingEdges.empty());
  }

  std::vector<std::string> TextsOn(const std::string& layer) const {
    std::vector<std::string> texts;
    for (const auto& e : host.Document().modelSpace) {
      if (e.entity.common.layer != layer) continue;
      if (const auto* text = std::get_if<dxf::Text>(&e.entity.data)) texts.push_back(text->text);
    }
    return texts;
  }

  int CountOn(const std::string& type, const std::string& layer) const {
    int n = 0;
    for (const auto& e : host.Document().modelSpace) {
      if (e.entity.common.layer == layer && cad::host::DxfTypeOf(e.entity) == type) ++n;
    }
    return n;
  }
};

TEST_F(WindowRun, TheHourlyButtonDrawsEveryTimeStepAndOneUndoTakesItAway) {
  const std::size_t before = host.Document().modelSpace.size();
  PickBuilding();
  EXPECT_TRUE(Widget<QAbstractButton>("Button3")->isEnabled());
  // Not the defaults: summer, 9 to 15 every 1.5 hours, on the ground.
  QTest::mouseClick(window->findChild<QRadioButton*>(QStringLiteral("RadioGroup1_2")),
                    Qt::LeftButton);
  EXPECT_EQ(form->RadioGroup1.ItemIndex, 2);
  Type("Edit2", "9");
  Type("Edit7", "15");
  Type("Edit11", "1.5");
  Type("Edit4", "0");
  std::vector<int> progress;
  shell.onProcessMessages = [&] {
    progress.push_back(Widget<QProgressBar>("ProgressBar1")->value());
  };

  Click("Button3");

  EXPECT_TRUE(shell.messages.empty()) << shell.messages.front();
  // 9:00, 10:30, 12:00, 13:30, 15:00: every time step has its outlines and its label.
  std::set<std::string> labels;
  for (const auto& text : TextsOn("VORN_JIKOKU")) labels.insert(text);
  EXPECT_EQ(labels.size(), 5u);
  EXPECT_GE(CountOn("POLYLINE", "VORN_JIKOKU") + CountOn("LWPOLYLINE", "VORN_JIKOKU"), 5);
  EXPECT_GT(host.Document().modelSpace.size(), before);
  // The progress bar moved while the run let events through, and is back at 0.
  ASSERT_FALSE(progress.empty());
  EXPECT_GT(*std::max_element(progress.begin(), progress.end()), 0);
  EXPECT_EQ(Widget<QProgressBar>("ProgressBar1")->value(), 0);
  EXPECT_TRUE(Widget<QAbstractButton>("Button3")->isEnabled());
  EXPECT_FALSE(Widget<QAbstractButton>("Button10")->isEnabled());

  EXPECT_TRUE(host.Undo());
  EXPECT_EQ(host.Document().modelSpace.size(), before);
}

TEST_F(WindowRun, TheStopButtonEndsTheHourlyRunWithNothingDrawn) {
  PickBuilding();
  const std::size_t before = host.Document().modelSpace.size();
  bool stopEnabledDuringRun = false;
  shell.onProcessMessages = [&] {
    auto* stop = Widget<QAbstractButton>("Button10");
    stopEnabledDuringRun = stopEnabledDuringRun || stop->isEnabled();
    if (stop->isEnabled()) QTest::mouseClick(stop, Qt::LeftButton);
  };

  Click("Button3");

  EXPECT_TRUE(stopEnabledDuringRun);
  EXPECT_FALSE(form->RunningFlag);
  EXPECT_EQ(host.Document().modelSpace.size(), before);
  EXPECT_TRUE(Widget<QAbstractButton>("Button2")->isEnabled());
  EXPECT_TRUE(Widget<QAbstractButton>("Button3")->isEnabled());
  EXPECT_FALSE(Widget<QAbstractButton>("Button17")->isEnabled());
  EXPECT_FALSE(Widget<QAbstractButton>("Button10")->isEnabled());
}

TEST_F(WindowRun, TheStopButtonEndsAnIsochroneRunAndGivesTheCommandsBack) {
  PickBuilding();
  Widget<QTabWidget>("PageControl1")->setCurrentIndex(1);
  QTest::mouseClick(window->findChild<QRadioButton*>(QStringLiteral("RadioGroup5_2")),
                    Qt::LeftButton);
  const std::size_t before = host.Document().modelSpace.size();
  // The user presses 中止 once, as soon as it can be pressed; the run may still finish its
  // range search, which cannot be stopped, before the sampling loop sees the flag.
  int stopsPressed = 0;
  shell.onProcessMessages = [&] {
    auto* stop = Widget<QAbstractButton>("Button7");
    if (stopsPressed > 0 || !stop->isEnabled()) return;
    EXPECT_FALSE(Widget<QAbstractButton>("Button6")->isEnabled());
    QTest::mouseClick(stop, Qt::LeftButton);
    ++stopsPressed;
  };

  Click("Button6");

  EXPECT_EQ(stopsPressed, 1);
  EXPECT_FALSE(form->RunningFlag);
  EXPECT_EQ(host.Document().modelSpace.size(), before);
  for (const char* name :
       {"Button2", "Button3", "Button5", "Button6", "Button8", "Button9", "Button11"}) {
    EXPECT_TRUE(Widget<QAbstractButton>(name)->isEnabled()) << name;
  }
  EXPECT_FALSE(Widget<QAbstractButton>("Button7")->isEnabled());
}

// The report: a first click on 時刻 while the window worked out the mesh size again after a
// change of the levels did nothing. The window now shows the wait cursor meanwhile (the boxes' text
// cursor too) and draws the diagram once the read-out has ended.
TEST_F(WindowRun, AClickWhileTheMeshReadOutWorksShowsTheWaitCursorAndIsTakenAfterwards) {
  PickBuilding();
  Widget<QTabWidget>("PageControl1")->setCurrentIndex(1);
  auto* levels = Widget<QListWidget>("CheckListBox1");
  // Every level is ticked at first: leaving out the lowest moves the range to work out.
  ASSERT_TRUE(form->CheckListBox1.Checked[0]);
  const std::size_t before = host.Document().modelSpace.size();
  bool clicked = false;
  bool busyShown = false;
  std::size_t drawnDuringReadOut = 0;
  shell.onProcessMessages = [&] {
    if (clicked) return;  // the hourly run's own passes
    clicked = true;
    busyShown = window->ShowsBusy() && window->cursor().shape() == Qt::WaitCursor &&
                Widget<QLineEdit>("Edit2")->cursor().shape() == Qt::WaitCursor;
    QTest::mouseClick(Widget<QAbstractButton>("Button3"), Qt::LeftButton);
    drawnDuringReadOut = host.Document().modelSpace.size() - before;
  };

  levels->item(0)->setCheckState(Qt::Unchecked);

  EXPECT_TRUE(clicked);
  EXPECT_TRUE(busyShown);
  EXPECT_EQ(drawnDuringReadOut, 0u);
  EXPECT_GT(CountOn("POLYLINE", "VORN_JIKOKU"), 0);
  EXPECT_TRUE(shell.messages.empty()) << shell.messages.front();
  EXPECT_FALSE(window->ShowsBusy());
  EXPECT_NE(window->cursor().shape(), Qt::WaitCursor);
  EXPECT_EQ(Widget<QLineEdit>("Edit2")->cursor().shape(), Qt::IBeamCursor);
}

// During a run with a stop button, the stop button alone keeps the arrow, and a command clicked
// meanwhile is not kept for minutes: it says why.
TEST_F(WindowRun, DuringARunOnlyTheStopButtonKeepsTheArrowAndOtherCommandsSayWhyNot) {
  PickBuilding();
  ASSERT_TRUE(Widget<QAbstractButton>("Button6")->isEnabled());
  bool looked = false;
  Qt::CursorShape windowShape = Qt::ArrowCursor;
  Qt::CursorShape stopShape = Qt::WaitCursor;
  shell.onProcessMessages = [&] {
    auto* stop = Widget<QAbstractButton>("Button10");
    if (looked || !stop->isEnabled()) return;
    looked = true;
    windowShape = window->cursor().shape();
    stopShape = stop->cursor().shape();
    QTest::mouseClick(Widget<QAbstractButton>("Button6"), Qt::LeftButton);
  };

  Click("Button3");

  EXPECT_TRUE(looked);
  EXPECT_EQ(windowShape, Qt::WaitCursor);
  EXPECT_EQ(stopShape, Qt::ArrowCursor);
  EXPECT_EQ(shell.messages, std::vector<std::string>{"Vorn2023: 「" + form->Button6.Caption +
                                                     "」: " + kBusyRunMessage});
  EXPECT_EQ(CountOn("POLYLINE", "VORN_TOUJI"), 0);
  EXPECT_FALSE(window->ShowsBusy());
}

TEST_F(WindowRun, ClosingTheWindowDuringARunStopsIt) {
  PickBuilding();
  const std::size_t before = host.Document().modelSpace.size();
  bool closed = false;
  window->OnClose([&] { closed = true; });
  shell.onProcessMessages = [&] {
    if (!closed) window->close();
  };

  Click("Button3");

  EXPECT_TRUE(closed);
  EXPECT_FALSE(form->RunningFlag);
  EXPECT_EQ(host.Document().modelSpace.size(), before);
}

TEST_F(WindowRun, TheTrueNorthPickMinimisesTheWindowAndShowsTheAngleAfterwards) {
  user.Angle(0.5);
  Click("SpeedButton1");
  // 0.5 rad in degrees, four decimals.
  EXPECT_EQ(Widget<QLineEdit>("Edit12")->text(), QStringLiteral("28.6479"));
  EXPECT_EQ(shell.windowStates, (std::vector<std::string>{"minimised", "restored"}));
  EXPECT_FALSE(window->isMinimized());
}

TEST_F(WindowRun, StatusLabelsAndGridColumnsShowTheirWholeText) {
  form->Label22.Caption = "ﾒｯｼｭｻｲｽﾞ : 39.2";
  form->Label2.Caption = "所要時間 : 0:00:17";
  form->StringGrid1.SetRowCount(3);
  form->StringGrid1.SetCell(1, 1, "-123456.789");
  form->StringGrid1.SetCell(5, 2, "91.23456789");
  window->Refresh();
  for (const char* name : {"Label22", "Label2"}) {
    auto* label = Widget<QLabel>(name);
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << name;
  }
  auto* grid = Widget<QTableWidget>("StringGrid1");
  for (const auto& [column, text] : {std::pair{1, "-123456.789"}, std::pair{5, "91.23456789"}}) {
    EXPECT_GT(grid->columnWidth(column),
              grid->fontMetrics().horizontalAdvance(QString::fromUtf8(text)))
        << column;
  }
}

TEST_F(WindowRun, ChoosingACityFillsTheLatitudeAndLongitudeBoxes) {
  auto* combo = Widget<QComboBox>("ComboBox1");
  ASSERT_GT(combo->count(), 1);
  ASSERT_EQ(combo->itemText(1), QStringLiteral("北海道,43°04′,141°21′"));
  combo->setCurrentIndex(1);
  emit combo->activated(1);
  EXPECT_EQ(Widget<QLineEdit>("Edit3")->text(), QStringLiteral("43"));
  EXPECT_EQ(Widget<QLineEdit>("Edit5")->text(), QStringLiteral("04"));
  EXPECT_EQ(Widget<QLineEdit>("Edit23")->text(), QStringLiteral("00"));
  EXPECT_EQ(Widget<QLineEdit>("Edit44")->text(), QStringLiteral("141.35"));
}

TEST_F(WindowRun, MessagesCarryTheApplicationTitle) {
  PickBuilding();
  Type("Edit11", "");  // an empty step is not a number
  Click("Button3");
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0].rfind("Vorn2023: ", 0), 0u) << shell.messages[0];
}

}  // namespace
}  // namespace vorn::testing
