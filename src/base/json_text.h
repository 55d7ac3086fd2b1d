// The JSON reports' text: a document built as nlohmann::ordered_json (members keep the order
// they were added in), laid out as the reports have always been written: ", " between members
// and elements, ": " after a key, strings escaped by the library, and numbers through the
// project's locale-independent number formatter.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace vorn {

using JsonValue = nlohmann::ordered_json;

struct JsonLayout {
  // Keys whose number, or every number in the array they hold, is written with this many
  // decimals; a number under any other key is written in the general format.
  std::vector<std::pair<std::string, int>> fixedDecimals;
  // Keys of arrays laid out one element to a line: the key starts a line of its own, one
  // blank in, and each element a line, two blanks in.
  std::vector<std::string> listedOnLines;
};

// The document's text on one line (but for the listed arrays), with no line end after it.
// Text that is not UTF-8 is written with U+FFFD in place of the bytes that are not.
std::string JsonText(const JsonValue& document, const JsonLayout& layout);

}  // namespace vorn
