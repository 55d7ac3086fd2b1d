/*
 * Cuts a region, given as even-odd loops, by a closed check line and rebuilds the part outside the
 * line as closed loops, then sorts loops into outer parts with holes. RegionBeyond finds every
 * crossing of a region side with a line side and splits both sets of loops there through CutLoop.
 * It keeps the region pieces outside the line and the line pieces inside the region, then chains
 * them end to start by crossing id. GroupLoops tells outer loops from holes by the sign of
 * SignedArea.
 */
#include "compliance/exact_overreach.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace vorn {

namespace {

// Even-odd ray cast from (x, y) toward +x. The half-open test on y counts a vertex lying on the
// ray once, and it also ensures b.y differs from a.y before the division.
bool InsideLoop(const Loop& loop, double x, double y) {
  bool in = false;
  for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
    const TAcadPoint& a = loop[i];
    const TAcadPoint& b = loop[j];
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

// The point is inside when an odd number of loops contain it, so a loop lying within another acts
// as a hole.
bool InsideRegion(const std::vector<Loop>& region, double x, double y) {
  bool in = false;
  for (const Loop& loop : region) in = in != InsideLoop(loop, x, y);
  return in;
}

struct Crossing {
  TAcadPoint at;
};

// Where a loop is cut: after vertex `index`, at `along` of the way to the next vertex.
struct Cut {
  std::size_t index;
  double along;
  int crossing;
};

struct Piece {
  Loop points;
  int from = -1, to = -1;  // crossings
};

// The pieces of a closed loop between its cuts, each with the crossings at its ends.
std::vector<Piece> CutLoop(const Loop& loop, std::vector<Cut> cuts,
                           const std::vector<Crossing>& crossings) {
  // Sorting by segment, then by fraction, puts the cuts in walking order, so each piece runs from
  // one cut to the next and the last piece wraps round to the first.
  std::sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) {
    return a.index != b.index ? a.index < b.index : a.along < b.along;
  });
  std::vector<Piece> pieces;
  const std::size_t n = loop.size();
  for (std::size_t c = 0; c < cuts.size(); ++c) {
    const Cut& from = cuts[c];
    const Cut& to = cuts[(c + 1) % cuts.size()];
    Piece piece;
    piece.from = from.crossing;
    piece.to = to.crossing;
    piece.points.push_back(crossings[static_cast<std::size_t>(from.crossing)].at);
    // The vertices after `from` up to and including `to`'s segment start, going round.
    std::size_t i = (from.index + 1) % n;
    // When the next cut lies further along the same segment, the piece is only the stretch between
    // the two crossings, with no vertices. With a single cut, the piece goes the whole way round
    // back to it.
    const bool sameSegmentAhead =
        to.index == from.index && to.along > from.along && cuts.size() > 1;
    if (!sameSegmentAhead) {
      for (std::size_t steps = 0; steps < n; ++steps) {
        piece.points.push_back(loop[i]);
        if (i == to.index) break;
        i = (i + 1) % n;
      }
    }
    piece.points.push_back(crossings[static_cast<std::size_t>(to.crossing)].at);
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

// Gives a point on the piece's first segment, from its starting crossing to the next point, which
// shows which side of the other boundary the piece runs on.
TAcadPoint Middle(const Piece& p) {
  const TAcadPoint& a = p.points[0];
  const TAcadPoint& b = p.points[1];
  return {0.5 * (a.x + b.x), 0.5 * (a.y + b.y), 0.0};
}

}  // namespace

// Positive for a counter-clockwise loop: for the unit square (0,0),(1,0),(1,1),(0,1) the terms sum
// to 2, giving 1.
double SignedArea(const Loop& loop) {
  double twice = 0.0;
  for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
    twice += (loop[j].x - loop[i].x) * (loop[j].y + loop[i].y);
  }
  return 0.5 * twice;
}

std::vector<Loop> RegionBeyond(const std::vector<Loop>& region, const Loop& line) {
  std::vector<Crossing> crossings;
  std::vector<std::vector<Cut>> regionCuts(region.size());
  std::vector<Cut> lineCuts;
  const std::size_t m = line.size();
  for (std::size_t k = 0; k < region.size(); ++k) {
    const Loop& loop = region[k];
    for (std::size_t i = 0; i < loop.size(); ++i) {
      const TAcadPoint& a = loop[i];
      const TAcadPoint& b = loop[(i + 1) % loop.size()];
      for (std::size_t j = 0; j < m; ++j) {
        const TAcadPoint& c = line[j];
        const TAcadPoint& d = line[(j + 1) % m];
        if (std::max(a.x, b.x) < std::min(c.x, d.x) || std::max(c.x, d.x) < std::min(a.x, b.x) ||
            std::max(a.y, b.y) < std::min(c.y, d.y) || std::max(c.y, d.y) < std::min(a.y, b.y)) {
          continue;
        }
        const double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
        const double den = rx * sy - ry * sx;
        if (den == 0.0) continue;
        const double t = ((c.x - a.x) * sy - (c.y - a.y) * sx) / den;
        const double u = ((c.x - a.x) * ry - (c.y - a.y) * rx) / den;
        // Half-open parameter ranges give a crossing that falls on a shared vertex to only one of
        // the two sides meeting there.
        if (t < 0.0 || t >= 1.0 || u < 0.0 || u >= 1.0) continue;
        const int id = static_cast<int>(crossings.size());
        crossings.push_back({{a.x + t * rx, a.y + t * ry, 0.0}});
        regionCuts[k].push_back({i, t, id});
        lineCuts.push_back({j, u, id});
      }
    }
  }

  std::vector<Loop> out;
  std::vector<Piece> kept;
  for (std::size_t k = 0; k < region.size(); ++k) {
    const Loop& loop = region[k];
    if (loop.size() < 3) continue;
    // An uncut loop lies wholly on one side of the line, so its first vertex decides whether it is
    // kept.
    if (regionCuts[k].empty()) {
      if (!InsideLoop(line, loop[0].x, loop[0].y)) out.push_back(loop);
      continue;
    }
    for (Piece& p : CutLoop(loop, regionCuts[k], crossings)) {
      const TAcadPoint mid = Middle(p);
      if (!InsideLoop(line, mid.x, mid.y)) kept.push_back(std::move(p));
    }
  }
  if (lineCuts.empty()) {
    // The line lies wholly in the region or wholly out of it: a hole, or nothing.
    if (!line.empty() && InsideRegion(region, line[0].x, line[0].y)) {
      // Reversed, the line becomes a clockwise hole in the region.
      out.emplace_back(line.rbegin(), line.rend());
    }
  } else {
    for (Piece& p : CutLoop(line, lineCuts, crossings)) {
      const TAcadPoint mid = Middle(p);
      if (!InsideRegion(region, mid.x, mid.y)) continue;
      // The region beyond the line lies on the line's right: walked backward, on the left.
      std::reverse(p.points.begin(), p.points.end());
      std::swap(p.from, p.to);
      kept.push_back(std::move(p));
    }
  }

  // Each kept piece ends at the crossing where another starts, and following these links closes
  // each loop. A missing link ends the loop where it stands.
  std::map<int, std::size_t> startingAt;
  for (std::size_t i = 0; i < kept.size(); ++i) startingAt[kept[i].from] = i;
  std::vector<bool> used(kept.size(), false);
  for (std::size_t first = 0; first < kept.size(); ++first) {
    if (used[first]) continue;
    Loop loop;
    std::size_t i = first;
    while (!used[i]) {
      used[i] = true;
      const Piece& p = kept[i];
      // The piece's last point is the next piece's first crossing, so it is left out to avoid
      // doubling it.
      loop.insert(loop.end(), p.points.begin(), p.points.end() - 1);
      const auto next = startingAt.find(p.to);
      if (next == startingAt.end()) break;
      i = next->second;
    }
    if (loop.size() >= 3) out.push_back(std::move(loop));
  }
  return out;
}

std::vector<LoopPart> GroupLoops(const std::vector<Loop>& loops) {
  std::vector<LoopPart> parts;
  for (const Loop& loop : loops) {
    if (SignedArea(loop) > 0.0) parts.push_back({loop, {}, SignedArea(loop)});
  }
  for (const Loop& loop : loops) {
    const double area = SignedArea(loop);
    // Zero-area loops are neither outers nor holes and are dropped. A hole with no outer round its
    // first vertex is dropped too.
    if (area >= 0.0) continue;
    // A hole belongs to the smallest outer loop round it.
    LoopPart* owner = nullptr;
    for (LoopPart& part : parts) {
      if (InsideLoop(part.outer, loop[0].x, loop[0].y) &&
          (owner == nullptr || part.area < owner->area)) {
        owner = &part;
      }
    }
    if (owner == nullptr) continue;
    owner->holes.push_back(loop);
  }
  for (LoopPart& part : parts) {
    // Hole areas are negative, so adding them leaves the part's net area.
    for (const Loop& hole : part.holes) part.area += SignedArea(hole);
  }
  return parts;
}

}  // namespace vorn
