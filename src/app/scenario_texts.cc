/*
 * Reads a scenario's two author texts, compiles them together in memory and fills a CompiledView
 * with the line table, the cells and, when the compilation yields a plan file, the decoded plan.
 * Each failure returns an exit status and writes a message prefixed by `who` on `err`.
 */
#include "app/scenario_texts.h"

#include <ostream>
#include <utility>

#include "base/exit_status.h"
#include "compiler/front_end.h"
#include "format/decode.h"
#include "model/names.h"

namespace percorso {

int CompileScenarioTexts(const std::filesystem::path& dir, const std::string& linea,
                         const std::string& treno, PlanChoice plan, std::string_view who,
                         CompiledView* view, std::ostream& err) {
  PairRequest request;
  request.nome_linea = linea;
  request.numero_treno = treno;
  request.linea = ReadAuthorText(dir, LineaFileName(linea));
  request.treno = ReadAuthorText(dir, TrenoFileName(linea, treno));
  request.plan = plan;
  PairResult pair = CompileTextPair(std::move(request));
  // Without a compiled pair, each finding goes out on its own line and `view` is left untouched.
  if (!pair.compiled_pair) {
    for (const Finding& f : pair.findings) err << who << f.MessageUtf8() << "\n";
    return kStatusFileFault;
  }
  const Compilation& c = pair.compiled;
  // A compiled verdict alone is not enough: any counted error also rejects the pair, again before
  // `view` is touched.
  if (c.verdict != CompileVerdict::kCompiled || c.errors.numero != 0) {
    err << who << "the texts of " << linea << ", train " << treno << " do not compile (error "
        << c.errors.numero << "); percorso compile tells where\n";
    return kStatusInputWrong;
  }
  view->table = c.line_table;
  view->cells = c.grid.cells();
  // The reset keeps a plan from an earlier call out of `view` when this compilation produced no
  // plan file.
  view->plan.reset();
  if (const std::string* plan_file = c.plan_file()) {
    Decoded<DecodedPlan> decoded = DecodePlanFile(*plan_file);
    // On this failure the table and cells are already in `view` and the plan stays empty, so
    // callers must check the status before using `view`.
    if (!decoded.ok()) {
      err << who << PlanFileName(linea) << " as compiled in memory: " << decoded.error->Describe()
          << "\n";
      return kStatusInputWrong;
    }
    view->plan = std::move(decoded.value);
  }
  return kStatusOk;
}

}  // namespace percorso
