/*
 * Judges whether a route's timed stations can be kept by one fastest run and the sections cut from
 * it. AnalyseTimetableInto gathers the timed stations, checks their order and that they lie on the
 * grid, picks the stops with ChooseStop and runs ComputeRunInto once from the first timed station
 * to the last. Each pair of neighbouring timed stations becomes a section; one the main run never
 * reaches is rerun from a standstill at its first station. ListPassages then times every station
 * in between, dwells included. CheckStops validates the model's `stops` separately and is not
 * called by the analysis.
 */
#include "analysis/timetable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace percorso {

namespace {
// Added to a negative time difference so that a schedule crossing midnight still counts forward.
constexpr int32_t kSecondsPerDay = 86400;
}  // namespace

// All_of over no sections is true, so a timetable that stopped early with a note counts as kept.
bool Timetable::kept() const {
  return std::all_of(sections.begin(), sections.end(),
                     [](const TimetableSection& s) { return s.kept(); });
}

// Reports only the first bad name in the iteration order of `train.stops`; an empty map gives
// nothing.
std::optional<std::string> CheckStops(const Route& route, const TrainModel& train) {
  for (const auto& [name, dwell] : train.stops) {
    const std::string key = "key \"stops\": \"" + name + "\": ";
    if (name == "_") return key + "`_` marks points without a name, not a station to stop at";
    std::vector<const RouteStation*> rows;
    for (const RouteStation& s : route.stations)
      if (s.name == name) rows.push_back(&s);
    if (rows.empty()) {
      std::string known;
      for (const RouteStation& s : route.stations)
        if (s.name != "_") known += (known.empty() ? "" : ", ") + s.name;
      return key + "no station row has this name (the stations are " + known + ")";
    }
    if (rows.size() > 1) {
      std::string at;
      for (size_t i = 0; i < rows.size(); ++i)
        at += (i == 0                 ? ""
               : i + 1 == rows.size() ? " and "
                                      : ", ") +
              std::to_string(rows[i]->position_m) + " m";
      return key + std::to_string(rows.size()) + " station rows share this name (at " + at +
             "): a stop must name one";
    }
  }
  return std::nullopt;
}

std::string StallText(const TimetableSection& s) {
  if (s.stall_m < 0) return "";
  char km[32];
  // Metres become kilometres with three decimals: 12345 m prints as "12.345".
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

namespace {

// Whether the train stops at `s`, and for how long.
struct StopChoice {
  bool stops = false;
  double dwell_s = 0;
};

// A name in `stops` overrides the row's own rule: a dwell of 0 or below passes the station.
// Otherwise only a timed row with a stop cell stops, for the default dwell.
StopChoice ChooseStop(const RouteStation& s, const TrainModel& train) {
  if (auto it = train.stops.find(s.name); it != train.stops.end())
    return {it->second > 0, it->second};
  if (s.timed() && s.has_stop_cell()) return {true, train.dwell_s};
  return {};
}

// Example: a departure at 86340 s (23:59) and a time of 240 s give -86100, which wraps to 300.
int32_t SinceDeparture(int32_t orario, int32_t departure) {
  const int32_t d = orario - departure;
  return d < 0 ? d + kSecondsPerDay : d;
}

// Every station from the departure to the arrival, with the fastest run's time there.
void ListPassages(const Route& route, const TrainModel& train, const RouteStation& first,
                  const RouteStation& last, Timetable* tt) {
  const int32_t from_m = first.point_m();
  const int32_t to_m = last.point_m();
  for (const RouteStation& s : route.stations) {
    StationPassage p;
    p.name = s.name;
    p.slot = s.slot;
    const StopChoice stop = ChooseStop(s, train);
    // A timed row is timed where the sections cut the line; an untimed one passed is
    // where its row stands.
    p.at_m = stop.stops || s.timed() ? s.point_m() : s.position_m;
    // First and last are compared by address, so they must be elements of `route.stations`.
    if (&s == &first) {
      p.kind = StationPassage::Kind::kDeparture;
    } else if (&s == &last) {
      p.kind = StationPassage::Kind::kArrival;
    } else if (p.at_m <= from_m || p.at_m >= to_m) {
      continue;
    } else if (stop.stops) {
      p.kind = StationPassage::Kind::kStop;
      p.dwell_s = stop.dwell_s;
    }
    // Only stops strictly before this point add their dwell, so a stop's own dwell is not part of
    // its arrival time.
    double dwells = 0;
    for (size_t i = 0; i < tt->stop_at.size(); ++i)
      if (tt->stop_at[i] < p.at_m) dwells += tt->stop_dwell[i];
    p.fastest_s = tt->run.TimeAt(p.at_m) + dwells;
    if (s.timed()) p.scheduled_s = SinceDeparture(s.orario, first.orario);
    tt->passages.push_back(std::move(p));
  }
  // A stable sort keeps the row order among stations at the same metre.
  std::stable_sort(
      tt->passages.begin(), tt->passages.end(),
      [](const StationPassage& a, const StationPassage& b) { return a.at_m < b.at_m; });
}

}  // namespace

void AnalyseTimetableInto(const Route& route, const TrainModel& model, const RunSettings& settings,
                          Timetable* out) {
  Timetable& tt = *out;
  // Cleared so that reusing one Timetable does not pile up results from earlier calls.
  tt.sections.clear();
  tt.stop_at.clear();
  tt.stop_dwell.clear();
  tt.passages.clear();
  tt.total_min_running_s = 0;
  tt.note.clear();
  tt.default_dwell_s = model.dwell_s;
  tt.braking = ResolveServiceBraking(route, model);
  // The run brakes with the level-track deceleration the braking model settled on.
  TrainModel train = model;
  train.service_deceleration_ms2 = tt.braking.level_ms2;
  std::vector<const RouteStation*> timed;
  for (const RouteStation& s : route.stations) {
    if (s.timed()) timed.push_back(&s);
  }
  if (timed.size() < 2) {
    tt.note = "fewer than two stations carry a time: no section to check";
    return;
  }
  const int32_t from_m = timed.front()->point_m();
  const int32_t to_m = timed.back()->point_m();
  for (size_t k = 1; k < timed.size(); ++k) {
    // Positions must rise strictly; two timed rows at the same metre are refused.
    if (timed[k]->point_m() <= timed[k - 1]->point_m()) {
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
    const StopChoice stop = ChooseStop(s, train);
    // Stops at the departure or the arrival are excluded, and so is any stop outside them.
    if (!stop.stops || s.point_m() <= from_m || s.point_m() >= to_m) continue;
    stop_at.push_back(s.point_m());
    stop_dwell.push_back(stop.dwell_s);
  }
  ComputeRunInto(route, train, from_m, to_m, stop_at, settings, &tt.run);
  // Reused for every unreached section, keeping its memory between them.
  Run restart;  // a section the run did not reach, from a standstill at its first station
  for (size_t k = 1; k < timed.size(); ++k) {
    const RouteStation& a = *timed[k - 1];
    const RouteStation& b = *timed[k];
    const int32_t a_m = a.point_m();
    const int32_t b_m = b.point_m();
    const Run* run = &tt.run;
    // An infinite time at the section's start means the main run stalled earlier.
    if (!std::isfinite(tt.run.TimeAt(a_m))) {
      std::vector<int32_t> stops_within;
      for (int32_t p : stop_at)
        if (p > a_m && p < b_m) stops_within.push_back(p);
      ComputeRunInto(route, train, a_m, b_m, stops_within, settings, &restart);
      run = &restart;
    }
    TimetableSection s;
    s.from = a.name;
    s.to = b.name;
    s.from_m = a_m;
    s.to_m = b_m;
    s.from_slot = a.slot;
    s.to_slot = b.slot;
    s.scheduled_s = SinceDeparture(b.orario, a.orario);
    const double ta = run->TimeAt(a_m);
    const double tb = run->TimeAt(b_m);
    // An impassable section keeps +inf, and the timetable's total becomes +inf too.
    s.min_running_s = std::isfinite(tb) ? tb - ta : tb;
    if (!std::isfinite(tb)) {
      // The first metre of the section the train never reaches.
      int32_t m = a_m;
      while (m < b_m && std::isfinite(run->TimeAt(m + 1))) ++m;
      s.stall_m = m;
      // Cells are Route::kMetresPerCell long; a metre beyond the grid reports gradient 0 and no
      // zero limit.
      const size_t cell = static_cast<size_t>(m / Route::kMetresPerCell);
      s.stall_gradient = cell < route.gradient.size() ? route.gradient[cell] : 0;
      s.stall_at_zero_limit = cell < route.limit_kmh.size() && route.limit_kmh[cell] == 0;
    }
    for (size_t j = 0; j < stop_at.size(); ++j) {
      // The interval is open at the start and closed at the end, so a stop at the section's end
      // station is charged to this section.
      if (stop_at[j] > a_m && stop_at[j] <= b_m) s.dwell_s += stop_dwell[j];
    }
    const double km = (s.to_m - s.from_m) / 1000.0;
    // Example: 300 s running at 3 % gives 9 s, and 50 km at 1.5 min per 100 km adds 45 s, for 54
    // s.
    s.margin_s =
        s.min_running_s * train.margin_pct / 100.0 + train.margin_min_per_100km * 60.0 * km / 100.0;
    tt.total_min_running_s += s.min_running_s;
    tt.sections.push_back(std::move(s));
  }
  ListPassages(route, train, *timed.front(), *timed.back(), &tt);
}

}  // namespace percorso
