#include "cli/batch_options.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "app/main_form.h"
#include "app/number_box.h"
#include "app/settings_file.h"
#include "cli/batch_commands.h"
#include "compliance/slopes.h"
#include "geometry/sun_position.h"

namespace vorn::cli {

namespace {

bool IsNumber(const std::string& text) { return ParseDouble(text).has_value(); }

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t pos; (pos = text.find(separator, start)) != std::string::npos; start = pos + 1) {
    parts.push_back(text.substr(start, pos - start));
  }
  parts.push_back(text.substr(start));
  return parts;
}

// "Section.Key=Value".
std::optional<SettingOverride> ParseSet(const std::string& text) {
  const std::size_t dot = text.find('.');
  const std::size_t equals = text.find('=');
  if (dot == std::string::npos || equals == std::string::npos || dot == 0 || equals < dot + 2) {
    return std::nullopt;
  }
  return SettingOverride{text.substr(0, dot), text.substr(dot + 1, equals - dot - 1),
                         text.substr(equals + 1)};
}

// "D", "D:M" or "D:M:S".
std::optional<std::vector<SettingOverride>> ParseLatitude(const std::string& text) {
  const std::vector<std::string> parts = Split(text, ':');
  if (parts.size() > 3) return std::nullopt;
  std::vector<SettingOverride> keys;
  const char* names[] = {"ido1", "ido2", "ido3"};
  double degrees = 0.0;
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string value = i < parts.size() ? parts[i] : "0";
    const std::optional<double> number = ParseDouble(value);
    if (!number) return std::nullopt;
    degrees += *number / std::pow(60.0, static_cast<double>(i));
    keys.push_back({"Common", names[i], value});
  }
  // Beyond the pole there is no place to draw the shadows of.
  if (!(std::abs(degrees) <= 90.0)) return std::nullopt;
  return keys;
}

std::optional<std::vector<SettingOverride>> ParseSeason(const std::string& text) {
  static const std::map<std::string, std::string> kSeasons = {
      {"winter", "0"}, {"equinox", "1"}, {"summer", "2"}};
  const auto it = kSeasons.find(text);
  if (it == kSeasons.end()) return std::nullopt;
  return std::vector<SettingOverride>{{"Common", "kisetsu", it->second}};
}

// A real day "YYYY-MM-DD": the fourth season item with that date.
std::optional<std::vector<SettingOverride>> ParseDate(const std::string& text) {
  if (!ParseCivilDate(text)) return std::nullopt;
  return std::vector<SettingOverride>{{"Common", "kisetsu", std::to_string(kDateItem)},
                                      {"Common", "hiduke", text}};
}

// Degrees east, -180 to 180.
std::optional<std::vector<SettingOverride>> Longitude(const std::string& text, const char* key) {
  if (!ParseLongitude(text)) return std::nullopt;
  return std::vector<SettingOverride>{{"Common", key, text}};
}

// "FROM-TO" or "FROM-TO/STEP".
std::optional<std::vector<SettingOverride>> ParseHours(const std::string& text) {
  const std::vector<std::string> byStep = Split(text, '/');
  if (byStep.size() > 2) return std::nullopt;
  const std::vector<std::string> range = Split(byStep[0], '-');
  if (range.size() != 2 || !IsNumber(range[0]) || !IsNumber(range[1])) return std::nullopt;
  std::vector<SettingOverride> keys = {{"Jikoku", "kaishi", range[0]},
                                       {"Jikoku", "owari", range[1]}};
  if (byStep.size() == 2) {
    if (!IsNumber(byStep[1])) return std::nullopt;
    keys.push_back({"Jikoku", "kankaku", byStep[1]});
  }
  return keys;
}

// "1.5,2.5,4.0": ticks exactly those of the fourteen isochrone levels 1.5 ... 8.0 hours.
std::optional<std::vector<SettingOverride>> ParseLevels(const std::string& text) {
  std::vector<bool> ticked(14, false);
  for (const std::string& part : Split(text, ',')) {
    const std::optional<double> hours = ParseDouble(part);
    if (!hours) return std::nullopt;
    const double index = (*hours - 1.5) / 0.5;
    if (!(index >= 0 && index <= 13) || index != static_cast<int>(index)) return std::nullopt;
    ticked[static_cast<int>(index)] = true;
  }
  std::vector<SettingOverride> keys;
  for (std::size_t i = 0; i < ticked.size(); ++i) {
    keys.push_back({"Touji", "chk" + std::to_string(i), ticked[i] ? "1" : "0"});
  }
  return keys;
}

std::optional<std::vector<SettingOverride>> OneNumber(const std::string& text, const char* section,
                                                      const char* key) {
  if (!IsNumber(text)) return std::nullopt;
  return std::vector<SettingOverride>{{section, key, text}};
}

// "H,V": whole degrees of turn and tilt.
std::optional<std::pair<int, int>> ParseView(const std::string& text) {
  const std::vector<std::string> parts = Split(text, ',');
  if (parts.size() != 2) return std::nullopt;
  int degrees[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    const std::optional<double> v = ParseDouble(parts[i]);
    if (!v || *v != std::trunc(*v) || *v < 0.0 || *v > 360.0) return std::nullopt;
    degrees[i] = static_cast<int>(*v);
  }
  return std::make_pair(degrees[0], degrees[1]);
}

using Shortcut = std::function<std::optional<std::vector<SettingOverride>>(const std::string&)>;

const std::map<std::string, std::pair<Shortcut, const char*>>& Shortcuts() {
  static const std::map<std::string, std::pair<Shortcut, const char*>> kShortcuts = {
      {"--lat", {ParseLatitude, "D[:M[:S]] with numbers, at most 90 degrees"}},
      {"--north",
       {[](const std::string& t) { return OneNumber(t, "Common", "makita"); },
        "degrees counter-clockwise from +x"}},
      {"--season", {ParseSeason, "winter, equinox or summer"}},
      {"--date", {ParseDate, "a day YYYY-MM-DD from 1901-01-01 to 2099-12-31"}},
      {"--longitude",
       {[](const std::string& t) { return Longitude(t, "keido"); },
        "degrees east from -180 to 180"}},
      {"--meridian",
       {[](const std::string& t) { return Longitude(t, "sigosen"); },
        "degrees east from -180 to 180"}},
      {"--plane",
       {[](const std::string& t) { return OneNumber(t, "Common", "takasa"); }, "metres"}},
      {"--hours", {ParseHours, "FROM-TO or FROM-TO/STEP in decimal hours"}},
      {"--levels", {ParseLevels, "half hours from 1.5 to 8.0, e.g. 1.5,2.5,4.0"}},
  };
  return kShortcuts;
}

bool TakesValue(const std::string& option) {
  static const std::vector<std::string> kWithValue = {
      "-o", "--settings", "--set", "--building-layer", "--building-handle", "--work-dir", "--svg",
      "--dump-settings", "--html",
      // the answers of the commands' picks and placements
      "--points", "--points-layer", "--report", "--type", "--at", "--point", "--table-at",
      "--position-table-at", "--site-layer", "--site-handle", "--wall-handle", "--wall-layer",
      "--view", "--footprint", "--png", "--limits", "--period", "--road", "--line", "--rule",
      "--pitch", "--road-width", "--class", "--prefix", "--conforming-layer", "--margin",
      "--verdict", "--zone", "--far", "--road-level", "--adjacent-slope", "--road-slope",
      "--absolute-height", "--probe", "--window"};
  return Shortcuts().count(option) > 0 ||
         std::find(kWithValue.begin(), kWithValue.end(), option) != kWithValue.end();
}

bool Runs(const BatchOptions& o, const std::string& command) {
  return std::find(o.commands.begin(), o.commands.end(), command) != o.commands.end();
}

// The options of sky-points and of the verdict; "-" when `option` is none of them.
std::string ApplySkyPointOption(BatchOptions& o, const std::string& option,
                                const std::string& value) {
  BatchOptions::SkyPoints& s = o.skyPoints;
  const auto positive = [&](std::string& into) -> std::string {
    const std::optional<double> v = ParseDouble(value);
    if (!v || !(*v > 0))
      return option + " expects a positive number of metres, not \"" + value + "\"";
    into = value;
    return {};
  };
  if (option == "--line") {
    s.line.clear();
    for (const std::string& part : Split(value, ',')) {
      if (const auto v = ParseDouble(part)) s.line.push_back(*v);
    }
    if (s.line.size() != 4 || Split(value, ',').size() != 4) {
      return "--line expects X1,Y1,X2,Y2 with numbers, not \"" + value + "\"";
    }
  } else if (option == "--rule") {
    if (value != "road" && value != "adjacent" && value != "north") {
      return "--rule expects road, adjacent or north, not \"" + value + "\"";
    }
    s.rule = value;
  } else if (option == "--class") {
    static const std::map<std::string, int> kClasses = {
        {"residential", 1}, {"other", 2}, {"1", 1}, {"2", 2}};
    const auto it = kClasses.find(value);
    if (it == kClasses.end())
      return "--class expects residential, other, 1 or 2, not \"" + value + "\"";
    s.zoneClass = it->second;
  } else if (option == "--pitch") {
    return positive(s.pitch);
  } else if (option == "--road-width") {
    return positive(s.roadWidth);
  } else if (option == "--prefix") {
    s.prefix = value;
  } else if (option == "--conforming-layer") {
    o.conformingLayer = value;
  } else if (option == "--margin") {
    const std::optional<double> v = ParseDouble(value);
    if (!v || *v < 0) return "--margin expects points, 0 or more, not \"" + value + "\"";
    o.margin = value;
  } else if (option == "--verdict") {
    o.verdictFile = value;
  } else {
    return "-";
  }
  return {};
}

// The line and one rule for sky-points; a conforming building for the verdict.
std::string CheckSkyPointOptions(const BatchOptions& o) {
  const BatchOptions::SkyPoints& s = o.skyPoints;
  if (Runs(o, "sky-points")) {
    if (s.line.empty()) return "sky-points needs --line X1,Y1,X2,Y2";
    if (s.rule.empty() == s.pitch.empty()) {
      return "sky-points needs either --pitch METRES or --rule road|adjacent|north";
    }
    if (s.rule == "road" && s.roadWidth.empty()) return "sky-points --rule road needs --road-width";
    if (s.rule == "adjacent" && s.zoneClass == 0) {
      return "sky-points --rule adjacent needs --class residential|other";
    }
    if (s.rule == "north" && s.zoneClass == 0) return "sky-points --rule north needs --class 1|2";
  }
  if (!o.conformingLayer.empty() && o.buildingLayers.empty() && o.buildingHandles.empty()) {
    return "--conforming-layer needs the planned building named by --building-layer";
  }
  if (!o.verdictFile.empty() && o.conformingLayer.empty()) {
    return "--verdict and --margin compare with the building of --conforming-layer";
  }
  // slopes makes its own conforming buildings.
  if (!o.margin.empty() && o.conformingLayer.empty() && !Runs(o, "slopes")) {
    return "--verdict and --margin compare with the building of --conforming-layer";
  }
  return {};
}

// The options of slopes; "-" when `option` is none of them.
std::string ApplySlopeOption(BatchOptions& o, const std::string& option, const std::string& value) {
  BatchOptions::Slopes& s = o.slopes;
  const std::optional<double> number = ParseDouble(value);
  if (option == "--zone") {
    if (FindSlopeZone(value) == nullptr) {
      std::string names;
      for (const SlopeZone& zone : SlopeZoneTable())
        names += (names.empty() ? "" : ", ") + zone.name;
      return "--zone expects one of " + names + ", not \"" + value + "\"";
    }
    s.zone = value;
  } else if (option == "--far") {
    if (!number || !(*number > 0.0 && *number < 10000.0)) {
      return "--far expects the designated floor area ratio in percent above 0, not \"" + value +
             "\"";
    }
    s.farPercent = number;
  } else if (option == "--road-level") {
    if (!number || !(std::abs(*number) <= 1000.0)) {
      return "--road-level expects a height in metres, not \"" + value + "\"";
    }
    s.roadLevel = *number;
  } else if (option == "--adjacent-slope") {
    if (value != "2.5" && value != "1.25") {
      return "--adjacent-slope expects 2.5 (or 1.25), not \"" + value + "\"";
    }
    s.adjacent25 = value == "2.5";
  } else if (option == "--road-slope") {
    if (value != "1.25" && value != "1.5") {
      return "--road-slope expects 1.25 or 1.5, not \"" + value + "\"";
    }
    s.roadSlope = number;
  } else if (option == "--absolute-height") {
    if (value != "10" && value != "12") {
      return "--absolute-height expects 10 or 12, not \"" + value + "\"";
    }
    s.absoluteHeight = number;
  } else if (option == "--probe") {
    const std::vector<std::string> xy = Split(value, ',');
    if (xy.size() != 2 || !IsNumber(xy[0]) || !IsNumber(xy[1])) {
      return "--probe expects X,Y with numbers, not \"" + value + "\"";
    }
    s.probes.push_back({*ParseDouble(xy[0]), *ParseDouble(xy[1])});
  } else {
    return "-";
  }
  s.given.push_back(option);
  return {};
}

// The slope options without the slopes command, and the width beyond a road, which is a slope
// value only.
std::string CheckSlopeOptions(const BatchOptions& o) {
  const BatchOptions::Slopes& s = o.slopes;
  const bool runs = Runs(o, "slopes");
  // The volume takes the slope limits of the same options, when a zone is given.
  const bool volume = Runs(o, "volume");
  if (!runs && !volume && !s.given.empty()) {
    return s.given.front() + " is an option of the slopes command";
  }
  if (volume && !runs && !s.zone.empty() && !s.farPercent) {
    return "volume with --zone needs --far PERCENT (the designated floor area ratio)";
  }
  const bool beyond = std::any_of(o.roads.begin(), o.roads.end(),
                                  [](const BatchOptions::Road& r) { return r.beyondMetres; });
  if (beyond && Runs(o, "shadow-check")) {
    return "shadow-check takes --road X,Y,W; the width beyond (P) is for slopes";
  }
  return {};
}

// Applies one option with its value; an error text when the value is not acceptable.
std::string ApplyOption(BatchOptions& o, const std::string& option, const std::string& value) {
  if (option == "-o") {
    o.output = value;
  } else if (option == "--settings") {
    o.settingsFile = value;
  } else if (option == "--set") {
    const auto setting = ParseSet(value);
    if (!setting) return "--set expects Section.Key=Value, not \"" + value + "\"";
    const std::string name = setting->section + "." + setting->key;
    if (const auto nearest = NearestSettingKey(name)) {
      return "--set: the settings have no key \"" + name + "\" (did you mean \"" + *nearest +
             "\"?)";
    }
    o.overrides.push_back(*setting);
  } else if (option == "--building-layer") {
    o.buildingLayers.push_back(value);
  } else if (option == "--building-handle") {
    o.buildingHandles.push_back(value);
  } else if (option == "--site-layer") {
    o.siteLayers.push_back(value);
  } else if (option == "--site-handle") {
    o.siteHandles.push_back(value);
  } else if (option == "--wall-handle") {
    o.wallHandle = value;
  } else if (option == "--wall-layer") {
    o.wallLayer = value;
  } else if (option == "--view") {
    const auto view = ParseView(value);
    if (!view) return "--view expects H,V in whole degrees from 0 to 360, not \"" + value + "\"";
    o.view = view;
  } else if (option == "--footprint") {
    if (value != "on" && value != "off")
      return "--footprint expects on or off, not \"" + value + "\"";
    o.footprint = value == "on";
  } else if (option == "--limits") {
    const std::vector<std::string> hours = Split(value, ',');
    if (hours.size() != 2 || !(ParseDouble(hours[0]).value_or(0.0) > 0.0) ||
        !(ParseDouble(hours[1]).value_or(0.0) > 0.0)) {
      return "--limits expects FIRST,SECOND in hours above 0, not \"" + value + "\"";
    }
    o.checkLimits = value;
  } else if (option == "--period") {
    if (value != "8-16" && value != "9-15") {
      return "--period expects 8-16 or 9-15, not \"" + value + "\"";
    }
    o.checkPeriod = value == "8-16" ? std::pair{8, 16} : std::pair{9, 15};
  } else if (option == "--road") {
    const std::vector<std::string> parts = Split(value, ',');
    if ((parts.size() != 3 && parts.size() != 4) || !IsNumber(parts[0]) || !IsNumber(parts[1]) ||
        !(ParseDouble(parts[2]).value_or(0.0) > 0.0) ||
        (parts.size() == 4 && !(ParseDouble(parts[3]).value_or(-1.0) >= 0.0))) {
      return "--road expects X,Y,W[,P] with numbers, a width above 0 and P at least 0, not \"" +
             value + "\"";
    }
    BatchOptions::Road road{
        {*ParseDouble(parts[0]), *ParseDouble(parts[1])}, *ParseDouble(parts[2]), std::nullopt};
    if (parts.size() == 4) road.beyondMetres = *ParseDouble(parts[3]);
    o.roads.push_back(road);
  } else if (const std::string error = ApplySlopeOption(o, option, value); error != "-") {
    return error;
  } else if (option == "--window") {
    const std::vector<std::string> hours = Split(value, ',');
    if (hours.size() != 2 || !IsNumber(hours[0]) || !IsNumber(hours[1])) {
      return "--window expects START1,START2 in hours, not \"" + value + "\"";
    }
    o.volumeWindow = std::pair{*ParseDouble(hours[0]), *ParseDouble(hours[1])};
  } else if (option == "--png") {
    o.png = value;
  } else if (option == "--work-dir") {
    o.workDir = value;
  } else if (option == "--svg") {
    o.svg = value;
  } else if (option == "--dump-settings") {
    o.dumpSettings = value;
  } else if (option == "--points") {
    o.pointsFile = value;
  } else if (option == "--points-layer") {
    o.pointsLayer = value;
  } else if (option == "--report") {
    o.report = value;
  } else if (option == "--html") {
    o.html = value;
  } else if (option == "--type") {
    if (value != "A" && value != "B") return "--type expects A or B, not \"" + value + "\"";
    o.skyType = value;
  } else if (const std::string error = ApplySkyPointOption(o, option, value); error != "-") {
    return error;
  } else if (option == "--at" || option == "--point" || option == "--table-at" ||
             option == "--position-table-at") {
    const std::vector<std::string> xy = Split(value, ',');
    if (xy.size() != 2 || !IsNumber(xy[0]) || !IsNumber(xy[1])) {
      return option + " expects X,Y with numbers, not \"" + value + "\"";
    }
    const TAcadPointXY p{*ParseDouble(xy[0]), *ParseDouble(xy[1])};
    if (option == "--at") o.at = p;
    if (option == "--point") o.point = p;
    if (option == "--table-at") o.tableAt = p;
    if (option == "--position-table-at") o.positionTableAt = p;
  } else {
    const auto& [parse, expected] = Shortcuts().at(option);
    const auto keys = parse(value);
    if (!keys) return option + " expects " + expected + ", not \"" + value + "\"";
    o.overrides.insert(o.overrides.end(), keys->begin(), keys->end());
    if (option == "--plane") o.skyPoints.plane = value;
  }
  return {};
}

// The point commands' options: one source of points.
std::string CheckPointOptions(const BatchOptions& o) {
  if (!o.pointsFile.empty() && !o.pointsLayer.empty()) {
    return "--points and --points-layer cannot be combined";
  }
  const bool placed = Runs(o, "sky-points");
  for (const char* command : {"points", "sky"}) {
    if (Runs(o, command) && o.pointsFile.empty() && o.pointsLayer.empty() &&
        !(placed && std::string(command) == "sky")) {
      return std::string(command) + " needs --points FILE.csv or --points-layer NAME";
    }
  }
  return {};
}

// The sun table stands alone or draws into the drawing; the day and the seasons exclude
// each other.
std::string CheckSunOptions(const BatchOptions& o, const std::vector<std::string>& args) {
  const auto given = [&args](const char* option) {
    return std::find(args.begin(), args.end(), option) != args.end();
  };
  if (given("--season") && given("--date")) return "--season and --date cannot be combined";
  if (o.sunDrawing && !Runs(o, "sun")) return "--dxf draws the sun table: give the sun command";
  if (o.sunDrawing && o.drawing.empty()) return "sun --dxf needs a drawing to draw into";
  if (o.sunDrawing && !o.at) return "sun --dxf needs --at X,Y";
  return {};
}

}  // namespace

std::string CheckSlopesCommand(const BatchOptions& o) {
  const BatchOptions::Slopes& s = o.slopes;
  if (s.zone.empty()) return "slopes needs --zone NAME (the zone's Japanese name, or 指定なし)";
  if (!s.farPercent) return "slopes needs --far PERCENT (the designated floor area ratio)";
  if (o.roads.empty()) return "slopes needs a front road: --road X,Y,W[,P]";
  if (o.siteLayers.empty() && o.siteHandles.empty()) {
    return "slopes needs the site: --site-layer NAME or --site-handle H";
  }
  const SlopeZone& zone = *FindSlopeZone(s.zone);
  if (s.roadSlope && zone.adjacent != AdjacentClass::kUnzoned) {
    return "--road-slope is for areas without a zone (指定なし)";
  }
  if (s.absoluteHeight && !zone.absoluteHeight) {
    return "--absolute-height applies in the low-rise residential zones and 田園住居地域 only";
  }
  if (s.shadowOrdinance && zone.north != NorthClass::kMidHigh) {
    return "--shadow-ordinance takes the north slope away in the mid/high-rise residential zones "
           "only";
  }
  return {};
}

// Text work rather than std::filesystem, so the name keeps the user's separators and its UTF-8
// on every system (a Windows path would take the ANSI code page and backslashes).
std::string DefaultOutputPath(const std::string& drawing) {
#ifdef _WIN32
  constexpr std::string_view kSeparators = "/\\:";
#else
  constexpr std::string_view kSeparators = "/";
#endif
  const std::size_t separator = drawing.find_last_of(kSeparators);
  const std::size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
  const std::size_t dot = drawing.rfind('.');
  // A leading dot starts a hidden file's name, not an extension.
  if (dot == std::string::npos || dot <= nameStart) return drawing + "-vorn.dxf";
  return drawing.substr(0, dot) + "-vorn" + drawing.substr(dot);
}

ParseResult ParseBatchArguments(const std::vector<std::string>& args) {
  BatchOptions o;
  o.arguments = args;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-h" || arg == "--help") {
      o.help = true;
    } else if (arg == "--version") {
      o.version = true;
    } else if (arg == "-v" || arg == "--verbose") {
      o.verbose = true;
    } else if (arg == "--tenth") {
      o.tenth = true;
    } else if (arg == "--standard-time") {
      o.overrides.push_back({"Common", "hyoujunji", "1"});
    } else if (arg == "--exact") {
      o.overrides.push_back({"Touji", "tuiseki", "1"});
    } else if (arg == "--dxf") {
      o.sunDrawing = true;
    } else if (arg == "--designated-road" || arg == "--shadow-ordinance") {
      (arg == "--designated-road" ? o.slopes.designatedRoad : o.slopes.shadowOrdinance) = true;
      o.slopes.given.push_back(arg);
    } else if (TakesValue(arg)) {
      if (i + 1 >= args.size()) return {std::nullopt, arg + " needs a value"};
      const std::string error = ApplyOption(o, arg, args[++i]);
      if (!error.empty()) return {std::nullopt, error};
    } else if (arg.size() > 1 && arg[0] == '-') {
      return {std::nullopt, "unknown option " + arg};
    } else {
      positional.push_back(arg);
    }
  }
  if (o.help || o.version) return {o, {}};
  if (positional.empty()) return {std::nullopt, "no drawing given"};
  // A command that needs no drawing may come first: "vorn-batch sun --lat ...".
  const BatchCommand* first = FindBatchCommand(positional.front());
  const bool withDrawing = first == nullptr || first->needsDrawing;
  if (withDrawing) o.drawing = positional.front();
  for (std::size_t i = withDrawing ? 1 : 0; i < positional.size(); ++i) {
    if (FindBatchCommand(positional[i]) == nullptr) {
      return {std::nullopt, "unknown command \"" + positional[i] + "\""};
    }
    o.commands.push_back(positional[i]);
  }
  if (!o.buildingLayers.empty() && !o.buildingHandles.empty()) {
    return {std::nullopt, "--building-layer and --building-handle cannot be combined"};
  }
  for (const std::string& command : o.commands) {
    const BatchCommand& row = *FindBatchCommand(command);
    if (row.checkOptions == nullptr) continue;
    if (const std::string problem = row.checkOptions(o); !problem.empty()) {
      return {std::nullopt, problem};
    }
  }
  if (!withDrawing && o.commands.size() > 1) {
    return {std::nullopt, "without a drawing only the sun command runs"};
  }
  if (const std::string error = CheckPointOptions(o); !error.empty()) return {std::nullopt, error};
  if (const std::string error = CheckSkyPointOptions(o); !error.empty()) {
    return {std::nullopt, error};
  }
  if (const std::string error = CheckSunOptions(o, args); !error.empty()) {
    return {std::nullopt, error};
  }
  if (const std::string error = CheckSlopeOptions(o); !error.empty()) return {std::nullopt, error};
  if (!o.siteLayers.empty() && !o.siteHandles.empty()) {
    return {std::nullopt, "--site-layer and --site-handle cannot be combined"};
  }
  if (o.volumeWindow && !Runs(o, "volume")) {
    return {std::nullopt, "--window belongs to the volume command"};
  }
  if (!o.wallLayer.empty() && !o.wallHandle.empty()) {
    return {std::nullopt, "--wall-layer and --wall-handle cannot be combined"};
  }
  if (o.output.empty() && withDrawing) o.output = DefaultOutputPath(o.drawing);
  return {o, {}};
}

std::string UsageText() {
  // Laid out as help2man reads it: the man page is made from it.
  return "Usage: vorn-batch [options] DRAWING.dxf COMMAND...\n"
         "       vorn-batch sun [options]\n"
         "Runs the commands in order on the drawing and saves the result in the drawing's\n"
         "own DXF version, keeping everything the commands did not change as it was read;\n"
         "without a command the drawing makes a round trip.\n"
         "\n"
         "Commands:\n"
         "  hourly                  hourly shadow diagram of the picked building\n"
         "  isochrones              isochronal shadow lines of the picked building; prints the\n"
         "                          final status lines (mesh size, time taken)\n"
         "  wall                    wall elevation with the building's shadows on a picked wall\n"
         "  boundary                deemed boundary lines 5 m and 10 m outside the site\n"
         "  preview                 wireframe preview of the building, drawn as a block\n"
         "  points                  shadow time at the specific points (needs --points or\n"
         "                          --points-layer; Tokutei.takasa, Touji.kankaku)\n"
         "  annotate                the specific points' results as texts at --at X,Y\n"
         "  sky-points              measurement points on --line, equally spaced no wider than\n"
         "                          the pitch, both ends included, named --prefix 1, 2, ...,\n"
         "                          drawn as circle-and-name marks and listed for the sky\n"
         "                          commands after it (the plane height: --plane, else\n"
         "                          Tenku.Takasa)\n"
         "  sky                     sky factors at the measurement points (needs --points,\n"
         "                          --points-layer or sky-points before it; the point's z or\n"
         "                          the circle's elevation is the plane height); with\n"
         "                          --conforming-layer the planned building (--building-layer,\n"
         "                          inscribed triangles, rounded down) against the conforming\n"
         "                          one (circumscribed, rounded up), the verdict table drawn\n"
         "                          beside the points\n"
         "  sky-draw                sky diagrams of all measurement points in a row (the\n"
         "                          points of --points or --points-layer, or of sky before)\n"
         "  sky-pick                one sky diagram: the measurement point, then its placement\n"
         "  sun                     the sun table of the day as tab-separated text: clock\n"
         "                          time, true solar time, azimuth (degrees from south,\n"
         "                          west positive), altitude, shadow-length ratio, and the\n"
         "                          solar noon last; with --dxf also drawn at --at X,Y\n"
         "  shadow-check            the shadow regulation check of the picked building on\n"
         "                          the site of --site-layer or --site-handle: the deemed\n"
         "                          boundary (moved out for --road), its 5 m and 10 m lines,\n"
         "                          the limit isochrones, the overreaching regions hatched on\n"
         "                          VORN_NICHIEI_NG and the verdict 適合 or 不適合 drawn; prints\n"
         "                          OK or NG and the longest duration beyond each line; the\n"
         "                          exit status does not depend on the verdict\n"
         "  slopes                  the height limits by slope (road, adjacent, north) and\n"
         "                          the absolute height of --zone with --far on the site of\n"
         "                          --site-layer or --site-handle and its roads (--road):\n"
         "                          the picked building's overreaching parts marked per slope\n"
         "                          with their overreach, the roads' 適用距離 lines and a\n"
         "                          text block per slope drawn; prints OK or NG per slope;\n"
         "                          the exit status does not depend on the verdict\n"
         "  volume                  the buildable volume (逆日影) of the site of --site-layer or\n"
         "                          --site-handle under the shadow regulation of --limits,\n"
         "                          --period, --plane and --road: contours every 1 m on\n"
         "                          VORN_GYAKU, the wire cage on VORN_GYAKU_3D and a text\n"
         "                          block; prints the volume and the highest point\n"
         "  shadow-table            the shadow shape table (日影形状算定表) of the picked\n"
         "                          building for the hourly times (--hours) on the plane:\n"
         "                          per time the azimuth (degrees from south, west\n"
         "                          positive), altitude and shadow ratio, per corner above\n"
         "                          the plane its number, place, height, shadow length and\n"
         "                          shadow tip; drawn as a table at --at X,Y with the corners\n"
         "                          numbered in the plan when given\n"
         "  line-times              shadow-check, then the shadow time counted every second\n"
         "                          at every vertex of the 5 m and 10 m lines, at points no\n"
         "                          further apart than --pitch (default 5 m) and at each\n"
         "                          line's longest point, marked with H:MM on VORN_NICHIEI\n"
         "  shadow-set              the application set: shadow-check and line-times, the\n"
         "                          hourly shadows every 30 min over --period on the plane,\n"
         "                          and the shape table of those times at --at X,Y\n"
         "  (none)                  open the drawing and save it again\n"
         "\n"
         "Options:\n"
         "  -o FILE.dxf             the resulting drawing (default: DRAWING-vorn.dxf)\n"
         "  --settings FILE.ini     read parameters from a settings file\n"
         "  --set Section.Key=Value override one settings key (repeatable)\n"
         "  --lat D:M:S             latitude (Common.ido1..ido3)\n"
         "  --north DEG             true north, counter-clockwise from +x (Common.makita)\n"
         "  --season winter|equinox|summer   (Common.kisetsu)\n"
         "  --date YYYY-MM-DD       any day instead of a season (Common.kisetsu=3,\n"
         "                          Common.hiduke)\n"
         "  --standard-time         with --date: times are clock times of the standard time\n"
         "                          zone, turned into true solar time by the longitude and\n"
         "                          the equation of time (Common.hyoujunji); the seasons\n"
         "                          stay in true solar time and refuse it\n"
         "  --longitude DEG         the site's longitude east (Common.keido, default 135)\n"
         "  --meridian DEG          the time zone's meridian east (Common.sigosen, default\n"
         "                          135, JST)\n"
         "  --dxf                   sun: draw the table into the drawing at --at X,Y\n"
         "  --plane METRES          measurement plane height (Common.takasa); shadow-check:\n"
         "                          the regulation's plane (1.5, 4 or 6.5 in the zone table);\n"
         "                          sky-points: the plane height of the placed points\n"
         "  --hours FROM-TO/STEP    hourly times (Jikoku.kaishi, owari, kankaku)\n"
         "  --levels 1.5,2.5,4.0    tick exactly these isochrone levels (Touji.chk0..chk13);\n"
         "                          the step is Touji.kankaku2 (0: 10 s, 1: 30 s, 2: 60 s),\n"
         "                          smoothing Touji.tyokuchk and Touji.tyokusen\n"
         "  --exact                 isochrones, shadow-check: the lines traced on the exact\n"
         "                          shadow durations, within 10 mm (Touji.tuiseki)\n"
         "  --building-layer NAME   the building is every entity on the layer (repeatable)\n"
         "  --building-handle H     the building is the entity with this handle (repeatable)\n"
         "                          (default: every model-space entity)\n"
         "  --site-layer NAME       boundary, shadow-check: the site is every entity on the\n"
         "                          layer (repeatable)\n"
         "  --site-handle H         boundary, shadow-check: the site is the entity with this\n"
         "                          handle (repeatable)\n"
         "  --limits FIRST,SECOND   shadow-check: hours the plane may be shaded beyond the\n"
         "                          5 m and the 10 m line (default 3,2)\n"
         "  --period 8-16|9-15      shadow-check: the hours of true solar time counted\n"
         "                          (9-15 in Hokkaido; default 8-16)\n"
         "  --road X,Y,W            shadow-check: the site side nearest to X,Y faces a road,\n"
         "                          water or railway W metres wide and is moved out by W/2\n"
         "                          (W - 5 m when W > 10 m) (repeatable)\n"
         "  --window START1,START2  volume: the hours at which the plane beyond the 5 m and\n"
         "                          the 10 m line starts to be kept lit (default: the period's\n"
         "                          start plus half of each limit)\n"

         "                          slopes: X,Y,W[,P]: a front road W metres wide, with P\n"
         "                          metres of park, plaza or water beyond it\n"
         "  --zone NAME             slopes: the zone's Japanese name (第一種低層住居専用地域,\n"
         "                          …, 工業専用地域) or 指定なし\n"
         "  --far PERCENT           slopes: the designated floor area ratio (容積率)\n"
         "  --road-level METRES     slopes: the roads' centre height against the site's\n"
         "                          ground (default 0; -2.4: the site 2.4 m above the road)\n"
         "  --adjacent-slope 2.5    slopes: the adjacent slope 31 m + 2.5 where designated\n"
         "  --designated-road       slopes: an area designated under 別表第三備考三\n"
         "  --road-slope 1.25|1.5   slopes: the road slope where no zone is designated\n"
         "  --absolute-height 10|12 slopes: the absolute height of the low-rise zones\n"
         "                          (default 10)\n"
         "  --shadow-ordinance      slopes: a shadow ordinance applies (no north slope in the\n"
         "                          mid/high-rise residential zones)\n"
         "  --probe X,Y             slopes, volume: report the limits at this point\n"
         "                          (repeatable)\n"
         "  --wall-handle H         wall: the picked wall line\n"
         "  --wall-layer NAME       wall: the first LINE on the layer is the wall\n"
         "  --view H,V              preview: turn and tilt in whole degrees (default 315,60)\n"
         "  --footprint on|off      preview: footprint and plumb lines\n"
         "  --png FILE.png          preview: save the preview image\n"
         "  --work-dir DIR          folder for the VORN_ files (default: beside the output)\n"
         "  --svg FILE.svg          also render the resulting drawing as SVG\n"
         "  --dump-settings FILE.ini write the effective settings\n"
         "  --points FILE.csv       points to pick, one a line: x,y[,z[,name]] (# comments)\n"
         "  --points-layer NAME     select the circle-and-text point marks on the layer\n"
         "  --tenth                 evaluation step divided by 10 (評価時間を 1/10 に)\n"
         "  --report FILE           write the result grid as its copy command does; after\n"
         "                          shadow-check its result as JSON: verdict, plane_m,\n"
         "                          period, limits_h and per line distance_m, limit_h,\n"
         "                          longest_h, at, verdict, overreach_m2, overreach_depth_m;\n"
         "                          after slopes: zone, far_percent, far_applied_percent,\n"
         "                          verdict, probes (x, y, road_m, adjacent_m, north_m,\n"
         "                          absolute_m, limit_m) and checks (slope, region, fits,\n"
         "                          overreach_m, verdict, closest, points);\n"
         "                          after volume: plane_m, period, limits_h, windows,\n"
         "                          volume_m3, highest_m and per --probe x, y, shadow_m,\n"
         "                          road_m, adjacent_m, north_m, absolute_m, limit_m (slopes: null "
         "without --zone)\n"
         "                          after shadow-table and line-times their tables as\n"
         "                          tab-separated text (shadow-set: the line times)\n"
         "  --html FILE.html        write the study report: a printable A3 sheet per command\n"
         "                          with its figure, legend, title block and tables\n"
         "  --line X1,Y1,X2,Y2      sky-points: the line the points stand on\n"
         "  --pitch METRES          sky-points: any spacing, at most this wide; line-times,\n"
         "                          shadow-set: the widest gap between the lines' points\n"
         "  --rule road|adjacent|north  sky-points: the rule's spacing: road at most half of\n"
         "                          --road-width METRES (the line: the road's far side);\n"
         "                          adjacent --class residential|other 8 m / 6.2 m (the line\n"
         "                          16 m / 12.4 m outside the boundary); north --class 1|2\n"
         "                          1 m / 2 m (the line 4 m / 8 m due north of it)\n"
         "  --prefix TEXT           sky-points: the names' prefix (default A)\n"
         "  --conforming-layer NAME sky: the conforming building is every entity on the layer\n"
         "  --margin POINTS         sky, slopes: the lead the planned sky factor needs\n"
         "                          (default 0)\n"
         "  --verdict FILE.json     sky: write the verdict: {\"verdict\": \"OK\"|\"NG\",\n"
         "                          \"margin\", \"closest\", \"points\": [{\"name\", \"x\",\n"
         "                          \"y\", \"plane_m\", \"planned\", \"conforming\",\n"
         "                          \"verdict\"}]}; an NG verdict is no failure\n"
         "  --type A|B              sky-draw, sky-pick: the diagram type (default A)\n"
         "  --at X,Y                where a placed result goes (annotate, wall, preview,\n"
         "                          sky-pick, sun --dxf, shadow-table, shadow-set: the shape\n"
         "                          table's top left); sky-draw: centre of the first diagram\n"
         "  --point X,Y             sky-pick: the measurement point\n"
         "  --table-at X,Y          sky-pick: placement of the area table (needed while its\n"
         "                          box is ticked: Tenku.Kyuseki, Tenku.KyusekiB)\n"
         "  --position-table-at X,Y sky-pick: placement of the position table (needed while\n"
         "                          its box is ticked: Tenku.tateiti, Tenku.tateitiB)\n"
         "  -v                      echo the CAD prompts on standard output, and say what\n"
         "                          the drawing holds that the commands do not see and what\n"
         "                          the saved drawing could not keep as it was\n"
         "  -h, --help              print this help and exit\n"
         "  --version               print the version and exit\n"
         "\n"
         "Exit status: 0 success, 1 a command failed, 2 bad arguments or unreadable drawing\n";
}

}  // namespace vorn::cli
