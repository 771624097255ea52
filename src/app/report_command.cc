/*
 * Implements the "report" subcommand. RunReport checks the line and train names, picks the single
 * compiled scenario in the directory when either name is left out, and loads the train model. It
 * then takes the route from the compiled line and cell files or, when a text is newer and --files
 * is not given, from the texts compiled in memory. It checks the train's stops against that route,
 * adds the plan file on the compiled-files path, and writes one HTML page. DefineReport binds the
 * options to a CLI11 subcommand and returns a closure that shares them and calls RunReport. Every
 * failure writes one message starting "percorso report: " and returns an exit status.
 */
#include "app/report_command.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "analysis/route.h"
#include "analysis/train_model_file.h"
#include "app/scenario_texts.h"
#include "base/exit_status.h"
#include "base/file_io.h"
#include "base/text_display.h"
#include "format/decode.h"
#include "inspect/report.h"
#include "model/file_limits.h"
#include "model/line_table.h"
#include "model/names.h"

namespace percorso {

namespace {

// Reads and decodes one file; kStatusOk, or the exit status with the message written:
// kStatusFileFault when the file cannot be read, kStatusInputWrong when it is broken.
template <typename T, typename Decoder>
int Load(const std::filesystem::path& path, Decoder decode, T* value, std::ostream& err,
         uint64_t max_bytes = kMaxCompiledFileBytes) {
  // The read is bounded by max_bytes. A read failure prints the error's own message, while a
  // decode failure below gets the path prepended.
  ReadResult file = ReadWholeFile(path, max_bytes);
  if (file.status != ReadStatus::kOk) {
    err << "percorso report: " << file.error.Message() << "\n";
    return kStatusFileFault;
  }
  // *value is assigned only after a successful decode, so on any failure the caller's value is
  // left as it was.
  auto d = decode(file.bytes);
  if (!d.ok()) {
    err << "percorso report: " << path.string() << ": " << d.error->Describe() << "\n";
    return kStatusInputWrong;
  }
  *value = std::move(d.value);
  return kStatusOk;
}

// After "no compiled scenario in DIR": when DIR holds texts to compile, names them and
// says to compile them first.
void SayCompileFirst(const std::filesystem::path& dir, const std::optional<std::string>& line,
                     const std::optional<std::string>& train, std::ostream& err) {
  // Only the first pair found is named; any further pair only adds "(and more)".
  std::vector<TextPair> texts = FindTextPairs(dir, line, train);
  if (texts.empty()) return;
  const TextPair& t = texts.front();
  err << "; it holds the texts " << LineaFileName(t.linea) << " and "
      << TrenoFileName(t.linea, t.treno) << (texts.size() > 1 ? " (and more)" : "")
      << ": compile them first (percorso compile --dir " << dir.string() << ")";
}

// Creates the folder the page goes into, with its parents, when missing. Returns why
// it could not, or nothing.
std::optional<std::string> MakeParentDirectory(const std::filesystem::path& page) {
  const std::filesystem::path folder = page.parent_path();
  std::error_code ec;
  // An empty parent, as for a bare "page.html", is the current directory and needs no creation. An
  // is_directory error counts as "not a directory", so create_directories then tries and reports
  // the real reason.
  if (folder.empty() || std::filesystem::is_directory(folder, ec)) return std::nullopt;
  std::filesystem::create_directories(folder, ec);
  if (!ec) return std::nullopt;
  return "cannot create directory " + folder.lexically_normal().string() + ": " + ec.message();
}

}  // namespace

int RunReport(const ReportOptions& options, std::ostream& out, std::ostream& err) {
  for (const std::string* name : {&options.line, &options.train}) {
    // Both names are checked before any file is touched. A truthy result from CheckName is a
    // refusal and ends with status 2, and EscapeControls keeps control characters out of the
    // message.
    if (CheckName("name", *name, true)) {
      err << "percorso report: '" << EscapeControls(*name)
          << "' cannot be a line name or a train number: no path separators, no '..', no "
             "control characters\n";
      return 2;
    }
  }
  CompiledPair sc{options.line, options.train};
  // With either name missing, the names that were given act as filters on the search, and exactly
  // one match is required. For example, --line R alone, with R_1 and R_2 both compiled, gives
  // "several compiled scenarios".
  if (sc.linea.empty() || sc.treno.empty()) {
    auto given = [](const std::string& name) {
      return name.empty() ? std::nullopt : std::optional<std::string>(name);
    };
    std::vector<CompiledPair> found =
        FindCompiledPairs(options.dir, given(options.line), given(options.train));
    if (found.size() != 1) {
      err << "percorso report: ";
      if (found.empty()) {
        err << "no compiled scenario (NAME_NUMBER.sim with NAME_NUMBER.dat) in "
            << options.dir.string();
        SayCompileFirst(options.dir, given(options.line), given(options.train), err);
        err << "\n";
      } else {
        err << "several compiled scenarios in " << options.dir.string() << ":";
        for (const CompiledPair& s : found) err << " " << LineFileName(s.linea, s.treno);
        err << "; choose one with --line and --train\n";
      }
      return 2;
    }
    sc = found.front();
  }
  const std::filesystem::path& dir = options.dir;
  // The train model is loaded first. A refused model is a usage error (2), and any other fault is
  // a file fault (3).
  TrainModelLoad model = LoadTrainModelChoice(dir, sc.linea, sc.treno, options.train_model);
  if (model.error) {
    err << "percorso report: " << model.error->message << "\n";
    return model.error->fault == TrainModelFault::kRefused ? kStatusUsage : kStatusFileFault;
  }
  CompiledView view;
  view.train = &model.choice;
  std::filesystem::path plan_path = dir / PlanFileName(sc.linea);
  std::error_code ec;
  // Texts changed since the files were compiled: the page shows the texts, never the old
  // files in silence.
  const std::optional<std::string> newer =
      options.files ? std::nullopt : TextNewerThanCompiledFiles(dir, sc);
  if (newer) {
    // The in-memory compile includes a plan only when a plan file already exists on disk, so it
    // matches what was compiled before.
    const PlanChoice plan =
        std::filesystem::exists(plan_path, ec) ? PlanChoice::kWithPlan : PlanChoice::kWithoutPlan;
    if (int s =
            CompileScenarioTexts(dir, sc.linea, sc.treno, plan, "percorso report: ", &view, err)) {
      return s;
    }
  } else if (int s =
                 Load(dir / LineFileName(sc.linea, sc.treno), DecodeLineFile, &view.table, err)) {
    return s;
  } else if (int s =
                 Load(dir / CellFileName(sc.linea, sc.treno), DecodeCellFile, &view.cells, err)) {
    return s;
  }
  {
    // The route is built from the table and cells on both paths, so the stop check sees what the
    // page will show.
    const Route route = ReadRoute(view.table, view.cells);
    if (std::optional<TrainModelError> e =
            CheckTrainStops(model.choice, TrainFor(model.choice, route.cars), route, sc.linea)) {
      err << "percorso report: " << e->message << "\n";
      return kStatusUsage;
    }
  }
  // Only the compiled-files path reads the plan file here; without a plan file, view.plan stays
  // unset.
  if (!newer && std::filesystem::exists(plan_path, ec)) {
    DecodedPlan plan;
    // No longer than the line length of the line file allows.
    const uint64_t limit = MaxPlanFileBytes(view.table.slot[kTrainFiguresSlot].fine);
    if (int s = Load(plan_path, DecodePlanFile, &plan, err, limit)) return s;
    view.plan = std::move(plan);
  }
  // -o names the page outright. Otherwise the page goes into --out, or DIR when --out is not
  // given, under the scenario's document name.
  const std::filesystem::path& out_dir = options.out_dir.empty() ? dir : options.out_dir;
  std::filesystem::path target = options.output.empty()
                                     ? out_dir / DocumentFileName(sc.linea, sc.treno, "report.html")
                                     : options.output;
  if (std::optional<std::string> why = MakeParentDirectory(target)) {
    err << "percorso report: " << *why << "\n";
    return kStatusFileFault;
  }
  // The page is rendered fully in memory before ReplaceFile is called, so a render never leaves a
  // partly written target from this code.
  if (std::optional<IoError> e = ReplaceFile(target, RenderReport(view))) {
    err << "percorso report: " << e->Message() << "\n";
    return kStatusFileFault;
  }
  out << "wrote " << target.string();
  if (newer) out << " (texts compiled in memory: " << *newer << ")";
  out << "\n";
  return 0;
}

CommandAction DefineReport(CLI::App& sub, std::ostream& out, std::ostream& err) {
  // Held by shared_ptr so that the bound options outlive this function and are the same object the
  // returned closure reads.
  auto options = std::make_shared<ReportOptions>();
  sub.add_option("--dir", options->dir, "Directory that holds the compiled files")
      ->type_name("DIR")
      ->default_str(".");
  sub.add_option("--line", options->line, "Line name")->type_name("NAME");
  sub.add_option("--train", options->train, "Train number")->type_name("NUMBER");
  CLI::Option* out_dir =
      sub.add_option("--out", options->out_dir,
                     "Directory for the page NAME_NUMBER_report.html (default: DIR; created "
                     "when missing)")
          ->type_name("DIR");
  CLI::Option* output = sub.add_option("-o,--output", options->output,
                                       "The page to write (default: DIR/NAME_NUMBER_report.html)")
                           ->type_name("FILE");
  sub.add_option("--train-model", options->train_model,
                 "The JSON train model of the fastest run (default: DIR/NAME_NUMBER.train.json "
                 "when there, else the assumed train)")
      ->type_name("FILE");
  sub.add_flag("--files", options->files,
               "Use the compiled files as they are, even when a text is newer");
  sub.footer(
      "Writes one self-contained HTML page: the track map, the profile along the line\n"
      "and the tables of stations, boards and chainage references. When a text is newer\n"
      "than the compiled files, the texts are compiled in memory instead and the line\n"
      "\"wrote ...\" says so (--files: the compiled files as they are).\n"
      "Exit status: 0 written; 1 a compiled file is broken or the texts do not compile;\n"
      "2 a bad command line, a refused train model or no single scenario in DIR; 3 a file\n"
      "cannot be read or the page cannot be written.\n\n"
      "Example:\n"
      "  percorso report --dir routes --out pages\n"
      "  percorso report --dir routes -o routes/route.html");
  // out and err are captured by reference, so both streams must outlive the returned action.
  return [options, out_dir, output, &out, &err] {
    // Both would name the page: one of them would be ignored without a word.
    if (out_dir->count() > 0 && output->count() > 0) {
      err << "percorso report: --out DIR and -o FILE both say where the page goes; give one\n";
      return kStatusUsage;
    }
    return RunReport(*options, out, err);
  };
}

}  // namespace percorso
