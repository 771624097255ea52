// The bridge from texts to the page: the built-in pair draws whole and clean; a broken
// row gives its file, line, column, code and quoted line; texts that cannot be read or
// converted are named with the reason.
#include "serve/page_compile.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "builtin/builtin_texts.h"
#include "model/line_list.h"
#include "serve/page_state.h"
#include "testing/temp_dir.h"
#include "testing/text_lines.h"

namespace percorso {
namespace {

PageInput BuiltinInput() {
  PageInput in;
  in.linea = "Valdoro_Ostrano";
  in.treno = "55";
  in.linea_text = BufferText("Valdoro_Ostrano_linea.txt", "routes/Valdoro_Ostrano_linea.txt",
                             RenderText(LineaRows()));
  in.treno_text = BufferText("Valdoro_Ostrano_55-.txt", "routes/Valdoro_Ostrano_55-.txt",
                             RenderText(TrenoRows()));
  in.scenario_name = "routes/Valdoro_Ostrano_55.dat";
  return in;
}

// Replaces the first `from` in `text` by `to`; returns the 1-based line it was on.
int ReplaceOnce(std::string& text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at == std::string::npos) return 0;
  text.replace(at, from.size(), to);
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
}

TEST(PageCompileTest, BuiltinPairDrawsWholeWithoutDiagnostics) {
  PageBuild b = CompilePage(BuiltinInput());
  EXPECT_TRUE(b.diagnostics.empty());
  EXPECT_TRUE(b.complete);
  ASSERT_TRUE(b.drawing.has_value());
  EXPECT_EQ(b.title, "Valdoro_Ostrano · train 55");
  // Stations of the train text, the map's track and the profile are all drawn.
  for (const char* part : {"PIANOSCURO", "MOLVENTA", "id=\"map-track\"", "id=\"speed-limit\""}) {
    EXPECT_NE(b.drawing->find(part), std::string::npos) << part;
  }
}

// The train model file chosen for the preview runs the warnings and the drawn run, and
// the page names it where it names the assumed train otherwise.
TEST(PageCompileTest, TheTrainOfAModelFileIsRunAndNamed) {
  PageInput in = BuiltinInput();
  const PageBuild assumed = CompilePage(in);
  ASSERT_TRUE(assumed.drawing.has_value());
  EXPECT_NE(assumed.drawing->find("The fastest legal run of an assumed train (12 cars"),
            std::string::npos);

  TrainModelLoad heavy =
      CheckTrainModelText(TrainModelOrigin::kBesideTexts, "routes/Valdoro_Ostrano_55.train.json",
                          "Valdoro_Ostrano_55.train.json", R"({"mass_t": 5000})");
  ASSERT_FALSE(heavy.error);
  in.train = heavy.choice;
  const PageBuild b = CompilePage(in);
  ASSERT_TRUE(b.drawing.has_value());
  EXPECT_NE(b.drawing->find("The fastest legal run of the train of Valdoro_Ostrano_55.train.json "
                            "(the file routes/Valdoro_Ostrano_55.train.json: 5000 t"),
            std::string::npos);
  const auto tight =
      std::find_if(b.diagnostics.begin(), b.diagnostics.end(),
                   [](const PageDiagnostic& d) { return d.code == "timetable-too-tight"; });
  ASSERT_NE(tight, b.diagnostics.end());
  EXPECT_NE(tight->message.find("the train of Valdoro_Ostrano_55.train.json"), std::string::npos)
      << tight->message;
}

TEST(PageCompileTest, BrokenRowIsPlacedAndStopsTheDrawing) {
  PageInput in = BuiltinInput();
  // A station must stand on a multiple of 50 m.
  const std::string row = "stazione,    6700, 12,  400,";
  const int line = ReplaceOnce(*in.treno_text.bytes, row, "stazione,    6710, 12,  400,");
  ASSERT_GT(line, 0);
  PageBuild b = CompilePage(in);
  ASSERT_EQ(b.diagnostics.size(), 1u);
  const PageDiagnostic& d = b.diagnostics[0];
  EXPECT_EQ(d.severity, Severity::kError);
  EXPECT_EQ(d.code, "8");
  EXPECT_EQ(d.file, "routes/Valdoro_Ostrano_55-.txt");
  EXPECT_EQ(d.line, line);
  // The column of the position field, the one at fault.
  EXPECT_EQ(d.column, static_cast<int>(std::string("stazione,    ").size()) + 1);
  EXPECT_NE(d.message.find("50"), std::string::npos) << d.message;
  EXPECT_EQ(d.source_line.substr(0, 17), "stazione,    6710");
  EXPECT_FALSE(b.complete);
}

// Rounding warnings on the first speed limits, then an error on a later station: the page
// The preview reads the train model file beside the texts again at every compile: saved
// later, it runs the page; broken, the last good one is kept and the terminal line says
// why.
TEST(PageCompileTest, TheTrainModelFileIsReadAgainAtEveryCompile) {
  TempDir dir;
  dir.Write("Valdoro_Ostrano_linea.txt", RenderText(LineaRows()));
  dir.Write("Valdoro_Ostrano_55-.txt", RenderText(TrenoRows()));
  PageState state(PairFiles{dir.path(), "Valdoro_Ostrano", "55", {}, {}});
  const PageState::Outcome assumed = state.Recompile();
  EXPECT_NE(assumed.page->document.find("an assumed train"), std::string::npos);
  dir.Write("Valdoro_Ostrano_55.train.json", R"({"mass_t": 5000})");
  const PageState::Outcome heavy = state.Recompile();
  EXPECT_NE(heavy.page->document.find("Valdoro_Ostrano_55.train.json"), std::string::npos);
  EXPECT_NE(heavy.page->document.find("5000 t"), std::string::npos);
  dir.Write("Valdoro_Ostrano_55.train.json", R"({"mass_t": "heavy"})");
  const PageState::Outcome broken = state.Recompile();
  EXPECT_NE(broken.log_line.find("train model not read"), std::string::npos) << broken.log_line;
  EXPECT_NE(broken.log_line.find("\"mass_t\""), std::string::npos) << broken.log_line;
  EXPECT_NE(broken.page->document.find("5000 t"), std::string::npos);
}

// lists the error first, and the terminal line names it, not the first warning.
TEST(PageCompileTest, ErrorsComeBeforeWarningsOnThePageAndInTheTerminalLine) {
  std::string treno = RenderText(TrenoRows());
  for (const char* from : {"velocita,    1350,", "velocita,    4650,", "velocita,   17900,"}) {
    std::string to = from;
    to.replace(to.find("0,"), 2, "5,");  // 1355, 4655, 17905: off the 50 m grid
    ReplaceOnce(treno, from, to);
  }
  const int station = ReplaceOnce(treno, "stazione,    6700,", "stazione,    6725,");
  TempDir dir;
  dir.Write("Valdoro_Ostrano_linea.txt", RenderText(LineaRows()));
  dir.Write("Valdoro_Ostrano_55-.txt", treno);
  PageState state(PairFiles{dir.path(), "Valdoro_Ostrano", "55", {}, {}});
  const PageState::Outcome outcome = state.Recompile();

  PageInput in = BuiltinInput();
  in.treno_text = BufferText("Valdoro_Ostrano_55-.txt", "routes/Valdoro_Ostrano_55-.txt", treno);
  const PageBuild b = CompilePage(in);
  ASSERT_GE(b.diagnostics.size(), 4u);
  EXPECT_EQ(b.diagnostics[0].severity, Severity::kError);
  EXPECT_EQ(b.diagnostics[0].code, "8");
  EXPECT_EQ(b.diagnostics[0].line, station);
  for (size_t i = 1; i < b.diagnostics.size(); ++i)
    EXPECT_EQ(b.diagnostics[i].severity, Severity::kWarning) << i;
  EXPECT_NE(outcome.log_line.find("; first: " + (dir.path() / "Valdoro_Ostrano_55-.txt").string() +
                                  ":" + std::to_string(station) + ":14: error 8:"),
            std::string::npos)
      << outcome.log_line;
  // The list scrolls within 40 % of the window; the counts above it stay in view.
  EXPECT_NE(outcome.page->document.find(".serve-diagnostics { list-style:none; margin:6px 0 2px; "
                                        "padding:0; max-height:40vh; overflow-y:auto; }"),
            std::string::npos);
}

TEST(PageCompileTest, UnreadableAndUnconvertibleTextsAreNamed) {
  {
    PageInput in = BuiltinInput();
    in.linea_text.bytes.reset();
    in.linea_text.read_error = "Permission denied";
    PageBuild b = CompilePage(in);
    ASSERT_FALSE(b.diagnostics.empty());
    EXPECT_EQ(b.diagnostics[0].file, "routes/Valdoro_Ostrano_linea.txt");
    EXPECT_NE(b.diagnostics[0].message.find("Permission denied"), std::string::npos)
        << b.diagnostics[0].message;
    EXPECT_FALSE(b.complete);
  }
  {
    // UTF-8 (it holds "è") with a character Windows-1252 lacks, on line 3, column 5.
    PageInput in = BuiltinInput();
    std::string& text = *in.treno_text.bytes;
    size_t third = text.find('\n', text.find('\n') + 1) + 1;
    text.insert(third, "\xC3\xA8\xE2\x82\xAC\xE2\x86\x92 ");  // "è€→ "
    text.insert(third, "abc");
    PageBuild b = CompilePage(in);
    ASSERT_FALSE(b.diagnostics.empty());
    const PageDiagnostic& d = b.diagnostics[0];
    EXPECT_EQ(d.code, "25");
    EXPECT_EQ(d.file, "routes/Valdoro_Ostrano_55-.txt");
    EXPECT_EQ(d.line, 3);
    EXPECT_EQ(d.column, 6);  // a, b, c, è, € convert; → does not
    EXPECT_EQ(d.source_line.substr(0, 12), "abc\xC3\xA8\xE2\x82\xAC\xE2\x86\x92 ");
  }
}

}  // namespace
}  // namespace percorso
