#include "compliance/line_times.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "base/number_format.h"
#include "compliance/relieved_boundary.h"

namespace vorn {

namespace {

constexpr double kReferenceSpacing = 100.0;  // drawing units
constexpr double kFastSpacing = 1000.0;
// Each form closes in on every local best of its samples this close to the best: a peak
// between two samples rises above them by less than the time changes over a sample's step,
// minutes over a metre only where a shadow's edge grazes the line.
constexpr int kNearBestReference = 120;
constexpr int kNearBestFast = 900;
constexpr std::size_t kMostCandidates = 32;
// Closing in: 21 samples across the window, the window then a tenth as wide, until its
// samples lie a hundredth of a millimetre apart.
constexpr int kHalfSamples = 10;
constexpr double kFinestWindow = 0.1;
// Two places along the line closer than this are one point.
constexpr double kSamePlace = 1e-6;

constexpr std::array<const char*, 7> kHeaders = {"点",       "X",        "Y",   "ライン",
                                                 "日影時間", "規制時間", "判定"};

std::vector<int> SecondsAt(const ExactDurations& exact, const std::vector<TAcadPoint>& points) {
  std::vector<int> seconds;
  for (double hours : exact.Fast(points)) seconds.push_back(DurationSeconds(hours));
  return seconds;
}

// The best place within `window` either side of s, closing in tenfold at a time.
LongestPoint CloseIn(const ExactDurations& exact, const LinePath& path, double s, double window) {
  LongestPoint best{s, path.At(s), 0};
  for (double w = window; w > kFinestWindow; w /= 10.0) {
    std::vector<double> places;
    std::vector<TAcadPoint> points;
    for (int j = -kHalfSamples; j <= kHalfSamples; ++j) {
      places.push_back(best.s + w * j / kHalfSamples);
      points.push_back(path.At(places.back()));
    }
    const std::vector<int> seconds = SecondsAt(exact, points);
    // Of equal times the one nearest the window's middle, so that a plateau holds still.
    std::size_t pick = kHalfSamples;
    for (std::size_t k = 0; k < seconds.size(); ++k) {
      const auto offset = [](std::size_t i) {
        return std::abs(static_cast<int>(i) - kHalfSamples);
      };
      if (seconds[k] > seconds[pick] || (seconds[k] == seconds[pick] && offset(k) < offset(pick))) {
        pick = k;
      }
    }
    best = {places[pick], points[pick], seconds[pick]};
  }
  best.s = std::fmod(std::fmod(best.s, path.Length()) + path.Length(), path.Length());
  return best;
}

// A stretch of samples worth closing in on: a local best (a plateau of equal samples as one)
// at least `floor`; its middle and how far either side of it to look.
struct Candidate {
  double s = 0.0;
  double window = 0.0;
  int seconds = 0;
};

// The local bests of the samples `step` apart, the highest first, at most kMostCandidates.
std::vector<Candidate> Candidates(const std::vector<int>& seconds, double step, int floor) {
  const std::size_t n = seconds.size();
  std::vector<Candidate> picked;
  std::size_t k = 0;
  // Start after a change, so that no plateau is split where the line closes.
  while (k < n && seconds[k] == seconds[(k + n - 1) % n]) ++k;
  if (k == n) return {{0.0, step * static_cast<double>(n), seconds[0]}};
  for (std::size_t done = 0; done < n;) {
    std::size_t run = 1;
    while (run < n && seconds[(k + run) % n] == seconds[k]) ++run;
    const int before = seconds[(k + n - 1) % n];
    const int after = seconds[(k + run) % n];
    if (seconds[k] >= floor && seconds[k] > before && seconds[k] > after) {
      const double middle = step * (static_cast<double>(k) + (static_cast<double>(run) - 1) / 2);
      picked.push_back({middle, step * (static_cast<double>(run) / 2 + 1), seconds[k]});
    }
    done += run;
    k = (k + run) % n;
  }
  std::stable_sort(picked.begin(), picked.end(),
                   [](const Candidate& a, const Candidate& b) { return a.seconds > b.seconds; });
  if (picked.size() > kMostCandidates) picked.resize(kMostCandidates);
  return picked;
}

std::string Row(const LinePoint& p) {
  return std::to_string(p.number) + "\t" + FormatFixed(p.at.x, 1) + "\t" + FormatFixed(p.at.y, 1) +
         "\t" + std::to_string(p.lineMetres) + "\t" + SecondsHMS(p.seconds) + "\t" +
         FormatGeneral(p.limitHours) + "\t" + (p.ok ? "OK" : "NG");
}

struct Place {
  double s = 0.0;
  bool vertex = false;
  bool longest = false;
};

// The vertices and the evenly spaced points of every span, in order along the line.
std::vector<Place> PitchPlaces(const LinePath& path, double pitch) {
  std::vector<Place> places;
  for (const LinePath::Span& span : path.Spans()) {
    const int steps = std::max(1, static_cast<int>(std::ceil(span.length / pitch - 1e-9)));
    for (int k = 0; k < steps; ++k) {
      places.push_back({span.start + span.length * k / steps, k == 0, false});
    }
  }
  return places;
}

std::vector<LinePoint> OneLine(const ExactDurations& exact, const LineCheck& line,
                               const LineTimesParameters& params) {
  const LinePath path(line.line);
  std::vector<Place> places = PitchPlaces(path, params.pitch);
  const LongestPoint longest = FindLongestOnLine(exact, path, params.search);
  const auto same = std::find_if(places.begin(), places.end(), [&](const Place& p) {
    return std::abs(p.s - longest.s) < kSamePlace;
  });
  if (same != places.end()) {
    same->longest = true;
  } else {
    places.insert(std::upper_bound(places.begin(), places.end(), longest.s,
                                   [](double s, const Place& p) { return s < p.s; }),
                  {longest.s, false, true});
  }
  std::vector<TAcadPoint> points;
  for (const Place& p : places) points.push_back(path.At(p.s));
  const std::vector<int> seconds = SecondsAt(exact, points);
  std::vector<LinePoint> listed;
  const auto metres = static_cast<int>(std::lround(line.distance / kUnitsPerMetre));
  for (std::size_t k = 0; k < places.size(); ++k) {
    LinePoint p;
    p.at = points[k];
    p.lineMetres = metres;
    p.seconds = seconds[k];
    p.limitHours = line.limitHours;
    p.ok = p.seconds < line.limitHours * 3600.0;
    p.vertex = places[k].vertex;
    p.longest = places[k].longest;
    listed.push_back(p);
  }
  // Should a listed point outlast the search's find, the longest mark goes to it.
  const auto most =
      std::max_element(listed.begin(), listed.end(), [](const auto& a, const auto& b) {
        return a.seconds < b.seconds || (a.seconds == b.seconds && !a.longest && b.longest);
      });
  for (LinePoint& p : listed) p.longest = &p == &*most;
  return listed;
}

}  // namespace

LinePath::LinePath(const std::vector<BulgeVertex>& line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    Piece piece;
    piece.a = line[i].pt;
    piece.b = line[(i + 1) % line.size()].pt;
    const double chord = std::hypot(piece.b.x - piece.a.x, piece.b.y - piece.a.y);
    const double bulge = line[i].bulge;
    double length = chord;
    if (bulge != 0.0 && chord > 0.0) {
      piece.arc = true;
      piece.sweep = 4.0 * std::atan(bulge);
      const double radius = chord / (2.0 * std::sin(piece.sweep / 2.0));
      const double ux = (piece.b.x - piece.a.x) / chord;
      const double uy = (piece.b.y - piece.a.y) / chord;
      const double back = radius * std::cos(piece.sweep / 2.0);
      piece.cx = (piece.a.x + piece.b.x) / 2.0 - uy * back;
      piece.cy = (piece.a.y + piece.b.y) / 2.0 + ux * back;
      piece.radius = std::abs(radius);
      piece.startAngle = std::atan2(piece.a.y - piece.cy, piece.a.x - piece.cx);
      length = piece.radius * std::abs(piece.sweep);
    }
    pieces_.push_back(piece);
    spans_.push_back({length_, length});
    length_ += length;
  }
}

TAcadPoint LinePath::At(double s) const {
  if (pieces_.empty()) return {};
  if (length_ > 0.0) s = std::fmod(std::fmod(s, length_) + length_, length_);
  // The last span that starts at or before s.
  const auto next = std::upper_bound(spans_.begin(), spans_.end(), s,
                                     [](double v, const Span& span) { return v < span.start; });
  const auto i = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, next - spans_.begin() - 1));
  const Piece& p = pieces_[i];
  const double u = spans_[i].length > 0.0 ? (s - spans_[i].start) / spans_[i].length : 0.0;
  if (!p.arc) return {p.a.x + u * (p.b.x - p.a.x), p.a.y + u * (p.b.y - p.a.y), 0.0};
  const double angle = p.startAngle + p.sweep * u;
  return {p.cx + p.radius * std::cos(angle), p.cy + p.radius * std::sin(angle), 0.0};
}

int DurationSeconds(double hours) { return static_cast<int>(std::lround(hours * 3600.0)); }

LongestPoint FindLongestOnLine(const ExactDurations& exact, const LinePath& path,
                               LineSearch search) {
  const double spacing = search == LineSearch::kReference ? kReferenceSpacing : kFastSpacing;
  const int n = std::max(1, static_cast<int>(std::ceil(path.Length() / spacing)));
  const double step = path.Length() / n;
  std::vector<TAcadPoint> points;
  for (int k = 0; k < n; ++k) points.push_back(path.At(step * k));
  const std::vector<int> seconds = SecondsAt(exact, points);
  const int best = *std::max_element(seconds.begin(), seconds.end());
  const int near = search == LineSearch::kReference ? kNearBestReference : kNearBestFast;
  LongestPoint longest{0.0, points[0], seconds[0]};
  for (const Candidate& c : Candidates(seconds, step, best - near)) {
    const LongestPoint found = CloseIn(exact, path, c.s, c.window);
    if (found.seconds > longest.seconds) longest = found;
  }
  return longest;
}

std::vector<LinePoint> LineTimes(const ExactDurations& exact, const ShadowCheckResult& result,
                                 const LineTimesParameters& params) {
  std::vector<LinePoint> points;
  for (const LineCheck& line : result.lines) {
    for (LinePoint& p : OneLine(exact, line, params)) {
      p.number = static_cast<int>(points.size()) + 1;
      points.push_back(p);
    }
  }
  return points;
}

std::string SecondsHMS(int seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

std::string SecondsHM(int seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d", seconds / 3600, seconds / 60 % 60);
  return text;
}

std::string LineTimesText(const std::vector<LinePoint>& points) {
  std::string text;
  for (std::size_t i = 0; i < kHeaders.size(); ++i)
    text += (i == 0 ? "" : "\t") + std::string(kHeaders[i]);
  text += "\n";
  for (const LinePoint& p : points) text += Row(p) + "\n";
  return text;
}

void AppendLineTimeMarks(DxfDocument& doc, const std::vector<LinePoint>& points,
                         const std::string& layer, double textHeight) {
  for (const LinePoint& p : points) {
    AddDxfCircle(doc, layer, p.at, 0.3 * textHeight);
    DxfText text;
    text.layer = layer;
    text.position = TAcadPoint{p.at.x + 0.5 * textHeight, p.at.y + 0.3 * textHeight, 0.0};
    text.height = textHeight;
    text.text = SecondsHM(p.seconds);
    AddDxfText(doc, text);
  }
}

}  // namespace vorn
