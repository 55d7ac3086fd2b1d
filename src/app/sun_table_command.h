// The sun table drawn into the drawing: on the hourly diagram's layer, in the text height of
// every output, inserted exploded under one undo mark.
#pragma once

#include "geometry/run_outcome.h"

namespace vorn {

class TForm1;
struct SunTable;

// The table of the times first to last by step from the sun every shadow run reads, kept in
// the form's results as the one the later output reads.
const SunTable& MakeFormSunTable(TForm1& form, double first, double last, double step);

// The table with its upper-left corner at (x, y); a text height that is not a number refuses
// it before the CAD is touched.
RunOutcome DrawSunTable(TForm1& form, const SunTable& table, double x, double y);

}  // namespace vorn
