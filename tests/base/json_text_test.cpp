/*
 * Checks that JsonText writes a JsonValue as exact text under a JsonLayout. In the layout, the
 * first part pairs keys with a count of fixed decimals and the second names keys whose arrays are
 * listed one element to a line. Each expected text is spelled out in full, so any change to
 * spacing, order or escaping fails.
 */
#include "base/json_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/number_format.h"

namespace vorn {
namespace {

// One document, the layout to write it with, and the exact text expected; `what` names the case in
// the failure output.
struct LayoutCase {
  const char* what;
  JsonValue document;
  JsonLayout layout;
  const char* text;
};

// The reports' layout spelled out by hand: members in the order they were added, ", " and ": ",
// numbers in fixed decimals by key (an array's elements, nested ones too, by the array's key),
// the general format otherwise, and listed arrays one element to a line.
TEST(JsonText, LaysOutTheReportsAsTheyHaveAlwaysBeenWritten) {
  // Keys are added as z, a, m, which is not sorted order, so a writer that sorted members would
  // fail; nullptr is written as null.
  JsonValue ordered;
  ordered["z"] = 1;
  ordered["a"] = 2.5;
  ordered["m"] = nullptr;
  JsonValue fixed;
  fixed["plane_m"] = 4.0;
  // No decimals are set for "period", so 8 and 16.5 keep the general format. The nested "windows"
  // arrays take the outer key's 4 decimals. The object inside "lines" uses its own "plane_m" key,
  // so 0.0004 comes out as 0.000.
  fixed["period"] = {8, 16.5};
  fixed["windows"] = {JsonValue::array({10.0, 14.0}), JsonValue::array({9.25, 14.75})};
  fixed["lines"] = JsonValue::array({JsonValue{{"plane_m", 0.0004}, {"x", 0.25}}});
  JsonValue listed;
  listed["verdict"] = "OK";
  // A listed member starts a new line with one space of indent. Each element sits on its own line
  // with two spaces, and the closing bracket follows the last element.
  listed["points"] = {JsonValue{{"n", "A"}, {"v", true}}, JsonValue{{"n", "B"}, {"v", false}}};
  JsonValue empty;
  empty["margin"] = 0.5;
  // An empty listed array still moves to its own line but is written as [] with no inner line
  // break.
  empty["points"] = JsonValue::array();
  JsonValue text;
  text["name"] = "北 \"1\"\\\n\t\x01";
  const LayoutCase cases[] = {
      {"members keep their order", ordered, {}, R"({"z": 1, "a": 2.5, "m": null})"},
      {"fixed decimals by key",
       fixed,
       {{{"plane_m", 3}, {"windows", 4}}, {}},
       R"({"plane_m": 4.000, "period": [8, 16.5], "windows": [[10.0000, 14.0000], [9.2500, 14.7500]], "lines": [{"plane_m": 0.000, "x": 0.25}]})"},
      {"a listed array",
       listed,
       {{}, {"points"}},
       "{\"verdict\": \"OK\",\n \"points\": [\n  {\"n\": \"A\", \"v\": true},\n  {\"n\": \"B\", "
       "\"v\": false}]}"},
      {"an empty listed array",
       empty,
       {{{"margin", 3}}, {"points"}},
       "{\"margin\": 0.500,\n \"points\": []}"},
      {"strings escaped, UTF-8 kept", text, {}, "{\"name\": \"北 \\\"1\\\"\\\\\\n\\t\\u0001\"}"},
  };
  for (const LayoutCase& c : cases) EXPECT_EQ(JsonText(c.document, c.layout), c.text) << c.what;
}

TEST(JsonText, TextThatIsNotUtf8IsReplacedNotThrown) {
  JsonValue bad;
  // The literal is split so that "b" is not read into the hex escape, which would otherwise become
  // \xffb.
  bad["name"] = std::string(
      "a\xff"
      "b");
  // The lone 0xFF byte is not valid UTF-8 and comes out as EF BF BD, the Unicode replacement
  // character, with no exception thrown.
  EXPECT_EQ(JsonText(bad, {}),
            "{\"name\": \"a\xEF\xBF\xBD"
            "b\"}");
}

TEST(JsonText, NumbersAreWrittenByTheProjectsFormatter) {
  // The expected text is built with FormatGeneral and FormatFixed, so the test ties JsonText to
  // those formatters without spelling out digits.
  const double general[] = {0.1, 12962.962962963, -0.0, 1e-7, 1e20, 123456789012345678.0};
  const double fixed[] = {-0.0004, 2.0005, std::nan("")};
  JsonValue numbers;
  numbers["g"] = JsonValue::array();
  for (double v : general) numbers["g"].push_back(v);
  numbers["f"] = JsonValue::array();
  for (double v : fixed) numbers["f"].push_back(v);
  std::string expected = "{\"g\": [";
  for (double v : general) expected += FormatGeneral(v) + (v == general[5] ? "" : ", ");
  expected += "], \"f\": [";
  // NaN compares unequal to everything, so the third value gets no ", " after it, and that is
  // exactly the last element.
  for (double v : fixed)
    expected += FormatFixed(v, 3) + (v == fixed[0] || v == fixed[1] ? ", " : "");
  expected += "]}";
  EXPECT_EQ(JsonText(numbers, {{{"f", 3}}, {}}), expected);
}

}  // namespace
}  // namespace vorn
