#include "app/number_box.h"

#include <cmath>

#include "app/ini_file.h"
#include "base/number_format.h"

namespace vorn {

namespace {

std::string_view TrimBlanks(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

std::string MessageFor(const std::string& text, ConversionError::Kind kind) {
  switch (kind) {
    case ConversionError::Kind::Integer:
      return "'" + text + "' は有効な整数ではありません．";
    case ConversionError::Kind::Date:
      return "'" + text + "' は有効な日付ではありません（1901-01-01 ～ 2099-12-31）．";
    case ConversionError::Kind::Longitude:
      return "'" + text + "' は有効な経度ではありません（-180 ～ 180）．";
    case ConversionError::Kind::Number:
      break;
  }
  return "'" + text + "' は有効な数値ではありません．";
}

}  // namespace

ConversionError::ConversionError(std::string text, bool integer)
    : ConversionError(std::move(text), integer ? Kind::Integer : Kind::Number) {}

ConversionError::ConversionError(std::string text, Kind kind)
    : std::runtime_error(MessageFor(text, kind)), text_(std::move(text)) {}

std::optional<double> ParseDouble(std::string_view text) { return ParseNumber(TrimBlanks(text)); }

std::optional<int> ParseInteger(std::string_view text) { return ParseInt32(text); }

double TextToDouble(std::string_view text) {
  if (auto v = ParseDouble(text)) return *v;
  throw ConversionError(std::string(text), false);
}

int TextToInt(std::string_view text) {
  if (auto v = ParseInteger(text)) return *v;
  throw ConversionError(std::string(text), true);
}

double BoxToDouble(const TEdit& box) { return TextToDouble(box.Text); }
int BoxToInt(const TEdit& box) { return TextToInt(box.Text); }

std::optional<double> ParseLongitude(std::string_view text) {
  const std::optional<double> degrees = ParseDouble(text);
  if (!degrees || !(std::fabs(*degrees) <= 180.0)) return std::nullopt;
  return degrees;
}

double BoxToLongitude(const TEdit& box) {
  if (const auto degrees = ParseLongitude(box.Text)) return *degrees;
  throw ConversionError(box.Text, ConversionError::Kind::Longitude);
}

CivilDate BoxToDate(const TEdit& box) {
  if (auto date = ParseCivilDate(TrimBlanks(box.Text))) return *date;
  throw ConversionError(box.Text, ConversionError::Kind::Date);
}

double BoxToDoubleOr(const TEdit& box, double fallback) {
  return ParseDouble(box.Text).value_or(fallback);
}

std::optional<std::string> RunGuarded(const std::function<void()>& command) {
  try {
    command();
    return std::nullopt;
  } catch (const ConversionError& e) {
    return e.what();
  } catch (const RangeError& e) {
    return e.what();
  }
}

}  // namespace vorn
