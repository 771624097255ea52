#include "analysis/run.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/braking.h"

namespace percorso {

namespace {

constexpr double kKmhToMs = 1.0 / 3.6;
constexpr double kMsToKmh = 3.6;
constexpr double kPerMille = 1000.0;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The acceleration of the train at a speed on a gradient, in m/s^2: the same forces as
// TractiveEffortKN and ResistanceKN, with the model's constants taken once.
class Dynamics {
 public:
  explicit Dynamics(const TrainModel& t)
      : f_max_(t.max_tractive_effort_kN),
        power_(t.power_kW),
        adhesion_(t.adhesion),
        adhesive_weight_(std::min(t.adhesive_mass_t, t.mass_t) * kStandardGravity),
        a_(t.davis_a_kN),
        b_(t.davis_b_kN_per_kmh),
        c_(t.davis_c_kN_per_kmh2),
        weight_per_mille_(t.mass_t * kStandardGravity / kPerMille),
        inverse_inertial_mass_(1.0 / (t.mass_t * t.rotating_mass_factor)),
        table_(t.tractive_effort_table) {}
  double Acceleration(double v, double gradient) const {
    return (Surplus(v) - weight_per_mille_ * gradient) * inverse_inertial_mass_;
  }
  // Whether the train holds speed `v` on `gradient`: exactly Acceleration(v, gradient) >= 0,
  // for the surplus at v taken once (x - y >= 0 exactly when x >= y).
  bool Holds(double surplus, double gradient) const { return surplus >= weight_per_mille_ * gradient; }
  // The tractive effort less the running resistance at `v`, in kN.
  double Surplus(double v) const {
    const double kmh = v * kMsToKmh;
    double f = f_max_;
    if (!table_.empty()) {
      f = TableTractiveEffortKN(table_, kmh);
    } else if (power_ > 0 && v > 0) {
      f = std::min(f, power_ / v);
    }
    if (adhesion_) f = std::min(f, CurtiusKnifflerAdhesion(kmh) * adhesive_weight_);
    const double resistance = a_ + (b_ + c_ * kmh) * kmh;
    return f - resistance;
  }

 private:
  double f_max_, power_;
  bool adhesion_;
  double adhesive_weight_, a_, b_, c_, weight_per_mille_;
  double inverse_inertial_mass_;  // 1 / t: kN -> m/s^2
  const std::vector<TractivePoint>& table_;
};

// The mean gradient under the train for each step i of a run from `from_m`, the head at
// from_m + i + 0.5: its weight spread evenly along its length, so a train astride a change
// of gradient feels a share of each. Exact: the gradient is constant over each cell, so
// its integral along the line is piecewise linear. Before the line's start and past its
// last cell the first and the last cell's gradient go on. Walks head and tail cell by cell
// in integers: no division a metre.
void FillGradientUnderTrain(const Route& route, double length_m, int32_t from_m, size_t steps,
                            std::vector<double>* out) {
  std::vector<double>& grade = *out;
  grade.resize(steps);
  const std::vector<int32_t>& g = route.gradient;
  if (g.empty()) {
    std::fill(grade.begin(), grade.end(), 0.0);
    return;
  }
  const int64_t cells = static_cast<int64_t>(g.size());
  constexpr int64_t kCell = Route::kMetresPerCell;
  auto gradient_of = [&](int64_t c) { return g[static_cast<size_t>(std::clamp<int64_t>(c, 0, cells - 1))]; };
  // The head at m + 0.5 stands in the cell of metre m.
  int64_t head_cell = from_m / kCell;
  int64_t head_next = (head_cell + 1) * kCell - from_m;  // the step whose head enters the next
  const double length = std::max(length_m, 0.0);
  if (length == 0) {
    for (size_t i = 0; i < steps; ++i) {
      if (static_cast<int64_t>(i) == head_next) {
        ++head_cell;
        head_next += kCell;
      }
      grade[i] = gradient_of(head_cell);
    }
    return;
  }
  thread_local std::vector<double> integral;  // integral[c]: from 0 to the start of cell c
  integral.resize(static_cast<size_t>(cells));
  integral[0] = 0;
  for (int64_t c = 1; c < cells; ++c)
    integral[static_cast<size_t>(c)] = integral[static_cast<size_t>(c - 1)] + double(kCell) * g[static_cast<size_t>(c - 1)];
  auto integral_to = [&](int64_t cell, double x) {
    if (cell < 0) return g[0] * x;
    const int64_t c = std::min(cell, cells - 1);
    return integral[static_cast<size_t>(c)] + g[static_cast<size_t>(c)] * (x - double(kCell * c));
  };
  const double tail0 = from_m + 0.5 - length;
  int64_t tail_cell = static_cast<int64_t>(std::floor(tail0 / kCell));
  // The first step whose tail has reached the next cell's start.
  int64_t tail_next = static_cast<int64_t>(std::ceil(double((tail_cell + 1) * kCell) - tail0));
  for (size_t i = 0; i < steps; ++i) {
    const int64_t step = static_cast<int64_t>(i);
    if (step == head_next) {
      ++head_cell;
      head_next += kCell;
    }
    if (step == tail_next) {
      ++tail_cell;
      tail_next += kCell;
    }
    // Head and tail on one cell, or both where a cell's gradient goes on past the ends.
    if (std::clamp<int64_t>(head_cell, 0, cells - 1) == std::clamp<int64_t>(tail_cell, 0, cells - 1)) {
      grade[i] = gradient_of(head_cell);
      continue;
    }
    const double head = from_m + double(step) + 0.5;
    grade[i] = (integral_to(head_cell, head) - integral_to(tail_cell, head - length)) / length;
  }
}


// Time over one step of `dx` metres between two speeds.
double StepTime(double dx, double v0, double v1) {
  const double sum = v0 + v1;
  return sum > 0 ? 2.0 * dx / sum : kInfinity;
}

int32_t CellOf(const Route& route, int64_t metre) {
  const int64_t c = metre / Route::kMetresPerCell;
  return static_cast<int32_t>(std::clamp<int64_t>(c, 0, route.cells - 1));
}

}  // namespace

std::vector<double> SpeedProfile(const Route& route, double length_m, int32_t from_m,
                                 int32_t to_m) {
  std::vector<double> profile;
  SpeedProfileInto(route, length_m, from_m, to_m, &profile);
  return profile;
}

void SpeedProfileInto(const Route& route, double length_m, int32_t from_m, int32_t to_m,
                      std::vector<double>* out) {
  std::vector<double>& profile = *out;
  // Every element is written below; only a route without cells is all 0.
  profile.resize(static_cast<size_t>(to_m - from_m + 1));
  if (route.cells <= 0) {
    std::fill(profile.begin(), profile.end(), 0.0);
    return;
  }
  // The limit of each cell, lowered by the slowdowns: their ends stand on cell starts.
  std::vector<int32_t> raw(route.limit_kmh);
  for (const RouteSlowdown& s : route.slowdowns) {
    const int32_t a = std::max(s.start_m / Route::kMetresPerCell, 0);
    const int32_t b = std::min(s.end_m / Route::kMetresPerCell, route.cells);
    const int32_t v = std::max(s.speed_kmh, 0);
    for (int32_t c = a; c < b; ++c) raw[c] = std::min(raw[c], v);
  }
  // The lowest limit over the cells under the train, head at metre m, tail at m - length:
  // a sliding minimum over cells, the window moving metre by metre.
  const int32_t tail = static_cast<int32_t>(std::ceil(std::max(length_m, 0.0)));
  std::vector<int32_t> window;  // cells whose limits rise from `head` to the back
  size_t head = 0;
  int32_t next = CellOf(route, std::max<int64_t>(0, int64_t{from_m} - tail));  // to enter
  // The window moves only where the head or the tail enters a new cell: between those
  // metres the limit is one value.
  const int64_t last_cell = route.cells - 1;
  auto next_change = [&](int64_t at) {  // the first metre after `at` whose cells differ
    const int64_t h = std::min<int64_t>(at / Route::kMetresPerCell, last_cell);
    const int64_t t = std::min<int64_t>(std::max<int64_t>(at - tail, 0) / Route::kMetresPerCell, last_cell);
    int64_t change = std::numeric_limits<int64_t>::max();
    if (h < last_cell) change = (h + 1) * Route::kMetresPerCell;
    if (t < last_cell) change = std::min(change, (t + 1) * Route::kMetresPerCell + tail);
    return change;
  };
  for (int64_t m = from_m; m <= to_m;) {
    const int32_t last = CellOf(route, m);
    for (; next <= last; ++next) {
      while (window.size() > head && raw[window.back()] >= raw[next]) window.pop_back();
      window.push_back(next);
    }
    const int32_t first = CellOf(route, std::max<int64_t>(0, m - tail));
    while (window[head] < first) ++head;
    const int64_t end = std::min<int64_t>(next_change(m), int64_t{to_m} + 1);
    std::fill(profile.begin() + (m - from_m), profile.begin() + (end - from_m),
              raw[window[head]] * kKmhToMs);
    m = end;
  }
}

Run ComputeRun(const Route& route, const TrainModel& train, int32_t from_m, int32_t to_m,
               std::span<const int32_t> stops, const RunSettings& settings) {
  Run run;
  ComputeRunInto(route, train, from_m, to_m, stops, settings, &run);
  return run;
}

void ComputeRunInto(const Route& route, const TrainModel& train, int32_t from_m, int32_t to_m,
                    std::span<const int32_t> stops, const RunSettings& settings, Run* out) {
  Run& run = *out;
  run.from_m = from_m;
  run.to_m = to_m;
  SpeedProfileInto(route, train.length_m, from_m, to_m, &run.limit_ms);
  const size_t n = run.limit_ms.size();
  const size_t last = n - 1;

  // Braking: backwards from the arrival and every stop.
  std::vector<double>& cap = run.speed_ms;
  cap = run.limit_ms;
  cap[0] = 0;
  cap[last] = 0;
  for (int32_t s : stops) {
    if (s > from_m && s < to_m) cap[static_cast<size_t>(s - from_m)] = 0;
  }
  // The gradient of each step, from metre i to i + 1, under the train whose head is at its
  // middle.
  FillGradientUnderTrain(route, train.length_m, from_m, last, &run.gradient);
  const std::vector<double>& grade = run.gradient;
  // Braking with the gradient: a fall lengthens it, a climb shortens it.
  const double level = train.service_deceleration_ms2;
  run.weak_braking.clear();
  for (size_t i = last; i-- > 0;) {
    // Only a fall ahead can lower a metre below its own limit.
    if (cap[i] > cap[i + 1]) {
      const double two_b =
          2.0 * BrakingDecelerationMs2(level, train.gradient_braking ? grade[i] : 0);
      cap[i] = std::min(cap[i], std::sqrt(cap[i + 1] * cap[i + 1] + two_b));
    }
  }
  // Only a fall steep enough to bring the braking down to its floor is looked for.
  const bool can_reach_floor =
      train.gradient_braking && !route.gradient.empty() &&
      BrakingAtFloor(level, *std::min_element(route.gradient.begin(), route.gradient.end()));
  for (size_t i = 0; can_reach_floor && i < last; ++i) {
    if (!BrakingAtFloor(level, grade[i])) continue;
    const int32_t m = from_m + static_cast<int32_t>(i);
    if (!run.weak_braking.empty() && run.weak_braking.back().to_m == m) {
      run.weak_braking.back().to_m = m + 1;
      run.weak_braking.back().steepest = std::min(run.weak_braking.back().steepest, grade[i]);
    } else {
      run.weak_braking.push_back({m, m + 1, grade[i]});
    }
  }

  // Acceleration: forwards from the departure, below the braking envelope.
  const Dynamics dyn(train);
  const int steps = std::max(settings.substeps, 1);
  const double h = 1.0 / steps;
  run.time_s.resize(n);  // every element after the first is written below
  run.time_s[0] = 0;
  double v0 = 0;  // the run at metre i (cap[i] is overwritten with it as we go)
  cap[0] = 0;
  // Cruising repeats one speed: its surplus of effort is kept, and each metre's gradient
  // only compared with it.
  double known_v = -1;
  double known_surplus = 0;
  auto holds = [&](double v, double gradient) {
    if (v != known_v) {
      known_v = v;
      known_surplus = dyn.Surplus(v);
    }
    return dyn.Holds(known_surplus, gradient);
  };
  for (size_t i = 0; i < last; ++i) {
    const double gradient = grade[i];
    const double c = cap[i + 1];
    double v1;
    double dt;
    if (v0 >= c && holds(v0, gradient)) {
      v1 = c;
      dt = StepTime(1.0, v0, v1);
    } else {
      // The midpoint rule (Runge-Kutta of order 2) on w = v^2: dw/dx = 2 a(sqrt(w)).
      auto f = [&](double w) { return 2.0 * dyn.Acceleration(std::sqrt(std::max(w, 0.0)), gradient); };
      double w = v0 * v0;
      double v = v0;
      double t = 0;
      bool stalled = false;
      for (int k = 0; k < steps && !stalled; ++k) {
        const double k1 = k == 0 ? 2.0 * dyn.Acceleration(v0, gradient) : f(w);
        const double next = w + h * f(w + 0.5 * h * k1);
        if (next <= 0) {
          stalled = true;
          w = 0;
        } else {
          w = next;
        }
        const double vn = std::sqrt(w);
        t += StepTime(h, v, vn);
        v = vn;
      }
      if (v > c) {
        v1 = c;
        dt = StepTime(1.0, v0, v1);
      } else {
        v1 = v;
        dt = stalled ? StepTime(1.0, v0, 0.0) : t;
      }
    }
    cap[i + 1] = v1;
    run.time_s[i + 1] = run.time_s[i] + dt;
    v0 = v1;
  }
}

}  // namespace percorso
