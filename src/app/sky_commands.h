// What the sky-page commands share: the measurement point of a grid row and the projection
// parameters read from the boxes.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "app/main_form.h"
#include "sky/sky_projection.h"
#include "sky/sky_verdict.h"

namespace vorn {

// IDPOINT1 and MENTAKA from a row of StringGrid1 (MENTAKA keeps its value when the row's
// plane height is empty). Throws ConversionError when x or y is not a number.
void SetSkyPointFromRow(TForm1& form, int row);

// The projection of diagram type typ (0 A, 1 B) for IDPOINT1 and MENTAKA. Throws
// ConversionError for a box that is not a number.
SkyProjectionParameters ReadSkyProjection(TForm1& form, int typ);

// The planned building against the conforming one over the filled rows of StringGrid1, as the
// last recalculation with a conforming building left them, with the margin of Edit49; nothing
// without such a recalculation. Throws ConversionError when the margin is not a number.
std::optional<SkyVerdict> GridSkyVerdict(const TForm1& form);

// Each point's verdict into its row of StringGrid1, the overall one and the closest point into
// the labels, the verdict into the sky factors' results; nothing without a recalculation
// against a conforming building.
void JudgeSkyGrid(TForm1& form);

// The verdict in two lines, as the labels under the grid show it: "判定: OK（余裕 0.500）" and
// the closest point (empty without one).
std::pair<std::string, std::string> SkyVerdictLines(const SkyVerdict& verdict);

}  // namespace vorn
