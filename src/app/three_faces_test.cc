// The three faces of the compiler say the same thing: for a pair of texts on disk, the
// diagnostics of `compile --format json`, of the language server's publishDiagnostics
// (both texts open) and of the preview page's list are the same set of code, severity,
// file, line, column and message. A finding without a row (the protection pass, a text
// that cannot be read) has no place to compare: the editor shows it on a text and the
// page without one, so only its code, severity and message are compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/compile_command.h"
#include "builtin/builtin_texts.h"
#include "lsp/documents.h"
#include "lsp/server.h"
#include "model/line_list.h"
#include "model/names.h"
#include "serve/page_state.h"
#include "testing/temp_dir.h"

namespace percorso {
namespace {

using nlohmann::json;

// code, severity, file name, line, column, message; line and column 0 when unplaced.
using Fact = std::tuple<std::string, std::string, std::string, int, int, std::string>;

std::string Base(const std::string& path) { return std::filesystem::path(path).filename().string(); }

std::string Unescape(std::string s) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [from, to] : entities) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1))
      s.replace(at, std::string(from).size(), to);
  }
  return s;
}

struct Pair {
  std::string linea = "R";
  std::string treno = "1";
  std::optional<std::string> linea_text;  // nothing: the file is not there
  std::optional<std::string> treno_text;
};

void Put(const TempDir& dir, const Pair& p) {
  if (p.linea_text) dir.Write(LineaFileName(p.linea), *p.linea_text);
  if (p.treno_text) dir.Write(TrenoFileName(p.linea, p.treno), *p.treno_text);
}

// `compile --format json --check`; `placed` receives the findings that have a line.
std::vector<Fact> FromCompile(const TempDir& dir, const Pair& p, std::set<std::string>* unplaced) {
  CompileOptions o;
  o.dir = dir.path();
  o.linea = p.linea;
  o.treno = p.treno;
  o.check = true;
  o.format = "json";
  std::ostringstream out, err;
  RunCompile(o, out, err);
  std::vector<Fact> facts;
  if (out.str().empty()) {
    ADD_FAILURE() << "no JSON document; stderr: " << err.str();
    return facts;
  }
  const json doc = json::parse(out.str());
  for (const json& d : doc["diagnostics"]) {
    const int line = d["line"].is_null() ? 0 : d["line"].get<int>();
    const int column = d["column"].is_null() ? 0 : d["column"].get<int>();
    const std::string file = d["file"].is_null() ? "" : Base(d["file"].get<std::string>());
    facts.emplace_back(d["code"].get<std::string>(), d["severity"].get<std::string>(),
                       line > 0 ? file : "", line, line > 0 ? column : 0,
                       d["message"].get<std::string>());
    if (line == 0) unplaced->insert(d["code"].get<std::string>() + "|" + d["message"].get<std::string>());
  }
  return facts;
}

// `compile --check` in its text form, on standard error: "FILE:LINE:COLUMN: warning:
// MESSAGE [NAME]" or "FILE:LINE:COLUMN: error N: MESSAGE (at P m, cell C)", each followed
// by the quoted line and a caret, which are not findings.
std::vector<Fact> FromStderr(const TempDir& dir, const Pair& p) {
  CompileOptions o;
  o.dir = dir.path();
  o.linea = p.linea;
  o.treno = p.treno;
  o.check = true;
  std::ostringstream out, err;
  RunCompile(o, out, err);
  static const std::regex finding(
      "(?:(.*?):(\\d+)(?::(\\d+))?|(.*?)): (warning|error (\\S+)): (.*?)"
      "(?: \\[([a-z-]+)\\]| \\((?:at -?\\d+ m)?(?:, )?(?:cell -?\\d+)?\\))?");
  std::vector<Fact> facts;
  std::istringstream lines(err.str());
  for (std::string l; std::getline(lines, l);) {
    std::smatch m;
    if (l.rfind("result: ", 0) == 0 || !std::regex_match(l, m, finding)) continue;
    const bool warning = m[5] == "warning";
    const int line = m[2].matched ? std::stoi(m[2]) : 0;
    facts.emplace_back(warning ? std::string(m[8]) : std::string(m[6]),
                       warning ? "warning" : "error", line > 0 ? Base(m[1]) : "", line,
                       line > 0 && m[3].matched ? std::stoi(m[3]) : 0, std::string(m[7]));
  }
  return facts;
}

// The facts of a face whose unplaced findings sit somewhere on a text: a finding the
// command line gives without a row loses its place here too.
Fact Normalised(Fact f, const std::set<std::string>& unplaced) {
  if (unplaced.count(std::get<0>(f) + "|" + std::get<5>(f))) {
    std::get<2>(f) = "";
    std::get<3>(f) = 0;
    std::get<4>(f) = 0;
  }
  return f;
}

std::vector<Fact> FromLanguageServer(const TempDir& dir, const Pair& p,
                                     const std::set<std::string>& unplaced) {
  lsp::Server server(lsp::RealDisk(64 << 20));
  std::map<std::string, json> published;
  int id = 0;
  auto send = [&](const std::string& method, const json& params, bool request) {
    json m{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}};
    if (request) m["id"] = ++id;
    for (const std::string& s : server.Handle(m.dump())) {
      json r = json::parse(s);
      if (r.value("method", "") == "textDocument/publishDiagnostics")
        published[r["params"]["uri"]] = r["params"]["diagnostics"];
    }
  };
  // Columns counted in characters, as the command line counts them.
  send("initialize",
       {{"processId", nullptr},
        {"rootUri", nullptr},
        {"capabilities", {{"general", {{"positionEncodings", {"utf-32"}}}}}}},
       true);
  send("initialized", json::object(), false);
  for (const auto& [name, text] : {std::pair{LineaFileName(p.linea), p.linea_text},
                                   std::pair{TrenoFileName(p.linea, p.treno), p.treno_text}}) {
    if (!text) continue;
    // The editor holds the text in UTF-8, as it shows it.
    const std::string uri = lsp::UriOfPath((dir.path() / name).string());
    const std::string utf8 = lsp::DiskTextAsUtf8(*text);
    send("textDocument/didOpen",
         {{"textDocument", {{"uri", uri}, {"languageId", "percorso"}, {"version", 1}, {"text", utf8}}}},
         false);
  }
  std::vector<Fact> facts;
  for (const auto& [uri, diagnostics] : published) {
    for (const json& d : diagnostics) {
      const int line = d["range"]["start"]["line"].get<int>() + 1;
      const int column = d["range"]["start"]["character"].get<int>() + 1;
      const std::string severity = d["severity"] == 1 ? "error" : "warning";
      facts.push_back(Normalised(
          {d["code"].get<std::string>(), severity, Base(*lsp::PathOfUri(uri)), line, column,
           d["message"].get<std::string>()},
          unplaced));
    }
  }
  return facts;
}

std::vector<Fact> FromPage(const TempDir& dir, const Pair& p, const std::set<std::string>& unplaced) {
  PageState state(PairFiles{dir.path(), p.linea, p.treno, {}, {}});
  const std::string page = state.Recompile().page->document;
  static const std::regex item(
      "<li class=\"diagnostic (error|warning)\"[^>]*><span class=\"where\">([^<]*)</span>: "
      "<span class=\"severity\">(?:error|warning) ?([^<]*)</span>: <span "
      "class=\"message\">([^<]*)</span>");
  std::vector<Fact> facts;
  for (std::sregex_iterator it(page.begin(), page.end(), item), end; it != end; ++it) {
    // "file:line:column", as much of it as is known.
    const std::string where = Unescape((*it)[2]);
    std::string file = where;
    int line = 0, column = 0;
    std::smatch m;
    static const std::regex placed("(.*?):(\\d+)(?::(\\d+))?");
    if (std::regex_match(where, m, placed)) {
      file = m[1];
      line = std::stoi(m[2]);
      column = m[3].matched ? std::stoi(m[3]) : 0;
    }
    facts.push_back(Normalised({Unescape((*it)[3]), (*it)[1], line > 0 ? Base(file) : "", line,
                                column, Unescape((*it)[4])},
                               unplaced));
  }
  return facts;
}

std::vector<Fact> Sorted(std::vector<Fact> v) {
  std::sort(v.begin(), v.end());
  return v;
}

std::string Show(const std::vector<Fact>& v) {
  std::string s;
  for (const auto& [code, severity, file, line, column, message] : v)
    s += "  " + severity + " " + code + " " + file + ":" + std::to_string(line) + ":" +
         std::to_string(column) + " " + message + "\n";
  return s;
}

// Compares the three faces on one pair; gives the command line's facts. `with_editor`
// false leaves the language server out, for a text whose bytes no editor buffer holds.
std::vector<Fact> ExpectSameFacts(const Pair& p, const std::string& label, bool with_editor = true) {
  TempDir dir;
  Put(dir, p);
  std::set<std::string> unplaced;
  const std::vector<Fact> cli = Sorted(FromCompile(dir, p, &unplaced));
  std::vector<Fact> cli_normalised;
  for (const Fact& f : cli) cli_normalised.push_back(Normalised(f, unplaced));
  cli_normalised = Sorted(cli_normalised);
  const std::vector<Fact> page = Sorted(FromPage(dir, p, unplaced));
  // The terminal says "percorso: cannot read PATH: why" for a text it cannot read, before
  // and outside the findings.
  std::vector<Fact> terminal, readable;
  for (const Fact& f : FromStderr(dir, p)) terminal.push_back(Normalised(f, unplaced));
  for (const Fact& f : cli_normalised)
    if (std::get<0>(f) != "unreadable") readable.push_back(f);
  terminal = Sorted(terminal);
  EXPECT_EQ(terminal, readable) << label << "\ncompile:\n" << Show(readable) << "stderr:\n"
                                << Show(terminal);
  if (with_editor) {
    const std::vector<Fact> editor = Sorted(FromLanguageServer(dir, p, unplaced));
    EXPECT_EQ(editor, cli_normalised) << label << "\ncompile:\n" << Show(cli_normalised)
                                      << "editor:\n" << Show(editor);
  }
  EXPECT_EQ(page, cli_normalised) << label << "\ncompile:\n" << Show(cli_normalised)
                                  << "page:\n" << Show(page);
  return cli;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

bool Has(const std::vector<Fact>& facts, const std::string& code, const std::string& severity) {
  return std::any_of(facts.begin(), facts.end(), [&](const Fact& f) {
    return (code == "*" || std::get<0>(f) == code) && std::get<1>(f) == severity;
  });
}

TEST(ThreeFacesTest, CompileEditorAndPageGiveTheSameDiagnostics) {
  const std::string linea = RenderText(LineaRows());
  const std::string treno = RenderText(TrenoRows());
  struct Case {
    const char* label;
    Pair pair;
    const char* code;      // a code the command line must give on a text ("*": any)
    const char* severity;
  };
  const Case cases[] = {
      {"an error in the train text (a station off the 50 m grid)",
       {"R", "1", linea, Replaced(treno, "stazione,    6700,", "stazione,    6710,")}, "8", "error"},
      {"an error in the line text (a row that does not read)",
       {"R", "1", Replaced(linea, "pendenza,  1600,   2", "pendenza,  1600,   99999999999"), treno},
       "*", "error"},
      {"a warning: a speed limit row misspelt, the limit dropped",
       {"R", "1", linea, Replaced(treno, "velocita,", "velocta,")}, "unknown-row", "warning"},
      {"an encoding fault: UTF-8 with a character Windows-1252 lacks",
       {"R", "1", linea, Replaced(treno, "\n", "\n\xC3\xA8 \xE2\x86\x92\n")}, "25", "error"},
      {"the line description missing beside the train text",
       {"R", "1", std::nullopt, treno}, "unreadable", "error"},
      {"the built-in pair, clean", {"R", "1", linea, treno}, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    const std::vector<Fact> cli = ExpectSameFacts(c.pair, c.label);
    if (c.code != nullptr) {
      EXPECT_TRUE(Has(cli, c.code, c.severity)) << c.label << "\n" << Show(cli);
    } else {
      EXPECT_TRUE(cli.empty()) << c.label << "\n" << Show(cli);
    }
  }
}

// What an author wrote that the load would lose, merge or store wrongly, each said at its
// place by every face: the built-in pair with one slip each.
// One slip in a pair and the finding every face must give for it.
struct Slip {
  const char* label;
  Pair pair;
  const char* code;
  const char* severity;
  std::string file;
  int line, column;
  const char* says;  // a part of the message, in UTF-8
  // An editor holds a text as characters: a stray byte of a file on disk is no longer
  // in its buffer, so only the command line and the page, which read the file, see it.
  bool editor_holds_it = true;
};

void ExpectEachSaidByEveryFace(const std::vector<Slip>& slips) {
  for (const Slip& c : slips) {
    const std::vector<Fact> cli = ExpectSameFacts(c.pair, c.label, c.editor_holds_it);
    const bool found = std::any_of(cli.begin(), cli.end(), [&](const Fact& f) {
      const auto& [code, severity, file, line, column, message] = f;
      return code == c.code && severity == c.severity && file == c.file && line == c.line &&
             column == c.column && message.find(c.says) != std::string::npos;
    });
    EXPECT_TRUE(found) << c.label << "\n" << Show(cli);
  }
}

TEST(ThreeFacesTest, WhatWouldBeLostIsSaidAtItsPlaceByEveryFace) {
  const std::string linea = RenderText(LineaRows());
  const std::string treno = RenderText(TrenoRows());
  const std::string linea_file = LineaFileName("R");
  const std::string treno_file = TrenoFileName("R", "1");
  ExpectEachSaidByEveryFace({
      {"the train rows without their header",
       {"R", "1", linea, Replaced(treno, "[generale]\r\n", "")}, "104", "error", treno_file, 1, 1,
       "none of its 78 rows"},
      {"the train header misspelt",
       {"R", "1", linea, Replaced(treno, "[generale]", "[GENERAL]")}, "104", "error", treno_file,
       2, 1, "its first header is \"[GENERAL]\""},
      {"a line row above the header",
       {"R", "1",
        Replaced(linea, "[generale]\r\nlunghezza percorso,    96900",
                 "lunghezza percorso,    96900\r\n[generale]"),
        treno},
       "104", "error", linea_file, 1, 1, "1 row stands before"},
      {"a station time with a colon swallows the next station",
       {"R", "1", linea, Replaced(treno, "14,46, 0, VALDORO C.LE", "14:46, VALDORO C.LE")},
       "row-spans-lines", "warning", treno_file, 24, 1,
       "the row \"stazione\" of line 24 is not read"},
      {"... and the colon gets its own hint",
       {"R", "1", linea, Replaced(treno, "14,46, 0, VALDORO C.LE", "14:46, VALDORO C.LE")},
       "not-a-number", "warning", treno_file, 23, 63, "times are written `14, 46, 0`"},
      {"a clock with colons eats the cars",
       {"R", "1", linea,
        Replaced(treno, "numero vetture,", "orologio, 6:39\r\nnumero vetture,")},
       "row-spans-lines", "warning", treno_file, 3, 1,
       "the row \"numero vetture\" of line 3 is not read"},
      {"a quote never closed",
       {"R", "1", Replaced(linea, "(  BIVIO  )", "\"(  BIVIO  )"), treno}, "105", "error",
       linea_file, 280, 31, "never closed"},
      {"a quote that takes in rows",
       {"R", "1", linea,
        Replaced(Replaced(treno, "VALDORO C.LE", "\"VALDORO C.LE"), "OSTRANO C.R.V.",
                 "OSTRANO C.R.V.\"")},
       "quote-spans-lines", "warning", treno_file, 23, 73, "takes in 15 rows"},
      {"text after a closing quote",
       {"R", "1", linea, Replaced(treno, "VALDORO C.LE", "\"VALDORO\" C.LE")},
       "text-after-quote", "warning", treno_file, 23, 83, "\"C.LE\""},
      {"a tab inside a station name",
       {"R", "1", linea, Replaced(treno, "VALDORO C.LE", "VALDORO\tC.LE")}, "control-character",
       "warning", treno_file, 23, 80, "a tab"},
      {"two chainage references share the largest start",
       {"R", "1",
        Replaced(Replaced(linea, "progressiva chilometrica uno,    0,    96900,    1",
                          "progressiva chilometrica uno,    67400,    96900,    1"),
                 "progressiva chilometrica due,    0,    0,    0",
                 "progressiva chilometrica due,    67400,    120000,    2"),
        treno},
       "chainage-cleared", "warning", linea_file, 4, 1, "share the largest start, 67400 m"},
      {"a stray Windows-1252 byte in a UTF-8 text",
       {"R", "1", linea,
        "-- l\x92ultima corsa --\r\n" +
            Replaced(Replaced(treno, "VALDORO C.LE", "CITT\xC3\x80 VECCHIA"), "OSTRANO C.R.V.",
                     "OSTRAN\xC3\x92")},
       "mixed-encoding", "warning", treno_file, 1, 5, "the Windows-1252 character U+2019", false},
      {"a speed limit no train runs at",
       {"R", "1", linea, Replaced(treno, "velocita,   24300,   140", "velocita,   24 700,   135")},
       "implausible-speed", "warning", treno_file, 13, 16, "700 km/h at 24 m is above 350 km/h"},
      {"a slowdown no train runs at",
       {"R", "1", linea, Replaced(treno, "26500,    30, 1200", "26500,    400, 1200")},
       "implausible-speed", "warning", treno_file, 40, 28, "slowdown speed 400 km/h"},
      {"a slowdown at 0 km/h",
       {"R", "1", linea, Replaced(treno, "26500,    30, 1200", "26500,    0, 1200")},
       "zero-speed-slowdown", "warning", treno_file, 40, 28, "a speed of 0 km/h"},
      {"a slowdown of negative length",
       {"R", "1", linea, Replaced(treno, "26500,    30, 1200", "26500,    30, -2500")},
       "slowdown-without-length", "warning", treno_file, 40, 32, "a length of -2500 m"},
      {"a slowdown that ends past the line's end",
       {"R", "1", linea, Replaced(treno, "73450,    60,  950", "96450,    60,  950")},
       "past-line-end", "warning", treno_file, 41, 33, "ends at 97400 m, past the end of the line"},
      {"two slowdowns over the same track",
       {"R", "1", linea, Replaced(treno, "73450,    60,  950", "27000,    60,  950")},
       "overlapping-slowdowns", "warning", treno_file, 41, 18,
       "overlaps the slowdown of line 40 over 26500 m to 27700 m"},
      {"a line length short of the rows",
       {"R", "1", Replaced(linea, "lunghezza percorso,    96900", "lunghezza percorso,    95000"),
        treno},
       "line-length-short", "warning", linea_file, 2, 24,
       "shorter than the \"stazione\" row at 96900 m (line 38 of the train text)"},
      {"a line length of 0",
       {"R", "1", Replaced(linea, "lunghezza percorso,    96900", "lunghezza percorso,    0"),
        treno},
       "line-length-short", "warning", linea_file, 2, 24, "the line length is 0 m"},
  });
  // Comments before the train text's header lose nothing: the pair stays clean.
  const Pair commented{"R", "1", linea, "-- treno 1 --\r\n" + treno};
  EXPECT_TRUE(ExpectSameFacts(commented, "comments before the header").empty());
}

// The author's words shown right whatever the text's encoding, and messages that say what
// happened, alike in every face (stderr too).
TEST(ThreeFacesTest, EveryFaceShowsTheAuthorsWordsAndWhatHappened) {
  const std::string linea = RenderText(LineaRows());
  const std::string treno = RenderText(TrenoRows());
  const std::string linea_file = LineaFileName("R");
  const std::string treno_file = TrenoFileName("R", "1");
  // The first station renamed, and the run given ten minutes for 96.7 km.
  const std::string tight = Replaced(Replaced(treno, "VALDORO C.LE", "CITT\xC0 VECCHIA"),
                                     "15,46, 0, OSTRANO", "14,56, 0, OSTRANO");
  const std::string tight_utf8 = Replaced(tight, "CITT\xC0", "CITT\xC3\x80");
  // A euro sign typed into a keyword: the row is not recognised, and its field quoted.
  const std::string misspelt = Replaced(treno, "velocita,   24300", "vel\x80" "cita,   24300");
  const std::string misspelt_utf8 =
      Replaced(Replaced(misspelt, "vel\x80", "vel\xE2\x82\xAC"), "VALDORO C.LE",
               "CITT\xC3\x80 VECCHIA");
  ExpectEachSaidByEveryFace({
      {"a station named in Windows-1252 in a finding", {"R", "1", linea, tight},
       "timetable-too-tight", "warning", treno_file, 38, 13,
       "the section from CITT\xC3\x80 VECCHIA to OSTRANO C.R.V."},
      {"... and in UTF-8", {"R", "1", linea, tight_utf8}, "timetable-too-tight", "warning",
       treno_file, 38, 13, "the section from CITT\xC3\x80 VECCHIA to OSTRANO C.R.V."},
      {"a Windows-1252 field quoted", {"R", "1", linea, misspelt}, "unknown-row", "warning",
       treno_file, 13, 1, "\"vel\xE2\x82\xAC" "cita\""},
      {"... and a UTF-8 one", {"R", "1", linea, misspelt_utf8}, "unknown-row", "warning",
       treno_file, 13, 1, "\"vel\xE2\x82\xAC" "cita\""},
      {"a signal on a board's cell names the board's own position",
       {"R", "1", linea, Replaced(treno, "segnale,    3100,", "segnale,    3360,")}, "16",
       "error", treno_file, 44, 13,
       "put there by the row at R_linea.txt:280 (position 3350 m)"},
      {"a line length with a decimal point, named once",
       {"R", "1", Replaced(linea, "lunghezza percorso,    96900", "lunghezza percorso,    52.340"),
        treno},
       "not-a-number", "warning", linea_file, 2, 24,
       "the line length (`lunghezza percorso`): \"52.340\" is not a whole number"},
      {"swapped speed rows say where the value now holds",
       {"R", "1", linea, Replaced(treno, "velocita,   24300", "velocita,   14300")},
       "position-not-rising", "warning", treno_file, 13, 13,
       "keeps one cell, 17900 m to 17950 m, and this row's value holds from 17950 m to 36000 m"},
      {"a limit of 0 km/h says where it is in force",
       {"R", "1", linea, Replaced(treno, "velocita,   40050,   135", "velocita,   40050,   0")},
       "zero-speed-limit", "warning", treno_file, 15, 22,
       "0 km/h is in force from 40050 m to 41100 m"},
      {"two stations at one place",
       {"R", "1", linea, Replaced(treno, "stazione,    6700, 12", "stazione,    3400, 12")}, "22",
       "error", treno_file, 25, 14,
       "the zone of the station at 3400 m (line 24) at 3500 m: the two zones overlap"},
      {"a name cut at a comma",
       {"R", "1", linea, Replaced(treno, "VALDORO C.LE", "VALDORO, C.LE")}, "row-spans-lines",
       "warning", treno_file, 23, 82,
       "the name (field 17) was cut at the comma and stored as \"VALDORO\": in double quotes a "
       "text keeps its commas (\"VALDORO, C.LE\")"},
  });
}

TEST(ThreeFacesTest, TheFuzzCorpusOfTheCompileGivesTheSameDiagnostics) {
  // The compile target's inputs: a control byte, the line description, a 0x00 byte, the
  // train data text; bit 1 drops the train text, bit 2 the line description.
  const std::filesystem::path corpus = std::filesystem::path(PERCORSO_SOURCE_DIR) / "fuzz/corpus/compile_fuzz";
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    const std::string input = ReadFile(entry.path());
    if (input.empty()) continue;
    const unsigned char control = static_cast<unsigned char>(input[0]);
    const std::string rest = input.substr(1);
    const size_t nul = rest.find('\0');
    Pair p;
    p.linea_text = rest.substr(0, nul);
    p.treno_text = nul == std::string::npos ? "" : rest.substr(nul + 1);
    if (control & 2) p.treno_text.reset();
    if (control & 4) p.linea_text.reset();
    // Without a train text the editor cannot know the train number (the command line
    // then says there is no pair); there is no pair to compare.
    if (!p.treno_text) continue;
    ExpectSameFacts(p, entry.path().filename().string());
    ++seen;
  }
  EXPECT_GT(seen, 0);
}

}  // namespace
}  // namespace percorso
