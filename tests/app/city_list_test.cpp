#include "app/city_list.h"

#include <gtest/gtest.h>

#include <optional>

#include "form_fixture.h"

namespace vorn::testing {
namespace {

TEST(CityList, HasThe48BuiltInItemsInOrderWithTheirLongitudes) {
  const auto& cities = BuiltInCities();
  ASSERT_EQ(cities.size(), 48u);
  EXPECT_EQ(cities.front(), "基準  ,36°00′,135°00′");
  EXPECT_EQ(cities[1], "北海道,43°04′,141°21′");
  EXPECT_EQ(cities[13], "東京  ,35°40′,139°41′");
  EXPECT_EQ(cities[14], "神奈川,35°27′,139°38′");
  EXPECT_EQ(cities.back(), "沖縄  ,26°12′,127°41′");
  for (const auto& c : cities) {
    EXPECT_EQ(ParseCityLatitude(c).seconds, "00") << c;
    // Japan's main islands and Okinawa lie between 127° and 146° east.
    const std::optional<double> longitude = ParseCityLongitude(c);
    ASSERT_TRUE(longitude.has_value()) << c;
    EXPECT_GT(*longitude, 127.0) << c;
    EXPECT_LT(*longitude, 146.0) << c;
  }
  EXPECT_EQ(ParseCityLongitude(cities.front()), 135.0);
}

struct CityCase {
  const char* item;
  CityLatitude expected;
};

class CityParsing : public ::testing::TestWithParam<CityCase> {};

TEST_P(CityParsing, FillsTheLatitudeBoxes) {
  EXPECT_EQ(ParseCityLatitude(GetParam().item), GetParam().expected) << GetParam().item;
}

INSTANTIATE_TEST_SUITE_P(
    Items, CityParsing,
    ::testing::Values(CityCase{"北海道,43°04′", {"43", "04", "00"}},
                      CityCase{"札幌,35°10′20″", {"35", "10", "20"}},
                      CityCase{"どこか,35 10", {"36", "00", "00"}},
                      CityCase{"a, 35 ° 10 ′ 20 ″", {"35", "10", "20"}},
                      CityCase{"a,b,33°33′", {"33", "33", "00"}},  // the last ","
                      CityCase{",°′″", {"36", "00", "00"}},        // nothing between markers
                      CityCase{"", {"36", "00", "00"}},
                      // The longitude after the latitude leaves the latitude as it was.
                      CityCase{"東京,35°40′,139°41′", {"35", "40", "00"}},
                      CityCase{"札幌,35°10′20″,141°21′05″", {"35", "10", "20"}},
                      CityCase{"a,b,33°33′,130°00′", {"33", "33", "00"}}));

struct LongitudeCase {
  const char* item;
  std::optional<double> expected;
};

class CityLongitudes : public ::testing::TestWithParam<LongitudeCase> {};

TEST_P(CityLongitudes, AreReadAfterTheLatitude) {
  const std::optional<double> longitude = ParseCityLongitude(GetParam().item);
  ASSERT_EQ(longitude.has_value(), GetParam().expected.has_value()) << GetParam().item;
  if (longitude) {
    EXPECT_NEAR(*longitude, *GetParam().expected, 1e-12) << GetParam().item;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Items, CityLongitudes,
    ::testing::Values(LongitudeCase{"東京,35°40′,139°41′", 139.0 + 41.0 / 60},
                      LongitudeCase{"札幌,43°04′,141°21′05″", 141.0 + 21.0 / 60 + 5.0 / 3600},
                      LongitudeCase{"x,35°00′, 135 ° 30 ′", 135.5},
                      LongitudeCase{"x,35°00′,136°", 136.0},
                      // Older items, and a comma in the name before the latitude.
                      LongitudeCase{"東京,35°40′", std::nullopt},
                      LongitudeCase{"a,b,33°33′", std::nullopt},
                      // Not a longitude: words, minutes past 59, degrees past 180.
                      LongitudeCase{"x,35°00′,東経", std::nullopt},
                      LongitudeCase{"x,35°00′,139°75′", std::nullopt},
                      LongitudeCase{"x,35°00′,190°00′", std::nullopt},
                      LongitudeCase{"x,35°00′,-139°00′", std::nullopt}));

TEST(CityList, LongitudeTextKeepsWhatTheMinutesSay) {
  EXPECT_EQ(LongitudeText(135.0), "135.0");
  EXPECT_EQ(LongitudeText(139.75), "139.75");
  EXPECT_EQ(LongitudeText(139.0 + 41.0 / 60), "139.68");
  EXPECT_EQ(LongitudeText(141.0 + 21.0 / 60), "141.35");
}

TEST_F(FormTest, ChoosingACitySetsTheLatitudeAndTheLongitude) {
  auto f = StartForm();
  ASSERT_EQ(f->ComboBox1.Items.size(), 48u);
  f->ComboBox1.ItemIndex = 1;
  f->ComboBox1Change();
  EXPECT_EQ(f->Edit3.Text, "43");
  EXPECT_EQ(f->Edit5.Text, "04");
  EXPECT_EQ(f->Edit23.Text, "00");
  EXPECT_EQ(f->Edit44.Text, "141.35");

  // Tokyo's clock times on a date: the run's day takes Tokyo's longitude, not the meridian's.
  f->RadioGroup1.SetItemIndex(kDateItem);
  f->RadioGroup1Click();
  f->CheckBox13.Checked = true;
  f->CheckBox13Click();
  f->ComboBox1.ItemIndex = 13;
  f->ComboBox1Change();
  EXPECT_EQ(f->Edit44.Text, "139.68");
  ASSERT_TRUE(f->RunCommand([&] { f->ReadShadowParameters(); }));
  ASSERT_TRUE(f->workspace.sun.day.has_value());
  EXPECT_NEAR(f->workspace.sun.day->longitude, 139.0 + 41.0 / 60, 0.005);
  EXPECT_TRUE(shell.messages.empty());
}

// With standard time on a date, a longitude still at the meridian while the chosen city lies
// far from it (an older city file gives no longitude) is told in one line, once per choice.
TEST_F(FormTest, ALongitudeLeftAtTheMeridianForAFarCityIsTold) {
  WriteFile(exeFolder() / "vorn_ido.txt", "東京,35°40′\n明石,34°39′\n自作,35°00′\n");
  auto f = StartForm();
  const auto choose = [&](int item) {
    f->ComboBox1.ItemIndex = item;
    f->ComboBox1Change();
  };
  choose(0);  // standard time is off: nothing to say
  EXPECT_TRUE(shell.messages.empty());
  EXPECT_EQ(f->Edit44.Text, "135.0") << "an item without a longitude leaves the box";

  f->RadioGroup1.SetItemIndex(kDateItem);
  f->RadioGroup1Click();
  f->CheckBox13.Checked = true;
  f->CheckBox13Click();
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0].text, "経度が子午線と同じ 135.0 のままです（東京 は東経 139.68）．");
  EXPECT_EQ(shell.messages[0].text.find('\n'), std::string::npos);
  EXPECT_EQ(shell.messages[0].caption, "Vorn2023");

  struct Case {
    int item;
    const char* longitude;
    const char* meridian;
    bool told;
  };
  const Case cases[] = {
      {0, "135.0", "135.0", true},    // Tokyo, the box at the meridian
      {0, "139.69", "135.0", false},  // Tokyo with its longitude typed in
      {0, "140.0", "140.0", false},   // a meridian of its own, near Tokyo
      {2, "135.0", "135.0", false},   // no longitude known for the city
  };
  for (const Case& c : cases) {
    shell.messages.clear();
    f->Edit44.Text = c.longitude;
    f->Edit45.Text = c.meridian;
    choose(c.item);
    EXPECT_EQ(shell.messages.size(), c.told ? 1u : 0u) << c.item << " " << c.longitude;
  }
  // Akashi is not a built-in city: its longitude is not known either.
  shell.messages.clear();
  f->Edit44.Text = "135.0";
  f->Edit45.Text = "135.0";
  choose(1);
  EXPECT_TRUE(shell.messages.empty());
}

// The shipped list written out as a city file reads back item for item and sets the same boxes.
TEST_F(FormTest, TheBuiltInListRoundTripsThroughACityFile) {
  std::string file;
  for (const std::string& city : BuiltInCities()) file += city + "\r\n";
  WriteFile(exeFolder() / "vorn_ido.txt", file);
  auto f = StartForm();
  ASSERT_EQ(f->ComboBox1.Items, BuiltInCities());
  for (int i = 0; i < static_cast<int>(BuiltInCities().size()); ++i) {
    f->ComboBox1.ItemIndex = i;
    f->ComboBox1Change();
    const std::string& city = BuiltInCities()[static_cast<size_t>(i)];
    EXPECT_EQ(f->Edit3.Text, ParseCityLatitude(city).degrees) << city;
    EXPECT_EQ(f->Edit5.Text, ParseCityLatitude(city).minutes) << city;
    EXPECT_EQ(f->Edit44.Text, LongitudeText(*ParseCityLongitude(city))) << city;
  }
}

TEST_F(FormTest, TypedCityTextChangesNothing) {
  auto f = StartForm();
  f->ComboBox1.ItemIndex = -1;
  f->ComboBox1.Text = "大阪,34°41′";
  f->ComboBox1Change();
  EXPECT_EQ(f->Edit3.Text, "36");
  EXPECT_EQ(f->Edit5.Text, "0");
}

TEST_F(FormTest, CityFileReplacesTheBuiltInItems) {
  WriteFile(exeFolder() / "vorn_ido.txt", "\xEF\xBB\xBF札幌,35°10′20″\r\n無印\r\n");
  auto f = StartForm();
  ASSERT_EQ(f->ComboBox1.Items, (std::vector<std::string>{"札幌,35°10′20″", "無印"}));
  f->ComboBox1.ItemIndex = 0;
  f->ComboBox1Change();
  EXPECT_EQ(f->Edit3.Text, "35");
  EXPECT_EQ(f->Edit5.Text, "10");
  EXPECT_EQ(f->Edit23.Text, "20");
  f->ComboBox1.ItemIndex = 1;
  f->ComboBox1Change();
  EXPECT_EQ(f->Edit3.Text, "36");
  EXPECT_EQ(f->Edit5.Text, "00");
  EXPECT_EQ(f->Edit23.Text, "00");
  // A file of the older format: no longitude, the box as it was.
  EXPECT_EQ(f->Edit44.Text, "135.0");
}

TEST_F(FormTest, CityFileInTheOldCodePageIsRead) {
  // "東京,35°40′" in CP932.
  WriteFile(exeFolder() / "vorn_ido.txt",
            "\x93\x8C\x8B\x9E,35\x81\x8B"
            "40\x81\x8C\r\n");
  auto f = StartForm();
  ASSERT_EQ(f->ComboBox1.Items.size(), 1u);
  EXPECT_EQ(f->ComboBox1.Items[0], "東京,35°40′");
}

}  // namespace
}  // namespace vorn::testing
