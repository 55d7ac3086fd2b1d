#include "app/city_list.h"

#include <system_error>

#include "app/file_io.h"
#include "base/number_format.h"
#include "geometry/point_ops.h"

namespace vorn {

namespace {

std::string_view TrimBlanks(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

std::string OrDefault(std::string text, std::string_view fallback) {
  return text.empty() ? std::string(fallback) : text;
}

}  // namespace

const std::vector<std::string>& BuiltInCities() {
  // Each prefecture's seat: its office's latitude, then its longitude east.
  static const std::vector<std::string> kCities = {
      "基準  ,36°00′,135°00′", "北海道,43°04′,141°21′", "青森  ,40°49′,140°44′",
      "岩手  ,39°42′,141°09′", "宮城  ,38°16′,140°52′", "秋田  ,39°43′,140°06′",
      "山形  ,38°14′,140°22′", "福島  ,37°45′,140°28′", "茨城  ,36°22′,140°27′",
      "栃木  ,36°34′,139°53′", "群馬  ,36°23′,139°04′", "埼玉  ,35°51′,139°39′",
      "千葉  ,35°36′,140°07′", "東京  ,35°40′,139°41′", "神奈川,35°27′,139°38′",
      "新潟  ,37°54′,139°01′", "富山  ,36°42′,137°13′", "金沢  ,36°34′,136°38′",
      "福井  ,36°04′,136°13′", "山梨  ,35°40′,138°34′", "長野  ,36°39′,138°11′",
      "岐阜  ,35°23′,136°43′", "静岡  ,34°58′,138°23′", "愛知  ,35°11′,136°54′",
      "三重  ,34°44′,136°31′", "滋賀  ,35°00′,135°52′", "京都  ,35°01′,135°46′",
      "大阪  ,34°41′,135°31′", "兵庫  ,34°41′,135°11′", "奈良  ,34°41′,135°50′",
      "和歌山,34°13′,135°10′", "鳥取  ,35°30′,134°14′", "島根  ,35°28′,133°03′",
      "岡山  ,34°39′,133°56′", "広島  ,34°24′,132°28′", "山口  ,34°11′,131°28′",
      "徳島  ,34°04′,134°33′", "香川  ,34°20′,134°03′", "愛媛  ,33°50′,132°46′",
      "高知  ,33°33′,133°32′", "福岡  ,33°36′,130°25′", "佐賀  ,33°15′,130°18′",
      "長崎  ,32°44′,129°52′", "熊本  ,32°47′,130°44′", "大分  ,33°14′,131°37′",
      "宮崎  ,31°54′,131°25′", "鹿児島,31°36′,130°33′", "沖縄  ,26°12′,127°41′",
  };
  return kCities;
}

std::vector<std::string> ReadCityFile(const std::filesystem::path& path) {
  return ReadTextFileLines(path).value_or(std::vector<std::string>{});
}

std::vector<std::string> LoadCityItems(const std::filesystem::path& cityFile) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(cityFile, ec)) return BuiltInCities();
  return ReadCityFile(cityFile);
}

CityParts SplitCityItem(std::string_view item) {
  // The longitude follows the item's last ","; only a "°" before that comma (the latitude's)
  // tells it from a comma in the name of an item without one.
  const size_t comma = item.rfind(',');
  if (comma == std::string_view::npos ||
      item.substr(0, comma).find("°") == std::string_view::npos) {
    return {item, {}};
  }
  return {item.substr(0, comma), item.substr(comma + 1)};
}

CityLatitude ParseCityLatitude(std::string_view item) {
  const std::string_view latitude = SplitCityItem(item).latitude;
  return {OrDefault(ExtractBetween(",", "°", latitude), "36"),
          OrDefault(ExtractBetween("°", "′", latitude), "00"),
          OrDefault(ExtractBetween("′", "″", latitude), "00")};
}

std::optional<double> ParseCityLongitude(std::string_view item) {
  const std::string_view longitude = SplitCityItem(item).longitude;
  const size_t degreeMark = longitude.find("°");
  if (degreeMark == std::string_view::npos) return std::nullopt;
  const auto whole = [](std::string_view text) -> std::optional<int> {
    text = TrimBlanks(text);
    if (text.empty() || text.size() > 3) return std::nullopt;
    int value = 0;
    for (const char c : text) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
    }
    return value;
  };
  const std::optional<int> degrees = whole(longitude.substr(0, degreeMark));
  if (!degrees || *degrees > 180) return std::nullopt;
  const std::string minutesText = ExtractBetween("°", "′", longitude);
  const std::string secondsText = ExtractBetween("′", "″", longitude);
  const std::optional<int> minutes = minutesText.empty() ? 0 : whole(minutesText);
  const std::optional<int> seconds = secondsText.empty() ? 0 : whole(secondsText);
  if (!minutes || !seconds || *minutes >= 60 || *seconds >= 60) return std::nullopt;
  return *degrees + *minutes / 60.0 + *seconds / 3600.0;
}

std::string CityName(std::string_view item) {
  const size_t comma = item.find(',');
  return std::string(TrimBlanks(item.substr(0, comma)));
}

std::optional<double> KnownCityLongitude(std::string_view item) {
  if (const auto own = ParseCityLongitude(item)) return own;
  const std::string name = CityName(item);
  for (const std::string& city : BuiltInCities()) {
    if (CityName(city) == name) return ParseCityLongitude(city);
  }
  return std::nullopt;
}

std::string LongitudeText(double degrees) {
  // Two places: a hundredth of a degree is under three seconds of clock time, closer than the
  // list's minutes of arc; the zeros after the first place say nothing.
  std::string text = FormatFixed(degrees, 2);
  while (text.size() > 2 && text.back() == '0' && text[text.size() - 2] != '.') text.pop_back();
  return text;
}

}  // namespace vorn
