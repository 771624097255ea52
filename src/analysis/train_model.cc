/*
 * Builds the assumed train from a car count and works out the two forces a run needs, the tractive
 * effort and the running resistance, in kN at a speed in m/s. TractiveEffortKN takes the effort
 * from the table if there is one, or else from F_max capped by power. It then caps that effort by
 * the Curtius-Kniffler adhesion of the driven axles.
 */
#include "analysis/train_model.h"

#include <algorithm>

namespace percorso {

namespace {
constexpr double kMsPerKmh = 1.0 / 3.6;
// Curtius-Kniffler: mu(v) = 0.161 + 7.5 / (v + 44), v in km/h.
constexpr double kCkBase = 0.161;
constexpr double kCkNumerator = 7.5;
constexpr double kCkOffsetKmh = 44.0;
}  // namespace

const std::vector<std::string>& TrainModelKeys() {
  static const std::vector<std::string> keys = {"mass_t",
                                                "length_m",
                                                "rotating_mass_factor",
                                                "max_tractive_effort_kN",
                                                "power_kW",
                                                "tractive_effort_kN",
                                                "davis_a_kN",
                                                "davis_b_kN_per_kmh",
                                                "davis_c_kN_per_kmh2",
                                                "service_deceleration_ms2",
                                                "adhesive_mass_t",
                                                "margin_pct",
                                                "margin_min_per_100km",
                                                "dwell_s",
                                                "adhesion",
                                                "gradient_braking",
                                                "stops"};
  return keys;
}

// With 9 cars: mass 84 + 9*44 = 480 t, length 19.5 + 9*26.4 = 257.1 m, A = 0.0147*480 = 7.056 kN;
// C grows per car rather than per tonne, as air drag does.
TrainModel DefaultTrainModel(int32_t cars) {
  const int32_t n = std::clamp(cars, int32_t{0}, kMaxAssumedCars);
  TrainModel t;
  t.mass_t = kLocomotiveMassT + n * kCarMassT;
  t.length_m = kLocomotiveLengthM + n * kCarLengthM;
  t.davis_a_kN = kDavisAKNPerT * t.mass_t;
  t.davis_b_kN_per_kmh = kDavisBKNPerKmhPerT * t.mass_t;
  t.davis_c_kN_per_kmh2 = kDavisCLocomotiveKN + n * kDavisCPerCarKN;
  t.assumed = TrainModelKeys();
  return t;
}

double CurtiusKnifflerAdhesion(double v_kmh) {
  return kCkBase + kCkNumerator / (std::max(v_kmh, 0.0) + kCkOffsetKmh);
}

double TableTractiveEffortKN(const std::vector<TractivePoint>& table, double v_kmh) {
  // The table must not be empty and its speeds must rise; below the first point and beyond the
  // last, the effort is held flat. For [[10,300],[100,120]] at 55 km/h: 300 + (120-300)*(45/90) =
  // 210 kN.
  if (v_kmh <= table.front().speed_kmh) return table.front().effort_kN;
  for (size_t i = 1; i < table.size(); ++i) {
    const TractivePoint& a = table[i - 1];
    const TractivePoint& b = table[i];
    if (v_kmh <= b.speed_kmh) {
      return a.effort_kN +
             (b.effort_kN - a.effort_kN) * (v_kmh - a.speed_kmh) / (b.speed_kmh - a.speed_kmh);
    }
  }
  return table.back().effort_kN;
}

double TractiveEffortKN(const TrainModel& train, double v) {
  double f = train.max_tractive_effort_kN;
  if (!train.tractive_effort_table.empty()) {
    f = TableTractiveEffortKN(train.tractive_effort_table, v / kMsPerKmh);
  } else if (train.power_kW > 0 && v > 0) {
    // kW divided by m/s is kN: the default 5000 kW at 40 m/s gives 125 kN, under the 250 kN
    // maximum; at a standstill the maximum alone applies.
    f = std::min(f, train.power_kW / v);
  }
  if (train.adhesion) {
    // Only the weight on the driven axles, and never more than the whole train, gives grip; 84 t
    // at a standstill carries about 0.33*84*9.81 ≈ 273 kN.
    const double adhesive = std::min(train.adhesive_mass_t, train.mass_t);
    f = std::min(f, CurtiusKnifflerAdhesion(v / kMsPerKmh) * adhesive * kStandardGravity);
  }
  return f;
}

double ResistanceKN(const TrainModel& train, double v) {
  const double kmh = v / kMsPerKmh;
  return train.davis_a_kN + train.davis_b_kN_per_kmh * kmh + train.davis_c_kN_per_kmh2 * kmh * kmh;
}

}  // namespace percorso
