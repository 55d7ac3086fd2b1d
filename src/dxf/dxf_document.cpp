/*
 * Builds R12 DXF text as an ordered list of string items and saves it in a chosen encoding.
 * Callers add AddFrameOpening, then entity records, then AddFrameClosing; the opening leaves the
 * ENTITIES section open for the records, and the closing ends it. Each entity helper opens its
 * record with kind and layer, then appends its groups as items. DxfNumber carries a number's
 * finished text, so a caller decides whether it appears in general format, with fixed decimals or
 * verbatim.
 */
#include "dxf/dxf_document.h"

#include <cstdio>
#include <fstream>
#include <system_error>

#include "base/file_replace.h"
#include "base/number_format.h"
#include "dxf/code_page.h"
#include "dxf/writer_support.h"

namespace vorn {

// Every item gets its own line end, the last included: items "a" and "b" give "a\r\nb\r\n", and an
// empty document gives "".
std::string DxfDocument::Text() const {
  std::string text;
  for (const auto& item : items_) {
    text += item;
    text += "\r\n";
  }
  return text;
}

void DxfDocument::SaveToFile(const std::filesystem::path& path, std::string_view encoding) const {
  // The whole text is converted before ReplaceFileContents is called, so a failed conversion
  // throws before the file is touched.
  ReplaceFileContents(path, Utf8ToEncoding(Text(), encoding));
}

void AddFrameOpening(DxfDocument& doc, bool withLineTypeTable) {
  // One item may hold several groups joined by CRLF; Text adds only the line end after the last.
  doc.Add("  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1009\r\n  0\r\nENDSEC");
  if (withLineTypeTable) {
    // The TABLE opened here is closed by the ENDTAB that AddLineTypeTable writes.
    doc.Add("  0\r\nSECTION\r\n  2\r\nTABLES\r\n  0\r\nTABLE");
    AddLineTypeTable(doc);
    doc.Add("  0\r\nENDSEC");
  }
  doc.Add("  0\r\nSECTION\r\n  2\r\nENTITIES");
}

// One LTYPE entry whose 73 count of 2 matches its two 49 lengths, a dash of 3.175 and a gap of
// -1.5875; their absolute sum, 4.7625, is the 40 pattern length.
void AddLineTypeTable(DxfDocument& doc) {
  doc.Add("  2\r\nLTYPE");
  doc.Add("  0\r\nLTYPE\r\n  2\r\nHIDDEN2\r\n 70\r\n     0");
  doc.Add("  3\r\nHidden (.5x) _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _");
  doc.Add(" 72\r\n    65\r\n 73\r\n     2");
  doc.Add(" 40\r\n4.7625\r\n 49\r\n3.175\r\n 49\r\n-1.5875");
  doc.Add("  0\r\nENDTAB");
}

void AddFrameClosing(DxfDocument& doc) { doc.Add("  0\r\nENDSEC\r\n  0\r\nEOF"); }

DxfNumber::DxfNumber(double value) : text_(FormatGeneral(value)) {}

DxfNumber DxfNumber::Fixed(double value, int decimals) {
  // Goes through Verbatim because the double constructor would apply the general format.
  return Verbatim(FormatFixed(value, decimals));
}

DxfNumber DxfNumber::Verbatim(std::string text) {
  DxfNumber number;
  number.text_ = std::move(text);
  return number;
}

DxfPoint DxfPlanePoint(DxfNumber x, DxfNumber y) {
  return {std::move(x), std::move(y), DxfNumber::Zero()};
}

std::string DxfGroup(int code, std::string_view value) {
  std::string item;
  dxf::AppendGroup(item, code, value);
  item.resize(item.size() - 2);  // the document puts the line end after every item itself
  return item;
}

std::string DxfGroup(int code, double value) { return DxfGroup(code, FormatGeneral(value)); }

std::string DxfGroup(int code, const DxfNumber& value) { return DxfGroup(code, value.Text()); }

namespace {

// An entity's first item: its kind and its layer.
void Open(DxfDocument& doc, std::string_view kind, std::string_view layer) {
  doc.Add(DxfGroup(0, kind) + "\r\n" + DxfGroup(8, layer));
}

void AddStyle(DxfDocument& doc, const DxfLineStyle& style) {
  // A lambda, so the same colour group can go before or after the line type; with no colour it
  // writes nothing.
  const auto colour = [&] {
    if (style.colour) doc.Add(DxfGroup(62, std::to_string(*style.colour)));
  };
  if (style.colourFirst) colour();
  if (style.hidden2) doc.Add(DxfGroup(6, "HIDDEN2"));
  if (!style.colourFirst) colour();
}

// The point's groups from `code` (10 or 11) on, one item each.
void AddPoint(DxfDocument& doc, int code, const DxfPoint& p) {
  doc.Add(DxfGroup(code, p.x));
  doc.Add(DxfGroup(code + 10, p.y));
  if (p.z) doc.Add(DxfGroup(code + 20, *p.z));
}

}  // namespace

void AddDxfLine(DxfDocument& doc, const DxfLine& line) {
  Open(doc, "LINE", line.layer);
  AddStyle(doc, line.style);
  AddPoint(doc, 10, line.start);
  AddPoint(doc, 11, line.end);
}

void AddDxfLine(DxfDocument& doc, std::string_view layer, const TAcadPoint& p1,
                const TAcadPoint& p2, const DxfLineStyle& style) {
  // The z of p1 and p2 is dropped for the plane's "0.0".
  AddDxfLine(doc,
             {std::string(layer), DxfPlanePoint(p1.x, p1.y), DxfPlanePoint(p2.x, p2.y), style});
}

void AddDxfPolyline(DxfDocument& doc, const DxfPolyline& polyline) {
  Open(doc, "POLYLINE", polyline.layer);
  AddStyle(doc, polyline.style);
  const DxfNumber zero = DxfNumber::Zero();
  const DxfNumber elevation = polyline.elevation ? DxfNumber(*polyline.elevation) : zero;
  // The header point's x and y are always "0.0"; only its z carries the elevation.
  doc.Add(DxfGroup(66, Int6(1)) + "\r\n" + DxfGroup(10, zero));
  doc.Add(DxfGroup(20, zero) + "\r\n" + DxfGroup(30, elevation));
  doc.Add(DxfGroup(70, Int6(polyline.closed ? 1 : 0)));
  const auto coordinate = [&](double value) {
    return polyline.vertexDecimals ? DxfNumber::Fixed(value, *polyline.vertexDecimals)
                                   : DxfNumber(value);
  };
  for (const auto& v : polyline.vertices) {
    // Each vertex repeats the polyline's layer but not its style, and has no z group.
    Open(doc, "VERTEX", polyline.layer);
    doc.Add(DxfGroup(10, coordinate(v.x)));
    doc.Add(DxfGroup(20, coordinate(v.y)));
    if (v.bulge) doc.Add(DxfGroup(42, *v.bulge));
  }
  // SEQEND is a bare 0 group with no layer.
  doc.Add(DxfGroup(0, "SEQEND"));
}

void AddDxfPolyline(DxfDocument& doc, std::string_view layer,
                    const std::vector<DxfVertex>& vertices, bool closed, const DxfLineStyle& style,
                    std::optional<double> elevation) {
  AddDxfPolyline(doc, {std::string(layer), vertices, closed, style, elevation, std::nullopt});
}

void AddDxfText(DxfDocument& doc, const DxfText& text) {
  using PointAt = DxfText::PointAt;
  const auto colour = [&] {
    if (text.colour) doc.Add(DxfGroup(62, std::to_string(*text.colour)));
  };
  // With kNowhere neither call matches, so the point is never written, while 72 and 73 still are.
  const auto alignmentPoint = [&](PointAt at) {
    if (text.alignment && text.alignmentPointAt == at) AddPoint(doc, 11, text.alignment->point);
  };
  Open(doc, "TEXT", text.layer);
  if (!text.colourAfterPosition) colour();
  AddPoint(doc, 10, text.position);
  if (text.colourAfterPosition) colour();
  alignmentPoint(PointAt::kAfterPosition);
  doc.Add(DxfGroup(40, text.height));
  doc.Add(DxfGroup(1, text.text));
  doc.Add(DxfGroup(41, text.widthFactor));
  if (text.rotationDegrees) doc.Add(DxfGroup(50, *text.rotationDegrees));
  if (text.alignment) {
    doc.Add(DxfGroup(72, std::to_string(text.alignment->horizontal)));
    doc.Add(DxfGroup(73, std::to_string(text.alignment->vertical)));
  }
  alignmentPoint(PointAt::kAfterJustification);
}

void AddDxfCircle(DxfDocument& doc, const DxfCircle& circle) {
  Open(doc, "CIRCLE", circle.layer);
  AddStyle(doc, circle.style);
  AddPoint(doc, 10, circle.centre);
  doc.Add(DxfGroup(40, circle.radius));
}

void AddDxfCircle(DxfDocument& doc, std::string_view layer, const TAcadPoint& centre,
                  double radius) {
  // A default style: no colour and no line type.
  AddDxfCircle(doc, {std::string(layer), centre, radius, {}});
}

}  // namespace vorn
