// Which train runs a route, for every command that works out its run: the train model
// file given with --train-model, else the file NAME_NUMBER.train.json beside the texts,
// else the assumed train (the texts' cars and the defaults of docs/running-times.md).
// The file is read and checked once here; the train is built from it for the cars the
// route turns out to have.
#ifndef PERCORSO_ANALYSIS_TRAIN_MODEL_FILE_H_
#define PERCORSO_ANALYSIS_TRAIN_MODEL_FILE_H_

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "analysis/route.h"
#include "analysis/train_model.h"

namespace percorso {

enum class TrainModelOrigin : uint8_t {
  kAssumed,      // no file: the defaults
  kBesideTexts,  // NAME_NUMBER.train.json in the route's folder
  kOption,       // the file of --train-model
};

// The train chosen for a route: where it comes from and the checked text of its file.
struct TrainModelChoice {
  TrainModelOrigin origin = TrainModelOrigin::kAssumed;
  std::string shown;  // the file as an author reads its path; empty when assumed
  std::string name;   // the file as a message names it: NAME_NUMBER.train.json beside the
                      // texts, the path given with --train-model
  std::string json;   // the file's text, accepted by ApplyTrainModelJson

  // "the file routes/X_55.train.json", "--train-model my.json" or "assumed".
  std::string Where() const;
  // "the assumed train", "the train of X_55.train.json", "the train of my.json".
  std::string TrainWords() const;
};

enum class TrainModelFault : uint8_t {
  kRefused,     // the file's content is refused (exit status 2)
  kUnreadable,  // the file cannot be read (exit status 3)
};

struct TrainModelError {
  TrainModelFault fault = TrainModelFault::kRefused;
  // Names the file and the reason: "routes/X_55.train.json: key \"mass_t\": ..." or
  // "cannot read my.json: No such file or directory".
  std::string message;
};

struct TrainModelLoad {
  TrainModelChoice choice;  // meaningful when `error` is empty
  std::optional<TrainModelError> error;
};

// Reads the train model of the route `nome_linea`, train `numero_treno`, whose texts are
// in `dir`: `given` (--train-model) when set, else `dir`/NAME_NUMBER.train.json when that
// is there, else the assumed train. A file that is there but cannot be read or is
// refused is an error, never the assumed train in its place.
TrainModelLoad LoadTrainModelChoice(const std::filesystem::path& dir, const std::string& nome_linea,
                                    const std::string& numero_treno,
                                    const std::optional<std::filesystem::path>& given);

// Checks the text `json` of a train model file found at `shown` (named `name` in
// messages) as LoadTrainModelChoice does, for a caller that reads the file its own way
// (the language server, through its view of the disk).
TrainModelLoad CheckTrainModelText(TrainModelOrigin origin, std::string shown, std::string name,
                                   std::string json);

// The train for `cars` cars: the defaults with the file's keys over them.
TrainModel TrainFor(const TrainModelChoice& choice, int32_t cars);

// The refusal of a train whose stops do not each name exactly one station row of the line
// `nome_linea` (CheckStops), naming the file and the key; nothing when they do.
std::optional<TrainModelError> CheckTrainStops(const TrainModelChoice& choice,
                                               const TrainModel& train, const Route& route,
                                               const std::string& nome_linea);

}  // namespace percorso

#endif  // PERCORSO_ANALYSIS_TRAIN_MODEL_FILE_H_
