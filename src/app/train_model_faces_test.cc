// The train model file beside the texts (NAME_NUMBER.train.json) and --train-model, as
// `compile`, `timetable`, `report` and `serve` use them; and `report` and `timetable` on
// texts changed after the files were compiled.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/subprocess.h"
#include "testing/temp_dir.h"

namespace percorso {
namespace {

// A flat line at 100 km/h with two stations 3 km apart and `seconds` between their
// times: the assumed train (5 cars, 304 t) needs about two minutes.
void WriteFlatTexts(const TempDir& dir, int seconds) {
  dir.Write("Flat_linea.txt",
            "[generale]\r\nlunghezza percorso, 5000\r\nprogressiva chilometrica uno, 0, 5000, "
            "1\r\n[pendenze]\r\npendenza, 0, 0\r\n[fine]\r\n");
  const int arrival = 14 * 3600 + 46 * 60 + seconds;
  dir.Write("Flat_1-.txt",
            "[generale]\r\nnumero vetture, 5\r\npercentuale massa frenata, 80\r\n"
            "velocita, 0, 100\r\naderenza, 0, 100\r\n"
            "stazione, 1000, 2, 400, 0, 0, 0, 1,1,0, 2,4,1, 1, 14,46,0, ALFA\r\n"
            "stazione, 4000, 5, 400, 0, 0, 0, 1,1,0, 2,1,1, 0, " +
                std::to_string(arrival / 3600) + "," + std::to_string(arrival / 60 % 60) + "," +
                std::to_string(arrival % 60) + ", BETA\r\n[fine]\r\n");
}

// A train far too heavy for its locomotive to keep 300 s over the 3 km, and one light
// enough to keep them.
constexpr const char* kHeavyTrain = R"({"mass_t": 5000})";
constexpr const char* kLightTrain = R"({"mass_t": 100, "adhesion": false})";

ProcessResult Percorso(const TempDir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), PERCORSO_EXE);
  ProcessRequest request;
  request.argv = std::move(args);
  request.cwd = dir.path();
  return RunProcess(request);
}

bool Has(const std::string& s, const std::string& what) {
  return s.find(what) != std::string::npos;
}

// Puts the time of last change of `name` `seconds` after that of `than`.
void Touch(const TempDir& dir, const std::string& name, const std::string& than, int seconds) {
  std::filesystem::last_write_time(
      dir.path() / name,
      std::filesystem::last_write_time(dir.path() / than) + std::chrono::seconds(seconds));
}

TEST(TrainModelFaces, TheFileBesideTheTextsRunsEveryFaceAndTheOptionOverridesIt) {
  TempDir dir;
  WriteFlatTexts(dir, 300);
  // The assumed train keeps the 300 s: no warning, and the page names it.
  ProcessResult r = Percorso(dir, {"compile"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(Has(r.err, "timetable-too-tight")) << r.err;
  ASSERT_EQ(Percorso(dir, {"report"}).status, 0);
  EXPECT_TRUE(Has(dir.Read("Flat_1_report.html"), "an assumed train (5 cars"));

  dir.Write("Flat_1.train.json", kHeavyTrain);
  dir.Write("light.json", kLightTrain);
  r = Percorso(dir, {"compile"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Has(r.err, "the train of Flat_1.train.json needs at least")) << r.err;
  EXPECT_TRUE(Has(r.err, "[timetable-too-tight]")) << r.err;
  r = Percorso(dir, {"compile", "--train-model", "light.json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(Has(r.err, "timetable-too-tight")) << r.err;

  r = Percorso(dir, {"timetable"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(Has(r.out, "\nTrain from Flat_1.train.json, the rest assumed")) << r.out;
  EXPECT_TRUE(Has(r.out, "too tight")) << r.out;
  r = Percorso(dir, {"timetable", "--train-model", "light.json"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "\nTrain from light.json, the rest assumed")) << r.out;

  ASSERT_EQ(Percorso(dir, {"report"}).status, 0);
  const std::string heavy = dir.Read("Flat_1_report.html");
  EXPECT_TRUE(Has(heavy, "the train of Flat_1.train.json (the file Flat_1.train.json: 5000 t"))
      << heavy.substr(heavy.find("Fastest run"), 400);
  ASSERT_EQ(Percorso(dir, {"report", "--train-model", "light.json"}).status, 0);
  const std::string light = dir.Read("Flat_1_report.html");
  EXPECT_TRUE(Has(light, "the train of light.json (--train-model light.json: 100 t")) << light;
}

// A file that is there but refused (2) or unreadable (3) stops every face before it
// writes anything, naming the file and, when refused, the key.
TEST(TrainModelFaces, ABrokenModelStopsEveryFaceNamingTheFileAndKey) {
  TempDir dir;
  WriteFlatTexts(dir, 300);
  ASSERT_EQ(Percorso(dir, {"compile"}).status, 0);  // the files report and timetable read
  struct Face {
    std::vector<std::string> args;
    std::string would_write;  // empty: the face writes no file
  };
  const std::vector<Face> faces = {
      {{"compile", "--out", "built"}, "built"},
      {{"report"}, "Flat_1_report.html"},
      {{"timetable"}, ""},
      {{"serve", "--port", "0"}, ""},
  };
  auto check_faces = [&](int status, const std::string& said) {
    for (const Face& f : faces) {
      const ProcessResult r = Percorso(dir, f.args);
      EXPECT_EQ(r.status, status) << f.args[0] << ": " << r.err;
      EXPECT_TRUE(Has(r.err, said)) << f.args[0] << ": " << r.err;
      if (!f.would_write.empty()) {
        EXPECT_FALSE(std::filesystem::exists(dir.path() / f.would_write)) << f.args[0];
      }
    }
  };
  dir.Write("Flat_1.train.json", R"({"mass_t": 100, "colour": "red"})");
  check_faces(2, "Flat_1.train.json: unknown key \"colour\"");
  // A model file that cannot be read: a folder in its place.
  std::filesystem::remove(dir.path() / "Flat_1.train.json");
  std::filesystem::create_directory(dir.path() / "Flat_1.train.json");
  check_faces(3, "Flat_1.train.json");
  // --train-model names a file that is not there, or a stop on no station of the line.
  dir.Write("stop.json", R"({"stops": {"GAMMA": 60}})");
  for (const char* face : {"compile", "report", "timetable"}) {
    ProcessResult r = Percorso(dir, {face, "--train-model", "missing.json"});
    EXPECT_EQ(r.status, 3) << face << ": " << r.err;
    EXPECT_TRUE(Has(r.err, "missing.json")) << r.err;
    r = Percorso(dir, {face, "--train-model", "stop.json"});
    EXPECT_EQ(r.status, 2) << face << ": " << r.err;
    EXPECT_TRUE(Has(r.err, "stop.json: key \"stops\": \"GAMMA\": no station row has this name")) << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Flat_1_report.html"));
}

// Texts changed after the compile: `timetable` and `report` compile them in memory and
// say which text is newer; --files reads the compiled files as they are.
TEST(TrainModelFaces, NewerTextsAreCompiledInMemoryUnlessFilesIsGiven) {
  TempDir dir;
  WriteFlatTexts(dir, 600);
  ASSERT_EQ(Percorso(dir, {"compile"}).status, 0);
  ProcessResult r = Percorso(dir, {"timetable"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "Flat, train 1 (compiled files)");
  ASSERT_EQ(Percorso(dir, {"report"}).status, 0);
  const std::string from_files = dir.Read("Flat_1_report.html");

  WriteFlatTexts(dir, 100);  // too tight, and newer than the files
  Touch(dir, "Flat_linea.txt", "Flat_1.dat", -10);
  Touch(dir, "Flat_1-.txt", "Flat_1.dat", 10);
  r = Percorso(dir, {"timetable"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
            "Flat, train 1 (texts compiled in memory: Flat_1-.txt is newer than the compiled "
            "files)");
  r = Percorso(dir, {"timetable", "--files"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "Flat, train 1 (compiled files)");

  r = Percorso(dir, {"report"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "wrote ./Flat_1_report.html (texts compiled in memory: Flat_1-.txt is newer than "
            "the compiled files)\n");
  EXPECT_NE(dir.Read("Flat_1_report.html"), from_files);
  r = Percorso(dir, {"report", "--files"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "wrote ./Flat_1_report.html\n");
  EXPECT_EQ(dir.Read("Flat_1_report.html"), from_files);

  // The line description newer, its error stops the compile in memory: exit 1, and the
  // old files are not shown in its place.
  dir.Write("Flat_linea.txt", "pendenza, 0, 0\r\n[generale]\r\nlunghezza percorso, 5000\r\n");
  Touch(dir, "Flat_linea.txt", "Flat_1.dat", 20);
  r = Percorso(dir, {"report"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(Has(r.err, "do not compile")) << r.err;
  r = Percorso(dir, {"timetable", "--files"});
  EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
}  // namespace percorso
