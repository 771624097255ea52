#include "analysis/braking.h"

#include <algorithm>
#include <cstdio>

namespace percorso {

namespace {
// The Minden formula's constants (speeds in km/h, distance in m).
constexpr double kMindenBrakeFactor = 6.1;
constexpr double kMindenPsi = 1.0;
constexpr double kPercentPerUnit = 10.0;
constexpr double kKmhToMs = 1.0 / 3.6;
}  // namespace

double DecelerationFromBrakedMass(double braked_percentage) {
  const double lambda = std::max(braked_percentage, 0.0);
  return kMindenBrakeFactor * kMindenPsi * (1 + lambda / kPercentPerUnit) / kBrakingGradientDivisor;
}

double BrakingDistanceM(double from_kmh, double to_kmh, double level_ms2, double gradient) {
  if (to_kmh >= from_kmh) return 0;
  const double v0 = from_kmh * kKmhToMs;
  const double v1 = std::max(to_kmh, 0.0) * kKmhToMs;
  return (v0 * v0 - v1 * v1) / (2 * BrakingDecelerationMs2(level_ms2, gradient));
}

ServiceBraking ResolveServiceBraking(const Route& route, const TrainModel& train) {
  ServiceBraking b;
  const bool set_by_model = std::find(train.assumed.begin(), train.assumed.end(),
                                      "service_deceleration_ms2") == train.assumed.end();
  if (set_by_model) {
    b.level_ms2 = train.service_deceleration_ms2;
    b.source = BrakingSource::kTrainModel;
  } else if (route.braked_percentage > 0) {
    b.level_ms2 = DecelerationFromBrakedMass(route.braked_percentage);
    b.source = BrakingSource::kBrakedMass;
    b.braked_percentage = route.braked_percentage;
  } else {
    b.level_ms2 = train.service_deceleration_ms2;
    b.source = BrakingSource::kDefault;
  }
  return b;
}

std::string DescribeServiceBraking(const ServiceBraking& b) {
  char level[32];
  std::snprintf(level, sizeof level, "%.2f", b.level_ms2);
  std::string s = std::string(level) + " m/s^2 on level track";
  switch (b.source) {
    case BrakingSource::kTrainModel:
      s += ", from the train model";
      break;
    case BrakingSource::kBrakedMass:
      s += ", from " + std::to_string(b.braked_percentage) + " % braked mass";
      break;
    case BrakingSource::kDefault:
      s += ", assumed: the texts give no braked-mass percentage";
      break;
  }
  return s + "; a gradient of i per mille adds i/99.8 m/s^2, never below 0.1 m/s^2";
}

std::vector<ShortWarning> FindShortWarnings(const Route& route, const ServiceBraking& braking) {
  std::vector<ShortWarning> found;
  // Without a braked-mass percentage or a deceleration of the train's own there is
  // nothing to judge by.
  if (route.cells <= 0 || braking.source == BrakingSource::kDefault) return found;
  auto cell_of = [&](int32_t m) {
    return std::clamp(m / Route::kMetresPerCell, 0, route.cells - 1);
  };
  for (const RouteSlowdown& s : route.slowdowns) {
    if (s.warning_m < 0 || s.warning_m >= s.start_m) continue;
    // The limit in force at the warning: the line's, lowered by any slowdown over it.
    int32_t limit = route.limit_kmh[cell_of(s.warning_m)];
    for (const RouteSlowdown& o : route.slowdowns) {
      if (&o != &s && o.start_m <= s.warning_m && s.warning_m < o.end_m) {
        limit = std::min(limit, o.speed_kmh);
      }
    }
    // The mean gradient between the warning and the start.
    double sum = 0;
    int32_t count = 0;
    for (int32_t c = cell_of(s.warning_m); c < cell_of(s.start_m); ++c, ++count) {
      sum += route.gradient[c];
    }
    const double gradient = count > 0 ? sum / count : 0;
    const double need = BrakingDistanceM(limit, s.speed_kmh, braking.level_ms2, gradient);
    const double available = s.start_m - s.warning_m;
    if (need > available) found.push_back({&s, limit, available, need});
  }
  return found;
}

}  // namespace percorso
