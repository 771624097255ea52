/*
 * Implements the timetable subcommand: it settles on one scenario in a directory, reads its route,
 * layers a train model over defaults, runs the timetable analysis and prints the result as text or
 * JSON. The scenario comes from the compiled line and cell files, or from the texts compiled in
 * memory when no compiled pair exists or a text is newer. RunTimetable fixes the order: check the
 * given names, FindScenario, check the settled pair, read the route, load the train model and
 * margins, check the stops, analyse, print. DefineTimetable binds the command-line options to a
 * shared TimetableOptions and returns a closure that runs RunTimetable on them.
 */
#include "app/timetable_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <ostream>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/braking.h"
#include "analysis/route.h"
#include "analysis/timetable.h"
#include "analysis/train_model_file.h"
#include "analysis/train_model_json.h"
#include "app/compile_command.h"
#include "app/scenario_texts.h"
#include "base/exit_status.h"
#include "base/file_io.h"
#include "compiler/compile.h"
#include "format/decode.h"
#include "model/file_limits.h"
#include "model/names.h"

namespace percorso {

namespace {

// Prefix of the messages this file writes to `err`, so each one names the subcommand.
constexpr const char* kWho = "percorso timetable: ";
// Spacing of the JSON speed curve's samples; the last sample is clamped to the run's end rather
// than stepping past it.
constexpr int32_t kCurveStepM = 10;
constexpr double kMsToKmh = 3.6;
constexpr int kSecondsPerMinute = 60;

// The scenario to analyse: its names, table and cells.
struct Scenario {
  // Line and train names of the pair actually found, which may differ from the options when those
  // were left empty.
  std::string linea;
  std::string treno;
  LineTable table;
  std::vector<TrackCell> cells;
  // Printed in parentheses on the first text line.
  std::string source;  // "compiled files" or "texts compiled in memory", and why
};

// Lexical normalisation only, with no filesystem access: "./a/../b" prints as "b".
std::string Shown(const std::filesystem::path& p) { return p.lexically_normal().string(); }

// Reads the whole file, capped at kMaxCompiledFileBytes, and hands the bytes to `decode`. A read
// failure maps to kStatusFileFault and a decode failure to kStatusInputWrong; `*value` is written
// only on success.
template <typename T, typename Decoder>
int LoadFile(const std::filesystem::path& path, Decoder decode, T* value, std::ostream& err) {
  ReadResult file = ReadWholeFile(path, kMaxCompiledFileBytes);
  if (file.status != ReadStatus::kOk) {
    err << kWho << file.error.Message() << "\n";
    return kStatusFileFault;
  }
  auto d = decode(file.bytes);
  if (!d.ok()) {
    err << kWho << Shown(path) << ": " << d.error->Describe() << "\n";
    return kStatusInputWrong;
  }
  *value = std::move(d.value);
  return kStatusOk;
}

// The scenario's texts compiled in memory, without the plan the run does not need.
int CompileTexts(const TimetableOptions& o, Scenario* sc, std::ostream& err) {
  CompiledView view;
  if (int s = CompileScenarioTexts(o.dir, sc->linea, sc->treno, PlanChoice::kWithoutPlan, kWho,
                                   &view, err)) {
    return s;
  }
  sc->table = std::move(view.table);
  sc->cells = std::move(view.cells);
  return kStatusOk;
}

// Finds the scenario as `report` does, or compiles the one pair of texts in memory; the
// texts too when they are newer than the compiled files, unless --files is given.
int FindScenario(const TimetableOptions& o, Scenario* sc, std::ostream& err) {
  // Compiled pairs in the directory, filtered by the given line and train when these are set.
  std::vector<CompiledPair> compiled = FindCompiledPairs(o.dir, o.linea, o.treno);
  // More than one match is a usage error listing each candidate's file name, so the user can pick
  // with --line and --train.
  if (compiled.size() > 1) {
    err << kWho << "several compiled scenarios in " << Shown(o.dir) << ":";
    for (const CompiledPair& s : compiled) err << " " << LineFileName(s.linea, s.treno);
    err << "; choose one with --line and --train\n";
    return kStatusUsage;
  }
  if (compiled.size() == 1) {
    sc->linea = compiled[0].linea;
    sc->treno = compiled[0].treno;
    // With --files the age check is skipped; otherwise the optional string is the reason a text
    // counts as newer, and it is carried into the source line.
    std::optional<std::string> newer =
        o.files ? std::nullopt : TextNewerThanCompiledFiles(o.dir, compiled[0]);
    if (newer) {
      sc->source = "texts compiled in memory: " + *newer;
      return CompileTexts(o, sc, err);
    }
    sc->source = "compiled files";
    // The line file loads before the cell file; when it fails, the cell file is never read and the
    // first failure's status is returned.
    if (int s = LoadFile(o.dir / LineFileName(sc->linea, sc->treno), DecodeLineFile,
                         &sc->table, err)) {
      return s;
    }
    return LoadFile(o.dir / CellFileName(sc->linea, sc->treno), DecodeCellFile, &sc->cells,
                    err);
  }
  // Under --files a missing compiled pair is an error: the texts are not consulted.
  if (o.files) {
    err << kWho << "no compiled scenario (NAME_NUMBER.sim with NAME_NUMBER.dat) in " << Shown(o.dir)
        << " for --files\n";
    return kStatusUsage;
  }
  std::vector<TextPair> texts = FindTextPairs(o.dir, o.linea, o.treno);
  // Exactly one pair of texts is accepted; zero and several fail with different messages.
  if (texts.size() != 1) {
    err << kWho;
    if (texts.empty()) {
      err << "no compiled scenario (NAME_NUMBER.sim with NAME_NUMBER.dat) and no pair of "
             "texts (NAME_linea.txt with NAME_NUMBER-.txt) in "
          << Shown(o.dir) << "\n";
      // Called only when nothing at all was found.
      HintTrainTextsWithoutHyphen(o.dir, o.linea, kWho, err);
    } else {
      err << "no compiled scenario and several pairs of texts in " << Shown(o.dir)
          << "; choose one with --line and --train\n";
    }
    return kStatusUsage;
  }
  sc->linea = texts[0].linea;
  sc->treno = texts[0].treno;
  sc->source = "texts compiled in memory";
  return CompileTexts(o, sc, err);
}

// Reads the train model over the defaults in `train`: --train-model, else the file
// beside the texts, else the assumed train. The file used becomes `o`'s --train-model,
// which the train line and the messages name.
int LoadTrainModel(TimetableOptions* o, const Scenario& sc, int32_t cars, TrainModel* train,
                   std::ostream& err) {
  // Chooses between --train-model, the file beside the texts and the assumed train.
  TrainModelLoad model = LoadTrainModelChoice(o->dir, sc.linea, sc.treno, o->train_model);
  if (model.error) {
    err << kWho << model.error->message << "\n";
    // A refused model is a usage problem (status 2); any other fault is a file fault (status 3).
    return model.error->fault == TrainModelFault::kRefused ? kStatusUsage : kStatusFileFault;
  }
  // An assumed train leaves `train` at the defaults the caller set and `o->train_model` unchanged.
  if (model.choice.origin == TrainModelOrigin::kAssumed) return kStatusOk;
  // Records the file actually used, so later messages and the train line name it even when
  // --train-model was not given.
  o->train_model = model.choice.shown;
  *train = TrainFor(model.choice, cars);
  return kStatusOk;
}

// Non-finite values print as "-" so an unbounded or undefined figure shows as a dash; for example
// Fixed(12.345, 1) gives "12.3".
std::string Fixed(double v, int decimals) {
  if (!std::isfinite(v)) return "-";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// Zero and positive values get an explicit "+", negatives keep printf's own "-": Signed(4, 1) is
// "+4.0", Signed(-3.26, 1) is "-3.3".
std::string Signed(double v, int decimals) {
  if (!std::isfinite(v)) return "-";
  return (v >= 0 ? "+" : "") + Fixed(v, decimals);
}

// "1:02:03" or "12:03".
std::string Clock(double seconds) {
  if (!std::isfinite(seconds)) return "never";
  const long tenths = std::lround(seconds * 10);
  const long s = tenths / 10;
  char buf[64];
  if (s >= 3600) {
    std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld.%ld", s / 3600, s / kSecondsPerMinute % 60,
                  s % 60, tenths % 10);
  } else {
    std::snprintf(buf, sizeof buf, "%ld:%02ld.%ld", s / kSecondsPerMinute, s % 60, tenths % 10);
  }
  return buf;
}

// Widths in characters: the names are UTF-8, and "CITTÀ" is five columns, not six bytes.
size_t TextWidth(const std::string& s) {
  // Counts each byte whose top two bits are not 10, so every UTF-8 lead or ASCII byte counts once
  // and continuation bytes not at all: "À" (0xC3 0x80) counts 1.
  return static_cast<size_t>(std::count_if(
      s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Pads to at least `w` columns; a longer string is returned whole, never cut.
std::string Padded(std::string s, size_t w) {
  const size_t n = TextWidth(s);
  return s.append(w > n ? w - n : 0, ' ');
}

std::string LeftPadded(std::string s, size_t w) {
  const size_t n = TextWidth(s);
  return std::string(w > n ? w - n : 0, ' ') + s;
}

// The line that says which train was used: "Train assumed ..." whenever a default is.
std::string TrainLine(const TrainModel& t, const TimetableOptions& o, int32_t cars) {
  std::string s;
  if (t.assumed.size() == TrainModelKeys().size()) {
    s = "Train assumed (defaults of docs/running-times.md, " + std::to_string(cars) +
        " cars from the texts)";
  } else if (!t.assumed.empty()) {
    s = "Train from " + Shown(*o.train_model) + ", the rest assumed (";
    for (size_t i = 0; i < t.assumed.size(); ++i) s += (i ? ", " : "") + t.assumed[i];
    s += " from the defaults of docs/running-times.md)";
  } else {
    s = "Train from " + Shown(*o.train_model);
  }
  s += ": " + Fixed(t.mass_t, 0) + " t, " + Fixed(t.length_m, 1) + " m";
  // Without a speed table the effort is one maximum, capped by power; a power of zero or less
  // prints as unlimited.
  if (t.tractive_effort_table.empty()) {
    s += "; tractive effort " + Fixed(t.max_tractive_effort_kN, 0) + " kN, power " +
         (t.power_kW > 0 ? Fixed(t.power_kW, 0) + " kW" : std::string("unlimited"));
  } else {
    s += "; tractive effort by speed";
    for (size_t i = 0; i < t.tractive_effort_table.size(); ++i) {
      const TractivePoint& p = t.tractive_effort_table[i];
      s += (i ? ", " : " ") + Fixed(p.speed_kmh, 0) + " km/h " + Fixed(p.effort_kN, 0) + " kN";
    }
  }
  s += std::string(t.adhesion ? ", Curtius-Kniffler adhesion" : ", no adhesion limit") +
       "; resistance " + Fixed(t.davis_a_kN, 2) + " + " + Fixed(t.davis_b_kN_per_kmh, 4) + " v + " +
       Fixed(t.davis_c_kN_per_kmh2, 5) + " v^2 kN; rotating-mass factor " +
       Fixed(t.rotating_mass_factor, 2);
  // The margins part appears only when at least one margin is positive.
  if (t.margin_pct > 0 || t.margin_min_per_100km > 0) {
    s += "; margins " + Fixed(t.margin_pct, 1) + " % + " + Fixed(t.margin_min_per_100km, 1) +
         " min per 100 km";
  }
  if (!t.stops.empty()) {
    s += "; stops:";
    for (const auto& [name, dwell] : t.stops) s += " " + name + " " + Fixed(dwell, 0) + " s";
  }
  return s + "\n";
}

// "Stops: departure A at 400 m; B (60 s) at 12 450 m; arrival C at 96 900 m; a timed stop
// dwells 60 s unless the train model's stops say otherwise".
std::string StopsLine(const Timetable& tt) {
  std::string s = "Stops:";
  size_t between = 0;
  for (const StationPassage& p : tt.passages) {
    switch (p.kind) {
      case StationPassage::Kind::kDeparture:
        s += " departure " + p.name + " at " + std::to_string(p.at_m) + " m;";
        break;
      case StationPassage::Kind::kStop:
        ++between;
        s += " " + p.name + " (" + Fixed(p.dwell_s, 0) + " s) at " + std::to_string(p.at_m) + " m;";
        break;
      case StationPassage::Kind::kArrival:
        if (between == 0) s += " no stop between;";
        s += " arrival " + p.name + " at " + std::to_string(p.at_m) + " m";
        break;
      case StationPassage::Kind::kPass:
        break;
    }
  }
  return s + " (default dwell " + Fixed(tt.default_dwell_s, 0) + " s at a timed station)\n";
}

// The fastest run's time at every station and point from the departure to the arrival.
void PrintPassages(const Timetable& tt, std::ostream& out) {
  // At least 7, the width of the "station" header.
  size_t w = 7;
  for (const StationPassage& p : tt.passages) w = std::max(w, TextWidth(p.name));
  out << "Fastest run (dwells included; a stop's time is its arrival):\n"
      << Padded("station", w) << "  " << LeftPadded("at m", 7) << "  " << LeftPadded("fastest", 10)
      << "  " << LeftPadded("scheduled", 10) << "\n";
  for (const StationPassage& p : tt.passages) {
    const char* what = p.kind == StationPassage::Kind::kDeparture ? "  departure"
                       : p.kind == StationPassage::Kind::kArrival ? "  arrival"
                       : p.kind == StationPassage::Kind::kStop    ? "  stop"
                                                                  : "";
    std::string row = Padded(p.name, w) + "  " + LeftPadded(std::to_string(p.at_m), 7) + "  " +
                      LeftPadded(Clock(p.fastest_s), 10) + "  " +
                      LeftPadded(p.scheduled_s >= 0 ? Clock(p.scheduled_s) : "", 10) + what;
    // Drops the trailing blanks that empty columns and the padding leave, for example on a pass
    // with no scheduled time.
    row.erase(row.find_last_not_of(' ') + 1);
    out << row << "\n";
  }
}

void PrintText(const Scenario& sc, const Route& route, const TrainModel& train,
               const Timetable& tt, const TimetableOptions& o, std::ostream& out) {
  out << sc.linea << ", train " << sc.treno << " (" << sc.source << ")\n";
  out << TrainLine(train, o, route.cars);
  out << "Braking: " << DescribeServiceBraking(tt.braking) << "\n";
  // A note means there is nothing to check: stops, the section table and passages are skipped,
  // while the braking line and warnings still print.
  if (tt.note.empty()) out << StopsLine(tt);
  if (!tt.note.empty()) {
    out << "Verdict: nothing to check: " << tt.note << "\n";
  } else {
    auto width = TextWidth;
    // Minimum widths are those of the "from" and "to" headers.
    size_t wf = 4, wt = 2;
    for (const TimetableSection& s : tt.sections) {
      wf = std::max(wf, width(s.from));
      wt = std::max(wt, width(s.to));
    }
    auto pad = Padded;
    auto lpad = LeftPadded;
    out << pad("from", wf) << "  " << pad("to", wt) << "  " << lpad("km", 7) << "  "
        << lpad("scheduled", 10) << "  " << lpad("minimum", 10) << "  " << lpad("slack s", 9)
        << "  " << lpad("slack %", 7) << "\n";
    for (const TimetableSection& s : tt.sections) {
      // Guarded against a zero schedule; for example, a slack of 60 s over 600 s scheduled gives
      // +10.0 %.
      const double pct = s.scheduled_s > 0 ? 100.0 * s.slack_s() / s.scheduled_s : 0;
      out << pad(s.from, wf) << "  " << pad(s.to, wt) << "  "
          << lpad(Fixed((s.to_m - s.from_m) / 1000.0, 2), 7) << "  "
          << lpad(Clock(s.scheduled_s), 10) << "  " << lpad(Clock(s.min_running_s), 10) << "  "
          << lpad(Signed(s.slack_s(), 1), 9) << "  "
          << lpad(s.scheduled_s > 0 ? Signed(pct, 1) : "-", 7)
          << (s.dwell_s > 0 ? "  (dwell " + Fixed(s.dwell_s, 0) + " s)" : "")
          << (s.margin_s > 0 ? "  (margin " + Fixed(s.margin_s, 1) + " s)" : "")
          << (s.kept() ? "" : "  too tight")
          << (s.stall_m >= 0 ? "  (the train stops for good " + StallText(s) + ")" : "") << "\n";
    }
    size_t tight = 0;
    // Counts the sections whose scheduled time cannot be kept, for the verdict.
    for (const TimetableSection& s : tt.sections) tight += s.kept() ? 0 : 1;
    out << "Total minimum running time " << Clock(tt.total_min_running_s) << " ("
        << Fixed(tt.total_min_running_s, 1) << " s)\n";
    if (tight == 0) {
      out << "Verdict: every scheduled time can be kept\n";
    } else {
      out << "Verdict: " << tight << " of " << tt.sections.size()
          << (tt.sections.size() == 1 ? " section" : " sections")
          << " cannot be kept in the scheduled time\n";
    }
  }
  if (tt.note.empty()) PrintPassages(tt, out);
  // Stretches where a fall leaves less than kMinBrakingMs2 of braking, which the run treats as
  // that minimum.
  for (const WeakBraking& w : tt.run.weak_braking) {
    out << "warning: from " << w.from_m << " to " << w.to_m << " m a fall of "
        << Fixed(-w.steepest, 1) << " per mille leaves less than " << Fixed(kMinBrakingMs2, 1)
        << " m/s^2 of braking; taken as " << Fixed(kMinBrakingMs2, 1)
        << " m/s^2 there [weak-braking]\n";
  }
  // Slowdowns whose warning stands closer than the braking distance from the warning speed at the
  // run's braking level.
  for (const ShortWarning& w : FindShortWarnings(route, tt.braking)) {
    out << "warning: the slowdown at " << w.slowdown->start_m << " m (" << w.slowdown->speed_kmh
        << " km/h) has its warning " << Fixed(w.available_m, 0) << " m ahead; braking from "
        << w.warning_speed_kmh << " km/h at " << Fixed(tt.braking.level_ms2, 2) << " m/s^2 ("
        << (tt.braking.source == BrakingSource::kBrakedMass
                ? std::to_string(route.braked_percentage) + " % braked mass"
                : std::string("the train model's"))
        << ") needs " << Fixed(std::ceil(w.braking_m), 0) << " m [slowdown-warning-short]\n";
  }
}

// Rounds to 1/scale, three decimals by default: 12.34567 gives 12.346. Non-finite values become
// JSON null, since JSON has no NaN or infinity.
nlohmann::ordered_json Number(double v, double scale = 1000.0) {
  if (!std::isfinite(v)) return nullptr;
  return std::round(v * scale) / scale;
}

// The dwells of the run's stops standing before `m`: what the clock adds to the running
// time there.
double DwellsBefore(const Timetable& tt, int32_t m) {
  double dwells = 0;
  for (size_t i = 0; i < tt.stop_at.size(); ++i)
    if (tt.stop_at[i] < m) dwells += tt.stop_dwell[i];
  return dwells;
}

void PrintJson(const TrainModel& train, const Timetable& tt, std::ostream& out) {
  nlohmann::ordered_json j;
  // The train model's JSON text is parsed back so it nests as an object rather than as a string.
  j["train"] = nlohmann::ordered_json::parse(TrainModelJson(train));
  nlohmann::ordered_json sections = nlohmann::ordered_json::array();
  for (const TimetableSection& s : tt.sections) {
    sections.push_back({{"from", s.from},
                        {"to", s.to},
                        {"from_m", s.from_m},
                        {"to_m", s.to_m},
                        {"scheduled_s", s.scheduled_s},
                        {"min_running_s", Number(s.min_running_s)},
                        {"margin_s", Number(s.margin_s)},
                        {"stall_m", s.stall_m >= 0 ? nlohmann::ordered_json(s.stall_m)
                                                   : nlohmann::ordered_json(nullptr)},
                        {"slack_s", Number(s.slack_s())}});
  }
  j["sections"] = sections;
  j["total_min_running_s"] = Number(tt.total_min_running_s);
  // Any braking source other than the train model or braked mass is reported as "assumed".
  const char* source = tt.braking.source == BrakingSource::kTrainModel   ? "train_model"
                       : tt.braking.source == BrakingSource::kBrakedMass ? "braked_mass"
                                                                         : "assumed";
  // The braking level keeps six decimals, finer than the default three.
  j["braking"] = {{"level_ms2", Number(tt.braking.level_ms2, 1e6)},
                  {"source", source},
                  {"braked_percentage", tt.braking.braked_percentage},
                  {"gradient_divisor", kBrakingGradientDivisor},
                  {"min_ms2", kMinBrakingMs2}};
  nlohmann::ordered_json weak = nlohmann::ordered_json::array();
  for (const WeakBraking& w : tt.run.weak_braking)
    weak.push_back({{"from_m", w.from_m}, {"to_m", w.to_m}, {"steepest", Number(w.steepest)}});
  j["weak_braking"] = weak;
  j["default_dwell_s"] = Number(tt.default_dwell_s);
  nlohmann::ordered_json stations = nlohmann::ordered_json::array();
  for (const StationPassage& p : tt.passages) {
    const char* kind = p.kind == StationPassage::Kind::kDeparture ? "departure"
                       : p.kind == StationPassage::Kind::kArrival ? "arrival"
                       : p.kind == StationPassage::Kind::kStop    ? "stop"
                                                                  : "pass";
    stations.push_back({{"name", p.name},
                        {"at_m", p.at_m},
                        {"kind", kind},
                        {"dwell_s", Number(p.dwell_s)},
                        {"fastest_s", Number(p.fastest_s)},
                        {"scheduled_s", p.scheduled_s >= 0 ? nlohmann::ordered_json(p.scheduled_s)
                                                           : nlohmann::ordered_json(nullptr)}});
  }
  j["stations"] = stations;
  nlohmann::ordered_json curve = nlohmann::ordered_json::array();
  // The curve is sampled only when there are sections; otherwise it stays an empty array.
  if (!tt.sections.empty()) {
    const Run& run = tt.run;
    // Starts at the run's start, steps by kCurveStepM, clamps to the end and stops after emitting
    // it, so the end appears exactly once: from 0 to 25 samples 0, 10, 20, 25.
    for (int32_t m = run.from_m;; m = std::min(m + kCurveStepM, run.to_m)) {
      const double t = run.TimeAt(m);
      curve.push_back({{"position_m", m},
                       {"speed_kmh", Number(run.SpeedAt(m) * kMsToKmh)},
                       {"time_s", Number(t)},
                       {"time_with_dwells_s", Number(t + DwellsBefore(tt, m))}});
      if (m == run.to_m) break;
    }
  }
  j["curve"] = curve;
  // The key is present only when the analysis left a note.
  if (!tt.note.empty()) j["note"] = tt.note;
  out << j.dump() << "\n";
}

}  // namespace

int RunTimetable(const TimetableOptions& given, std::ostream& out, std::ostream& err) {
  // A copy, because LoadTrainModel writes the chosen file into it.
  TimetableOptions o = given;  // --train-model set to the file the train came from
  if (!CheckGivenNames(o.linea, o.treno, err)) return kStatusUsage;
  Scenario sc;
  if (int s = FindScenario(o, &sc, err)) return s;
  // Checked after FindScenario, because the names may come from the found pair rather than the
  // command line.
  if (!CheckSettledPair(sc.linea, sc.treno, kWho, err)) return kStatusUsage;
  const Route route = ReadRoute(sc.table, sc.cells);
  // Defaults first, so a train model file only overrides the keys it gives.
  TrainModel train = DefaultTrainModel(route.cars);
  if (int s = LoadTrainModel(&o, sc, route.cars, &train, err)) return s;
  // Command-line margins override the train model's.
  if (o.margin_pct) train.margin_pct = *o.margin_pct;
  if (o.margin_min_per_100km) train.margin_min_per_100km = *o.margin_min_per_100km;
  // A stop the route rejects is reported against the train model file and treated as a usage
  // error.
  if (std::optional<std::string> why = CheckStops(route, train)) {
    err << kWho << Shown(*o.train_model) << ": " << *why << "\n";
    return kStatusUsage;
  }
  const Timetable tt = AnalyseTimetable(route, train);
  if (o.format == "json") {
    PrintJson(train, tt, out);
  } else {
    PrintText(sc, route, train, tt, o, out);
  }
  // 0 when every section can be kept, otherwise kStatusInputWrong; a scenario with a note exits by
  // what kept() gives.
  return tt.kept() ? kStatusOk : kStatusInputWrong;
}

CommandAction DefineTimetable(CLI::App& sub, std::ostream& out, std::ostream& err) {
  // Shared so that the options outlive this function: CLI11 writes into them when parsing, and the
  // returned closure reads them later. `out` and `err` are captured by reference and must outlive
  // the closure.
  auto options = std::make_shared<TimetableOptions>();
  sub.add_option("--dir", options->dir, "Directory of the compiled files or of the two texts")
      ->type_name("DIR")
      ->default_str(".");
  sub.add_option("--line", options->linea, "Line name")->type_name("NAME");
  sub.add_option("--train", options->treno, "Train number")->type_name("NUMBER");
  sub.add_option("--train-model", options->train_model,
                 "A JSON train model replacing the assumed train's figures (default: "
                 "DIR/NAME_NUMBER.train.json when there)")
      ->type_name("FILE");
  sub.add_flag("--files", options->files,
               "Use the compiled files as they are, even when a text is newer");
  // Only "text" and "json" pass the check; anything other than "json" prints text.
  sub.add_option("--format", options->format, "text or json")
      ->type_name("FORMAT")
      ->check(CLI::IsMember({"text", "json"}))
      ->default_str("text");
  // The margins stay unset unless given, and then the train model's own margins are used; given
  // values are checked against their ranges.
  sub.add_option("--margin", options->margin_pct,
                 "Recovery margin, per cent of the minimum running time (0 to 100)")
      ->type_name("PCT")
      ->check(CLI::Range(0.0, 100.0));
  sub.add_option("--margin-min-per-100km", options->margin_min_per_100km,
                 "Recovery margin, minutes per 100 km of a section (0 to 60)")
      ->type_name("X")
      ->check(CLI::Range(0.0, 60.0));
  sub.footer(
      "Computes the fastest legal run of the train (speed limits, slowdowns, gradients,\n"
      "braking) and tells, section by section between the stations that carry a time,\n"
      "whether the scheduled times can be kept. The train is the one of --train-model,\n"
      "else of NAME_NUMBER.train.json in DIR, else assumed from the texts' number of\n"
      "cars (docs/running-times.md). When a text is newer than the compiled files, the\n"
      "texts are compiled in memory instead, and the first line says so (--files: the\n"
      "compiled files as they are).\n"
      "A station whose row carries a time is a stop, with the train's head at the\n"
      "station's stop cell and a dwell of 60 s (the train model's stops and dwell_s\n"
      "change them); the train brakes as the texts' braked-mass percentage gives,\n"
      "lengthened on a fall and shortened on a climb. The output says which train,\n"
      "how it brakes, where it stops, and the fastest run's time at every station.\n"
      "Exit status: 0 every time can be kept; 1 one cannot, or the scenario is broken;\n"
      "2 a bad command line, a refused train model or no single scenario in DIR; 3 a file\n"
      "cannot be read.\n\n"
      "Example:\n"
      "  percorso timetable --dir routes --train-model train.json --format json");
  return [options, &out, &err] { return RunTimetable(*options, out, err); };
}

}  // namespace percorso
