// The minimum running times of a published running-time calculator's test paths
// (testdata/running-time-crosscheck/README.md), reproduced by `percorso timetable`.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "testing/subprocess.h"

namespace percorso {
namespace {

namespace fs = std::filesystem;

// Runs the built binary as a separate process for each of three path folders, all sharing one
// train model, and checks the total minimum running time in its json report against the published
// figure for that folder.
TEST(RunningTimeCrossCheck, PublishedPathsWithinATenthOfAPercent) {
  const fs::path root = fs::path(PERCORSO_SOURCE_DIR) / "testdata/running-time-crosscheck";
  struct Path {
    const char* folder;
    double published_s;
  };
  for (const Path& p :
       {Path{"tr_const", 330.851}, Path{"tr_slope", 331.716}, Path{"tr_speed", 501.134}}) {
    SCOPED_TRACE(p.folder);
    ProcessRequest request;
    request.argv = {PERCORSO_EXE,    "timetable",
                    "--dir",         (root / p.folder).string(),
                    "--train-model", (root / "train.json").string(),
                    "--format",      "json"};
    const ProcessResult r = RunProcess(request);
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json j = nlohmann::json::parse(r.out);
    // Each path must come out as a single section from 1000 m to 11000 m, so the total compared
    // below is that one section's time.
    ASSERT_EQ(j["sections"].size(), 1u);
    EXPECT_EQ(j["sections"][0]["from_m"], 1000);
    EXPECT_EQ(j["sections"][0]["to_m"], 11000);
    // The tolerance is relative: for tr_speed, 501.134 s × 0.001 allows about 0.501 s either side.
    EXPECT_NEAR(j["total_min_running_s"].get<double>(), p.published_s, p.published_s * 0.001);
  }
}

}  // namespace
}  // namespace percorso
