// Whether the scheduled times of a route can be kept: the fastest legal run from the
// first station with a time to the last, cut into sections between the stations whose
// rows carry a time. Where the train stops:
// - a station of a type below 25 whose row carries a time is a stop: the first such
//   timed row is the departure, the last the arrival, the others stops of the train
//   model's default dwell (`dwell_s`);
// - a timed row of type 25 or above is a point passed at its time; a station without a
//   time is passed;
// - the train model's `stops` adds a stop with its dwell, or passes a station with a
//   dwell of 0.
// The train stops with its head at the station's stop cell (RouteStation::point_m). A
// station's time is its departure where the train stops there (the last station's is its
// arrival), so a section's slack is its scheduled time less its minimum running time, the
// recovery margin and the dwells at the stops it ends at or passes through.
#ifndef PERCORSO_ANALYSIS_TIMETABLE_H_
#define PERCORSO_ANALYSIS_TIMETABLE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/braking.h"
#include "analysis/route.h"
#include "analysis/run.h"
#include "analysis/train_model.h"

namespace percorso {

struct TimetableSection {
  std::string from;          // station names, UTF-8
  std::string to;
  int32_t from_m = 0;
  int32_t to_m = 0;
  int32_t from_slot = 0;     // the line table slot of the station it starts from
  int32_t to_slot = 0;       // the line table slot of the station that schedules it
  int32_t scheduled_s = 0;   // its time less the time of `from` (over midnight: + 1 day)
  double min_running_s = 0;  // +inf when the train cannot pass
  double dwell_s = 0;        // the stops it ends at or passes through
  // The recovery margin the train model allows: margin_pct of the minimum running time
  // plus margin_min_per_100km minutes for every 100 km of the section.
  double margin_s = 0;
  // Where the train cannot go on within the section (a limit of 0, a climb it stalls
  // on): the metre, and the gradient there in per mille; stall_m -1 when it passes. A
  // section after one the train could not finish is run from a standstill at its first
  // station.
  int32_t stall_m = -1;
  int32_t stall_gradient = 0;
  bool stall_at_zero_limit = false;  // the limit there is 0 km/h, not a climb
  double slack_s() const { return scheduled_s - min_running_s - margin_s - dwell_s; }
  bool kept() const { return slack_s() >= 0; }
};

// Where and why the train cannot go on in a section: "at 12.345 km, on a gradient of 25
// per mille it cannot climb" or "at 12.345 km, where the speed limit is 0 km/h"; empty
// when it passes.
std::string StallText(const TimetableSection& s);

// A station the run reaches: where, and the fastest run's time there.
struct StationPassage {
  std::string name;  // UTF-8; "_" for a point without a name
  int32_t slot = 0;
  int32_t at_m = 0;  // the stop cell of a stop, else the row's position
  enum class Kind { kDeparture, kStop, kPass, kArrival } kind = Kind::kPass;
  double dwell_s = 0;        // at a stop
  double fastest_s = 0;      // the arrival or passing time since the departure, dwells
                             // included; +inf where the train never gets
  int32_t scheduled_s = -1;  // the row's time less the departure's (over midnight: + 1
                             // day); -1: the row carries no time
};

struct Timetable {
  std::vector<TimetableSection> sections;
  Run run;                          // empty when there are fewer than two timed stations
  // The stops the run makes between its departure and its arrival, with their dwells.
  std::vector<int32_t> stop_at;
  std::vector<double> stop_dwell;
  // Every station from the departure to the arrival, in the run's order.
  std::vector<StationPassage> passages;
  double default_dwell_s = 0;  // the dwell of a timed stop `stops` does not name
  ServiceBraking braking;      // how the run brakes
  double total_min_running_s = 0;
  // Why there is nothing to compute ("fewer than two stations carry a time"), or empty.
  std::string note;
  bool kept() const;
};

// Why the train model's `stops` cannot be used with this route, or nothing: each name must
// be the name of exactly one station row, and not `_`, which marks unnamed points.
std::optional<std::string> CheckStops(const Route& route, const TrainModel& train);

// The sections and the run.
Timetable AnalyseTimetable(const Route& route, const TrainModel& train,
                           const RunSettings& settings = {});
// The same into `tt`, whose run keeps its memory from one call to the next
// (ComputeRunInto).
void AnalyseTimetableInto(const Route& route, const TrainModel& train,
                          const RunSettings& settings, Timetable* tt);

}  // namespace percorso

#endif  // PERCORSO_ANALYSIS_TIMETABLE_H_
