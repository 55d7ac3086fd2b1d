#include "cad/host/interaction_script.h"

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "base/number_format.h"
#include "cad/cad_interface.h"

namespace vorn::cad::host {
namespace {

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

std::vector<std::string> Words(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

class LineReader {
 public:
  LineReader(std::size_t number, std::string_view line) : number_(number), line_(line) {}

  [[noreturn]] void Fail(const std::string& why) const {
    throw CadError("line " + std::to_string(number_) + ": " + why + ": \"" + std::string(line_) +
                   "\"");
  }

  double Number(const std::string& word) const {
    const auto value = ParseNumber(word);
    if (!value) Fail("\"" + word + "\" is not a number");
    return *value;
  }

  // "X,Y" or "X,Y,Z".
  TAcadPoint Point(const std::string& word) const {
    std::vector<double> values;
    std::size_t start = 0;
    while (true) {
      const auto comma = word.find(',', start);
      values.push_back(Number(word.substr(start, comma - start)));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    if (values.size() < 2 || values.size() > 3) Fail("a point is X,Y or X,Y,Z");
    return {values[0], values[1], values.size() == 3 ? values[2] : 0.0};
  }

  void Count(const std::vector<std::string>& words, std::size_t least, std::size_t most) const {
    if (words.size() < least || words.size() > most) Fail("wrong number of values");
  }

 private:
  std::size_t number_;
  std::string_view line_;
};

void ReadAnswer(const LineReader& r, std::string_view line, InteractionScript& script) {
  const std::vector<std::string> words = Words(line);
  const std::string& verb = words[0];
  ScriptedInteraction& a = script.answers;
  if (verb == "select-layer") {
    const std::string_view layer = Trimmed(line.substr(verb.size()));
    if (layer.empty()) r.Fail("select-layer needs a layer name");
    a.SelectLayer(std::string(layer));
  } else if (verb == "select-handles") {
    r.Count(words, 2, words.size());
    a.SelectHandles({words.begin() + 1, words.end()});
  } else if (verb == "select-window" || verb == "select-crossing") {
    r.Count(words, 3, 3);
    if (verb == "select-window") {
      a.SelectWindow(r.Point(words[1]), r.Point(words[2]));
    } else {
      a.SelectCrossing(r.Point(words[1]), r.Point(words[2]));
    }
  } else if (verb == "point" || verb == "insert") {
    r.Count(words, 2, 2);
    if (verb == "point") {
      a.Point(r.Point(words[1]));
    } else {
      a.InsertionPoint(r.Point(words[1]));
    }
  } else if (verb == "angle") {
    r.Count(words, 2, 2);
    a.Angle(r.Number(words[1]) * std::numbers::pi / 180.0);
  } else if (verb == "entity") {
    r.Count(words, 2, 3);
    a.Entity(words[1], words.size() == 3 ? r.Point(words[2]) : TAcadPoint{});
  } else if (verb == "cancel") {
    r.Count(words, 1, 1);
    a.Cancel();
  } else if (verb == "view") {
    r.Count(words, 3, 3);
    if (script.view) r.Fail("the script sets the view twice");
    script.view = std::make_pair(r.Point(words[1]), r.Point(words[2]));
  } else if (verb == "exit") {
    r.Count(words, 1, 1);
    if (script.exitAfter) r.Fail("the script ends the program twice");
    script.exitAfter = a.Pending();
  } else {
    r.Fail("unknown answer \"" + verb + "\"");
  }
}

}  // namespace

InteractionScript ParseInteractionScript(std::string_view text) {
  InteractionScript script;
  std::size_t number = 0;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view raw = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++number;
    const std::string_view line = Trimmed(raw);
    if (line.empty() || line.front() == '#') continue;
    if (script.exitAfter) LineReader(number, line).Fail("nothing can follow exit");
    ReadAnswer(LineReader(number, line), line, script);
  }
  return script;
}

}  // namespace vorn::cad::host
