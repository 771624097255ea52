/*
 * Reads the two texts and the train model from disk, compiles them through CompilePage, hands the
 * build to the live page and writes one terminal line with the time taken and the result. The
 * train model last read without error is kept in files_ between calls, so a broken model file
 * falls back to it. The same clock text stamps both the page update and the line.
 */
#include "serve/page_state.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <new>
#include <utility>

#include "compiler/front_end.h"
#include "builtin/builtin_texts.h"
#include "serve/page_compile.h"
#include "model/names.h"
#include "model/file_limits.h"

namespace percorso {

namespace {

// Local wall time as HH:MM:SS; the 16-byte buffer holds those 8 characters and the terminator.
std::string ClockNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

// Sums up the diagnostics in one line, for example "2 errors, 1 warning; first: a.txt:12:14: error
// 8: message (at ...)". The first error found replaces a warning met earlier, so an error is named
// even when warnings precede it.
std::string Outcome(const PageBuild& build) {
  size_t errors = 0, warnings = 0;
  const PageDiagnostic* first = nullptr;
  for (const PageDiagnostic& d : build.diagnostics) {
    (d.severity == Severity::kError ? errors : warnings) += 1;
    // The first error, else the first warning.
    if (first == nullptr || (first->severity != Severity::kError && d.severity == Severity::kError))
      first = &d;
  }
  if (first == nullptr) return "no error";
  std::string s;
  if (errors > 0) s += std::to_string(errors) + (errors == 1 ? " error" : " errors");
  if (errors > 0 && warnings > 0) s += ", ";
  if (warnings > 0) s += std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings");
  // A diagnostic tied to no file, like the out-of-memory one, is labelled percorso.
  s += "; first: " + (first->file.empty() ? std::string("percorso") : first->file);
  // The column is printed only when the line is known.
  if (first->line > 0) {
    s += ":" + std::to_string(first->line);
    if (first->column > 0) s += ":" + std::to_string(first->column);
  }
  s += std::string(": ") + (first->severity == Severity::kError ? "error" : "warning");
  if (!first->code.empty()) s += " " + first->code;
  s += ": " + first->message + first->place;
  if (!build.drawing) s += "; nothing to draw";
  else if (!build.complete) s += "; the drawing kept is stale";
  return s;
}

}  // namespace

PageState::PageState(PairFiles files)
    : files_(std::move(files)), page_(files_.linea + " · train " + files_.treno) {}

std::string PageState::linea_file() const { return LineaFileName(files_.linea); }
std::string PageState::treno_file() const { return TrenoFileName(files_.linea, files_.treno); }
std::string PageState::train_model_file() const {
  return TrainModelFileName(files_.linea, files_.treno);
}

PageState::Outcome PageState::Recompile() {
  const auto start = std::chrono::steady_clock::now();
  PageInput input;
  input.linea = files_.linea;
  input.treno = files_.treno;
  input.linea_text = ReadAuthorText(files_.dir, linea_file());
  input.treno_text = ReadAuthorText(files_.dir, treno_file());
  input.scenario_name = ShownPath(files_.dir, CellFileName(files_.linea, files_.treno));
  // The train model is read again, as the texts are: a file saved, added or removed
  // beside them changes the run; a broken one keeps the last good model and says why.
  std::string train_fault;
  // On error files_.train is left as it was, so the previous good model is reused below.
  TrainModelLoad model =
      LoadTrainModelChoice(files_.dir, files_.linea, files_.treno, files_.train_model_given);
  if (model.error) {
    train_fault = model.error->message;
  } else {
    files_.train = std::move(model.choice);
  }
  input.train = files_.train;
  PageBuild build;
  // On bad_alloc the partial build is dropped; the new diagnostic keeps the default severity,
  // kError, and has no file.
  try {
    build = CompilePage(input);
  } catch (const std::bad_alloc&) {
    // The server goes on: the page says why there is nothing new to draw.
    build = PageBuild();
    PageDiagnostic d;
    d.message = "out of memory while compiling the texts";
    build.diagnostics.push_back(std::move(d));
  }
  // The summary must be taken before build is moved into Update.
  const std::string result = percorso::Outcome(build);
  const std::string clock = ClockNow();
  Outcome outcome;
  outcome.page = page_.Update(std::move(build), clock);
  // Measured after Update, so the time includes rendering the page.
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  char took[32];
  std::snprintf(took, sizeof took, "%.1f ms", ms);
  outcome.log_line = clock + " compiled in " + took + ": " + result;
  if (!train_fault.empty())
    outcome.log_line += "; train model not read (" + train_fault + "): the last one read is kept";
  return outcome;
}

}  // namespace percorso
