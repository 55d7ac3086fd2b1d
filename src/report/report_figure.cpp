#include "report/report_figure.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/number_format.h"
#include "cad/host/drawing_svg.h"

namespace vorn::report {
namespace {

using cad::host::DrawingScene;
using cad::host::SceneBox;

constexpr double kPi = 3.14159265358979323846;
// The picture's own pixels per printed millimetre; line widths and the smallest text size are
// given in them.
constexpr double kPxPerMm = 4.0;

bool Kept(const std::vector<bool>& keep, size_t entity) {
  return entity < keep.size() && keep[entity];
}

DrawingScene KeptScene(const DrawingScene& scene, const std::vector<bool>& keep) {
  DrawingScene kept;
  for (const auto& [kind, index] : scene.order) {
    switch (kind) {
      case DrawingScene::Kind::kStroke:
        if (Kept(keep, scene.strokes[index].entity)) kept.Add(scene.strokes[index]);
        break;
      case DrawingScene::Kind::kLabel:
        if (Kept(keep, scene.labels[index].entity)) kept.Add(scene.labels[index]);
        break;
      case DrawingScene::Kind::kMark:
        if (Kept(keep, scene.marks[index].entity)) kept.Add(scene.marks[index]);
        break;
    }
  }
  return kept;
}

// A view of the exact size the ratio gives the paper, about the focus's centre.
SceneBox ViewAt(const SceneBox& focus, double widthUnits, double heightUnits) {
  const double cx = (focus.minX + focus.maxX) / 2, cy = (focus.minY + focus.maxY) / 2;
  return {cx - widthUnits / 2, cy - heightUnits / 2, cx + widthUnits / 2, cy + heightUnits / 2};
}

std::string N(double v) { return FormatFixed(v, 1); }

// Overlay markup is written in the view box's y-down units: `p` drawing units per paper mm.
std::string NorthArrow(const SceneBox& view, double p, double northDegrees) {
  const double cx = view.maxX - 16 * p, cy = -view.maxY + 19 * p;
  const double a = northDegrees * kPi / 180.0;
  const double dx = std::cos(a), dy = -std::sin(a);   // north on the picture, y down
  const double nx = -dy, ny = dx;                     // across it
  const auto at = [&](double along, double across) {  // in paper millimetres
    return N(cx + p * (along * dx + across * nx)) + "," + N(cy + p * (along * dy + across * ny));
  };
  const std::string stroke = " stroke=\"#1d2430\" stroke-width=\"" + N(0.3 * p) + "\"";
  return "<g class=\"north-arrow\">\n<circle cx=\"" + N(cx) + "\" cy=\"" + N(cy) + "\" r=\"" +
         N(9 * p) + "\" fill=\"#ffffff\" fill-opacity=\"0.85\"" + stroke + "/>\n" +
         "<polygon points=\"" + at(8, 0) + " " + at(-6, 3.2) + " " + at(-3, 0) +
         "\" fill=\"#1d2430\"" + stroke + "/>\n" + "<polygon points=\"" + at(8, 0) + " " +
         at(-6, -3.2) + " " + at(-3, 0) + "\" fill=\"#ffffff\"" + stroke + "/>\n" + "<text x=\"" +
         N(cx + 13 * p * dx) + "\" y=\"" + N(cy + 13 * p * dy) + "\" font-size=\"" + N(4.5 * p) +
         "\" font-weight=\"bold\" text-anchor=\"middle\" dominant-baseline=\"central\" "
         "fill=\"#1d2430\">北</text>\n</g>\n";
}

std::string MetresText(double metres) { return FormatGeneral(metres) + "m"; }

std::string ScaleBar(const SceneBox& view, int ratio, double p, const std::string& paper) {
  const double metres = ScaleBarMetres(ratio, 60.0);
  const double length = metres * 1000.0;
  const double x0 = view.minX + 8 * p, y0 = -view.minY - 9 * p, h = 1.8 * p;
  const std::string font = "\" font-size=\"" + N(3.2 * p) + "\" fill=\"#1d2430\"";
  std::string out = "<g class=\"scale-bar\">\n<rect x=\"" + N(x0 - 3 * p) + "\" y=\"" +
                    N(y0 - 9 * p) + "\" width=\"" + N(length + 12 * p) + "\" height=\"" +
                    N(17 * p) + "\" fill=\"#ffffff\" fill-opacity=\"0.85\"/>\n";
  constexpr int kParts = 4;
  for (int i = 0; i < kParts; ++i) {
    out += "<rect x=\"" + N(x0 + length * i / kParts) + "\" y=\"" + N(y0) + "\" width=\"" +
           N(length / kParts) + "\" height=\"" + N(h) + "\" fill=\"" +
           (i % 2 == 0 ? "#1d2430" : "#ffffff") + "\" stroke=\"#1d2430\" stroke-width=\"" +
           N(0.25 * p) + "\"/>\n";
  }
  const std::array<std::pair<double, std::string>, 3> ticks{
      {{0.0, "0"}, {0.5, FormatGeneral(metres / 2)}, {1.0, MetresText(metres)}}};
  for (const auto& [share, text] : ticks) {
    out += "<text x=\"" + N(x0 + length * share) + "\" y=\"" + N(y0 + h + 4 * p) +
           "\" text-anchor=\"middle" + font + ">" + text + "</text>\n";
  }
  out += "<text x=\"" + N(x0) + "\" y=\"" + N(y0 - 2.5 * p) + font +
         " font-weight=\"bold\">縮尺 1/" + std::to_string(ratio) + "（" +
         cad::host::XmlText(paper) + "）</text>\n</g>\n";
  return out;
}

// Each note below and right of its point, clear of the mark's own name above it, on a white halo so
// that lines under it do not hide it.
std::string Notes(const std::vector<FigureNote>& notes, double p) {
  std::string out = "<g class=\"notes\" font-size=\"" + N(3.2 * p) +
                    "\" font-weight=\"bold\" fill=\"#1d2430\" stroke=\"#ffffff\" stroke-width=\"" +
                    N(0.9 * p) + "\" paint-order=\"stroke\" stroke-linejoin=\"round\">\n";
  for (const FigureNote& n : notes) {
    // A dot of its own, as points read from a file have no mark in the drawing.
    out += "<circle cx=\"" + N(n.at.x) + "\" cy=\"" + N(-n.at.y) + "\" r=\"" + N(0.7 * p) +
           "\" fill=\"#1d2430\" stroke=\"none\"/>\n";
    out += "<text x=\"" + N(n.at.x + 1.5 * p) + "\" y=\"" + N(-n.at.y + 4.5 * p) + "\">" +
           cad::host::XmlText(n.text) + "</text>\n";
  }
  return out + "</g>\n";
}

}  // namespace

int PlotRatio(double extentMm, double paperMm) {
  static constexpr std::array<double, 10> kMantissas{1, 1.2, 1.5, 2, 2.5, 3, 4, 5, 6, 8};
  const double needed = paperMm > 0 ? extentMm / paperMm : 0.0;
  for (double decade = 10; decade <= 1e7; decade *= 10) {
    for (const double m : kMantissas) {
      if (m * decade >= needed) return static_cast<int>(std::lround(m * decade));
    }
  }
  return static_cast<int>(1e8);
}

double ScaleBarMetres(int ratio, double maxPaperMm) {
  static constexpr std::array<double, 3> kSteps{1, 2, 5};
  double best = 0.1;
  for (double decade = 0.1; decade <= 1e6; decade *= 10) {
    for (const double s : kSteps) {
      if (s * decade * 1000.0 / ratio <= maxPaperMm) best = s * decade;
    }
  }
  return best;
}

SceneBox ExtentOf(const DrawingScene& scene, const std::vector<bool>& which) {
  return cad::host::SceneExtent(KeptScene(scene, which));
}

ReportTable TableOfDrawnTexts(std::string caption, const DrawingScene& scene,
                              const std::vector<bool>& which,
                              const std::function<bool(cad::host::ScenePoint)>& inside) {
  std::vector<const cad::host::SceneLabel*> texts;
  for (const auto& l : scene.labels) {
    if (Kept(which, l.entity) && !l.text.empty() && inside({l.glyphs.e, l.glyphs.f})) {
      texts.push_back(&l);
    }
  }
  // From the top, and from the left within a row.
  std::sort(texts.begin(), texts.end(), [](const auto* a, const auto* b) {
    return a->glyphs.f != b->glyphs.f ? a->glyphs.f > b->glyphs.f : a->glyphs.e < b->glyphs.e;
  });
  ReportTable table{std::move(caption), {}, {}};
  double rowY = 0.0;
  std::vector<const cad::host::SceneLabel*> row;
  const auto close = [&] {
    std::sort(row.begin(), row.end(),
              [](const auto* a, const auto* b) { return a->glyphs.e < b->glyphs.e; });
    auto& cells = table.rows.emplace_back();
    for (const auto* l : row) cells.push_back({l->text, false});
    row.clear();
  };
  for (const auto* l : texts) {
    if (!row.empty() && std::fabs(rowY - l->glyphs.f) > l->fontSize / 2) close();
    if (row.empty()) rowY = l->glyphs.f;
    row.push_back(l);
  }
  if (!row.empty()) close();
  return table;
}

Figure RenderFigure(const DrawingScene& scene, const std::vector<bool>& keep, SceneBox focus,
                    const FigureLayout& layout) {
  const DrawingScene kept = KeptScene(scene, keep);
  if (focus.Empty()) focus = cad::host::SceneExtent(kept);
  if (focus.Empty()) focus = SceneBox{0, 0, 10000, 10000};
  const double side = std::max(focus.maxX - focus.minX, focus.maxY - focus.minY);
  const double margin = std::max(side * layout.marginFraction, 1000.0);
  const double width = focus.maxX - focus.minX + 2 * margin;
  const double height = focus.maxY - focus.minY + 2 * margin;
  Figure figure;
  figure.ratio = std::max(PlotRatio(width, layout.paperWidthMm),
                          PlotRatio(height, layout.paperWidthMm * layout.aspect));
  const double p = figure.ratio;  // drawing units per paper millimetre
  figure.view = ViewAt(focus, layout.paperWidthMm * p, layout.paperWidthMm * layout.aspect * p);

  cad::host::SvgOptions options;
  options.widthPx = static_cast<int>(std::lround(layout.paperWidthMm * kPxPerMm));
  options.strokeWidthPx = 1.0;
  options.minLabelPx = layout.minTextMm * kPxPerMm;
  options.view = figure.view;
  options.xmlDeclaration = false;
  options.overlay = (layout.notes.empty() ? std::string() : Notes(layout.notes, p)) +
                    NorthArrow(figure.view, p, layout.northDegrees) +
                    ScaleBar(figure.view, figure.ratio, p, layout.paper);
  figure.svg = cad::host::RenderSceneSvg(kept, options);
  return figure;
}

}  // namespace vorn::report
