// The one braking model of the analysis: the fastest run brakes with it and the check of
// a slowdown's warning judges with it, so the two never disagree.
//
// It is the Minden braking formula for passenger trains: from V0 to V1 km/h,
//   s = 3.85 (V0^2 - V1^2) / (6.1 psi (1 + lambda / 10) + i)   metres,
// lambda the braked-mass percentage, i the gradient in per mille (negative downhill),
// psi = 1. It gives the figure the percentages are defined by: 80 % stops from 120 km/h
// in about 1 000 m on level track. Written as a deceleration (v in m/s, s = dv^2 / 2b):
//   b = (6.1 (1 + lambda / 10) + i) / 99.792 m/s^2,
// 99.792 = 3.85 x 2 x 3.6^2. The level-track part is the service deceleration; the
// gradient adds i / 99.792 m/s^2 to it, whatever the level-track value came from (the
// braked mass, a train model or the default). Below kMinBrakingMs2 it is taken as that.
#ifndef PERCORSO_ANALYSIS_BRAKING_H_
#define PERCORSO_ANALYSIS_BRAKING_H_

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/route.h"
#include "analysis/train_model.h"

namespace percorso {

// m/s^2 per per mille of gradient: the Minden formula's own gradient term.
inline constexpr double kBrakingGradientDivisor = 99.792;
// The least deceleration the analysis brakes with, however steep the fall.
inline constexpr double kMinBrakingMs2 = 0.1;

// Where the level-track deceleration comes from.
enum class BrakingSource { kTrainModel, kBrakedMass, kDefault };

struct ServiceBraking {
  double level_ms2 = kDefaultServiceDecelerationMs2;
  BrakingSource source = BrakingSource::kDefault;
  int32_t braked_percentage = 0;  // with kBrakedMass
};

// The train model's deceleration when its file sets it, else the one the route's
// braked-mass percentage gives, else the default 0.5 m/s^2.
ServiceBraking ResolveServiceBraking(const Route& route, const TrainModel& train);
// "0.55 m/s^2 on level track, from 80 % braked mass" and the like.
std::string DescribeServiceBraking(const ServiceBraking& b);

// The level-track deceleration of the Minden formula for a braked-mass percentage
// (below 0 counts as 0).
double DecelerationFromBrakedMass(double braked_percentage);

// The deceleration on a gradient of `gradient` per mille: level + i / 99.792, at least
// kMinBrakingMs2. Inline: the run asks it metre by metre.
inline double BrakingDecelerationMs2(double level_ms2, double gradient) {
  const double b = level_ms2 + gradient / kBrakingGradientDivisor;
  return b < kMinBrakingMs2 ? kMinBrakingMs2 : b;
}
// Whether that deceleration is the floor rather than the formula's.
inline bool BrakingAtFloor(double level_ms2, double gradient) {
  return level_ms2 + gradient / kBrakingGradientDivisor < kMinBrakingMs2;
}

// The braking distance in metres from `from_kmh` down to `to_kmh` (0 when to >= from) on a
// mean gradient of `gradient` per mille.
double BrakingDistanceM(double from_kmh, double to_kmh, double level_ms2, double gradient = 0);

// A slowdown whose warning stands closer to its start than the braking distance from the
// speed in force at the warning down to the slowdown's speed.
struct ShortWarning {
  const RouteSlowdown* slowdown = nullptr;
  int32_t warning_speed_kmh = 0;  // the limit in force at the warning point
  double available_m = 0;         // from the warning to the start
  double braking_m = 0;           // what the train needs
};

// The short warnings, judged with `braking`; none when its level deceleration is only the
// default (neither a braked-mass percentage nor a train model gives one).
std::vector<ShortWarning> FindShortWarnings(const Route& route, const ServiceBraking& braking);

}  // namespace percorso

#endif  // PERCORSO_ANALYSIS_BRAKING_H_
