/*
 * Table-driven unit tests for the name rules, some using a small directory built in a TempDir.
 * They cover which single names CheckName accepts, which line and train pairs CheckPairNames
 * refuses, how line descriptions are recognised, and which text and compiled pairs the two Find
 * functions return, and in what order.
 */
#include "model/names.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>

#include "testing/temp_dir.h"

namespace percorso {
namespace {

TEST(CheckNameTest, RefusesNamesThatLeaveTheDirectory) {
  struct Case {
    std::string name;
    bool allow_empty;
    bool ok;
  };
  // "." and "Città" must pass, since only ".." and bytes below 0x20 or equal to 0x7F are refused.
  // "a\tb" fails even where an empty name is allowed.
  const Case cases[] = {
      {"Valdoro_Ostrano", false, true}, {"55", true, true},       {"", true, true},
      {"", false, false},               {"../x", false, false},   {"a/b", false, false},
      {"a\\b", false, false},           {"..", true, false},      {"a..b", false, false},
      {"a\nb", false, false},           {"a\tb", true, false},    {"a\x7F", false, false},
      {".", false, true},               {"Città", false, true},   {"1/..", false, false},
      {"\\..\\1", false, false},        {"/tmp/R", false, false}, {"../route/R", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(!CheckName("line name", c.name, c.allow_empty).has_value(), c.ok) << c.name;
  }
  // Checks the exact message text, not only that the name is refused.
  EXPECT_EQ(CheckName("line name", "", false), "the line name must not be empty");
}

// A train number that names two files alike, as file systems that ignore case compare
// them: the cell file of train "linea" is the plan file.
TEST(CheckPairNamesTest, RefusesNamesWhoseFilesCollide) {
  struct Case {
    std::string linea, treno;
    const char* says;  // nullptr: accepted
  };
  // Each expectation is a substring of the message. "Valdoro_Ostrano" with "Linea" must report the
  // plan file's name, the second of the colliding pair. "linea-" and "linea_" look close to
  // "linea" but give no colliding name.
  const Case cases[] = {
      {"R", "linea", "gives the cell file and the plan file one name, R_linea.dat"},
      {"R", "LINEA", "R_LINEA.dat differs from it in case alone"},
      {"Valdoro_Ostrano", "Linea", "Valdoro_Ostrano_linea.dat"},
      {"R", "55", nullptr},
      {"R", "", nullptr},
      {"R", "linea2", nullptr},
      {"R", "linea-", nullptr},
      {"linea", "linea_", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.linea + " " + c.treno);
    const std::optional<std::string> why = CheckPairNames(c.linea, c.treno);
    if (c.says == nullptr) {
      EXPECT_EQ(why, std::nullopt);
      continue;
    }
    ASSERT_TRUE(why.has_value());
    EXPECT_NE(why->find(c.says), std::string::npos) << *why;
  }
  // Every pair of the files a pair names is compared, not only these two: whatever the
  // names, no two of them come out alike unless the function says so.
  for (const std::string treno : {"1", "note", "linea_note", "scheda", "LINEA", "report"}) {
    // Six of the names are recomputed and folded with std::tolower, apart from CheckPairNames' own
    // folding. Entries are told apart by address, so a name is never compared with itself.
    const std::string files[] = {LineaFileName("R"),   TrenoFileName("R", treno),
                                 LineFileName("R", treno), CellFileName("R", treno),
                                 PlanFileName("R"),    DocumentFileName("R", treno, "note.txt")};
    bool alike = false;
    for (const std::string& a : files)
      for (const std::string& b : files) {
        std::string fa = a, fb = b;
        for (char& ch : fa) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        for (char& ch : fb) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        alike = alike || (&a != &b && fa == fb);
      }
    EXPECT_EQ(CheckPairNames("R", treno).has_value(), alike) << treno;
  }
}

TEST(LineaTextNameTest, ReadsTheLineNameOfALineDescriptionOnly) {
  EXPECT_EQ(LineaTextName("A_B_linea.txt"), "A_B");
  EXPECT_EQ(LineaTextName("Valdoro_Ostrano_linea.txt"), "Valdoro_Ostrano");
  for (const char* name : {"_linea.txt", "A_linea.TXT", "A_55-.txt", "A_linea.txt.bak",
                           "A\x01_linea.txt", ".._linea.txt"})
    EXPECT_EQ(LineaTextName(name), std::nullopt) << name;
}

TEST(FindTextPairsTest, FindsEveryPairAndEveryCutOfTheTrainName) {
  TempDir dir;
  // "A_55_note.txt" and "A_55.dat" lack the train suffix, and "Z_9-.txt" has no line description,
  // so none of them forms a pair.
  for (const char* name : {"A_linea.txt", "A_55-.txt", "A_B_linea.txt", "A_B_7-.txt",
                           "A_55_note.txt", "Z_9-.txt", "A_55.dat"})
    dir.Write(name, "x");
  std::filesystem::create_directory(dir.path() / "D_linea.txt");
  dir.Write("D_1-.txt", "x");  // its line "file" is a directory

  std::vector<TextPair> all = FindTextPairs(dir.path(), std::nullopt, std::nullopt);
  // "A_B_7-.txt" yields two pairs because both A_linea.txt and A_B_linea.txt exist; "A" sorts
  // before "A_B".
  EXPECT_EQ(all, (std::vector<TextPair>{{"A", "55"}, {"A", "B_7"}, {"A_B", "7"}}));
  EXPECT_EQ(FindTextPairs(dir.path(), "A_B", std::nullopt), (std::vector<TextPair>{{"A_B", "7"}}));
  EXPECT_EQ(FindTextPairs(dir.path(), std::nullopt, "55"), (std::vector<TextPair>{{"A", "55"}}));
  EXPECT_TRUE(FindTextPairs(dir.path(), "Z", std::nullopt).empty());
  EXPECT_TRUE(FindTextPairs(dir.path() / "missing", std::nullopt, std::nullopt).empty());
}

TEST(FindCompiledPairsTest, BothFilesNeededAndThePlanFileOrTheLastUnderscoreSettlesTheCut) {
  struct Case {
    std::vector<std::string> files;
    std::optional<std::string> linea, treno;
    std::vector<CompiledPair> found;
  };
  // Each case gives the files, the given line and train names, and the expected pairs in sorted
  // order. In the last case, "_1" would leave an empty line name, "A" has no underscore, and "A_"
  // gives an empty train number, which is allowed.
  const Case cases[] = {
      {{"A_B_55.sim", "A_B_55.dat", "A_B_linea.dat"}, {}, {}, {{"A_B", "55"}}},
      {{"A_B_55.sim", "A_B_55.dat", "A_linea.dat"}, {}, {}, {{"A", "B_55"}}},
      {{"A_B_55.sim", "A_B_55.dat"}, {}, {}, {{"A_B", "55"}}},  // no plan file: last cut
      {{"A_B_55.sim", "A_B_55.dat", "A_linea.dat", "A_B_linea.dat"},
       {},
       {},
       {{"A", "B_55"}, {"A_B", "55"}}},
      {{"A_B_55.sim", "A_B_55.dat"}, "A", {}, {{"A", "B_55"}}},  // a given name picks the cut
      {{"A_B_55.sim", "A_B_55.dat"}, {}, "B_55", {{"A", "B_55"}}},
      {{"A_1.sim", "C_1.sim", "C_1.dat", "D_2.dat"}, {}, {}, {{"C", "1"}}},  // both files
      {{"A_1.sim", "A_1.dat", "C_1.sim", "C_1.dat"}, "C", {}, {{"C", "1"}}},
      {{"A_1.sim", "A_1.dat", "C_1.sim", "C_1.dat"}, {}, "1", {{"A", "1"}, {"C", "1"}}},
      {{"_1.sim", "_1.dat", "A.sim", "A.dat", "A_.sim", "A_.dat"}, {}, {}, {{"A", ""}}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    for (const std::string& name : c.files) dir.Write(name, "x");
    EXPECT_EQ(FindCompiledPairs(dir.path(), c.linea, c.treno), c.found) << c.files.front();
  }
  TempDir dir;
  dir.Write("E_3.sim", "x");
  // A directory named like the cell file does not count, so the .sim has no partner.
  std::filesystem::create_directory(dir.path() / "E_3.dat");  // not a file
  EXPECT_TRUE(FindCompiledPairs(dir.path(), std::nullopt, std::nullopt).empty());
  EXPECT_TRUE(FindCompiledPairs(dir.path() / "missing", std::nullopt, std::nullopt).empty());
}

}  // namespace
}  // namespace percorso
