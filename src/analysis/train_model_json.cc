/*
 * Reads a train model JSON object onto a TrainModel and writes one back out. ApplyTrainModelJson
 * refuses repeated keys, then checks each key as a number from kNumberKeys, the effort table, a
 * flag or the stops. It works on a copy, so a refusal leaves the caller's train untouched. Each
 * accepted key is struck from `assumed`, and TrainModelJson emits every key with figures rounded
 * to ten significant digits.
 */
#include "analysis/train_model_json.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace percorso {

namespace {

// A numeric key and the range a train can physically have.
struct NumberKey {
  const char* name;
  // The TrainModel member the key writes, so one loop validates and stores every numeric key.
  double TrainModel::*field;
  double min;
  bool min_open;  // the minimum itself is refused
  double max;
  const char* unit;
};

// The longest dwell a stop may have: a day.
constexpr double kMaxDwellS = 86400.0;

// Each name must match a TrainModelKeys entry, since MarkGiven strikes the key by that name; this
// order is also the order TrainModelJson writes them in.
const NumberKey kNumberKeys[] = {
    {"mass_t", &TrainModel::mass_t, 0.0, true, 20000.0, "t"},
    {"length_m", &TrainModel::length_m, 0.0, false, 5000.0, "m"},  // 0: a point train
    {"rotating_mass_factor", &TrainModel::rotating_mass_factor, 1.0, false, 2.0, ""},
    {"max_tractive_effort_kN", &TrainModel::max_tractive_effort_kN, 0.0, true, 5000.0, "kN"},
    {"power_kW", &TrainModel::power_kW, 0.0, false, 100000.0, "kW"},
    {"davis_a_kN", &TrainModel::davis_a_kN, 0.0, false, 1000.0, "kN"},
    {"davis_b_kN_per_kmh", &TrainModel::davis_b_kN_per_kmh, 0.0, false, 100.0, "kN per km/h"},
    {"davis_c_kN_per_kmh2", &TrainModel::davis_c_kN_per_kmh2, 0.0, false, 10.0, "kN per (km/h)^2"},
    {"service_deceleration_ms2", &TrainModel::service_deceleration_ms2, 0.0, true, 5.0, "m/s^2"},
    // The weight on the driven axles, for adhesion; above the train's mass it is the mass.
    {"adhesive_mass_t", &TrainModel::adhesive_mass_t, 0.0, true, 20000.0, "t"},
    {"margin_pct", &TrainModel::margin_pct, 0.0, false, 100.0, "%"},
    {"margin_min_per_100km", &TrainModel::margin_min_per_100km, 0.0, false, 60.0, "min per 100 km"},
    {"dwell_s", &TrainModel::dwell_s, 0.0, false, kMaxDwellS, "s"},
};

// The range of a tractive effort table's points.
constexpr double kMaxTableSpeedKmh = 1000.0;
constexpr double kMaxTableEffortKN = 5000.0;

std::string FormatNumber(double v) {
  // The library writes a whole double as 300.0; the suffix is cut so that messages read 300, while
  // 0.5 stays as it is.
  std::string s = nlohmann::json(v).dump();
  if (s.size() > 2 && s.ends_with(".0")) s.resize(s.size() - 2);
  return s;
}

std::string RangeText(const NumberKey& k) {
  std::string s = "must be a number ";
  // For mass_t this reads "must be a number above 0 and at most 20000 t"; an empty unit adds no
  // trailing space.
  s += k.min_open ? "above " : "of at least ";
  s += FormatNumber(k.min) + " and at most " + FormatNumber(k.max);
  if (*k.unit != '\0') s += std::string(" ") + k.unit;
  return s;
}

// `tractive_effort_kN`: [[km/h, kN], ...], speeds rising.
std::optional<std::string> ReadEffortTable(const nlohmann::json& value,
                                           std::vector<TractivePoint>* table) {
  const std::string where = "key \"tractive_effort_kN\": ";
  if (!value.is_array() || value.empty())
    return where + "must be a list of [km/h, kN] points, e.g. [[0, 300], [80, 250], [160, 120]]";
  // A given table replaces whatever table the train had; a refusal part-way leaves a partial table
  // only in the caller's copy.
  table->clear();
  for (size_t i = 0; i < value.size(); ++i) {
    const nlohmann::json& p = value[i];
    const std::string point = where + "point " + std::to_string(i + 1) + ": ";
    if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
      return point + "must be [km/h, kN], two numbers";
    const double v = p[0].get<double>();
    const double f = p[1].get<double>();
    if (!std::isfinite(v) || v < 0 || v > kMaxTableSpeedKmh)
      return point + "the speed " + FormatNumber(v) + " is out of range: 0 to 1000 km/h";
    if (!std::isfinite(f) || f < 0 || f > kMaxTableEffortKN)
      return point + "the effort " + FormatNumber(f) + " is out of range: 0 to 5000 kN";
    // Speeds must rise strictly, so no two points share a speed and the interpolation never
    // divides by a zero speed gap.
    if (!table->empty() && !(v > table->back().speed_kmh))
      return point + "the speed " + FormatNumber(v) + " must be above the point before's " +
             FormatNumber(table->back().speed_kmh) + " km/h";
    table->push_back({v, f});
  }
  return std::nullopt;
}

void MarkGiven(TrainModel* t, const std::string& key) {
  std::erase(t->assumed, key);
}

// The first key given twice in one object of `text`, if any: the JSON library keeps the
// last value of a repeated key, and a train model must not lose a value in silence.
std::optional<std::string> RepeatedKey(std::string_view text) {
  // One set per nested object, pushed at its start and popped at its end: a station named like a
  // top-level key does not clash, while a repeat inside stops is still caught.
  std::vector<std::set<std::string>> open;  // the keys of each object being read
  std::optional<std::string> repeated;
  using Event = nlohmann::json::parse_event_t;
  auto watch = [&](int, Event event, nlohmann::json& parsed) {
    if (event == Event::object_start) {
      open.emplace_back();
    } else if (event == Event::object_end) {
      if (!open.empty()) open.pop_back();
    } else if (event == Event::key && !open.empty() && parsed.is_string()) {
      if (!open.back().insert(parsed.get<std::string>()).second && !repeated)
        repeated = parsed.get<std::string>();
    }
    return true;
  };
  // The text is parsed again with a callback because the parsed document keeps only the last value
  // of a repeated key; a discard here reports nothing, since the caller has already parsed the
  // text.
  const nlohmann::json read = nlohmann::json::parse(text, watch, false);
  return read.is_discarded() ? std::nullopt : repeated;
}

bool Assumed(const TrainModel& t, std::string_view key) {
  return std::find(t.assumed.begin(), t.assumed.end(), key) != t.assumed.end();
}

// The rolling and speed-proportional resistance are assumed per tonne: a train whose
// mass is given and those terms not has them for that mass, not for the cars' one.
void ScaleAssumedResistance(TrainModel* t) {
  // Only a given mass triggers rescaling: with 1600 t given, A becomes 0.0147*1600 = 23.52 kN and
  // B 0.096 kN per km/h, while C stays per car and given terms keep their values.
  if (Assumed(*t, "mass_t")) return;
  if (Assumed(*t, "davis_a_kN")) t->davis_a_kN = kDavisAKNPerT * t->mass_t;
  if (Assumed(*t, "davis_b_kN_per_kmh")) t->davis_b_kN_per_kmh = kDavisBKNPerKmhPerT * t->mass_t;
}

// A figure as the JSON gives it: ten significant digits, so that a sum of lengths reads
// 204.3, not 204.29999999999998.
double Sensible(double v) {
  if (!std::isfinite(v) || v == 0) return v;
  char text[32];
  // %.10g keeps ten significant digits, so 204.29999999999998 prints as 204.3 and reads back as
  // the double nearest 204.3; zero and non-finite values skip the round trip.
  std::snprintf(text, sizeof text, "%.10g", v);
  return std::strtod(text, nullptr);
}

}  // namespace

std::optional<std::string> ApplyTrainModelJson(std::string_view text, TrainModel* train) {
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    return "not JSON: " + [&] {
      try {
        // Parsed again, throwing, only for the library's account of the fault.
        const nlohmann::json again = nlohmann::json::parse(text);
        (void)again;
      } catch (const nlohmann::json::exception& e) {
        return std::string(e.what());
      }
      return std::string("cannot be read");
    }();
  }
  if (!doc.is_object()) return "must be one JSON object of train model keys";
  // The object check comes first so that only an object is searched for repeated keys; the parsed
  // doc itself cannot show a repeat.
  if (std::optional<std::string> key = RepeatedKey(text))
    return "key \"" + *key + "\" is given twice: give each key once";
  // All changes go to this copy and reach *train only after every key and the table-versus-power
  // rule pass, so any refusal applies nothing.
  TrainModel t = *train;
  // nlohmann::json keeps objects in a sorted map, so keys are checked in alphabetical order and
  // the first refusal reported belongs to the alphabetically first bad key.
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const std::string& key = it.key();
    const nlohmann::json& value = it.value();
    const NumberKey* number = nullptr;
    for (const NumberKey& k : kNumberKeys) {
      if (key == k.name) number = &k;
    }
    if (number != nullptr) {
      if (!value.is_number()) return "key \"" + key + "\": " + RangeText(*number);
      const double v = value.get<double>();
      // With min_open the minimum itself is refused: mass_t 0 is out, while length_m 0, a point
      // train, is in.
      const bool low = number->min_open ? !(v > number->min) : !(v >= number->min);
      if (!std::isfinite(v) || low || v > number->max) {
        return "key \"" + key + "\": " + FormatNumber(v) + " is out of range: " +
               RangeText(*number);
      }
      t.*(number->field) = v;
    } else if (key == "tractive_effort_kN") {
      if (std::optional<std::string> why = ReadEffortTable(value, &t.tractive_effort_table))
        return why;
    } else if (key == "adhesion" || key == "gradient_braking") {
      if (!value.is_boolean()) return "key \"" + key + "\": must be true or false";
      (key == "adhesion" ? t.adhesion : t.gradient_braking) = value.get<bool>();
    } else if (key == "stops") {
      if (!value.is_object()) {
        return "key \"stops\": must be an object of station names and dwell seconds";
      }
      // The given stops replace the default ones instead of merging with them; a dwell of 0 is
      // kept, because it passes a station.
      t.stops.clear();
      for (auto s = value.begin(); s != value.end(); ++s) {
        const nlohmann::json& dwell = s.value();
        const std::string where = "key \"stops\": station \"" + s.key() + "\": ";
        if (!dwell.is_number()) return where + "the dwell must be a number of seconds";
        const double d = dwell.get<double>();
        if (!std::isfinite(d) || d < 0 || d > kMaxDwellS) {
          return where + "the dwell " + FormatNumber(d) +
                 " is out of range: at least 0 and at most 86400 s";
        }
        t.stops[s.key()] = d;
      }
    } else {
      std::string known;
      for (const std::string& k : TrainModelKeys()) known += (known.empty() ? "" : ", ") + k;
      return "unknown key \"" + key + "\" (the keys are " + known + ")";
    }
    // Reached only for an accepted key, so a key counts as given only once its value is stored.
    MarkGiven(&t, key);
  }
  // Checked after the loop because alphabetical order reaches max_tractive_effort_kN and power_kW
  // before tractive_effort_kN, so the conflict is known only once every key is read.
  if (!t.tractive_effort_table.empty()) {
    for (const char* replaced : {"max_tractive_effort_kN", "power_kW"}) {
      if (doc.contains(replaced)) {
        return std::string("keys \"tractive_effort_kN\" and \"") + replaced +
               "\": the table replaces the maximum effort and the power: give one or the other";
      }
    }
  }
  ScaleAssumedResistance(&t);
  *train = std::move(t);
  return std::nullopt;
}

std::string TrainModelJson(const TrainModel& train) {
  // ordered_json keeps insertion order, so the output lists the numeric keys in table order, then
  // the effort table, the flags, the stops and the assumed keys.
  nlohmann::ordered_json j;
  for (const NumberKey& k : kNumberKeys) j[k.name] = Sensible(train.*(k.field));
  if (!train.tractive_effort_table.empty()) {
    // The table replaces them.
    j["max_tractive_effort_kN"] = nullptr;
    j["power_kW"] = nullptr;
  }
  if (train.tractive_effort_table.empty()) {
    j["tractive_effort_kN"] = nullptr;
  } else {
    nlohmann::ordered_json table = nlohmann::ordered_json::array();
    for (const TractivePoint& p : train.tractive_effort_table)
      table.push_back({Sensible(p.speed_kmh), Sensible(p.effort_kN)});
    j["tractive_effort_kN"] = table;
  }
  j["adhesion"] = train.adhesion;
  j["gradient_braking"] = train.gradient_braking;
  nlohmann::ordered_json stops = nlohmann::ordered_json::object();
  for (const auto& [name, dwell] : train.stops) stops[name] = Sensible(dwell);
  j["stops"] = stops;
  j["assumed"] = train.assumed;
  return j.dump();
}

}  // namespace percorso
