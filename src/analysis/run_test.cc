// The running-time calculation against closed forms, its integration step, and its
// properties over the compile fuzz corpus and random scenarios.
#include "analysis/run.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "analysis/braking.h"
#include "analysis/route.h"
#include "analysis/timetable.h"
#include "analysis/train_model.h"
#include "base/text_encoding.h"
#include "format/cell_file.h"
#include "format/line_file.h"
#include "testing/random_scenario.h"
#include "testing/test_scenario.h"

namespace percorso {
namespace {

// A flat or evenly graded line at one speed limit with two timed stations.
Route StraightRoute(int32_t limit_kmh, int32_t gradient, int32_t from_m, int32_t to_m) {
  Route r;
  r.cells = (to_m + 2000) / Route::kMetresPerCell;
  r.limit_kmh.assign(r.cells, limit_kmh);
  r.gradient.assign(r.cells, gradient);
  r.stations = {{1, "A", from_m, 10 * 3600}, {2, "B", to_m, 11 * 3600}};
  return r;
}

// No resistance, no power or adhesion limit, rotating-mass factor 1: accelerates at
// exactly `a` on the level.
TrainModel IdealTrain(double a, double b) {
  TrainModel t = DefaultTrainModel(0);
  t.mass_t = 100;
  t.length_m = 1;
  t.rotating_mass_factor = 1;
  t.max_tractive_effort_kN = a * t.mass_t;
  t.power_kW = 0;
  t.davis_a_kN = t.davis_b_kN_per_kmh = t.davis_c_kN_per_kmh2 = 0;
  t.service_deceleration_ms2 = b;
  t.adhesion = false;
  return t;
}

// D/v + v/(2a) + v/(2b) where the limit is reached; else the triangle of the two.
double ClosedForm(double d, double v, double a, double b) {
  const double peak = std::sqrt(2 * a * b * d / (a + b));
  if (peak < v) return peak / a + peak / b;
  return d / v + v / (2 * a) + v / (2 * b);
}

TEST(RunningTime, MatchesClosedFormsWithinATenthOfAPercent) {
  struct Case {
    const char* what;
    int32_t limit_kmh;
    int32_t gradient;
    int32_t distance_m;
    double a, b;
    double expected_s;  // 0: the closed form
  };
  const double g = kStandardGravity;
  const Case cases[] = {
      {"3 km at 100 km/h, a = b = 0.5", 100, 0, 3000, 0.5, 0.5, 163.6},
      {"limit reached, a != b", 120, 0, 5000, 0.8, 0.4, 0},
      {"triangle: limit never reached", 160, 0, 800, 0.5, 0.5, 0},
      {"triangle, a != b", 200, 0, 1200, 0.3, 0.7, 0},
      {"long run", 135, 0, 40000, 0.5, 0.5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Timetable tt = AnalyseTimetable(StraightRoute(c.limit_kmh, c.gradient, 1000,
                                                        1000 + c.distance_m),
                                          IdealTrain(c.a, c.b));
    ASSERT_EQ(tt.sections.size(), 1u);
    const double want =
        c.expected_s > 0 ? c.expected_s : ClosedForm(c.distance_m, c.limit_kmh / 3.6, c.a, c.b);
    EXPECT_NEAR(tt.sections[0].min_running_s, want, want * 0.001);
  }
  // A climb of i per mille takes exactly g i / 1000 off the acceleration and adds
  // i / 99.792 m/s^2 to the braking; a fall does the opposite.
  for (int32_t i : {10, 25, -10}) {
    SCOPED_TRACE(i);
    const Timetable tt = AnalyseTimetable(StraightRoute(100, i, 1000, 4000), IdealTrain(0.5, 0.5));
    const double a = 0.5 - g * i / 1000.0;
    ASSERT_EQ(tt.sections.size(), 1u);
    const double want = ClosedForm(3000, 100 / 3.6, a, 0.5 + i / 99.792);
    EXPECT_NEAR(tt.sections[0].min_running_s, want, want * 0.001);
  }
}

TEST(RunningTime, SlackIsScheduleLessRunningAndDwell) {
  Route r = StraightRoute(100, 0, 1000, 7000);
  r.stations = {{1, "A", 1000, 10 * 3600}, {2, "M", 4000, 0}, {3, "B", 7000, 10 * 3600 + 400}};
  TrainModel t = IdealTrain(0.5, 0.5);
  const double through = AnalyseTimetable(r, t).sections.at(0).min_running_s;
  EXPECT_NEAR(through, ClosedForm(6000, 100 / 3.6, 0.5, 0.5), 0.1);
  // Stopping at M: two runs of 3 km, and its dwell comes off the slack.
  t.stops["M"] = 30;
  const TimetableSection s = AnalyseTimetable(r, t).sections.at(0);
  EXPECT_NEAR(s.min_running_s, 2 * 163.556, 0.2);
  EXPECT_NEAR(s.slack_s(), 400 - 2 * 163.556 - 30, 0.2);
  // Over midnight.
  r.stations = {{1, "A", 1000, 23 * 3600 + 59 * 60}, {3, "B", 7000, 4 * 60}};
  EXPECT_EQ(AnalyseTimetable(r, t).sections.at(0).scheduled_s, 300);
}

// A station of type 12 at 33 500 m with a zone of 400 m ends its zone at 33 700 m: its stop
// cell is 673, which begins at 33 650 m. A terminus at the line's end has its stop cell
// past it, which counts as the end; a point of type 25 has none.
TEST(RunningTime, StationsStopAtTheirStopCells) {
  LineTable table;
  table.slot[kTrainFiguresSlot].fine = 40000;  // the line's length
  struct Row {
    int tipo, posizione, fine, stop_m;
  };
  const Row rows[] = {{2, 1000, 1200, 1150},
                      {12, 33500, 33700, 33650},
                      {25, 36000, 36100, -1},
                      {5, 40000, 40150, 40000}};
  for (size_t k = 0; k < std::size(rows); ++k) {
    LineRecord& r = table.slot[k + 1];
    r.tipo = static_cast<uint8_t>(rows[k].tipo);
    r.posizione = rows[k].posizione;
    r.fine = rows[k].fine;
    r.nome = "S" + std::to_string(k);
  }
  const std::vector<TrackCell> cells(1000);
  const Route route = ReadRoute(table, cells);
  ASSERT_EQ(route.stations.size(), std::size(rows));
  for (size_t k = 0; k < std::size(rows); ++k) {
    EXPECT_EQ(route.stations[k].stop_m, rows[k].stop_m) << k;
    EXPECT_EQ(route.stations[k].point_m(),
              rows[k].stop_m >= 0 ? rows[k].stop_m : rows[k].posizione);
  }
}

// Which stations the run stops at: a timed station of a type below 25 with the default
// dwell, a timed point of type 25 or above passed at its time, an untimed station passed;
// the train model's stops add one or, with 0, pass one.
TEST(RunningTime, TimedStationsAreStopsAndTheModelChangesThem) {
  Route r = StraightRoute(100, 0, 1000, 9000);
  auto station = [](int32_t slot, const char* name, int32_t at, int32_t orario, int32_t tipo) {
    RouteStation s{slot, name, at, orario, tipo};
    if (tipo < kFirstPointType) s.stop_m = at;
    return s;
  };
  r.stations = {station(1, "A", 1000, 36000, 2), station(2, "B", 3000, 36300, 12),
                station(3, "_", 5000, 36500, 26), station(4, "C", 7000, 0, 12),
                station(5, "D", 9000, 37000, 5)};
  TrainModel t = IdealTrain(0.5, 0.5);
  auto stops_of = [&](const TrainModel& train) {
    std::vector<std::pair<int32_t, double>> stops;
    const Timetable tt = AnalyseTimetable(r, train);
    for (size_t i = 0; i < tt.stop_at.size(); ++i)
      stops.push_back({tt.stop_at[i], tt.stop_dwell[i]});
    return stops;
  };
  using Stops = std::vector<std::pair<int32_t, double>>;
  EXPECT_EQ(stops_of(t), (Stops{{3000, kDefaultDwellS}}));
  t.dwell_s = 45;
  t.stops = {{"C", 20}};
  EXPECT_EQ(stops_of(t), (Stops{{3000, 45}, {7000, 20}}));
  t.stops = {{"B", 0}};
  EXPECT_EQ(stops_of(t), Stops{});
  // The dwell at B comes off the slack of the section that ends at B.
  t.stops.clear();
  const Timetable tt = AnalyseTimetable(r, t);
  ASSERT_EQ(tt.sections.size(), 3u);
  EXPECT_DOUBLE_EQ(tt.sections[0].dwell_s, 45);
  EXPECT_DOUBLE_EQ(tt.sections[1].dwell_s, 0);
  ASSERT_EQ(tt.passages.size(), 5u);
  EXPECT_EQ(tt.passages[1].kind, StationPassage::Kind::kStop);
  EXPECT_EQ(tt.passages[2].kind, StationPassage::Kind::kPass);
  EXPECT_EQ(tt.passages[4].kind, StationPassage::Kind::kArrival);
  EXPECT_DOUBLE_EQ(tt.passages[2].fastest_s, tt.run.TimeAt(5000) + 45);
  EXPECT_EQ(tt.passages[2].scheduled_s, 500);
  // A stop must name exactly one station row, and not `_`.
  for (const char* name : {"_", "Z"}) {
    t.stops = {{name, 30}};
    EXPECT_TRUE(CheckStops(r, t).has_value()) << name;
  }
  r.stations[3].name = "B";
  t.stops = {{"B", 30}};
  const std::optional<std::string> shared = CheckStops(r, t);
  ASSERT_TRUE(shared.has_value());
  EXPECT_NE(shared->find("3000 m and 7000 m"), std::string::npos) << *shared;
}

// Braked on a fall of 25 per mille from 140 to 30 km/h with 80 % braked mass, the run
// takes at least the distance the slowdown warning judges by: one braking model.
TEST(RunningTime, NeverBrakesShorterThanTheWarningSays) {
  for (int32_t gradient : {-25, 0, 12}) {
    SCOPED_TRACE(gradient);
    Route r = StraightRoute(140, gradient, 1000, 30000);
    r.braked_percentage = 80;
    r.slowdowns.push_back({20000, 21000, 18800, 30, 401});
    TrainModel t = DefaultTrainModel(5);
    t.length_m = 0;
    const Timetable tt = AnalyseTimetable(r, t);
    const double need = BrakingDistanceM(140, 30, ResolveServiceBraking(r, t).level_ms2, gradient);
    int32_t last_fast = 0;
    for (int32_t m = 1000; m < 20000; ++m)
      if (tt.run.SpeedAt(m) * 3.6 >= 140 - 1e-9) last_fast = m;
    EXPECT_GE(20000 - last_fast, need - 1) << "brakes from " << last_fast;
    EXPECT_LE(20000 - last_fast, need + 2);
  }
  EXPECT_NEAR(BrakingDistanceM(140, 30, DecelerationFromBrakedMass(80), -25), 2408, 24);
}

// A train's weight spread over its length: astride a change of gradient it feels the
// share of each under it.
TEST(RunningTime, TheGradientIsTheMeanUnderTheTrain) {
  Route r = StraightRoute(100, 0, 0, 5000);
  for (size_t c = 40; c < r.gradient.size(); ++c) r.gradient[c] = 20;  // from 2000 m
  TrainModel t = IdealTrain(0.5, 0.5);
  t.length_m = 200;
  const percorso::Run run = ComputeRun(r, t, 0, 5000, {});
  EXPECT_DOUBLE_EQ(run.gradient[1999], 0);      // head at 1999.5 m
  EXPECT_NEAR(run.gradient[2099], 9.95, 1e-9);  // head at 2099.5 m: 99.5 m of 200 on the climb
  EXPECT_NEAR(run.gradient[2299], 20, 1e-9);    // all of it
}

// The profile, filled a stretch at a time, against the lowest limit under the train taken
// metre by metre, on random lines, slowdowns and train lengths.
TEST(RunningTime, ProfileIsTheLowestLimitUnderTheTrainAtEveryMetre) {
  uint32_t seed = 12345;
  auto next = [&](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  for (int round = 0; round < 40; ++round) {
    Route r;
    r.cells = 20 + static_cast<int32_t>(next(200));
    for (int32_t c = 0; c < r.cells; ++c) r.limit_kmh.push_back(5 * static_cast<int32_t>(next(40)));
    r.gradient.assign(static_cast<size_t>(r.cells), 0);
    for (int k = 0; k < 3; ++k) {
      const int32_t a = 50 * static_cast<int32_t>(next(static_cast<uint32_t>(r.cells)));
      r.slowdowns.push_back({a, a + 50 * static_cast<int32_t>(next(20)), -1, 5 * static_cast<int32_t>(next(20)), 0});
    }
    const double length = next(2) ? 0.0 : next(900) + 0.37;
    const int32_t from = static_cast<int32_t>(next(static_cast<uint32_t>(r.metres())));
    const int32_t to = from + 1 + static_cast<int32_t>(next(static_cast<uint32_t>(r.metres() + 200 - from)));
    std::vector<int32_t> raw = r.limit_kmh;
    for (const RouteSlowdown& sd : r.slowdowns)
      for (int32_t c = sd.start_m / 50; c < std::min(sd.end_m / 50, r.cells); ++c) raw[c] = std::min(raw[c], sd.speed_kmh);
    const std::vector<double> p = SpeedProfile(r, length, from, to);
    const int32_t tail = static_cast<int32_t>(std::ceil(length));
    for (int32_t m = from; m <= to; ++m) {
      const int32_t first = std::min(std::max(m - tail, 0) / 50, r.cells - 1);
      const int32_t last = std::min(m / 50, r.cells - 1);
      int32_t lowest = raw[first];
      for (int32_t c = first; c <= last; ++c) lowest = std::min(lowest, raw[c]);
      ASSERT_EQ(p[m - from], lowest * (1.0 / 3.6)) << "round " << round << " metre " << m;
    }
  }
}

TEST(RunningTime, LimitHoldsUntilTheTailHasLeftIt) {
  Route r = StraightRoute(120, 0, 0, 10000);
  for (int c = 40; c < 50; ++c) r.limit_kmh[c] = 60;  // 2000 .. 2500 m
  const std::vector<double> p = SpeedProfile(r, 300, 0, 5000);
  EXPECT_DOUBLE_EQ(p[1999] * 3.6, 120);
  EXPECT_DOUBLE_EQ(p[2000] * 3.6, 60);
  EXPECT_DOUBLE_EQ(p[2799] * 3.6, 60);   // the tail is still on the low limit's last metre
  EXPECT_DOUBLE_EQ(p[2800] * 3.6, 120);  // 300 m past its end
  // A slowdown lowers the limit over its span.
  r.slowdowns.push_back({3000, 3500, 1800, 30, 61});
  const std::vector<double> q = SpeedProfile(r, 0, 0, 5000);
  EXPECT_DOUBLE_EQ(q[3000] * 3.6, 30);
  EXPECT_DOUBLE_EQ(q[3499] * 3.6, 30);
  EXPECT_DOUBLE_EQ(q[3501] * 3.6, 120);
}

TEST(RunningTime, HalvingTheStepChangesTimesByLessThanATenthOfAPercent) {
  const ScenarioFiles builtin = BuiltinScenario();
  const Route route =
      ReadRoute(DecodeLineFile(builtin.line).value, DecodeCellFile(builtin.cells).value);
  TrainModel train = DefaultTrainModel(route.cars);
  train.stops = {{"VELMORO - RUSA", 60}};
  const Timetable one = AnalyseTimetable(route, train, {1});
  const Timetable half = AnalyseTimetable(route, train, {2});
  ASSERT_FALSE(one.sections.empty());
  ASSERT_EQ(one.run.time_s.size(), half.run.time_s.size());
  for (size_t m = 1000; m < one.run.time_s.size(); m += 1000) {
    EXPECT_NEAR(one.run.time_s[m], half.run.time_s[m], half.run.time_s[m] * 0.001) << m;
  }
  EXPECT_NEAR(one.total_min_running_s, half.total_min_running_s,
              half.total_min_running_s * 0.001);
}

TEST(RunningTime, ImpassableLimitGivesNoTime) {
  Route r = StraightRoute(100, 0, 1000, 4000);
  for (int c = 50; c < 52; ++c) r.limit_kmh[c] = 0;
  const Timetable tt = AnalyseTimetable(r, IdealTrain(0.5, 0.5));
  ASSERT_EQ(tt.sections.size(), 1u);
  EXPECT_TRUE(std::isinf(tt.sections[0].min_running_s));
  EXPECT_FALSE(tt.kept());
  // A climb steeper than the train can start on.
  Route steep = StraightRoute(100, 60, 1000, 4000);
  EXPECT_FALSE(AnalyseTimetable(steep, IdealTrain(0.5, 0.5)).kept());
}

// The scenarios of the compile fuzz corpus and some random ones that compile.
std::vector<Route> CorpusRoutes() {
  std::vector<Route> routes;
  auto add = [&](const std::string& linea, const std::string& treno) {
    Compilation c = CompileScenario({ReadStatus::kOk, linea, "l"}, {ReadStatus::kOk, treno, "t"},
                                    {"L", "1", PlanChoice::kWithoutPlan});
    if (c.verdict == CompileVerdict::kCompiled && c.grid.exists())
      routes.push_back(ReadRoute(c.line_table, c.grid.cells()));
  };
  const std::filesystem::path dir =
      std::filesystem::path(PERCORSO_SOURCE_DIR) / "fuzz/corpus/compile_fuzz";
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) continue;
    const std::string body = bytes.substr(1);
    const size_t cut = body.find('\0');
    std::string linea = body.substr(0, cut);
    std::string treno = cut == std::string::npos ? "" : body.substr(cut + 1);
    if (bytes[0] & 0x10) {
      linea = ToWindows1252(linea).bytes;
      treno = ToWindows1252(treno).bytes;
    }
    add(linea, treno);
  }
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    RandomScenario s = RandomScenarioMaker(seed).Make();
    if (s.line_length > 200000) continue;
    add(s.linea, s.treno);
  }
  return routes;
}

TEST(RunningTime, PropertiesOverTheCorpus) {
  const std::vector<Route> routes = CorpusRoutes();
  ASSERT_GE(routes.size(), 8u);
  for (size_t k = 0; k < routes.size(); ++k) {
    const Route& r = routes[k];
    SCOPED_TRACE(k);
    const int32_t to = std::min(r.metres() - 1, 60000);
    if (to < 200) continue;
    TrainModel train = DefaultTrainModel(r.cars);
    const percorso::Run run = ComputeRun(r, train, 0, to, {});
    // Never above the profile; continuous: v^2 changes by at most 2 (a_max + b) a metre.
    const double a_max = train.max_tractive_effort_kN / (train.mass_t * train.rotating_mass_factor) +
                         kStandardGravity * 0.155;
    for (size_t i = 0; i < run.speed_ms.size(); ++i) {
      ASSERT_LE(run.speed_ms[i], run.limit_ms[i] + 1e-9) << i;
      if (i == 0) continue;
      const double dv2 = run.speed_ms[i] * run.speed_ms[i] - run.speed_ms[i - 1] * run.speed_ms[i - 1];
      const double b_max = train.service_deceleration_ms2 + 155 / kBrakingGradientDivisor;
      ASSERT_LE(std::abs(dv2), 2 * (a_max + b_max) + 1e-9) << i;
      ASSERT_GE(run.time_s[i], run.time_s[i - 1]);
    }
    // A larger deceleration never lengthens a time, to any metre.
    percorso::Run slower;
    for (double b : {0.2, 0.35, 0.5, 0.8, 1.2}) {
      train.service_deceleration_ms2 = b;
      percorso::Run faster = ComputeRun(r, train, 0, to, {});
      for (size_t i = 0; i < slower.time_s.size(); i += 97) {
        ASSERT_LE(faster.time_s[i], slower.time_s[i] * (1 + 1e-12)) << b << " at " << i;
      }
      ASSERT_LE(faster.time_s.back(), slower.time_s.empty() ? faster.time_s.back()
                                                           : slower.time_s.back() * (1 + 1e-12));
      slower = std::move(faster);
    }
  }
}

}  // namespace
}  // namespace percorso
