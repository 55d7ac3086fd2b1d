// The R12 DXF text the diagrams are written as: an ordered list of items, each followed by
// CRLF in the file, with the frame, the HIDDEN2 line-type table and the entity templates.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_replace.h"
#include "geometry/records.h"

namespace vorn {

// Saving a drawing fails the way replacing any file's contents does, so one catch serves both.
using DxfSaveError = FileSaveError;

class DxfDocument {
 public:
  void Add(std::string item) { items_.push_back(std::move(item)); }
  const std::vector<std::string>& Items() const { return items_; }

  // The file text in UTF-8: every item followed by "\r\n".
  std::string Text() const;

  // Writes the text in `encoding` to a temporary file beside `path` and renames it over
  // `path`, so a failed save never leaves half a file. Throws DxfSaveError or CodePageError.
  void SaveToFile(const std::filesystem::path& path, std::string_view encoding) const;

 private:
  std::vector<std::string> items_;
};

// The frame opening; without tables (the deemed boundary line) the TABLES section is left out.
void AddFrameOpening(DxfDocument& doc, bool withLineTypeTable = true);
void AddLineTypeTable(DxfDocument& doc);
void AddFrameClosing(DxfDocument& doc);

// A number as a group holds it: the general format, unless a diagram has always written that
// value with fixed decimals or as the user typed it.
class DxfNumber {
 public:
  DxfNumber(double value);  // NOLINT: most numbers are plain and convert implicitly
  static DxfNumber Fixed(double value, int decimals);
  // The text as it stands: a height as the user typed it, a width the tables always wrote so.
  static DxfNumber Verbatim(std::string text);
  // "0.0", the zero the R12 diagrams write for their plane.
  static DxfNumber Zero() { return Fixed(0.0, 1); }
  const std::string& Text() const { return text_; }

 private:
  DxfNumber() = default;
  std::string text_;
};

// A point as its groups hold it: x and y, and z where the entity is written with one.
struct DxfPoint {
  DxfPoint() : DxfPoint(TAcadPoint{}) {}
  DxfPoint(const TAcadPoint& p)  // NOLINT: a point converts implicitly
      : x(p.x), y(p.y), z(p.z) {}
  DxfPoint(DxfNumber px, DxfNumber py, std::optional<DxfNumber> pz = std::nullopt)
      : x(std::move(px)), y(std::move(py)), z(std::move(pz)) {}
  DxfNumber x, y;
  std::optional<DxfNumber> z;
};

// x and y, with the z the R12 diagrams write for points in their plane.
DxfPoint DxfPlanePoint(DxfNumber x, DxfNumber y);

// The optional groups after the layer.
struct DxfLineStyle {
  bool hidden2 = false;       // line type HIDDEN2
  std::optional<int> colour;  // colour number
  bool colourFirst = false;   // the colour before the line type, as the wall frame has it
};

struct DxfLine {
  std::string layer;
  DxfPoint start, end;
  DxfLineStyle style;
};

void AddDxfLine(DxfDocument& doc, const DxfLine& line);
// A line in the plane of the diagram: both ends at z "0.0", whatever their z.
void AddDxfLine(DxfDocument& doc, std::string_view layer, const TAcadPoint& p1,
                const TAcadPoint& p2, const DxfLineStyle& style = {});

struct DxfVertex {
  double x = 0.0;
  double y = 0.0;
  std::optional<double> bulge;  // written only when set
};

struct DxfPolyline {
  std::string layer;
  std::vector<DxfVertex> vertices;
  bool closed = false;
  DxfLineStyle style;
  std::optional<double> elevation;    // unset: the fixed "0.0"
  std::optional<int> vertexDecimals;  // vertices in fixed decimals instead of the general format
};

// The R12 polyline with its vertices and SEQEND.
void AddDxfPolyline(DxfDocument& doc, const DxfPolyline& polyline);
void AddDxfPolyline(DxfDocument& doc, std::string_view layer,
                    const std::vector<DxfVertex>& vertices, bool closed,
                    const DxfLineStyle& style = {}, std::optional<double> elevation = std::nullopt);

struct DxfText {
  std::string layer;
  DxfPoint position;
  DxfNumber height = 0.0;
  std::string text;
  std::optional<DxfNumber> rotationDegrees;
  struct Alignment {
    int horizontal = 0;  // 0 left, 1 centre, 2 right
    int vertical = 0;    // 0 baseline, 1 bottom, 2 middle, 3 top
    DxfPoint point;
  };
  std::optional<Alignment> alignment;
  std::optional<int> colour;
  DxfNumber widthFactor = DxfNumber::Fixed(0.8, 1);
  // Where the alignment point goes: after the justification (the labels), right after the
  // insertion point (the tables and the wall's time labels), or nowhere (justified texts whose
  // point the CAD takes from the insertion point).
  enum class PointAt { kAfterJustification, kAfterPosition, kNowhere };
  PointAt alignmentPointAt = PointAt::kAfterJustification;
  bool colourAfterPosition = false;  // as the wall isochrones' labels have it
};

// TEXT in the order: colour, position, [alignment point], height, text, width factor,
// [rotation], [justification, alignment point].
void AddDxfText(DxfDocument& doc, const DxfText& text);

struct DxfCircle {
  std::string layer;
  DxfPoint centre;
  DxfNumber radius = 0.0;
  DxfLineStyle style;
};

void AddDxfCircle(DxfDocument& doc, const DxfCircle& circle);
void AddDxfCircle(DxfDocument& doc, std::string_view layer, const TAcadPoint& centre,
                  double radius);

// One group as an item, as the drawing writers write groups, without the final line end.
std::string DxfGroup(int code, std::string_view value);
std::string DxfGroup(int code, double value);
std::string DxfGroup(int code, const DxfNumber& value);

}  // namespace vorn
