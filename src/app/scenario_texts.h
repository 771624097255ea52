// The pair of texts of a scenario compiled in memory, for the commands that read a
// compiled scenario (`report`, `timetable`) when its texts are newer than its compiled
// files or it has none: what the files would hold, without writing anything.
#ifndef PERCORSO_APP_SCENARIO_TEXTS_H_
#define PERCORSO_APP_SCENARIO_TEXTS_H_

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>

#include "compiler/compile.h"
#include "inspect/report.h"

namespace percorso {

// Compiles DIR/NAME_linea.txt with DIR/NAME_NUMBER-.txt into `view` (the line table, the
// cells and, with the plan, the plan). kStatusOk, or the exit status with the message
// (begun with `who`) on `err`: kStatusFileFault when a text cannot be read,
// kStatusInputWrong when the texts do not compile without error.
int CompileScenarioTexts(const std::filesystem::path& dir, const std::string& linea,
                         const std::string& treno, PlanChoice plan, std::string_view who,
                         CompiledView* view, std::ostream& err);

}  // namespace percorso

#endif  // PERCORSO_APP_SCENARIO_TEXTS_H_
