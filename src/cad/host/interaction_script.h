// The picks of the drawing host written in a text file, one answer a line in the order the
// commands ask, for a host that runs without a user (the automation server):
//
//   # the building, then the diagram's place
//   select-layer 建物              (the rest of the line is the layer's name)
//   select-handles 1F 20 21
//   select-window X,Y X,Y          select-crossing X,Y X,Y
//   point X,Y[,Z]                  insert X,Y[,Z]      (a block's placement)
//   angle DEGREES                  entity HANDLE [X,Y[,Z]]
//   cancel                         (Esc; also Enter ending a continuous pick)
//   exit                           (the program ends when this answer is asked for)
//   view X,Y X,Y                   (not an answer: the user has zoomed to that rectangle
//                                   before the program runs; window selections and "Last"
//                                   see only what lies in it)
//
// Blank lines and lines starting with '#' are skipped; numbers are in the C locale.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "cad/cad_interface.h"
#include "cad/host/scripted_interaction.h"

namespace vorn::cad::host {

struct InteractionScript {
  ScriptedInteraction answers;
  // How many requests are answered before the program is to end, when the script says so.
  std::optional<std::size_t> exitAfter;
  // The rectangle the user's screen shows, by two opposite corners; nullopt: the whole drawing.
  std::optional<std::pair<TAcadPoint, TAcadPoint>> view;
};

// Throws CadError "line N: ..." for a line that is not an answer.
InteractionScript ParseInteractionScript(std::string_view text);

}  // namespace vorn::cad::host
