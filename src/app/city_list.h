// The city list of the main window: 48 built-in prefectural capitals, replaced by the lines of
// "vorn_ido.txt" when that file exists, and the parsing of a chosen item into the latitude
// boxes and the longitude box. An item is "name,DD°MM′[SS″]" and may go on with
// ",DDD°MM′[SS″]", the longitude east; items without it (older files) still read.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

inline constexpr std::string_view kCityFileName = "vorn_ido.txt";

const std::vector<std::string>& BuiltInCities();

// The lines of a city file as UTF-8 (a CP932 file is converted; line ends and a byte-order
// mark are dropped). Empty when the file does not exist or cannot be read as text.
std::vector<std::string> ReadCityFile(const std::filesystem::path& path);

// The city items: the file's lines when the file exists, the built-in items otherwise.
std::vector<std::string> LoadCityItems(const std::filesystem::path& cityFile);

struct CityLatitude {
  std::string degrees;  // "36" when the item names none
  std::string minutes;  // "00" when the item names none
  std::string seconds;  // "00" when the item names none
  friend bool operator==(const CityLatitude&, const CityLatitude&) = default;
};

// An item's latitude part ("name,DD°MM′SS″") and its longitude part (empty when it has none).
struct CityParts {
  std::string_view latitude;
  std::string_view longitude;
};
CityParts SplitCityItem(std::string_view item);

// "name,DD°MM′SS″": the texts between the markers, trimmed, with their defaults.
CityLatitude ParseCityLatitude(std::string_view item);

// The item's longitude east in degrees; nothing when it has none or it is not whole degrees,
// minutes and seconds in their ranges.
std::optional<double> ParseCityLongitude(std::string_view item);

// The item's name: the text before its first ",", trimmed.
std::string CityName(std::string_view item);

// The item's own longitude, or else that of the built-in city of the same name.
std::optional<double> KnownCityLongitude(std::string_view item);

// A longitude as the 経度 box shows it: "139.68", "135.0".
std::string LongitudeText(double degrees);

}  // namespace vorn
