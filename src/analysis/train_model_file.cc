/*
 * Decides where a route's train model comes from and checks its text once: a given path wins, then
 * the file named by TrainModelFileName beside the texts, else the defaults. The accepted JSON text
 * is kept in the TrainModelChoice. TrainFor later lays it over the defaults for the route's real
 * car count, and CheckTrainStops checks its stops against the route.
 */
#include "analysis/train_model_file.h"

#include <system_error>
#include <utility>
#include <vector>

#include "analysis/timetable.h"
#include "analysis/train_model_json.h"
#include "base/file_io.h"
#include "model/file_limits.h"
#include "model/names.h"

namespace percorso {

namespace {

// Normalized lexically only, without touching the disk, so routes/./X.train.json is shown as
// routes/X.train.json.
std::string Shown(const std::filesystem::path& p) { return p.lexically_normal().string(); }

}  // namespace

std::string TrainModelChoice::Where() const {
  switch (origin) {
    case TrainModelOrigin::kAssumed:
      return "assumed";
    case TrainModelOrigin::kBesideTexts:
      return "the file " + shown;
    case TrainModelOrigin::kOption:
      return "--train-model " + shown;
  }
  // Reached only for a value outside the enum's three members.
  return "assumed";
}

std::string TrainModelChoice::TrainWords() const {
  if (origin == TrainModelOrigin::kAssumed) return "the assumed train";
  return "the train of " + name;
}

TrainModelLoad LoadTrainModelChoice(const std::filesystem::path& dir, const std::string& nome_linea,
                                    const std::string& numero_treno,
                                    const std::optional<std::filesystem::path>& given) {
  TrainModelLoad load;
  TrainModelChoice& c = load.choice;
  std::filesystem::path path;
  if (given) {
    path = *given;
    c.origin = TrainModelOrigin::kOption;
    c.shown = Shown(path);
    c.name = c.shown;
  } else {
    const std::string name = TrainModelFileName(nome_linea, numero_treno);
    path = dir / name;
    std::error_code ec;
    // Only a name that is not there at all means no file (a name too long for the file
    // system, beside the longest line name's texts, cannot be there): one that cannot be
    // looked at is reported by the read below.
    const std::filesystem::file_status st = std::filesystem::symlink_status(path, ec);
    // symlink_status does not follow links, so a dangling link counts as present; its read then
    // fails below as unreadable instead of falling back to the assumed train.
    if (st.type() == std::filesystem::file_type::not_found || ec == std::errc::filename_too_long) {
      return load;
    }
    c.origin = TrainModelOrigin::kBesideTexts;
    c.shown = Shown(path);
    c.name = name;
  }
  // The read is capped at kMaxTrainModelBytes; any failure, including a missing --train-model
  // file, becomes kUnreadable.
  ReadResult file = ReadWholeFile(path.lexically_normal(), kMaxTrainModelBytes);
  if (file.status != ReadStatus::kOk) {
    load.error = TrainModelError{TrainModelFault::kUnreadable, file.error.Message()};
    return load;
  }
  // The origin, path and name chosen above go into CheckTrainModelText, whose result replaces this
  // whole load.
  return CheckTrainModelText(c.origin, std::move(c.shown), std::move(c.name),
                             std::move(file.bytes));
}

TrainModelLoad CheckTrainModelText(TrainModelOrigin origin, std::string shown, std::string name,
                                   std::string json) {
  TrainModelLoad load;
  // The text is applied to a throwaway zero-car train only to validate it, since the cars are not
  // known yet. A refused text leaves the choice at its assumed default with the error set.
  TrainModel check = DefaultTrainModel(0);
  if (std::optional<std::string> why = ApplyTrainModelJson(json, &check)) {
    load.error = TrainModelError{TrainModelFault::kRefused, shown + ": " + *why};
    return load;
  }
  load.choice = TrainModelChoice{origin, std::move(shown), std::move(name), std::move(json)};
  return load;
}

TrainModel TrainFor(const TrainModelChoice& choice, int32_t cars) {
  TrainModel train = DefaultTrainModel(cars);
  if (choice.origin == TrainModelOrigin::kAssumed) return train;
  // The text was accepted when it was read, and no key's check depends on the defaults
  // it is applied over.
  (void)ApplyTrainModelJson(choice.json, &train);
  return train;
}

std::optional<TrainModelError> CheckTrainStops(const TrainModelChoice& choice,
                                               const TrainModel& train, const Route& route,
                                               const std::string& nome_linea) {
  const std::optional<std::string> why = CheckStops(route, train);
  if (!why) return std::nullopt;
  // The message starts with the file's shown path and ends with the line name, like the refusals
  // of CheckTrainModelText.
  return TrainModelError{TrainModelFault::kRefused, choice.shown + ": " + *why + " (line " + nome_linea + ")"};
}

}  // namespace percorso
