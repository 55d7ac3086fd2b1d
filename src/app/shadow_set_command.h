// The parts of the shadow application set that go into the drawing: the marks of the times on
// the measurement lines and the shadow shape table, each inserted under one undo mark.
#pragma once

#include <optional>
#include <vector>

#include "geometry/records.h"
#include "geometry/run_outcome.h"

namespace vorn {

class TForm1;
struct LinePoint;
struct ShadowShapeTable;

// The marks on the check's layer, in the text height of every output.
RunOutcome DrawLineTimeMarks(TForm1& form, const std::vector<LinePoint>& points);

// The table on the hourly layer with its top left at `at`, or at a point the user picks when
// none is given (a cancelled pick ends it quietly, drawing nothing).
RunOutcome DrawShadowShapeTable(TForm1& form, const ShadowShapeTable& table,
                                std::optional<TAcadPoint> at);

}  // namespace vorn
