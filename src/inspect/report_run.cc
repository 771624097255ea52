/*
 * Builds the "Fastest run" section of the report: the route is read from the compiled table and
 * cells, the train comes from the view or a default-constructed assumed choice, and a timetable
 * analysis gives the run and its sections. Two SVG charts follow: speed limit, run speed and
 * slowdown bands over distance, then the run's clock against the scheduled times. Axes map metres
 * and values to drawing units, and SampledPath thins per-metre series to about kColumns columns.
 * The timetable and the dwell-adjusted clock live in thread-local storage, so each call overwrites
 * what the previous call on that thread returned by reference.
 */
#include "inspect/report_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "analysis/braking.h"
#include "analysis/route.h"
#include "analysis/timetable.h"
#include "analysis/train_model.h"
#include "analysis/train_model_file.h"
#include "inspect/report_facts.h"
#include "inspect/svg.h"

namespace percorso {

namespace {

// Drawing units: the plot spans kLeft to kWidth - kRight across (1072 wide) and kTop to kTop +
// kPlotHeight down; kBottom holds the tick labels and axis title.
constexpr double kWidth = 1160;
constexpr double kLeft = 64;
constexpr double kRight = 24;
constexpr double kTop = 14;
constexpr double kPlotHeight = 190;
constexpr double kBottom = 40;
constexpr int kColumns = 600;  // samples along the distance axis
constexpr double kMsToKmh = 3.6;
constexpr double kSecondsPerMinute = 60;

// X is linear in metres: with m0 = 0 and m1 = 2000, X(1000) = 64 + 0.5 * 1072 = 600. Y clamps v /
// v1 to [0, 1], so values above the top sit on the top edge and negatives on the baseline. Both
// need m1 > m0 and v1 > 0.
struct Axes {
  double m0, m1;  // metres at the left and right edges
  double v1;      // value at the top
  double X(double m) const { return kLeft + (m - m0) / (m1 - m0) * (kWidth - kLeft - kRight); }
  double Y(double v) const { return kTop + kPlotHeight * (1 - std::clamp(v / v1, 0.0, 1.0)); }
};

std::string Decimals(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// The id and label go into the attributes as given; the height is 14 + 190 + 40 = 244.
std::string OpenSvg(const char* id, const char* label) {
  const double h = kTop + kPlotHeight + kBottom;
  return std::string("<div class=\"figure\"><svg id=\"") + id +
         "\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(kWidth) + "\" height=\"" +
         Num(h) + "\" viewBox=\"0 0 " + Num(kWidth) + " " + Num(h) + "\" role=\"img\" aria-label=\"" +
         label + "\">";
}

// Grid lines, ticks and the axis titles.
std::string DrawAxes(const Axes& a, double y_step, const char* y_title) {
  std::string s;
  // The 1e-9 margin keeps the top grid line when repeated additions of y_step land just above v1.
  for (double v = 0; v <= a.v1 + 1e-9; v += y_step) {
    const double y = a.Y(v);
    s += "<line class=\"grid\" x1=\"" + Num(kLeft) + "\" x2=\"" + Num(kWidth - kRight) +
         "\" y1=\"" + Num(y) + "\" y2=\"" + Num(y) + "\"/>";
    s += SvgText(kLeft - 6, y + 4, "tick", Decimals(v, 0), "end");
  }
  const double km = (a.m1 - a.m0) / 1000;
  const double step = NiceStep(km, 10);
  // The first distance tick is the first multiple of step at or after m0; labels get one decimal
  // only when step is under 1 km.
  for (double k = std::ceil(a.m0 / 1000 / step) * step; k * 1000 <= a.m1 + 1e-6; k += step) {
    const double x = a.X(k * 1000);
    s += "<line class=\"grid\" x1=\"" + Num(x) + "\" x2=\"" + Num(x) + "\" y1=\"" + Num(kTop) +
         "\" y2=\"" + Num(kTop + kPlotHeight) + "\"/>";
    s += SvgText(x, kTop + kPlotHeight + 16, "tick", Decimals(k, step < 1 ? 1 : 0), "middle");
  }
  s += "<line class=\"axis-line\" x1=\"" + Num(kLeft) + "\" x2=\"" + Num(kWidth - kRight) +
       "\" y1=\"" + Num(kTop + kPlotHeight) + "\" y2=\"" + Num(kTop + kPlotHeight) + "\"/>";
  s += SvgText(kWidth / 2, kTop + kPlotHeight + 34, "axis-title", "distance (km)", "middle");
  s += SvgText(12, kTop + kPlotHeight / 2, "axis-title", y_title, "middle");
  return s;
}

// A curve sampled over kColumns columns: in each, the lowest and highest value, so
// that no dip narrower than a column is lost.
std::string SampledPath(const Axes& a, const std::vector<double>& values, int32_t from_m,
                        double scale, bool monotone = false) {
  // Each value is one metre: index i is drawn at from_m + i.
  std::string d;
  const size_t n = values.size();
  if (n == 0) return d;
  // For 250000 values, per = 416, giving about 601 columns; for fewer values than kColumns every
  // metre is its own column.
  const size_t per = std::max<size_t>(1, n / kColumns);
  for (size_t i = 0; i < n; i += per) {
    const size_t end = std::min(n, i + per);
    double lo = values[i], hi = values[i];
    for (size_t k = i; k < end; ++k) {
      // Non-finite samples after a column's first are skipped, but a non-finite first sample makes
      // lo or hi non-finite and the path stops there.
      if (!std::isfinite(values[k])) continue;
      lo = std::min(lo, values[k]);
      hi = std::max(hi, values[k]);
    }
    if (!std::isfinite(lo) || !std::isfinite(hi)) break;
    const double x0 = a.X(from_m + static_cast<double>(i));
    const double x1 = a.X(from_m + static_cast<double>(end - 1));
    d += (d.empty() ? "M" : " L") + Num(x0) + "," + Num(a.Y(values[i] * scale));
    // A rising series needs only each column's first value, so the low and high points are skipped
    // when monotone is set.
    if (per > 1 && !monotone) {
      d += " L" + Num(x0) + "," + Num(a.Y(lo * scale)) + " L" + Num(x1) + "," +
           Num(a.Y(hi * scale));
    }
  }
  return d;
}

// Added once per section, after the note; these classes style the charts and the legend swatches.
constexpr const char* kStyle =
    "<style>.run-line{fill:none;stroke:#c2410c;stroke-width:2}"
    ".profile-line{fill:none;stroke:#1f5f99;stroke-width:1.6}"
    ".slow-band{fill:#c2410c;fill-opacity:.10}"
    ".schedule-line{fill:none;stroke:#15803d;stroke-width:1.4;stroke-dasharray:5 3}"
    ".schedule-mark{fill:#15803d}.schedule-mark.tight{fill:#b91c1c}</style>";

// "no stop between" or "2 stops between (dwells 60 s, 30 s)".
std::string StopsWords(const Timetable& tt) {
  // The dwell list follows stop_dwell, which is read alongside stop_at.
  if (tt.stop_at.empty()) return "no stop between";
  std::string s = std::to_string(tt.stop_at.size()) + (tt.stop_at.size() == 1 ? " stop" : " stops") +
                  " between (dwell" + (tt.stop_at.size() == 1 ? " " : "s ");
  for (size_t i = 0; i < tt.stop_dwell.size(); ++i)
    s += (i ? ", " : "") + Decimals(tt.stop_dwell[i], 0) + " s";
  return s + ")";
}

// The run's time at each metre with the dwells of the stops before it: the clock the
// scheduled times are set against.
const std::vector<double>& TimesWithDwells(const Timetable& tt) {
  // With no stops the run's own vector is returned; otherwise a thread-local copy that the next
  // call on this thread overwrites.
  if (tt.stop_at.empty()) return tt.run.time_s;
  thread_local std::vector<double> times;
  times = tt.run.time_s;
  double dwells = 0;
  size_t next = 0;
  for (size_t i = 0; i < times.size(); ++i) {
    const int32_t m = tt.run.from_m + static_cast<int32_t>(i);
    while (next < tt.stop_at.size() && tt.stop_at[next] < m) dwells += tt.stop_dwell[next++];
    times[i] += dwells;
  }
  return times;
}

}  // namespace

std::string RenderRunCharts(const CompiledView& view) {
  const Route route = ReadRoute(view.table, view.cells);
  const TrainModelChoice assumed;
  const TrainModelChoice& model = view.train != nullptr ? *view.train : assumed;
  const TrainModel train = TrainFor(model, route.cars);
  // One run a thread, kept: the preview draws the page again at every edit.
  thread_local Timetable tt;
  AnalyseTimetableInto(route, train, {}, &tt);
  std::string s = "<section id=\"run\"><h2>Fastest run</h2>";
  // Without sections there is no run to draw, so only the escaped reason is shown.
  if (tt.sections.empty()) {
    return s + "<p class=\"note\">No run drawn: " + EscapeHtml(tt.note) + ".</p></section>";
  }
  const Run& run = tt.run;
  // The train named: the assumed one with its cars, or the model file's.
  const std::string who =
      model.origin == TrainModelOrigin::kAssumed
          ? "an assumed train (" + std::to_string(route.cars) + " cars from the texts, " +
                Decimals(train.mass_t, 0) + " t, " + Decimals(train.length_m, 0) +
                " m, the rest from the defaults of docs/running-times.md)"
          : EscapeHtml(model.TrainWords()) + " (" + EscapeHtml(model.Where()) + ": " +
                Decimals(train.mass_t, 0) + " t, " + Decimals(train.length_m, 0) + " m)";
  s += "<p class=\"note\">The fastest legal run of " + who + " from " +
       EscapeHtml(tt.sections.front().from) + " to " + EscapeHtml(tt.sections.back().to) +
       ": minimum running time " + Decimals(tt.total_min_running_s, 1) + " s, " + StopsWords(tt) +
       "; braking " + EscapeHtml(DescribeServiceBraking(tt.braking)) + ". " +
       "<code>percorso timetable</code> gives every section.</p>";
  s += kStyle;

  // Speed over distance.
  double vmax = 20;
  // The top is at least 20 km/h and rounded up to a multiple of 20: a limit of 38.9 m/s is 140.04
  // km/h, giving 160.
  for (double v : run.limit_ms) vmax = std::max(vmax, v * kMsToKmh);
  Axes sa{static_cast<double>(run.from_m), static_cast<double>(run.to_m),
          std::ceil(vmax / 20) * 20};
  s += "<ul class=\"legend\"><li><svg width=\"34\" height=\"12\"><path class=\"profile-line\" "
       "d=\"M2,9 H16 V3 H32\"/></svg>speed profile</li><li><svg width=\"20\" height=\"14\"><rect "
       "class=\"slow-band\" x=\"0\" y=\"0\" width=\"20\" height=\"14\"/></svg>slowdown</li>"
       "<li><svg width=\"34\" height=\"12\"><path class=\"run-line\" d=\"M2,10 L16,3 H32\"/>"
       "</svg>fastest run</li></ul>";
  s += OpenSvg("run-speed", "Speed over distance");
  // The slowdowns as one path of bands; their figures are in the profile above.
  std::string bands;
  // Slowdowns outside the run are dropped and the rest clipped to it; each is one closed rectangle
  // subpath, at least one unit wide so a short slowdown stays visible.
  for (const RouteSlowdown& sd : route.slowdowns) {
    if (sd.end_m <= run.from_m || sd.start_m >= run.to_m) continue;
    const double x0 = sa.X(std::max(sd.start_m, run.from_m));
    const double x1 = sa.X(std::min(sd.end_m, run.to_m));
    bands += "M" + Num(x0) + "," + Num(kTop) + "h" + Num(std::max(x1 - x0, 1.0)) + "v" +
             Num(kPlotHeight) + "H" + Num(x0) + "Z";
  }
  if (!bands.empty()) s += "<path class=\"slow-band\" d=\"" + bands + "\"/>";
  s += DrawAxes(sa, NiceStep(sa.v1, 5), "km/h");
  s += "<path class=\"profile-line\" d=\"" + SampledPath(sa, run.limit_ms, run.from_m, kMsToKmh) +
       "\"/>";
  s += "<path class=\"run-line\" d=\"" + SampledPath(sa, run.speed_ms, run.from_m, kMsToKmh) +
       "\"/>";
  s += "</svg></div>";

  // Time over distance against the scheduled times.
  double tmax = 0;
  // The time axis must fit both the summed scheduled times and the run's end: scheduled 600 + 300
  // = 900 s with a clock ending at 870 s gives a 15-minute top; never below 1.
  for (const TimetableSection& sec : tt.sections) {
    tmax += sec.scheduled_s;
  }
  const std::vector<double>& clock = TimesWithDwells(tt);
  const double end_time = clock.back();
  if (std::isfinite(end_time)) tmax = std::max(tmax, end_time);
  const double minutes = std::max(1.0, std::ceil(tmax / kSecondsPerMinute));
  Axes ta{static_cast<double>(run.from_m), static_cast<double>(run.to_m), minutes};
  s += "<ul class=\"legend\"><li><svg width=\"34\" height=\"12\"><path class=\"run-line\" "
       "d=\"M2,10 L32,2\"/></svg>fastest run</li><li><svg width=\"34\" height=\"12\"><path "
       "class=\"schedule-line\" d=\"M2,10 L32,2\"/></svg>scheduled times</li></ul>";
  s += OpenSvg("run-time", "Time over distance");
  s += DrawAxes(ta, NiceStep(minutes, 5), "minutes");
  // The schedule line starts at zero minutes at the run's start and gets one vertex per section
  // end at the cumulative scheduled time.
  std::string sched = "M" + Num(ta.X(run.from_m)) + "," + Num(ta.Y(0));
  std::string marks;
  double at = 0;
  for (const TimetableSection& sec : tt.sections) {
    at += sec.scheduled_s;
    const double x = ta.X(sec.to_m), y = ta.Y(at / kSecondsPerMinute);
    sched += " L" + Num(x) + "," + Num(y);
    // A section not kept is marked red and its tooltip says so; a section whose minimum running
    // time is not finite is reported as "never".
    marks += "<circle class=\"schedule-mark" + std::string(sec.kept() ? "" : " tight") +
             "\" cx=\"" + Num(x) + "\" cy=\"" + Num(y) + "\" r=\"4\">" +
             SvgTitle(sec.to + ": scheduled " + std::to_string(sec.scheduled_s) +
                      " s after " + sec.from + ", fastest run " +
                      (std::isfinite(sec.min_running_s) ? Decimals(sec.min_running_s, 1) + " s"
                                                        : std::string("never")) +
                      (sec.kept() ? "" : " (too tight)")) +
             "</circle>";
  }
  s += "<path class=\"schedule-line\" d=\"" + sched + "\"/>";
  // The clock only rises, so monotone sampling is used; the scale turns seconds into minutes.
  s += "<path class=\"run-line\" d=\"" +
       SampledPath(ta, clock, run.from_m, 1 / kSecondsPerMinute, true) + "\"/>";
  // The marks come after both lines so they are painted over them.
  s += marks + "</svg></div></section>";
  return s;
}

}  // namespace percorso
