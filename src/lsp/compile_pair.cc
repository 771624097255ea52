/*
 * Compiles a pair's two texts from memory and returns the front end's findings plus the grid's
 * last cell. A train model file given beside the texts is checked first. If it is refused or
 * unreadable, one error finding saying why is put before the compiler's findings, and the pair
 * compiles with the assumed train. Otherwise the model becomes the request's train.
 */
#include "lsp/compile_pair.h"

#include <utility>

#include "analysis/train_model_file.h"
#include "base/text_encoding.h"
#include "compiler/front_end.h"
#include "model/names.h"

namespace percorso::lsp {

namespace {

// A missing text gets a read error in place of bytes. The front end then reports it as a file it
// could not read rather than as an empty text.
AuthorText TextOf(std::optional<std::string_view> bytes, const std::string& file_name) {
  AuthorText t;
  t.file_name = file_name;
  t.shown_name = file_name;
  if (bytes) {
    t.bytes = std::string(*bytes);
  } else {
    t.read_error = "No such file or directory";
  }
  return t;
}

// The finding of a train model file beside the texts that cannot be used: on the first
// line of the train text, in the findings' Windows-1252.
Finding ModelFinding(const PairTexts& texts, const std::string& why) {
  Finding f;
  f.severity = FindingSeverity::kError;
  f.code = "train-model";
  f.about = FindingFile::kTreno;
  f.file = TrenoFileName(texts.nome_linea, texts.numero_treno);
  const std::string message =
      why + "; the run's warnings are the assumed train's until the file is mended";
  // If the message cannot be put into Windows-1252, it is kept in its original bytes rather than
  // dropped.
  const DecodedText d = ToWindows1252(message);
  f.message = d.fault ? message : d.bytes;
  return f;
}

}  // namespace

PairOutcome CompilePair(const PairTexts& texts) {
  PairRequest request;
  request.nome_linea = texts.nome_linea;
  request.numero_treno = texts.numero_treno;
  request.linea = TextOf(texts.linea, LineaFileName(texts.nome_linea));
  request.treno = TextOf(texts.treno, TrenoFileName(texts.nome_linea, texts.numero_treno));
  request.plan = PlanChoice::kWithPlan;
  request.scenario_name = CellFileName(texts.nome_linea, texts.numero_treno);
  std::optional<Finding> model_fault;
  const std::string model_name = TrainModelFileName(texts.nome_linea, texts.numero_treno);
  // Bytes of the model file take precedence over the unreadable flag. With neither, request.train
  // is left as it is, which is the assumed train.
  if (texts.train_model) {
    TrainModelLoad model = CheckTrainModelText(TrainModelOrigin::kBesideTexts, model_name,
                                               model_name, std::string(*texts.train_model));
    if (model.error) {
      model_fault = ModelFinding(texts, model.error->message);
    } else {
      request.train = std::move(model.choice);
    }
  } else if (texts.train_model_unreadable) {
    model_fault = ModelFinding(texts, "cannot read " + model_name);
  }
  PairResult result = CompileTextPair(std::move(request));

  PairOutcome out;
  // The model finding goes to the front, so it stands before every finding of the compile.
  if (model_fault) result.findings.insert(result.findings.begin(), std::move(*model_fault));
  // last_cell keeps its -1 unless a compiled pair came back.
  if (result.compiled_pair) out.last_cell = result.compiled.grid.upper();
  // The findings' quoted lines are not kept: the editor quotes its own buffer.
  out.findings = std::move(result.findings);
  for (percorso::Finding& f : out.findings) f.quoted_line.reset();
  return out;
}

}  // namespace percorso::lsp
