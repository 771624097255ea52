/*
 * Builds every file name of a scenario from a line name and a train number, checks those names,
 * and reads pairs back out of directory listings. CheckName limits a single name, and
 * CheckPairNames makes sure that no two of the nine names one pair yields fold, in ASCII case, to
 * one file. LineaTextName and TrainTextCuts split file names back into names. FindTextPairs,
 * FindCompiledPairs and ChooseTextPair build on them to list or pick the pairs in a directory.
 * TextNewerThanCompiledFiles compares the change times of a pair's texts and compiled files.
 */
#include "model/names.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <system_error>

namespace percorso {

std::optional<std::string> CheckName(std::string_view what, std::string_view name,
                                     bool allow_empty) {
  // The checks run in a fixed order, so a name that breaks several rules gets the first message:
  // empty, then separator, then "..", then control byte. Bytes from 0x80 up pass, so UTF-8 names
  // such as "Città" are accepted. A lone "." is allowed, since only two dots together are refused.
  std::string w(what);
  if (name.empty() && !allow_empty) return "the " + w + " must not be empty";
  if (name.find_first_of("/\\") != std::string_view::npos)
    return "the " + w + " must not contain a path separator ('/' or '\\')";
  if (name.find("..") != std::string_view::npos) return "the " + w + " must not contain \"..\"";
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F) return "the " + w + " must not contain control characters";
  }
  return std::nullopt;
}

std::string LineaFileName(const std::string& nome_linea) {
  return nome_linea + std::string(kLineaTextSuffix);
}
std::string TrenoFileName(const std::string& nome_linea, const std::string& numero_treno) {
  return nome_linea + "_" + numero_treno + std::string(kTrenoTextSuffix);
}
// The suffix "_linea.dat" is also what CellFileName gives for train number "linea"; CheckPairNames
// refuses that pair.
std::string PlanFileName(const std::string& nome_linea) { return nome_linea + "_linea.dat"; }
std::string LineFileName(const std::string& nome_linea, const std::string& numero_treno) {
  return nome_linea + "_" + numero_treno + std::string(kLineFileSuffix);
}
std::string CellFileName(const std::string& nome_linea, const std::string& numero_treno) {
  return nome_linea + "_" + numero_treno + std::string(kCellFileSuffix);
}
std::string TrainModelFileName(const std::string& nome_linea, const std::string& numero_treno) {
  return nome_linea + "_" + numero_treno + ".train.json";
}
std::string DocumentFileName(const std::string& nome_linea, const std::string& numero_treno,
                             const std::string& suffix) {
  return nome_linea + "_" + numero_treno + "_" + suffix;
}

namespace {

// Only A to Z are folded; bytes from 0x80 up stay as they are, so names that differ only in the
// case of a non-ASCII letter compare unequal.
std::string FoldedAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

std::optional<std::string> CheckPairNames(const std::string& nome_linea,
                                          const std::string& numero_treno) {
  struct Named {
    const char* what;
    std::string name;
  };
  // Each of the 36 pairs of entries is compared, and the first collision in array order is
  // reported, naming files[j]. For "R" and "LINEA", the cell file R_LINEA.dat (i=3) and the plan
  // file R_linea.dat (j=4) fold alike. They differ byte for byte, so the case note is added.
  const Named files[] = {
      {"line description", LineaFileName(nome_linea)},
      {"train text", TrenoFileName(nome_linea, numero_treno)},
      {"line file", LineFileName(nome_linea, numero_treno)},
      {"cell file", CellFileName(nome_linea, numero_treno)},
      {"plan file", PlanFileName(nome_linea)},
      {"notes", DocumentFileName(nome_linea, numero_treno, "note.txt")},
      {"slowdown order", DocumentFileName(nome_linea, numero_treno, "rallentamenti.txt")},
      {"train sheet", DocumentFileName(nome_linea, numero_treno, "scheda_treno.txt")},
      {"report page", DocumentFileName(nome_linea, numero_treno, "report.html")},
  };
  for (size_t i = 0; i < std::size(files); ++i) {
    for (size_t j = i + 1; j < std::size(files); ++j) {
      if (FoldedAscii(files[i].name) != FoldedAscii(files[j].name)) continue;
      std::string why = "line name \"" + nome_linea + "\" with train number \"" + numero_treno +
                        "\" gives the " + files[i].what + " and the " + files[j].what +
                        " one name, " + files[j].name;
      if (files[i].name != files[j].name)
        why += " (" + files[i].name +
               " differs from it in case alone: file systems that ignore "
               "case take the two for one file)";
      return why + ": the one would overwrite the other; choose another train number";
    }
  }
  return std::nullopt;
}

namespace {

bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool Acceptable(const TextPair& p) {
  return !CheckName("line name", p.linea, false) && !CheckName("train number", p.treno, true);
}

}  // namespace

std::optional<std::string> LineaTextName(std::string_view file_name) {
  // The suffix match is case-sensitive, so "A_linea.TXT" is not a line description; a bare
  // "_linea.txt" leaves an empty name, which CheckName refuses.
  if (!EndsWith(file_name, kLineaTextSuffix)) return std::nullopt;
  std::string name(file_name.substr(0, file_name.size() - kLineaTextSuffix.size()));
  if (CheckName("line name", name, false)) return std::nullopt;
  return name;
}

std::vector<TextPair> TrainTextCuts(std::string_view file_name) {
  std::vector<TextPair> cuts;
  if (!EndsWith(file_name, kTrenoTextSuffix)) return cuts;
  const std::string_view stem = file_name.substr(0, file_name.size() - kTrenoTextSuffix.size());
  // Walks the underscores from the last to the first. Stopping at cut 0 keeps cut - 1 from
  // wrapping and skips the cut that would leave an empty line name. For "A_B_55-.txt" the stem
  // "A_B_55" gives {A_B, 55}, then {A, B_55}.
  for (size_t cut = stem.rfind('_'); cut != std::string_view::npos && cut > 0;
       cut = stem.rfind('_', cut - 1)) {
    TextPair p{std::string(stem.substr(0, cut)), std::string(stem.substr(cut + 1))};
    if (Acceptable(p)) cuts.push_back(std::move(p));
  }
  return cuts;
}

PairChoice ChooseTextPair(const std::filesystem::path& dir, const std::optional<std::string>& linea,
                          const std::optional<std::string>& treno) {
  PairChoice choice;
  // Names given in full are used without looking at the directory, so candidates stays empty and
  // the files need not exist.
  if (linea && treno) {
    choice.chosen = TextPair{*linea, *treno};
    return choice;
  }
  choice.candidates = FindTextPairs(dir, linea, treno);
  if (choice.candidates.size() == 1) choice.chosen = choice.candidates.front();
  return choice;
}

std::vector<TextPair> FindTextPairs(const std::filesystem::path& dir,
                                    const std::optional<std::string>& linea,
                                    const std::optional<std::string>& treno) {
  std::set<std::string> lines;   // line names with a line file
  std::vector<std::string> trains;  // names of the train files, suffix removed
  std::error_code ec;
  // A directory that cannot be opened, or a failing step, sets ec and ends the loop, so a missing
  // directory yields no pairs rather than an error. An entry whose type cannot be read counts as
  // not regular.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    if (!it->is_regular_file(type_ec)) continue;
    std::string name = it->path().filename().string();
    if (std::optional<std::string> line = LineaTextName(name)) lines.insert(std::move(*line));
    if (EndsWith(name, kTrenoTextSuffix)) trains.push_back(name.substr(0, name.size() - kTrenoTextSuffix.size()));
  }
  std::vector<TextPair> pairs;
  for (const std::string& stem : trains) {
    // The suffix is put back because TrainTextCuts takes whole file names. Each cut is kept only
    // if its line name has a line description, so "A_B_7-.txt" beside both A_linea.txt and
    // A_B_linea.txt gives two pairs.
    for (const TextPair& p : TrainTextCuts(stem + std::string(kTrenoTextSuffix))) {
      if (!lines.count(p.linea)) continue;
      if (linea && p.linea != *linea) continue;
      if (treno && p.treno != *treno) continue;
      pairs.push_back(p);
    }
  }
  std::sort(pairs.begin(), pairs.end(), [](const TextPair& a, const TextPair& b) {
    return a.linea != b.linea ? a.linea < b.linea : a.treno < b.treno;
  });
  return pairs;
}

std::vector<CompiledPair> FindCompiledPairs(const std::filesystem::path& dir,
                                            const std::optional<std::string>& linea,
                                            const std::optional<std::string>& treno) {
  // Gathering every regular file name first lets the loop below test for the partner .dat and the
  // plan file by lookup, and it visits the .sim files in sorted order.
  std::set<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    if (!it->is_regular_file(type_ec)) continue;
    names.insert(it->path().filename().string());
  }
  std::vector<CompiledPair> pairs;
  for (const std::string& name : names) {
    // A bare ".sim" would leave an empty stem and is skipped.
    if (name.size() <= kLineFileSuffix.size() || !EndsWith(name, kLineFileSuffix)) continue;
    const std::string stem = name.substr(0, name.size() - kLineFileSuffix.size());
    if (!names.count(stem + std::string(kCellFileSuffix))) continue;
    std::vector<CompiledPair> cuts;  // in the order of the underscores
    // Cuts are taken from the first underscore to the last, so cuts.back() is the rightmost cut
    // that passed CheckName and the given-name filters.
    for (size_t cut = stem.find('_'); cut != std::string::npos; cut = stem.find('_', cut + 1)) {
      CompiledPair p{stem.substr(0, cut), stem.substr(cut + 1)};
      if (!Acceptable(TextPair{p.linea, p.treno})) continue;
      if (linea && p.linea != *linea) continue;
      if (treno && p.treno != *treno) continue;
      cuts.push_back(p);
    }
    const size_t before = pairs.size();
    for (const CompiledPair& p : cuts)
      if (names.count(PlanFileName(p.linea)) > 0) pairs.push_back(p);
    // When no cut had a plan file, the last cut is kept alone: "A_B_55.sim" with no plan file
    // becomes {A_B, 55}. With linea "A" given, only {A, B_55} survives the filter, and it becomes
    // the fallback.
    if (pairs.size() == before && !cuts.empty()) pairs.push_back(cuts.back());
  }
  std::sort(pairs.begin(), pairs.end(), [](const CompiledPair& a, const CompiledPair& b) {
    return a.linea != b.linea ? a.linea < b.linea : a.treno < b.treno;
  });
  return pairs;
}

std::optional<std::string> TextNewerThanCompiledFiles(const std::filesystem::path& dir,
                                                      const CompiledPair& pair) {
  using Time = std::filesystem::file_time_type;
  // The time of last change of a regular file, or nothing when it is not one.
  auto changed = [&](const std::string& name) -> std::optional<Time> {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(dir / name, ec)) return std::nullopt;
    const Time t = std::filesystem::last_write_time(dir / name, ec);
    if (ec) return std::nullopt;
    return t;
  };
  // Missing compiled files are left out, so the plan file counts only when present; when none
  // exists there is nothing to compare against.
  std::optional<Time> oldest;
  for (const std::string& name : {LineFileName(pair.linea, pair.treno),
                                  CellFileName(pair.linea, pair.treno), PlanFileName(pair.linea)}) {
    if (std::optional<Time> t = changed(name)) oldest = oldest ? std::min(*oldest, *t) : *t;
  }
  if (!oldest) return std::nullopt;
  // The line description is checked before the train text, and only a time strictly later than the
  // oldest compiled file counts. With .sim at t=5, .dat at t=6 and the plan file at t=3, a line
  // description at t=4 is reported.
  for (const std::string& name :
       {LineaFileName(pair.linea), TrenoFileName(pair.linea, pair.treno)}) {
    std::optional<Time> t = changed(name);
    if (t && *t > *oldest) return name + " is newer than the compiled files";
  }
  return std::nullopt;
}

}  // namespace percorso
