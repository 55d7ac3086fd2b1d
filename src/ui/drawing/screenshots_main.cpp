// vorn-screenshots: pictures of the desktop application for people to look at, made without a
// display: every page of the main window, and for each study of the building on the layer
// "建物" (hourly shadows, isochrones raster and traced, shadow times at points, a sky diagram
// with its tables, the shadow check, the buildable volume and the slope check on the site
// "敷地") the drawing window with its result and the main window after the run.
//
//   vorn-screenshots DRAWING.dxf FOLDER
//
// The program's settings are read and written beside the executable, as vorn's are: run a copy
// in a scratch folder (scripts/screenshots does).
#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "app/application.h"
#include "cad/cad_interface.h"
#include "cad/host/drawing_host.h"
#include "cad/host/scripted_interaction.h"
#include "ui/drawing/drawing_window.h"
#include "ui/drawing/qt_translations.h"
#include "ui/main_window.h"
#include "ui/pick_window.h"
#include "ui/qt_shell.h"

namespace {

class UnattendedShell final : public vorn::ui::QtShell {
 public:
  using QtShell::QtShell;
  void ShowMessage(std::string_view caption, std::string_view text) override {
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
                 static_cast<int>(text.size()), text.data());
  }
};

bool Save(QWidget& widget, const QDir& folder, const QString& name) {
  QApplication::processEvents();
  const QString path = folder.filePath(name);
  if (!widget.grab().save(path, "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  vorn::ui::InstallQtTranslations(application);
  const QStringList args = QApplication::arguments();
  if (args.size() != 3) {
    std::fprintf(stderr, "usage: vorn-screenshots DRAWING.dxf FOLDER\n");
    return 2;
  }
  const QDir folder(args[2]);
  if (!folder.exists()) {
    std::fprintf(stderr, "no folder %s\n", qPrintable(args[2]));
    return 2;
  }

  vorn::cad::host::ScriptedInteraction script;
  vorn::cad::host::DxfDrawingFiles files;
  vorn::cad::host::DrawingHost host(script, files);
  host.NewDrawing();
  UnattendedShell shell(
      std::filesystem::path(QCoreApplication::applicationFilePath().toStdU16String()));
  vorn::cad::SystemClock clock;
  vorn::VornApplication vorn(shell, vorn::CadEnvironment{host, host.Windows(), clock});

  QTemporaryDir scratch;
  QSettings drawingSettings(scratch.filePath("drawing.ini"), QSettings::IniFormat);
  vorn::ui::UnattendedDialogs dialogs;
  vorn::ui::DrawingWindow drawing(host, drawingSettings, &dialogs);
  drawing.resize(960, 660);
  drawing.show();
  if (!drawing.OpenFile(args[1])) return 1;
  vorn::ui::MainWindow window(vorn.MainForm());
  shell.SetMainWindow(&window, [&window] { window.Refresh(); });
  vorn::ui::ConnectPickWindow(shell, window, drawing);
  vorn::ui::ShowResultLayers(drawing, vorn.MainForm());
  window.show();

  bool saved = true;
  for (int page = 0; page < window.Pages()->count(); ++page) {
    window.Pages()->setCurrentIndex(page);
    saved = Save(window, folder, QStringLiteral("main-page-%1.png").arg(page + 1)) && saved;
  }

  // The building as a user picks it, by its layer; the picks and placements of the studies are
  // answered by the script too.
  vorn::TForm1& form = vorn.MainForm();
  script.SelectLayer("建物");
  host.SetInteraction(script);
  form.Button2Click();
  window.Refresh();
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (size_t i = 0; i < form.workspace.BuildingEdges.size(); ++i) {
    const auto& e = form.workspace.BuildingEdges[i];
    for (const vorn::TAcadPoint& p : {e.st, e.ed}) {
      minX = i == 0 ? p.x : std::min(minX, p.x), maxX = i == 0 ? p.x : std::max(maxX, p.x);
      minY = i == 0 ? p.y : std::min(minY, p.y), maxY = i == 0 ? p.y : std::max(maxY, p.y);
    }
  }
  const double w = maxX - minX, h = maxY - minY;

  // Each study on the drawing as it was before, its pictures, then undone.
  const auto study = [&](const QString& name, int page, const std::function<void()>& run) {
    window.Pages()->setCurrentIndex(page);
    form.PageControl1.ActivePageIndex = page;
    run();
    window.Refresh();
    drawing.Refresh();
    drawing.ZoomExtents();
    saved = Save(drawing, folder, QStringLiteral("drawing-window-%1.png").arg(name)) && saved;
    saved = Save(window, folder, QStringLiteral("main-after-%1.png").arg(name)) && saved;
    while (host.CanUndo()) host.Undo();
  };
  study(QStringLiteral("hourly"), 0, [&] { form.Button3Click(); });
  study(QStringLiteral("isochrones"), 1, [&] { form.Button6Click(); });
  // The traced lines of 精密 (追跡法), with the run's status line.
  study(QStringLiteral("isochrones-exact"), 1, [&] {
    form.CheckBox15.Checked = true;
    form.Button6Click();
    form.CheckBox15.Checked = false;
  });
  // North of the building, where its shadow falls and the times say something.
  study(QStringLiteral("points"), 2, [&] {
    script.Point({minX - 0.2 * w, maxY + 0.3 * h, 0})
        .Point({minX + 0.5 * w, maxY + 0.6 * h, 0})
        .Point({maxX + 0.2 * w, maxY + 0.9 * h, 0})
        .Cancel();
    form.Button21Click();
    form.Button15Click();
  });
  study(QStringLiteral("sky"), 3, [&] {
    form.RadioGroup2.SetItemIndex(1);
    form.RadioGroup2Click();
    script.Point({minX - 0.3 * w, minY - 0.5 * h, 0})
        .InsertionPoint({maxX + 2 * w, minY, 0})
        .InsertionPoint({maxX + 2 * w, minY - 2 * h, 0})
        .InsertionPoint({maxX + 4 * w, minY - 2 * h, 0});
    form.Button8Click();
  });
  // The regulation's studies on 設定２ and 斜線: the site on its layer "敷地", one front road
  // 6 m wide along the site's south side.
  const vorn::TAcadPoint road{50000, 10000, 0};
  form.Edit50.Text = "4,2.5";
  form.Edit51.Text = "6";
  study(QStringLiteral("shadow-check"), 6, [&] {
    script.SelectLayer("敷地").Point(road);
    form.Button29Click();
  });
  study(QStringLiteral("volume"), 6, [&] {
    script.SelectLayer("敷地").Point(road);
    form.Button31Click();
  });
  study(QStringLiteral("slopes"), 8, [&] {
    const auto& zones = form.ComboBox3.Items;
    const auto zone = std::find(zones.begin(), zones.end(), "第一種中高層住居専用地域");
    form.ComboBox3.ItemIndex = static_cast<int>(zone - zones.begin());
    form.ComboBox3.Text = *zone;
    form.Edit52.Text = "400";
    form.Edit53.Text = "6";
    script.SelectLayer("敷地").Point(road);
    form.Button30Click();
  });
  vorn.Close();
  return saved ? 0 : 1;
}
