#include "analysis/timetable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace percorso {

namespace {
constexpr int32_t kSecondsPerDay = 86400;
}  // namespace

bool Timetable::kept() const {
  return std::all_of(sections.begin(), sections.end(),
                     [](const TimetableSection& s) { return s.kept(); });
}

std::vector<std::string> UnknownStops(const Route& route, const TrainModel& train) {
  std::vector<std::string> unknown;
  for (const auto& stop : train.stops) {
    const std::string& name = stop.first;
    const bool found = std::any_of(route.stations.begin(), route.stations.end(),
                                   [&](const RouteStation& s) { return s.name == name; });
    if (!found) unknown.push_back(name);
  }
  return unknown;
}

std::string StallText(const TimetableSection& s) {
  if (s.stall_m < 0) return "";
  char km[32];
  std::snprintf(km, sizeof km, "%.3f", s.stall_m / 1000.0);
  if (s.stall_at_zero_limit)
    return std::string("at ") + km + " km, where the speed limit is 0 km/h";
  return std::string("at ") + km + " km, on a gradient of " + std::to_string(s.stall_gradient) +
         " per mille it cannot climb";
}

Timetable AnalyseTimetable(const Route& route, const TrainModel& train,
                           const RunSettings& settings) {
  Timetable tt;
  AnalyseTimetableInto(route, train, settings, &tt);
  return tt;
}

void AnalyseTimetableInto(const Route& route, const TrainModel& train,
                          const RunSettings& settings, Timetable* out) {
  Timetable& tt = *out;
  tt.sections.clear();
  tt.stop_at.clear();
  tt.stop_dwell.clear();
  tt.total_min_running_s = 0;
  tt.note.clear();
  std::vector<const RouteStation*> timed;
  for (const RouteStation& s : route.stations) {
    if (s.timed()) timed.push_back(&s);
  }
  if (timed.size() < 2) {
    tt.note = "fewer than two stations carry a time: no section to check";
    return;
  }
  const int32_t from_m = timed.front()->position_m;
  const int32_t to_m = timed.back()->position_m;
  for (size_t k = 1; k < timed.size(); ++k) {
    if (timed[k]->position_m <= timed[k - 1]->position_m) {
      tt.note = "the stations with a time do not stand in rising order of position";
      return;
    }
  }
  if (from_m < 0 || to_m > route.metres()) {
    tt.note = "a station with a time stands outside the cell grid";
    return;
  }
  // The stops between the departure and the arrival, with their dwells.
  std::vector<int32_t>& stop_at = tt.stop_at;
  std::vector<double>& stop_dwell = tt.stop_dwell;
  for (const RouteStation& s : route.stations) {
    auto it = train.stops.find(s.name);
    if (it == train.stops.end() || s.position_m <= from_m || s.position_m >= to_m) continue;
    stop_at.push_back(s.position_m);
    stop_dwell.push_back(it->second);
  }
  ComputeRunInto(route, train, from_m, to_m, stop_at, settings, &tt.run);
  Run restart;  // a section the run did not reach, from a standstill at its first station
  for (size_t k = 1; k < timed.size(); ++k) {
    const RouteStation& a = *timed[k - 1];
    const RouteStation& b = *timed[k];
    const Run* run = &tt.run;
    if (!std::isfinite(tt.run.TimeAt(a.position_m))) {
      std::vector<int32_t> stops_within;
      for (int32_t p : stop_at)
        if (p > a.position_m && p < b.position_m) stops_within.push_back(p);
      ComputeRunInto(route, train, a.position_m, b.position_m, stops_within, settings, &restart);
      run = &restart;
    }
    TimetableSection s;
    s.from = a.name;
    s.to = b.name;
    s.from_m = a.position_m;
    s.to_m = b.position_m;
    s.from_slot = a.slot;
    s.to_slot = b.slot;
    s.scheduled_s = b.orario - a.orario;
    if (s.scheduled_s < 0) s.scheduled_s += kSecondsPerDay;
    const double ta = run->TimeAt(a.position_m);
    const double tb = run->TimeAt(b.position_m);
    s.min_running_s = std::isfinite(tb) ? tb - ta : tb;
    if (!std::isfinite(tb)) {
      // The first metre of the section the train never reaches.
      int32_t m = a.position_m;
      while (m < b.position_m && std::isfinite(run->TimeAt(m + 1))) ++m;
      s.stall_m = m;
      const size_t cell = static_cast<size_t>(m / Route::kMetresPerCell);
      s.stall_gradient = cell < route.gradient.size() ? route.gradient[cell] : 0;
      s.stall_at_zero_limit = cell < route.limit_kmh.size() && route.limit_kmh[cell] == 0;
    }
    for (size_t j = 0; j < stop_at.size(); ++j) {
      if (stop_at[j] > a.position_m && stop_at[j] <= b.position_m) s.dwell_s += stop_dwell[j];
    }
    const double km = (s.to_m - s.from_m) / 1000.0;
    s.margin_s =
        s.min_running_s * train.margin_pct / 100.0 + train.margin_min_per_100km * 60.0 * km / 100.0;
    tt.total_min_running_s += s.min_running_s;
    tt.sections.push_back(std::move(s));
  }
}

}  // namespace percorso
