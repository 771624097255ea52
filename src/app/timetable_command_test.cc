// `percorso timetable` as a user runs it: on texts compiled in memory and on compiled
// files, with a train model file, in text and JSON, and its exit statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "testing/subprocess.h"
#include "testing/temp_dir.h"

namespace percorso {
namespace {

// A flat line at 100 km/h with two stations 3 km apart and `seconds` between their times.
// Zones of 100 m put their stop cells on their rows' positions.
void WriteFlatTexts(const TempDir& dir, int seconds) {
  dir.Write("Flat_linea.txt",
            "[generale]\r\nlunghezza percorso, 5000\r\nprogressiva chilometrica uno, 0, 5000, "
            "1\r\n[pendenze]\r\npendenza, 0, 0\r\n[fine]\r\n");
  const int arrival = 14 * 3600 + 46 * 60 + seconds;
  dir.Write("Flat_1-.txt",
            "[generale]\r\nnumero vetture, 5\r\npercentuale massa frenata, 80\r\n"
            "velocita, 0, 100\r\naderenza, 0, 100\r\n"
            "stazione, 1000, 2, 100, 0, 0, 0, 1,1,0, 2,4,1, 1, 14,46,0, ALFA\r\n"
            "stazione, 4000, 12, 100, 0, 0, 0, 1,1,0, 2,1,1, 0, " +
                std::to_string(arrival / 3600) + "," + std::to_string(arrival / 60 % 60) + "," +
                std::to_string(arrival % 60) + ", BETA\r\n[fine]\r\n");
}

constexpr const char* kIdealTrain =
    R"({"mass_t": 100, "max_tractive_effort_kN": 50, "power_kW": 0, "davis_a_kN": 0,
        "davis_b_kN_per_kmh": 0, "davis_c_kN_per_kmh2": 0, "rotating_mass_factor": 1,
        "service_deceleration_ms2": 0.5, "adhesion": false})";

ProcessResult Timetable(const TempDir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), {PERCORSO_EXE, "timetable"});
  ProcessRequest request;
  request.argv = std::move(args);
  request.cwd = dir.path();
  return RunProcess(request);
}

TEST(TimetableCommand, AnalyticRunThroughTheTextsAndJson) {
  TempDir dir;
  WriteFlatTexts(dir, 164);
  dir.Write("train.json", kIdealTrain);
  ProcessResult r = Timetable(dir, {"--train-model", "train.json", "--format", "json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json j = nlohmann::json::parse(r.out);
  ASSERT_EQ(j["sections"].size(), 1u);
  const nlohmann::json& s = j["sections"][0];
  EXPECT_EQ(s["from"], "ALFA");
  EXPECT_EQ(s["to"], "BETA");
  EXPECT_EQ(s["from_m"], 1000);
  EXPECT_EQ(s["to_m"], 4000);
  EXPECT_EQ(s["scheduled_s"], 164);
  EXPECT_NEAR(s["min_running_s"].get<double>(), 163.6, 0.1636);
  EXPECT_NEAR(s["slack_s"].get<double>(), 164 - 163.556, 0.05);
  EXPECT_NEAR(j["total_min_running_s"].get<double>(), 163.6, 0.1636);
  EXPECT_EQ(j["train"]["mass_t"], 100.0);
  EXPECT_EQ(j["train"]["adhesion"], false);
  // The curve every 10 m from the departure to the arrival, from and to a standstill.
  const nlohmann::json& curve = j["curve"];
  ASSERT_EQ(curve.size(), 301u);
  EXPECT_EQ(curve[0]["position_m"], 1000);
  EXPECT_EQ(curve[0]["speed_kmh"], 0.0);
  EXPECT_EQ(curve[150]["speed_kmh"], 100.0);
  EXPECT_EQ(curve[300]["speed_kmh"], 0.0);
  EXPECT_NEAR(curve[300]["time_s"].get<double>(), 163.556, 0.01);

  // Four seconds less cannot be kept: exit 1, and the text form says so.
  WriteFlatTexts(dir, 160);
  r = Timetable(dir, {"--train-model", "train.json"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.out.find("too tight"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("cannot be kept"), std::string::npos) << r.out;
}

TEST(TimetableCommand, SaysTheTrainIsAssumed) {
  TempDir dir;
  WriteFlatTexts(dir, 600);
  ProcessResult r = Timetable(dir, {});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Train assumed"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("every scheduled time can be kept"), std::string::npos) << r.out;
  dir.Write("part.json", R"({"mass_t": 300})");
  r = Timetable(dir, {"--train-model", "part.json", "--format", "json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["train"]["assumed"].size(), 16u);  // every key of the model but mass_t
}

// A section is kept when scheduled >= minimum x (1 + PCT/100) + X x 60 s x km/100 +
// dwells: the options put the threshold 0.1 s above and below the scheduled 200 s.
TEST(TimetableCommand, MarginsDecideASectionAtTheirThreshold) {
  TempDir dir;
  WriteFlatTexts(dir, 200);
  dir.Write("train.json", kIdealTrain);
  ProcessResult plain = Timetable(dir, {"--train-model", "train.json", "--format", "json"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  const double minimum = nlohmann::json::parse(plain.out)["sections"][0]["min_running_s"].get<double>();
  const double km = 3.0;  // ALFA at 1000 m to BETA at 4000 m
  for (const double offset : {+0.1, -0.1}) {
    SCOPED_TRACE(offset);
    // The threshold = 200 + offset: above the schedule (too tight) or below it (kept).
    const double per_100km = (200 + offset - minimum * 1.1) / (60.0 * km / 100.0);
    char x[32];
    std::snprintf(x, sizeof x, "%.6f", per_100km);
    ProcessResult r = Timetable(dir, {"--train-model", "train.json", "--format", "json",
                                      "--margin", "10", "--margin-min-per-100km", x});
    EXPECT_EQ(r.status, offset > 0 ? 1 : 0) << r.err;
    const nlohmann::json s = nlohmann::json::parse(r.out)["sections"][0];
    EXPECT_NEAR(s["margin_s"].get<double>(), 200 + offset - minimum, 0.01);
    EXPECT_NEAR(s["slack_s"].get<double>(), -offset, 0.01);
  }
  // The train model's keys do the same; an option overrides them.
  dir.Write("margins.json", std::string(kIdealTrain).substr(0, std::string(kIdealTrain).size() - 1) +
                                R"(, "margin_pct": 100})");
  ProcessResult model = Timetable(dir, {"--train-model", "margins.json"});
  EXPECT_EQ(model.status, 1) << model.out;  // twice the minimum does not fit in 200 s
  EXPECT_NE(model.out.find("margins 100.0 % + 0.0 min per 100 km"), std::string::npos) << model.out;
  EXPECT_EQ(Timetable(dir, {"--train-model", "margins.json", "--margin", "5"}).status, 0);
  EXPECT_EQ(Timetable(dir, {"--margin", "101"}).status, 2);
}

// The curve gives the running time and, beside it, the clock time with the dwells of the
// stops already passed.
TEST(TimetableCommand, TheCurveGivesTimesWithAndWithoutDwells) {
  TempDir dir;
  WriteFlatTexts(dir, 400);
  std::string treno = ReadFile(dir.path() / "Flat_1-.txt");
  treno.insert(treno.find("stazione, 4000"),
               "stazione, 2500, 12, 100, 0, 0, 0, 1,1,0, 2,1,1, 0, 0,0,0, GAMMA\r\n");
  dir.Write("Flat_1-.txt", treno);
  dir.Write("train.json", R"({"stops": {"GAMMA": 30}})");
  ProcessResult r = Timetable(dir, {"--train-model", "train.json", "--format", "json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json curve = nlohmann::json::parse(r.out)["curve"];
  ASSERT_FALSE(curve.empty());
  for (const nlohmann::json& p : curve) {
    const int m = p["position_m"].get<int>();
    const double dwells = p["time_with_dwells_s"].get<double>() - p["time_s"].get<double>();
    EXPECT_NEAR(dwells, m > 2500 ? 30.0 : 0.0, 1e-6) << m;
  }
}

// A limit of 0 km/h between the first two timed stations: that section cannot be run, and
// says where the train stops for good; the next is run from a standstill at its first
// station and judged on its own.
TEST(TimetableCommand, AStallFailsItsOwnSectionOnly) {
  TempDir dir;
  WriteFlatTexts(dir, 600);
  std::string treno = ReadFile(dir.path() / "Flat_1-.txt");
  treno.replace(treno.find("velocita, 0, 100\r\n"), 18,
                "velocita, 0, 100\r\nvelocita, 2000, 0\r\nvelocita, 2200, 100\r\n");
  treno.insert(treno.find("stazione, 4000"),
               "stazione, 3000, 12, 400, 0, 0, 0, 1,1,0, 2,1,1, 0, 14,50,0, GAMMA\r\n");
  dir.Write("Flat_1-.txt", treno);
  ProcessResult r = Timetable(dir, {"--format", "json"});
  EXPECT_EQ(r.status, 1) << r.err;
  const nlohmann::json sections = nlohmann::json::parse(r.out)["sections"];
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_TRUE(sections[0]["min_running_s"].is_null());
  const int stall = sections[0]["stall_m"].get<int>();
  EXPECT_GE(stall, 1950);
  EXPECT_LE(stall, 2050);
  ASSERT_TRUE(sections[1]["min_running_s"].is_number()) << sections[1].dump();
  EXPECT_GT(sections[1]["slack_s"].get<double>(), 0);  // 1 km in 6 minutes
  EXPECT_TRUE(sections[1]["stall_m"].is_null());
  ProcessResult text = Timetable(dir, {});
  EXPECT_NE(text.out.find("the train stops for good at 2."), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("where the speed limit is 0 km/h"), std::string::npos) << text.out;
}

// The table's columns line up in characters when a station's name is not ASCII.
TEST(TimetableCommand, ColumnsAlignWithAccentedNames) {
  TempDir dir;
  WriteFlatTexts(dir, 200);
  std::string treno = ReadFile(dir.path() / "Flat_1-.txt");
  treno.replace(treno.find("ALFA"), 4, "CITT\xC0 ALTA");  // Windows-1252
  dir.Write("Flat_1-.txt", treno);
  ProcessResult r = Timetable(dir, {});
  ASSERT_EQ(r.status, 0) << r.err;
  auto columns = [](const std::string& line, const std::string& part) {
    const size_t end = line.find(part) + part.size();
    return std::count_if(line.begin(), line.begin() + static_cast<long>(end),
                         [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
  };
  const size_t header = r.out.find("\nfrom ") + 1;
  const size_t row = r.out.find("CITT\xC3\x80 ALTA", header);
  ASSERT_NE(header, 0u) << r.out;
  ASSERT_NE(row, std::string::npos) << r.out;
  const std::string header_line = r.out.substr(header, r.out.find('\n', header) - header);
  const std::string row_line = r.out.substr(row, r.out.find('\n', row) - row);
  EXPECT_EQ(columns(header_line, "km"), columns(row_line, "3.00")) << header_line << "\n" << row_line;
}

// The stops are said, with the default dwell; a timed station between is one, and the
// train model's stops must each name exactly one station row.
TEST(TimetableCommand, SaysWhereTheTrainStops) {
  TempDir dir;
  WriteFlatTexts(dir, 600);
  ProcessResult r = Timetable(dir, {});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Stops: departure ALFA at 1000 m; no stop between; arrival BETA at 4000 m"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("default dwell 60 s"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("from 80 % braked mass"), std::string::npos) << r.out;
  std::string treno = ReadFile(dir.path() / "Flat_1-.txt");
  // GAMMA's zone of 400 m ends at 2700 m: its stop cell begins at 2650 m.
  treno.insert(treno.find("stazione, 4000"),
               "stazione, 2500, 12, 400, 0, 0, 0, 1,1,0, 2,1,1, 0, 14,50,0, GAMMA\r\n"
               "stazione, 3300, 25, 200, 0, 0, 0, 0,0,0, 0,0,0, 0, 0,0,0, _\r\n");
  dir.Write("Flat_1-.txt", treno);
  r = Timetable(dir, {"--format", "json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["default_dwell_s"], 60.0);
  ASSERT_EQ(j["stations"].size(), 4u) << j["stations"].dump();
  EXPECT_EQ(j["stations"][1]["name"], "GAMMA");
  EXPECT_EQ(j["stations"][1]["kind"], "stop");
  EXPECT_EQ(j["stations"][1]["at_m"], 2650);
  EXPECT_EQ(j["stations"][2]["kind"], "pass");
  EXPECT_EQ(j["sections"][0]["to_m"], 2650);
  // A point named `_`, a name no row has and a name two rows share are refused.
  dir.Write("stops.json", R"({"stops": {"_": 30}})");
  r = Timetable(dir, {"--train-model", "stops.json"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("\"_\""), std::string::npos) << r.err;
  treno.replace(treno.find("GAMMA"), 5, "ALFA");
  dir.Write("Flat_1-.txt", treno);
  dir.Write("stops.json", R"({"stops": {"ALFA": 30}})");
  r = Timetable(dir, {"--train-model", "stops.json"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("at 1000 m and 2500 m"), std::string::npos) << r.err;
}

TEST(TimetableCommand, ExitStatuses) {
  TempDir dir;
  WriteFlatTexts(dir, 600);
  dir.Write("bad.json", R"({"mass_t": 100, "colour": "red"})");
  ProcessResult r = Timetable(dir, {"--train-model", "bad.json"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("bad.json"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("\"colour\""), std::string::npos) << r.err;
  dir.Write("stop.json", R"({"stops": {"GAMMA": 60}})");
  EXPECT_EQ(Timetable(dir, {"--train-model", "stop.json"}).status, 2);
  EXPECT_EQ(Timetable(dir, {"--train-model", "missing.json"}).status, 3);
  EXPECT_EQ(Timetable(dir, {"--format", "xml"}).status, 2);
  TempDir empty;
  EXPECT_EQ(Timetable(empty, {}).status, 2);
  // With --files the compiled files are read as they are, found as `report` finds them,
  // even when the texts have changed since.
  ProcessRequest compile;
  compile.argv = {PERCORSO_EXE, "compile"};
  compile.cwd = dir.path();
  ASSERT_EQ(RunProcess(compile).status, 0);
  WriteFlatTexts(dir, 100);  // texts now too tight, the compiled files not
  r = Timetable(dir, {"--files"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("(compiled files)"), std::string::npos) << r.out;
  dir.Write("Flat_1.dat", "broken");
  EXPECT_EQ(Timetable(dir, {"--files"}).status, 1);
}

}  // namespace
}  // namespace percorso
