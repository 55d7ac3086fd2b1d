// The zone table of the shadow limits and the checks of typed limits.
#include "compliance/shadow_limits.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace vorn {
namespace {

TEST(ShadowZoneTable, HoldsEveryZoneItemAndPlaneOfTheRegulationsTable) {
  // row+item+plane -> hours elsewhere and in Hokkaido.
  std::map<std::string, std::array<double, 4>> hours;
  for (const ShadowZoneClass& z : ShadowZoneTable()) {
    hours[z.row + z.item + std::to_string(z.planeMetres)] = {
        z.firstHours, z.secondHours, z.firstHoursHokkaido, z.secondHoursHokkaido};
  }
  EXPECT_EQ(hours.size(), 19u);
  using H = std::array<double, 4>;
  EXPECT_EQ(hours.at("一(一)" + std::to_string(1.5)), (H{3, 2, 2, 1.5}));
  EXPECT_EQ(hours.at("一(三)" + std::to_string(1.5)), (H{5, 3, 4, 2.5}));
  EXPECT_EQ(hours.at("二(二)" + std::to_string(6.5)), (H{4, 2.5, 3, 2}));
  // The mixed zones' row has two items, with the hours of the others' second and third.
  EXPECT_EQ(hours.at("三(一)" + std::to_string(4.0)), (H{4, 2.5, 3, 2}));
  EXPECT_EQ(hours.at("三(二)" + std::to_string(6.5)), (H{5, 3, 4, 2.5}));
  EXPECT_EQ(hours.count("三(三)" + std::to_string(4.0)), 0u);
  // Undesignated areas: the low-rise rule on 1.5 m, or the tall-building rule on 4 m only.
  EXPECT_EQ(hours.at("四イ(二)" + std::to_string(1.5)), (H{4, 2.5, 3, 2}));
  EXPECT_EQ(hours.at("四ロ(三)" + std::to_string(4.0)), (H{5, 3, 4, 2.5}));
  EXPECT_EQ(hours.count("四ロ(一)" + std::to_string(6.5)), 0u);
}

TEST(ShadowZoneTable, HokkaidoCountsNineToFifteenWithItsOwnHours) {
  const ShadowZoneClass& z = ShadowZoneTable().front();
  const ShadowLimits elsewhere = LimitsOf(z, false);
  const ShadowLimits hokkaido = LimitsOf(z, true);
  EXPECT_EQ(elsewhere.firstHour, 8.0);
  EXPECT_EQ(elsewhere.lastHour, 16.0);
  EXPECT_EQ(hokkaido.firstHour, 9.0);
  EXPECT_EQ(hokkaido.lastHour, 15.0);
  EXPECT_EQ(hokkaido.firstLimitHours, 2.0);
  EXPECT_EQ(hokkaido.secondLimitHours, 1.5);
  EXPECT_EQ(hokkaido.planeMetres, 1.5);
  EXPECT_EQ(ZoneClassText(z), "一(一) 低層・田園 1.5m 3h/2h");
}

TEST(LimitsProblem, RefusesLimitsThatMakeNoCheckInTheDesignersWords) {
  struct Case {
    ShadowLimits limits;
    const char* problem;
  };
  const Case cases[] = {
      {{4, 8, 16, 3, 2}, ""},
      {{0, 9, 15, 6, 6}, ""},
      {{-1, 8, 16, 3, 2}, "測定面の高さは 0 m 以上として下さい"},
      {{4, 7, 16, 3, 2}, "測定時間は 8 時から 16 時までの間で指定して下さい"},
      {{4, 12, 12, 3, 2}, "測定時間は 8 時から 16 時までの間で指定して下さい"},
      {{4, 8, 16, 0, 2}, "規制時間は 0 時間より長く、測定時間以下として下さい"},
      {{4, 9, 15, 7, 2}, "規制時間は 0 時間より長く、測定時間以下として下さい"},
      {{4, 8, 16, 2, 3},
       "10 m を超える範囲の規制時間は 5 m を超える範囲の規制時間以下として下さい"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LimitsProblem(c.limits), c.problem)
        << c.limits.planeMetres << " " << c.limits.firstHour << "-" << c.limits.lastHour << " "
        << c.limits.firstLimitHours << "," << c.limits.secondLimitHours;
  }
}

}  // namespace
}  // namespace vorn
