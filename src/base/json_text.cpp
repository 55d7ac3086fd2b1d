#include "base/json_text.h"

#include <algorithm>
#include <optional>

#include "base/number_format.h"

namespace vorn {

namespace {

class JsonWriter {
 public:
  explicit JsonWriter(const JsonLayout& layout) : layout_(layout) {}

  void Write(const JsonValue& value, const std::string& key) {
    if (value.is_object()) {
      WriteObject(value);
    } else if (value.is_array()) {
      WriteArray(value, key);
    } else if (value.is_number()) {
      const std::optional<int> decimals = DecimalsOf(key);
      const double v = value.get<double>();
      text_ += decimals ? FormatFixed(v, *decimals) : FormatGeneral(v);
    } else {
      text_ += value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
  }

  std::string Take() { return std::move(text_); }

 private:
  void WriteObject(const JsonValue& object) {
    text_ += '{';
    bool first = true;
    for (const auto& [key, member] : object.items()) {
      if (IsListed(key)) {
        text_ += first ? "\n " : ",\n ";
      } else if (!first) {
        text_ += ", ";
      }
      first = false;
      text_ += JsonValue(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      text_ += ": ";
      Write(member, key);
    }
    text_ += '}';
  }

  // The elements of an array take the array's key for their numbers' format.
  void WriteArray(const JsonValue& array, const std::string& key) {
    const bool listed = IsListed(key);
    text_ += '[';
    bool first = true;
    for (const JsonValue& element : array) {
      if (!first) text_ += listed ? "," : ", ";
      if (listed) text_ += "\n  ";
      first = false;
      Write(element, key);
    }
    text_ += ']';
  }

  std::optional<int> DecimalsOf(const std::string& key) const {
    for (const auto& [name, decimals] : layout_.fixedDecimals) {
      if (name == key) return decimals;
    }
    return std::nullopt;
  }

  bool IsListed(const std::string& key) const {
    return std::find(layout_.listedOnLines.begin(), layout_.listedOnLines.end(), key) !=
           layout_.listedOnLines.end();
  }

  const JsonLayout& layout_;
  std::string text_;
};

}  // namespace

std::string JsonText(const JsonValue& document, const JsonLayout& layout) {
  JsonWriter writer(layout);
  writer.Write(document, std::string());
  return writer.Take();
}

}  // namespace vorn
