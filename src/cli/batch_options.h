// The command line of vorn-batch:
//   vorn-batch [options] DRAWING.dxf COMMAND...
// Options may stand anywhere. Settings travel as keys of the settings file: defaults, then
// --settings FILE, then the overrides (--set and the shortcuts) in the order given.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorn::cli {

struct SettingOverride {
  std::string section;
  std::string key;
  std::string value;
};

struct TAcadPointXY {
  double x = 0.0;
  double y = 0.0;
};

struct BatchOptions {
  std::string drawing;
  std::vector<std::string> commands;
  std::string output;  // empty: the drawing's name with "-vorn" before the extension
  std::string settingsFile;
  std::vector<SettingOverride> overrides;
  std::vector<std::string> buildingLayers;
  std::vector<std::string> buildingHandles;
  std::vector<std::string> siteLayers;  // boundary: the site's entities
  std::vector<std::string> siteHandles;
  std::string wallHandle;                   // wall: the picked wall line
  std::string wallLayer;                    // wall: the first LINE on this layer
  std::optional<std::pair<int, int>> view;  // preview: turn and tilt, degrees
  std::optional<bool> footprint;            // preview: footprint and plumb lines
  std::string png;                          // preview: the image file
  std::string workDir;                      // empty: a folder beside the output
  std::string svg;
  std::string dumpSettings;
  std::string pointsFile;              // --points: a CSV file of points for the point commands
  std::string pointsLayer;             // --points-layer: the layer of their circle-and-text marks
  bool tenth = false;                  // --tenth: the evaluation step divided by 10
  bool sunDrawing = false;             // --dxf: sun also draws its table into the drawing at --at
  std::string report;                  // --report: the result grid as tab-separated text
  std::string html;                    // --html: the study report, a sheet per command
  std::vector<std::string> arguments;  // as given, for the report to name
  bool verbose = false;
  bool help = false;
  bool version = false;
  // The placements and the sky commands.
  std::string skyType = "A";                    // --type A|B
  std::optional<TAcadPointXY> at;               // --at X,Y: diagram centre, the annotation's place
  std::optional<TAcadPointXY> point;            // --point X,Y: the measurement point
  std::optional<TAcadPointXY> tableAt;          // --table-at X,Y: area table
  std::optional<TAcadPointXY> positionTableAt;  // --position-table-at X,Y
  // The shadow regulation check.
  std::string checkLimits = "3,2";         // --limits FIRST,SECOND in hours
  std::pair<int, int> checkPeriod{8, 16};  // --period 8-16 or 9-15
  struct Road {
    TAcadPointXY nearSide;  // the site side nearest to it faces the road
    double widthMetres = 0.0;
  };
  std::vector<Road> roads;  // --road X,Y,W (repeatable)
  // sky-points: the line and the rule of the measurement points (values as typed, checked).
  struct SkyPoints {
    std::vector<double> line;             // --line X1,Y1,X2,Y2
    std::string rule;                     // --rule road|adjacent|north; empty with --pitch
    std::string pitch, roadWidth, plane;  // --pitch, --road-width, --plane: metres
    int zoneClass = 0;                    // --class: 1 residential / low-rise, 2 other / mid-high
    std::string prefix = "A";             // --prefix
  } skyPoints;
  std::string conformingLayer;  // sky --conforming-layer: the conforming building
  std::string margin;           // sky --margin: points the planned building must lead by
  std::string verdictFile;      // sky --verdict FILE.json
};

// The commands the tool knows, in the order the help lists them.

struct ParseResult {
  std::optional<BatchOptions> options;
  std::string error;  // one line when options is empty
};

ParseResult ParseBatchArguments(const std::vector<std::string>& args);

std::string UsageText();

// The output drawing's default path: "site.dxf" gives "site-vorn.dxf" in the same folder.
std::string DefaultOutputPath(const std::string& drawing);

}  // namespace vorn::cli
