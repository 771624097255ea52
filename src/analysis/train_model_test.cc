// The train model file and the braking distances.
#include <gtest/gtest.h>

#include <string>

#include "analysis/braking.h"
#include "analysis/train_model.h"
#include "analysis/train_model_json.h"

namespace percorso {
namespace {

TEST(TrainModelFile, GivenKeysReplaceTheDefaults) {
  TrainModel t = DefaultTrainModel(9);
  ASSERT_FALSE(ApplyTrainModelJson(
      R"({"mass_t": 300, "power_kW": 0, "adhesion": false, "stops": {"LUCRA": 45}})", &t));
  EXPECT_EQ(t.mass_t, 300);
  EXPECT_EQ(t.power_kW, 0);
  EXPECT_FALSE(t.adhesion);
  EXPECT_EQ(t.stops.at("LUCRA"), 45);
  EXPECT_EQ(t.length_m, DefaultTrainModel(9).length_m);
  EXPECT_EQ(t.assumed.size(), TrainModelKeys().size() - 4);
  for (const char* k : {"mass_t", "power_kW", "adhesion", "stops"}) {
    EXPECT_EQ(std::count(t.assumed.begin(), t.assumed.end(), k), 0) << k;
  }
  TrainModel empty = DefaultTrainModel(9);
  EXPECT_FALSE(ApplyTrainModelJson("{}", &empty));
  EXPECT_EQ(empty.assumed.size(), TrainModelKeys().size());
}

// The resistance assumed per tonne follows a given mass; a term given keeps its value, and
// the air drag, assumed per car, stays.
TEST(TrainModelFile, AGivenMassScalesThePerTonneResistance) {
  TrainModel heavy = DefaultTrainModel(12);
  ASSERT_FALSE(ApplyTrainModelJson(R"({"mass_t": 1600})", &heavy));
  EXPECT_DOUBLE_EQ(heavy.davis_a_kN, kDavisAKNPerT * 1600);
  EXPECT_DOUBLE_EQ(heavy.davis_b_kN_per_kmh, kDavisBKNPerKmhPerT * 1600);
  EXPECT_DOUBLE_EQ(heavy.davis_c_kN_per_kmh2, DefaultTrainModel(12).davis_c_kN_per_kmh2);
  TrainModel given = DefaultTrainModel(12);
  ASSERT_FALSE(ApplyTrainModelJson(R"({"mass_t": 1600, "davis_a_kN": 5, "adhesive_mass_t": 168})",
                                   &given));
  EXPECT_DOUBLE_EQ(given.adhesive_mass_t, 168);  // two locomotives' driven axles
  EXPECT_DOUBLE_EQ(given.davis_a_kN, 5);
  EXPECT_DOUBLE_EQ(given.davis_b_kN_per_kmh, kDavisBKNPerKmhPerT * 1600);
}

TEST(TrainModelFile, RefusesAndNamesTheFault) {
  struct Case {
    const char* json;
    const char* named;  // a piece of the message
  };
  const Case cases[] = {
      {R"({"mass": 300})", "unknown key \"mass\""},
      {R"({"mass_t": "300"})", "\"mass_t\""},
      {R"({"mass_t": 0})", "\"mass_t\""},
      {R"({"mass_t": -5})", "\"mass_t\""},
      {R"({"length_m": 1e9})", "\"length_m\""},
      {R"({"rotating_mass_factor": 0.9})", "\"rotating_mass_factor\""},
      {R"({"max_tractive_effort_kN": 0})", "\"max_tractive_effort_kN\""},
      {R"({"power_kW": -1})", "\"power_kW\""},
      {R"({"davis_a_kN": -0.1})", "\"davis_a_kN\""},
      {R"({"davis_b_kN_per_kmh": true})", "\"davis_b_kN_per_kmh\""},
      {R"({"davis_c_kN_per_kmh2": null})", "\"davis_c_kN_per_kmh2\""},
      {R"({"service_deceleration_ms2": 0})", "\"service_deceleration_ms2\""},
      {R"({"service_deceleration_ms2": 9})", "\"service_deceleration_ms2\""},
      {R"({"adhesion": 1})", "\"adhesion\""},
      {R"({"stops": ["A"]})", "\"stops\""},
      {R"({"stops": {"A": -1}})", "station \"A\""},
      {R"({"stops": {"A": "60"}})", "station \"A\""},
      {R"([1, 2])", "one JSON object"},
      {R"({"mass_t": 300,)", "not JSON"},
      // The library would keep the last of the two in silence.
      {R"({"mass_t": 300, "power_kW": 4000, "mass_t": 600})", "key \"mass_t\" is given twice"},
      {R"({"stops": {"A": 60, "A": 0}})", "key \"A\" is given twice"},
      {R"({"dwell_s": -1})", "\"dwell_s\""},
      {R"({"gradient_braking": "no"})", "\"gradient_braking\""},
      {R"({"tractive_effort_kN": 300})", "\"tractive_effort_kN\""},
      {R"({"tractive_effort_kN": []})", "\"tractive_effort_kN\""},
      {R"({"tractive_effort_kN": [[0, 300], [0, 250]]})", "point 2: the speed 0 must be above"},
      {R"({"tractive_effort_kN": [[0, 300], [80]]})", "point 2"},
      {R"({"tractive_effort_kN": [[-5, 300]]})", "point 1: the speed -5"},
      {R"({"tractive_effort_kN": [[0, 9000]]})", "point 1: the effort 9000"},
      {R"({"tractive_effort_kN": [[0, 300]], "power_kW": 4000})", "give one or the other"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    TrainModel t = DefaultTrainModel(9);
    const double mass = t.mass_t;
    std::optional<std::string> why = ApplyTrainModelJson(c.json, &t);
    ASSERT_TRUE(why.has_value());
    EXPECT_NE(why->find(c.named), std::string::npos) << *why;
    EXPECT_EQ(t.mass_t, mass);  // nothing applied
  }
}

// The model as the JSON gives it back: lengths summed over the cars read as the length,
// not as the nearest double's seventeen digits.
TEST(TrainModelFile, FiguresAreGivenBackAsTheyRead) {
  TrainModel t = DefaultTrainModel(7);  // a locomotive and 7 cars: 204.29999999999998 m summed
  ASSERT_NE(t.length_m, 204.3);
  t.davis_c_kN_per_kmh2 = 0.00078;
  const std::string json = TrainModelJson(t);
  EXPECT_NE(json.find("\"length_m\":204.3,"), std::string::npos) << json;
  EXPECT_NE(json.find("\"davis_c_kN_per_kmh2\":0.00078,"), std::string::npos) << json;
}

// A tractive effort table: linear between its points, the first point's below it, the
// last's beyond it; it replaces F_max and P, and adhesion still limits it.
TEST(TrainModelFile, TractiveEffortByATable) {
  TrainModel t = DefaultTrainModel(5);
  ASSERT_FALSE(ApplyTrainModelJson(
      R"({"tractive_effort_kN": [[10, 300], [100, 120], [200, 60]], "adhesion": false})", &t));
  struct Case {
    double kmh, kN;
  };
  for (const Case& c : {Case{0, 300}, Case{10, 300}, Case{55, 210}, Case{100, 120}, Case{150, 90},
                        Case{200, 60}, Case{300, 60}}) {
    EXPECT_NEAR(TractiveEffortKN(t, c.kmh / 3.6), c.kN, 1e-9) << c.kmh;
  }
  // The maximum effort and the power it replaces are given back as null.
  EXPECT_NE(TrainModelJson(t).find("\"max_tractive_effort_kN\":null,\"power_kW\":null"),
            std::string::npos);
  t.adhesion = true;
  EXPECT_LT(TractiveEffortKN(t, 0), 300);  // 84 t on the driven axles hold less
  EXPECT_NE(
      TrainModelJson(t).find("\"tractive_effort_kN\":[[10.0,300.0],[100.0,120.0],[200.0,60.0]]"),
      std::string::npos)
      << TrainModelJson(t);
}

TEST(TrainModel, DefaultsFollowTheCars) {
  const TrainModel nine = DefaultTrainModel(9);
  EXPECT_DOUBLE_EQ(nine.mass_t, kLocomotiveMassT + 9 * kCarMassT);
  EXPECT_DOUBLE_EQ(nine.length_m, kLocomotiveLengthM + 9 * kCarLengthM);
  EXPECT_DOUBLE_EQ(nine.rotating_mass_factor, 1.05);
  EXPECT_DOUBLE_EQ(DefaultTrainModel(-3).mass_t, kLocomotiveMassT);
  EXPECT_DOUBLE_EQ(DefaultTrainModel(1000000).mass_t, DefaultTrainModel(kMaxAssumedCars).mass_t);
  // Tractive effort: F_max at a standstill, P / v above the corner speed, never above
  // what the driven axles' adhesion carries.
  TrainModel t = nine;
  t.adhesion = false;
  EXPECT_DOUBLE_EQ(TractiveEffortKN(t, 0), t.max_tractive_effort_kN);
  EXPECT_DOUBLE_EQ(TractiveEffortKN(t, 40), t.power_kW / 40);
  t.adhesion = true;
  t.max_tractive_effort_kN = 1000;
  EXPECT_NEAR(TractiveEffortKN(t, 0), (0.161 + 7.5 / 44) * kLocomotiveMassT * kStandardGravity,
              1e-9);
}

// The Minden formula as it is written, in km/h and metres.
double Minden(double from_kmh, double to_kmh, double lambda, double gradient) {
  return 3.85 * (from_kmh * from_kmh - to_kmh * to_kmh) / (6.1 * (1 + lambda / 10) + gradient);
}

TEST(Braking, TheDecelerationIsTheMindenFormulas) {
  const double b80 = DecelerationFromBrakedMass(80);
  EXPECT_NEAR(BrakingDistanceM(120, 0, b80), 1000, 50);  // what 80 % is defined by
  EXPECT_NEAR(BrakingDistanceM(140, 30, b80, -25), 2408, 24);
  EXPECT_DOUBLE_EQ(BrakingDistanceM(60, 80, b80), 0);
  struct Case {
    double from, to, lambda, gradient;
  };
  for (const Case& c : {Case{140, 30, 80, -25}, Case{160, 0, 120, 10}, Case{100, 40, 50, 0},
                        Case{250, 160, 200, -12}, Case{80, 0, 10, 3}}) {
    EXPECT_NEAR(BrakingDistanceM(c.from, c.to, DecelerationFromBrakedMass(c.lambda), c.gradient),
                Minden(c.from, c.to, c.lambda, c.gradient),
                1e-9 * Minden(c.from, c.to, c.lambda, 0))
        << c.from << " " << c.to << " " << c.lambda << " " << c.gradient;
  }
  // A set deceleration is the level-track value; the gradient adds i / 99.792.
  EXPECT_DOUBLE_EQ(BrakingDecelerationMs2(0.5, -24.948), 0.25);
  EXPECT_DOUBLE_EQ(BrakingDecelerationMs2(0.5, 9.9792), 0.6);
  // A fall that outweighs the brakes leaves the floor of 0.1 m/s^2, never less.
  EXPECT_DOUBLE_EQ(BrakingDecelerationMs2(0.5, -45), kMinBrakingMs2);
  EXPECT_TRUE(BrakingAtFloor(0.5, -45));
  EXPECT_FALSE(BrakingAtFloor(0.5, -30));
  EXPECT_DOUBLE_EQ(BrakingDistanceM(36, 0, 0.5, -80), 10 * 10 / (2 * kMinBrakingMs2));
}

TEST(Braking, HigherPercentageNeverLengthensADistance) {
  for (double from : {30.0, 80.0, 120.0, 160.0, 250.0}) {
    for (double to : {0.0, 30.0, 60.0}) {
      for (double gradient : {-30.0, 0.0, 25.0}) {
        double previous = BrakingDistanceM(from, to, DecelerationFromBrakedMass(0), gradient);
        for (int pct = 5; pct <= 250; pct += 5) {
          const double d = BrakingDistanceM(from, to, DecelerationFromBrakedMass(pct), gradient);
          EXPECT_LE(d, previous) << from << " " << to << " " << gradient << " " << pct;
          previous = d;
        }
      }
    }
  }
}

TEST(Braking, TheLevelDecelerationComesFromTheModelTheBrakedMassOrTheDefault) {
  Route r;
  TrainModel t = DefaultTrainModel(5);
  EXPECT_EQ(ResolveServiceBraking(r, t).source, BrakingSource::kDefault);
  EXPECT_DOUBLE_EQ(ResolveServiceBraking(r, t).level_ms2, kDefaultServiceDecelerationMs2);
  r.braked_percentage = 80;
  EXPECT_EQ(ResolveServiceBraking(r, t).source, BrakingSource::kBrakedMass);
  EXPECT_DOUBLE_EQ(ResolveServiceBraking(r, t).level_ms2, DecelerationFromBrakedMass(80));
  ASSERT_FALSE(ApplyTrainModelJson(R"({"service_deceleration_ms2": 0.375})", &t));
  EXPECT_EQ(ResolveServiceBraking(r, t).source, BrakingSource::kTrainModel);
  EXPECT_DOUBLE_EQ(ResolveServiceBraking(r, t).level_ms2, 0.375);
}

TEST(Braking, ShortWarningsAreFound) {
  Route r;
  r.cells = 200;
  r.limit_kmh.assign(200, 160);
  r.gradient.assign(200, 0);
  r.braked_percentage = 80;
  r.slowdowns.push_back({5000, 5500, 3800, 30, 101});  // 160 -> 30 needs > 1200 m at 80 %
  r.slowdowns.push_back({8000, 8500, 6800, 120, 161});  // 160 -> 120 needs far less
  const TrainModel t = DefaultTrainModel(5);
  const std::vector<ShortWarning> found = FindShortWarnings(r, ResolveServiceBraking(r, t));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].slowdown->start_m, 5000);
  EXPECT_EQ(found[0].warning_speed_kmh, 160);
  EXPECT_DOUBLE_EQ(found[0].available_m, 1200);
  EXPECT_GT(found[0].braking_m, 1200);
  r.braked_percentage = 250;
  EXPECT_TRUE(FindShortWarnings(r, ResolveServiceBraking(r, t)).empty());
  // Without a percentage nothing is judged on the default alone.
  r.braked_percentage = 0;
  EXPECT_TRUE(FindShortWarnings(r, ResolveServiceBraking(r, t)).empty());
}

}  // namespace
}  // namespace percorso
