#include "compliance/shadow_limits.h"

#include "base/number_format.h"

namespace vorn {

namespace {

struct HourPairs {
  const char* item;
  double first, second, firstHokkaido, secondHokkaido;
};

constexpr HourPairs kItem1{"(一)", 3.0, 2.0, 2.0, 1.5};
constexpr HourPairs kItem2{"(二)", 4.0, 2.5, 3.0, 2.0};
constexpr HourPairs kItem3{"(三)", 5.0, 3.0, 4.0, 2.5};

void AddRow(std::vector<ShadowZoneClass>& table, const char* row, const char* zone,
            std::initializer_list<HourPairs> items, std::initializer_list<double> planes) {
  for (const HourPairs& p : items) {
    for (double plane : planes) {
      table.push_back(
          {row, zone, p.item, plane, p.first, p.second, p.firstHokkaido, p.secondHokkaido});
    }
  }
}

std::vector<ShadowZoneClass> MakeTable() {
  std::vector<ShadowZoneClass> table;
  AddRow(table, "一", "低層・田園", {kItem1, kItem2, kItem3}, {1.5});
  AddRow(table, "二", "中高層", {kItem1, kItem2, kItem3}, {4.0, 6.5});
  // The mixed residential, neighbourhood commercial and quasi-industrial row has two items,
  // with the hours of the other rows' second and third.
  AddRow(table, "三", "住居・近商・準工",
         {{"(一)", 4.0, 2.5, 3.0, 2.0}, {"(二)", 5.0, 3.0, 4.0, 2.5}}, {4.0, 6.5});
  AddRow(table, "四イ", "無指定イ", {kItem1, kItem2, kItem3}, {1.5});
  AddRow(table, "四ロ", "無指定ロ", {kItem1, kItem2, kItem3}, {4.0});
  return table;
}

}  // namespace

const std::vector<ShadowZoneClass>& ShadowZoneTable() {
  static const std::vector<ShadowZoneClass> kTable = MakeTable();
  return kTable;
}

std::string ZoneClassText(const ShadowZoneClass& zone) {
  return zone.row + zone.item + " " + zone.zone + " " + FormatGeneral(zone.planeMetres) + "m " +
         FormatGeneral(zone.firstHours) + "h/" + FormatGeneral(zone.secondHours) + "h";
}

ShadowLimits LimitsOf(const ShadowZoneClass& zone, bool hokkaido) {
  ShadowLimits limits;
  limits.planeMetres = zone.planeMetres;
  limits.firstHour = hokkaido ? 9.0 : 8.0;
  limits.lastHour = hokkaido ? 15.0 : 16.0;
  limits.firstLimitHours = hokkaido ? zone.firstHoursHokkaido : zone.firstHours;
  limits.secondLimitHours = hokkaido ? zone.secondHoursHokkaido : zone.secondHours;
  return limits;
}

std::string LimitsProblem(const ShadowLimits& l) {
  if (!(l.planeMetres >= 0.0 && l.planeMetres < 1000.0)) {
    return "測定面の高さは 0 m 以上として下さい";
  }
  if (!(l.firstHour >= 8.0 && l.lastHour <= 16.0 && l.firstHour < l.lastHour)) {
    return "測定時間は 8 時から 16 時までの間で指定して下さい";
  }
  const double period = l.lastHour - l.firstHour;
  if (!(l.firstLimitHours > 0.0 && l.secondLimitHours > 0.0 && l.firstLimitHours <= period &&
        l.secondLimitHours <= period)) {
    return "規制時間は 0 時間より長く、測定時間以下として下さい";
  }
  if (l.secondLimitHours > l.firstLimitHours) {
    return "10 m を超える範囲の規制時間は 5 m を超える範囲の規制時間以下として下さい";
  }
  return {};
}

}  // namespace vorn
