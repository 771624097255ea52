/*
 * Tests the language server by driving it entirely in memory: TestClient wraps a Server whose disk
 * is a map of paths to texts, turns each JSON-RPC request or notification into the server's Handle
 * call, and parses every message that comes back. Whenever a textDocument/publishDiagnostics
 * notification passes through, the client keeps the latest diagnostics for that URI, so tests can
 * check them after any edit. Each test must call Initialize before anything else, except where it
 * checks what happens before initialization. Tests then open texts, edit them, and make requests.
 * The built-in line and train texts serve as the error-free starting point that each test alters.
 */
#include "lsp/server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "lsp/positions.h"
#include "builtin/builtin_texts.h"
#include "model/line_list.h"

namespace percorso::lsp {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kDir = "/routes";
const std::string kLineaPath = "/routes/Valdoro_Ostrano_linea.txt";
const std::string kTrenoPath = "/routes/Valdoro_Ostrano_55-.txt";
const std::string kLineaUri = "file:///routes/Valdoro_Ostrano_linea.txt";
const std::string kTrenoUri = "file:///routes/Valdoro_Ostrano_55-.txt";

using Files = std::map<std::string, std::string>;

// A client talking to a server in memory, over a disk of a few files.
class TestClient {
 public:
  // The server gets two callbacks over files_: one reads a path, answering nullopt when it is
  // absent, and one lists a directory. Both capture this, so files_ must be declared before
  // server_ and outlive it; the declaration order below keeps that.
  explicit TestClient(std::map<std::string, std::string> files = {},
                      size_t max_open_text = kMaxOpenTextBytes)
      : files_(std::move(files)), server_(Disk{[this](const std::string& p) -> std::optional<std::string> {
                                                 auto it = files_.find(p);
                                                 if (it == files_.end()) return std::nullopt;
                                                 return it->second;
                                               },
                                               [this](const std::string& dir) {
                                                 // Names come back relative to dir, and every path
                                                 // that starts with dir + "/" is included, deeper
                                                 // ones too, in the map's sorted order.
                                                 std::vector<std::string> names;
                                                 for (const auto& [p, b] : files_)
                                                   if (p.rfind(dir + "/", 0) == 0) names.push_back(p.substr(dir.size() + 1));
                                                 return names;
                                               }},
                                          max_open_text) {}

  // Feeds one raw message body to the server and returns every message it answers with, parsed,
  // whatever order they arrive in.
  std::vector<json> Raw(std::string_view body) {
    std::vector<json> out;
    for (const std::string& s : server_.Handle(body)) {
      // Only the last diagnostics published for a URI are kept, since each publication replaces
      // the previous list.
      out.push_back(json::parse(s));
      if (out.back().value("method", "") == "textDocument/publishDiagnostics")
        published_[out.back()["params"]["uri"]] = out.back()["params"]["diagnostics"];
    }
    return out;
  }
  // Serialises msg and sends it as a raw body, so every message built here goes through the same
  // path as a hand-written one.
  std::vector<json> Send(const json& msg) { return Raw(msg.dump()); }

  // The response to a request.
  json Request(const std::string& method, const json& params) {
    // Ids start at 1 and increase per client, so a response is matched to its own request even
    // when notifications come back in the same batch.
    const int id = ++next_id_;
    for (json& m : Send(json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}}))
      if (m.contains("id") && m["id"] == id) return m;
    // A non-fatal failure: the test goes on, and indexing the null json returned gives null
    // values, so the later checks fail instead of crashing.
    ADD_FAILURE() << "no response to " << method;
    return json();
  }
  // Notifications carry no id; the server sends nothing back for them except publishDiagnostics,
  // which Raw records.
  void Notify(const std::string& method, const json& params) {
    Send(json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
  }
  // Sends initialize with the given client capabilities, then the initialized notification, and
  // returns the initialize response so tests can check the negotiated capabilities.
  json Initialize(const json& capabilities = json::object()) {
    json r = Request("initialize", {{"processId", nullptr}, {"rootUri", nullptr}, {"capabilities", capabilities}});
    Notify("initialized", json::object());
    return r;
  }
  // Every text is opened at version 1 under the language id "percorso".
  void Open(const std::string& uri, const std::string& text) {
    Notify("textDocument/didOpen",
           {{"textDocument", {{"uri", uri}, {"languageId", "percorso"}, {"version", 1}, {"text", text}}}});
  }
  // Sends an incremental change: one range replaced by text. Versions keep rising from 2 across
  // every URI this client edits.
  void Replace(const std::string& uri, Range r, const std::string& text) {
    Notify("textDocument/didChange",
           {{"textDocument", {{"uri", uri}, {"version", ++version_}},},
            {"contentChanges",
             json::array({{{"range",
                            {{"start", {{"line", r.start.line}, {"character", r.start.character}}},
                             {"end", {{"line", r.end.line}, {"character", r.end.character}}}}},
                           {"text", text}}})}});
  }
  // A null json means nothing was ever published for the URI, which tests tell apart from an empty
  // array, meaning published with no findings.
  json Diagnostics(const std::string& uri) { return published_.count(uri) ? published_[uri] : json(); }
  Server& server() { return server_; }

 private:
  std::map<std::string, std::string> files_;
  Server server_;
  // Latest diagnostics array per URI, filled by Raw.
  std::map<std::string, json> published_;
  int next_id_ = 0;
  // Starts at 1 to match the version sent by Open.
  int version_ = 1;
};

// Renders the built-in rows to text; the tests expect this pair to compile with no diagnostics.
std::string BuiltinLinea() { return RenderText(LineaRows()); }
std::string BuiltinTreno() { return RenderText(TrenoRows()); }

// The 0-based line of `text` that starts with `start`, and the character where `what`
// stands on it (ASCII lines).
Position Find(const std::string& text, std::string_view start, std::string_view what) {
  // Scans line by line and takes the first line whose prefix equals start; the character is a byte
  // offset within that line, found by std::string_view::find on its first occurrence of what.
  const LineIndex lines(text);
  for (size_t n = 0; n < lines.count(); ++n) {
    const std::string_view l = lines.Line(n);
    if (l.substr(0, start.size()) == start) return Position{n, l.find(what)};
  }
  ADD_FAILURE() << "no line starting with " << start;
  return {};
}

// A range lying on a single line, from column from to column to, in the JSON shape the server
// publishes.
json RangeJson(size_t line, size_t from, size_t to) {
  return json{{"start", {{"line", line}, {"character", from}}}, {"end", {{"line", line}, {"character", to}}}};
}

TEST(LspLifecycleTest, InitializeShutdownExitAndTheErrorsAroundThem) {
  TestClient c;
  // A request before initialize is refused with kServerNotInitialized and does not end the
  // session.
  json early = c.Request("textDocument/hover", json::object());
  EXPECT_EQ(early["error"]["code"], kServerNotInitialized);

  json init = c.Initialize();
  const json& caps = init["result"]["capabilities"];
  EXPECT_EQ(caps["positionEncoding"], "utf-16");
  // Under LSP, a change kind of 2 is incremental sync, which the ranges sent by Replace depend on.
  EXPECT_EQ(caps["textDocumentSync"]["change"], 2);
  EXPECT_TRUE(caps["hoverProvider"]);
  EXPECT_TRUE(caps["documentSymbolProvider"]);
  EXPECT_TRUE(caps.contains("completionProvider"));

  // Workspace symbols are not offered, so the method is unknown to the server.
  EXPECT_EQ(c.Request("workspace/symbol", {{"query", ""}})["error"]["code"], kMethodNotFound);
  EXPECT_TRUE(c.Request("shutdown", nullptr)["result"].is_null());
  // After shutdown every further request gets kInvalidRequest, yet the server keeps running until
  // the exit notification.
  EXPECT_EQ(c.Request("textDocument/hover", json::object())["error"]["code"], kInvalidRequest);
  EXPECT_FALSE(c.server().exited());
  c.Notify("exit", nullptr);
  EXPECT_TRUE(c.server().exited());
  // Exit after a shutdown ends with status 0; the next test shows status 1 without one.
  EXPECT_EQ(c.server().exit_status(), 0);
}

TEST(LspLifecycleTest, ExitWithoutShutdownIsStatusOne) {
  TestClient c;
  c.Initialize();
  c.Notify("exit", nullptr);
  EXPECT_TRUE(c.server().exited());
  EXPECT_EQ(c.server().exit_status(), 1);
}

TEST(LspLifecycleTest, Utf8PositionsWhenTheClientOffersThem) {
  TestClient a, b, old;
  // The client offering utf-8 first gets it; the one offering only utf-32 falls back to utf-16;
  // the older top-level offsetEncoding list is answered with an offsetEncoding field in the result
  // itself.
  EXPECT_EQ(a.Initialize({{"general", {{"positionEncodings", {"utf-8", "utf-16"}}}}})["result"]["capabilities"]["positionEncoding"], "utf-8");
  EXPECT_EQ(b.Initialize({{"general", {{"positionEncodings", {"utf-32"}}}}})["result"]["capabilities"]["positionEncoding"], "utf-16");
  EXPECT_EQ(old.Initialize({{"offsetEncoding", {"utf-8"}}})["result"]["offsetEncoding"], "utf-8");
}

TEST(LspBadMessagesTest, EachGetsAnErrorResponseAndTheServerGoesOn) {
  TestClient c;
  c.Initialize();
  struct Case {
    std::string body;
    int code;
  } cases[] = {
      {"not json", kParseError},
      {"{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":", kParseError},
      {std::string(100000, '[') + std::string(100000, ']'), kParseError},
      {"[1,2]", kInvalidRequest},
      {"{\"jsonrpc\":\"2.0\",\"id\":{},\"method\":\"shutdown\"}", kInvalidRequest},
      {"{\"jsonrpc\":\"2.0\",\"id\":3}", kInvalidRequest},
      {"{\"jsonrpc\":\"2.0\",\"id\":4,\"method\":\"no/such\"}", kMethodNotFound},
      {"{\"jsonrpc\":\"2.0\",\"id\":5,\"method\":\"textDocument/hover\",\"params\":{\"textDocument\":{\"uri\":\"file:///never.txt\"},\"position\":{\"line\":0,\"character\":0}}}", kInvalidParams},
      {"{\"jsonrpc\":\"2.0\",\"id\":6,\"method\":\"textDocument/hover\",\"params\":{\"textDocument\":7}}", kInvalidParams},
      {"{\"jsonrpc\":\"2.0\",\"id\":7,\"method\":\"textDocument/documentSymbol\",\"params\":[]}", kInvalidParams},
  };
  // Each bad body must get exactly one error response with the expected code; the messages name
  // only the first 80 characters of the body, since one body is 200000 characters long.
  for (const Case& k : cases) {
    std::vector<json> out = c.Raw(k.body);
    ASSERT_EQ(out.size(), 1u) << k.body.substr(0, 80);
    EXPECT_EQ(out[0]["error"]["code"], k.code) << k.body.substr(0, 80);
  }
  // Notifications are never answered, whatever they hold.
  EXPECT_TRUE(c.Raw("{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/didOpen\",\"params\":{\"textDocument\":{\"uri\":5}}}").empty());
  EXPECT_TRUE(c.Raw("{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/didChange\",\"params\":{\"textDocument\":{\"uri\":\"file:///x\"}}}").empty());
  EXPECT_TRUE(c.Raw("{\"jsonrpc\":\"2.0\",\"method\":\"$/cancelRequest\",\"params\":{\"id\":1}}").empty());
  // A normal answer after all the bad bodies shows the server is still serving.
  EXPECT_TRUE(c.Request("shutdown", nullptr)["result"].is_null());
}

TEST(LspDiagnosticsTest, ASignalOnATakenCellIsMarkedOnItsPositionAndClearedOnUndo) {
  TestClient c(Files{{kLineaPath, BuiltinLinea()}});
  c.Initialize();
  const std::string treno = BuiltinTreno();
  c.Open(kTrenoUri, treno);
  // The built-in pair is clean, so both URIs get an empty array, not null.
  EXPECT_EQ(c.Diagnostics(kTrenoUri), json::array());
  EXPECT_EQ(c.Diagnostics(kLineaUri), json::array());  // the partner on disk is published too

  // The signal at 10200 m moves onto 26500 m, the start cell of a slowdown.
  const Position at = Find(treno, "segnale,   10200", "10200");
  // Replaces the five characters of "10200" with "26500", so the range start and end stay on the
  // same line.
  c.Replace(kTrenoUri, Range{at, {at.line, at.character + 5}}, "26500");
  const json d = c.Diagnostics(kTrenoUri);
  ASSERT_EQ(d.size(), 1u) << d.dump();
  EXPECT_EQ(d[0]["code"], "16");
  EXPECT_EQ(d[0]["severity"], 1);
  // The error's range is exactly the edited position field, at.character up to at.character + 5.
  EXPECT_EQ(d[0]["range"], RangeJson(at.line, at.character, at.character + 5));
  EXPECT_THAT(d[0]["message"].get<std::string>(), HasSubstr("already taken"));
  EXPECT_THAT(d[0]["message"].get<std::string>(), HasSubstr("at 26500 m"));

  json hover = c.Request("textDocument/hover",
                         {{"textDocument", {{"uri", kTrenoUri}}}, {"position", {{"line", at.line}, {"character", at.character + 2}}}});
  EXPECT_THAT(hover["result"]["contents"]["value"].get<std::string>(), HasSubstr("error 16"));

  // Undoing the edit restores the clean text, and the diagnostics are published again, now empty.
  c.Replace(kTrenoUri, Range{at, {at.line, at.character + 5}}, "10200");
  EXPECT_EQ(c.Diagnostics(kTrenoUri), json::array());
}

TEST(LspDiagnosticsTest, AProtectionPassErrorGoesOnTheSlowdownThatPlacedTheCell) {
  TestClient c(Files{{kLineaPath, BuiltinLinea()}});
  c.Initialize();
  std::string treno = BuiltinTreno();
  // Two more signals take cells 526 and 525; with the one at 26150 (cell 524) no cell is
  // left for the protection point 250 to 350 m before the slowdown starting at 26500 m.
  const std::string anchor = "segnale,   26150,   2, 4, 0,  0, 0,    0,  0,0,0, 0\r\n";
  // The train text must still contain the anchor row exactly, spacing and CRLF included, or the
  // insertion would land nowhere.
  ASSERT_NE(treno.find(anchor), std::string::npos);
  // The two new signal rows go straight after the anchor row, in the same column layout.
  treno.insert(treno.find(anchor) + anchor.size(),
               "segnale,   26200,   1, 4, 0,  0, 0,    0,  0,0,0, 0\r\n"
               "segnale,   26250,   1, 4, 0,  0, 0,    0,  0,0,0, 0\r\n");
  c.Open(kTrenoUri, treno);
  const json d = c.Diagnostics(kTrenoUri);
  ASSERT_EQ(d.size(), 1u) << d.dump();
  EXPECT_EQ(d[0]["code"], "12");
  const Position x = Find(treno, "rallentamento,   26500", "26500");
  // The finding is placed on the position field of the slowdown starting at 26500 m, not on any
  // signal row.
  EXPECT_EQ(d[0]["range"], RangeJson(x.line, x.character, x.character + 5));
  // The message is the command line's; the place on the line comes as data.
  EXPECT_EQ(d[0]["data"]["cell"], 531);
  EXPECT_EQ(d[0]["data"]["position_m"], 26550);
  EXPECT_THAT(d[0]["message"].get<std::string>(), Not(HasSubstr("(at 26550 m")));
}

TEST(LspDiagnosticsTest, BothOpenTextsAreCompiledTogether) {
  // With no files on disk, each text can only be compiled against the other open text.
  TestClient c;  // nothing on disk
  c.Initialize();
  c.Open(kLineaUri, BuiltinLinea());
  c.Open(kTrenoUri, BuiltinTreno());
  EXPECT_EQ(c.Diagnostics(kTrenoUri), json::array());
  // A line length beyond the limit is error 1, on the line description.
  const std::string linea = BuiltinLinea();
  const Position l = Find(linea, "lunghezza percorso", "96900");
  // "96900" (five characters) becomes "1000001" (seven); the error is reported on the line
  // description's own URI.
  c.Replace(kLineaUri, Range{l, {l.line, l.character + 5}}, "1000001");
  const json d = c.Diagnostics(kLineaUri);
  ASSERT_EQ(d.size(), 1u) << d.dump();
  EXPECT_EQ(d[0]["code"], "1");
}

// The train model file beside the texts, read from disk at each compile: its train
// runs the timetable warnings, and a refused file is an error on the train text.
TEST(LspDiagnosticsTest, TheTrainModelFileBesideTheTextsIsReadAndItsFaultsShown) {
  // The model file is named after the train text's stem without its trailing dash,
  // Valdoro_Ostrano_55, and sits beside the texts.
  const std::string model = std::string(kDir) + "/Valdoro_Ostrano_55.train.json";
  // Joins each diagnostic as "code: message" lines, so a check can search every finding at once.
  auto codes_and_messages = [](const json& d) {
    std::string all;
    for (const json& f : d)
      all += f["code"].get<std::string>() + ": " + f["message"].get<std::string>() + "\n";
    return all;
  };
  // Without a model file the assumed train runs the timetable, and the built-in pair yields no
  // findings.
  TestClient assumed;
  assumed.Initialize();
  assumed.Open(kTrenoUri, BuiltinTreno());
  assumed.Open(kLineaUri, BuiltinLinea());
  EXPECT_EQ(assumed.Diagnostics(kTrenoUri), json::array());

  // A train of 5000 t makes the timetable too tight, and the warning names the model file as the
  // source of the train.
  TestClient heavy(Files{{model, R"({"mass_t": 5000})"}});
  heavy.Initialize();
  heavy.Open(kTrenoUri, BuiltinTreno());
  heavy.Open(kLineaUri, BuiltinLinea());
  const std::string said = codes_and_messages(heavy.Diagnostics(kTrenoUri));
  EXPECT_THAT(said, HasSubstr("timetable-too-tight: the section from"));
  EXPECT_THAT(said, HasSubstr("the train of Valdoro_Ostrano_55.train.json"));
  EXPECT_THAT(said, Not(HasSubstr("the assumed train")));

  // An unknown key makes the file refused; the first diagnostic is an error (severity 1) naming
  // the file and the key.
  TestClient refused(Files{{model, R"({"mass_t": 5000, "colour": "red"})"}});
  refused.Initialize();
  refused.Open(kTrenoUri, BuiltinTreno());
  refused.Open(kLineaUri, BuiltinLinea());
  const json d = refused.Diagnostics(kTrenoUri);
  ASSERT_FALSE(d.empty());
  EXPECT_EQ(d[0]["code"], "train-model");
  EXPECT_EQ(d[0]["severity"], 1);
  EXPECT_THAT(d[0]["message"].get<std::string>(),
              HasSubstr("Valdoro_Ostrano_55.train.json: unknown key \"colour\""));
  // The texts are still checked, with the assumed train.
  EXPECT_THAT(codes_and_messages(d), Not(HasSubstr("timetable-too-tight")));
}

TEST(LspDiagnosticsTest, AnOpenTextStandsInForTheFileAndTheFileReturnsOnClose) {
  TestClient c(Files{{kLineaPath, BuiltinLinea()}});
  c.Initialize();
  const std::string linea = BuiltinLinea();
  c.Open(kTrenoUri, BuiltinTreno());
  c.Open(kLineaUri, linea);
  // A line of 20 km in the editor: rows of the train text lie beyond its grid (error 15).
  const Position l = Find(linea, "lunghezza percorso", "96900");
  // Shortening the line from 96900 to 20000 m leaves rows of the train text beyond the line's
  // grid, so error 15 appears on the train text, not on the edited one.
  c.Replace(kLineaUri, Range{l, {l.line, l.character + 5}}, "20000");
  json d = c.Diagnostics(kTrenoUri);
  ASSERT_FALSE(d.empty());
  EXPECT_EQ(d[0]["code"], "15");
  // Closed unsaved, the line description is the one on disk again.
  c.Notify("textDocument/didClose", {{"textDocument", {{"uri", kLineaUri}}}});
  EXPECT_EQ(c.Diagnostics(kTrenoUri), json::array());
  EXPECT_EQ(c.Diagnostics(kLineaUri), json::array());
}

TEST(LspDiagnosticsTest, ATextWithoutItsPartnerNamesTheMissingFile) {
  TestClient c;
  c.Initialize();
  // A train text is recognised by its "-.txt" ending; the partner it wants is the same prefix with
  // "_linea.txt".
  c.Open("file:///r/Monte_Rosso_7-.txt", "[generale]\r\n");
  json d = c.Diagnostics("file:///r/Monte_Rosso_7-.txt");
  ASSERT_EQ(d.size(), 1u);
  EXPECT_THAT(d[0]["message"].get<std::string>(), HasSubstr("Monte_Rosso_linea.txt"));
  // A line description alone is still compiled: beside the missing partner, its own fault
  // (no line length, error 25) shows.
  c.Open("file:///s/Monte_linea.txt", "[generale]\r\n");
  // Two findings, in order: the missing partner, whose name is given as a pattern, then the text's
  // own error 25.
  d = c.Diagnostics("file:///s/Monte_linea.txt");
  ASSERT_EQ(d.size(), 2u) << d.dump();
  EXPECT_THAT(d[0]["message"].get<std::string>(), HasSubstr("Monte_NUMBER-.txt"));
  EXPECT_EQ(d[1]["code"], "25");
  // A name matching neither form gets one diagnostic, naming the pattern of a line description.
  c.Open("file:///r/notes.txt", "x\r\n");
  d = c.Diagnostics("file:///r/notes.txt");
  ASSERT_EQ(d.size(), 1u);
  EXPECT_THAT(d[0]["message"].get<std::string>(), HasSubstr("NAME_linea.txt"));
}

// Train "linea" would give its cell file the plan file's name: the pair is not compiled,
// and the editor says why on the text, as `compile` refuses it.
TEST(LspDiagnosticsTest, APairWhoseFilesWouldCollideIsNotCompiled) {
  // Only the line description R_linea.txt is on disk; opening the train text R_Linea-.txt gives
  // the one "pair" diagnostic and nothing compiled.
  TestClient c({{"/r/R_linea.txt", BuiltinLinea()}});
  c.Initialize();
  const std::string uri = "file:///r/R_Linea-.txt";
  c.Open(uri, BuiltinTreno());
  const json d = c.Diagnostics(uri);
  ASSERT_EQ(d.size(), 1u) << d.dump();
  EXPECT_EQ(d[0]["code"], "pair");
  EXPECT_THAT(d[0]["message"].get<std::string>(),
              HasSubstr("gives the cell file and the plan file one name, R_linea.dat"));
}

// An editor that read a Windows-1252 file as Latin-1 hands over U+0092 for the apostrophe:
// error 25 there, saying what probably happened and the setting that prevents it.
TEST(LspDiagnosticsTest, AControlCodeOfLatin1NamesTheEditorsEncoding) {
  TestClient c(Files{{kLineaPath, BuiltinLinea()}});
  c.Initialize();
  std::string treno = BuiltinTreno();
  // Replaces the 12 bytes of "VALDORO C.LE" with a name carrying the UTF-8 encoding of U+0092.
  treno.replace(treno.find("VALDORO C.LE"), 12, "VALDORO D\xC2\x92" "ORO");
  c.Open(kTrenoUri, treno);
  const json d = c.Diagnostics(kTrenoUri);
  ASSERT_FALSE(d.empty());
  EXPECT_EQ(d[0]["code"], "25");
  EXPECT_THAT(d[0]["message"].get<std::string>(),
              HasSubstr("the character U+0092 has no Windows-1252 form: the editor has probably "
                        "read a Windows-1252 file as Latin-1"));
  // The message also carries the editor setting that makes the file be read as Windows-1252.
  EXPECT_THAT(d[0]["message"].get<std::string>(), HasSubstr("fileencodings=ucs-bom,utf-8,cp1252"));
}

TEST(LspDiagnosticsTest, ALineDescriptionAloneShowsItsOwnErrors) {
  TestClient c;
  c.Initialize();
  const std::string uri = "file:///s/Monte_linea.txt";
  c.Open(uri, "[generale]\r\nlunghezza percorso, 5000\r\n[corpo]\r\ncurvad, 1000, 200\r\n[fine]\r\n");
  const json d = c.Diagnostics(uri);
  ASSERT_EQ(d.size(), 2u) << d.dump();
  EXPECT_EQ(d[0]["code"], "pair");
  // The missing partner comes first as "pair", then the text's own error on the curvad row.
  EXPECT_EQ(d[1]["code"], "103");
  EXPECT_EQ(d[1]["range"]["start"]["line"], 3);
}

// A signal on the cell of a speed-board pair of the line description on disk: the error
// is on the signal's position, and its related information points at the boards' row.
TEST(LspDiagnosticsTest, ACollisionPointsAtTheRowAlreadyInTheCell) {
  const std::string linea = BuiltinLinea();
  TestClient c(Files{{kLineaPath, linea}});
  c.Initialize();
  std::string treno = BuiltinTreno();
  // The signal at 1750 m is moved onto 1350 m, where the line description on disk has its
  // speed-board row.
  const Position at = Find(treno, "segnale,    1750", "1750");
  c.Open(kTrenoUri, treno);
  c.Replace(kTrenoUri, Range{at, {at.line, at.character + 4}}, "1350");
  const json d = c.Diagnostics(kTrenoUri);
  ASSERT_EQ(d.size(), 1u) << d.dump();
  EXPECT_EQ(d[0]["code"], "16");
  // A four-character range, since "1750" and "1350" are both four characters long.
  EXPECT_EQ(d[0]["range"], RangeJson(at.line, at.character, at.character + 4));
  ASSERT_TRUE(d[0].contains("relatedInformation")) << d.dump();
  const json& related = d[0]["relatedInformation"][0]["location"];
  // The related location is in the line description's URI, even though that file was never opened.
  EXPECT_EQ(related["uri"], kLineaUri);
  const Position boards = Find(linea, "indicatori_vmax,  1350", "1350");
  EXPECT_EQ(related["range"], RangeJson(boards.line, boards.character, boards.character + 4));
}

TEST(LspDiagnosticsTest, ATextGrownByEditsBeyondTheLimitIsNotCompiledUntilBackUnder) {
  // A limit of 200 KB rather than 64 MB, so that the messages stay small; the limit is
  // the server's, the same for any value.
  constexpr size_t kLimit = 200 << 10;
  // An empty disk and a limit of 204800 bytes, 200 << 10.
  TestClient c({}, kLimit);
  c.Initialize();
  const std::string linea = BuiltinLinea();
  // The line description must start under the limit, so only the appended text can push it over.
  ASSERT_LT(linea.size(), kLimit);
  c.Open(kLineaUri, linea);
  c.Open(kTrenoUri, BuiltinTreno());
  ASSERT_EQ(c.Diagnostics(kLineaUri), json::array());
  // Sends a full-text change, which has no range, replacing whatever the server holds for the line
  // description.
  const auto whole = [&](const std::string& text) {
    c.Notify("textDocument/didChange", {{"textDocument", {{"uri", kLineaUri}, {"version", 9}}},
                                        {"contentChanges", json::array({{{"text", text}}})}});
  };
  // A position far past the end, so each Replace at end appends to the text.
  const Position end{1u << 30, 0};  // clamped to the end of the text
  // One byte over the limit on its own, so a single append always exceeds it.
  const std::string comments(kLimit + 1, '-');
  struct Step {
    const char* what;
    std::function<void()> edit;
    const char* says;  // in the one diagnostic; nullptr: compiled
  };
  // The steps run in order, each depending on the state the one before left: over the limit,
  // restored, over twice the limit (the line text plus 2 × 204801 bytes, beyond 409600) and so
  // dropped, an incremental edit that cannot apply, then restored again.
  const Step steps[] = {
      {"over the limit", [&] { c.Replace(kLineaUri, Range{end, end}, comments); },
       "bytes, more than the 204800 bytes an open text may have"},
      {"back to the text alone", [&] { whole(linea); }, nullptr},
      {"edits beyond twice the limit",
       [&] {
         for (int i = 0; i < 2; ++i) c.Replace(kLineaUri, Range{end, end}, comments);
       },
       "grew beyond 409600 bytes and is no longer held"},
      {"an edit of a part of a text no longer held", [&] {
         // The server no longer holds the text, so a ranged edit has nothing to apply to and the
         // text stays dropped.
         c.Replace(kLineaUri, Range{{0, 0}, {0, 0}}, "x");
       },
       "no longer held"},
      {"the text sent whole again", [&] { whole(linea); }, nullptr},
  };
  for (const Step& step : steps) {
    step.edit();
    const json d = c.Diagnostics(kLineaUri);
    // On a compiled step, no "pair" diagnostic about the size may appear; other findings are
    // allowed.
    if (step.says == nullptr) {  // compiled: whatever it finds, nothing said about the size
      for (const json& one : d) EXPECT_NE(one["code"], "pair") << step.what << ": " << one.dump();
      continue;
    }
    ASSERT_EQ(d.size(), 1u) << step.what;
    EXPECT_THAT(d[0]["message"].get<std::string>(), HasSubstr(step.says)) << step.what;
  }
  // The last step left the built-in text, so the line description ends clean.
  EXPECT_EQ(c.Diagnostics(kLineaUri), json::array());
  // The partner of a text over the limit says so rather than compiling with it.
  c.Replace(kLineaUri, Range{end, end}, comments);
  c.Replace(kTrenoUri, Range{{0, 0}, {0, 0}}, "");
  const json d = c.Diagnostics(kTrenoUri);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_THAT(d[0]["message"].get<std::string>(), HasSubstr("Valdoro_Ostrano_linea.txt is "));
}

TEST(LspDiagnosticsTest, ColumnsFollowTheNegotiatedEncoding) {
  // "é" before the field: one UTF-16 unit, two UTF-8 bytes, one Windows-1252 byte.
  std::string treno = BuiltinTreno();
  const std::string row = "segnale,   10200,";
  // The row becomes "segnale_é" at 26500 m, a cell already taken, so exactly one diagnostic falls
  // on "26500" after the "é".
  treno.replace(treno.find(row), row.size(), "segnale_\xC3\xA9,   26500,");
  // Find counts bytes, so p.character counts "é" as two.
  const Position p = Find(treno, "segnale_", "26500");  // a byte offset
  for (const bool utf8 : {false, true}) {
    TestClient c(Files{{kLineaPath, BuiltinLinea()}});
    c.Initialize({{"general", {{"positionEncodings", json::array({utf8 ? "utf-8" : "utf-16"})}}}});
    c.Open(kTrenoUri, treno);
    const json d = c.Diagnostics(kTrenoUri);
    ASSERT_EQ(d.size(), 1u) << d.dump();
    // With UTF-8 the column is the byte offset; with UTF-16 "é" is one unit, so the same column is
    // one less.
    const size_t start = utf8 ? p.character : p.character - 1;
    EXPECT_EQ(d[0]["range"], RangeJson(p.line, start, start + 5)) << utf8;
  }
}

TEST(LspFeaturesTest, HoverNamesTheFieldAndItsCell) {
  TestClient c(Files{{kLineaPath, BuiltinLinea()}});
  c.Initialize();
  const std::string treno = BuiltinTreno();
  c.Open(kTrenoUri, treno);
  auto hover = [&](Position p) {
    return c.Request("textDocument/hover",
                     {{"textDocument", {{"uri", kTrenoUri}}}, {"position", {{"line", p.line}, {"character", p.character}}}})["result"];
  };
  const Position pos = Find(treno, "segnale,   26150", "26150");
  // One character into the field; the hover range still covers the whole five-character field.
  const json h = hover({pos.line, pos.character + 1});
  const std::string text = h["contents"]["value"];
  EXPECT_THAT(text, HasSubstr("`posizione`"));
  EXPECT_THAT(text, HasSubstr("field 1 of 11"));
  // Worked: 26150 / 50 = 523, plus 1, gives cell 524.
  EXPECT_THAT(text, HasSubstr("cell 524, km 26.150"));  // round(26150 / 50 + 1)
  EXPECT_THAT(text, HasSubstr("0 to 103800 m"));         // 50 N - 100, N = 2078
  EXPECT_EQ(h["range"], RangeJson(pos.line, pos.character, pos.character + 5));

  const Position kw = Find(treno, "segnale,   26150", "segnale");
  EXPECT_THAT(hover(kw)["contents"]["value"].get<std::string>(), HasSubstr("**segnale**: a signal"));
  // The hover falls on the first "12," of that station row, the row's tipo field.
  const Position st = Find(treno, "stazione,    6700", "12,");
  EXPECT_THAT(hover(st)["contents"]["value"].get<std::string>(), HasSubstr("`tipo`"));
  const Position name = Find(treno, "stazione,    6700", "PIANOSCURO");
  EXPECT_THAT(hover(name)["contents"]["value"].get<std::string>(), HasSubstr("`nome`"));
}

TEST(LspFeaturesTest, HoverOverAFindingSaysWhetherItIsAnErrorOrAWarning) {
  TestClient c(Files{{kLineaPath, BuiltinLinea()}});
  c.Initialize();
  std::string treno = BuiltinTreno();
  // An unknown keyword is a warning; a signal whose position is not a number reads 0
  // (a warning) and so takes the reserved first cell (error 1250).
  const std::string speed = "velocita,";
  ASSERT_NE(treno.find(speed), std::string::npos);
  // "velocita," becomes "velocta,", an unknown keyword.
  treno.replace(treno.find(speed), speed.size(), "velocta,");
  const std::string signal = "segnale,   26150";
  // "26150" becomes "26x50", which is not a number and so reads as 0.
  treno.replace(treno.find(signal), signal.size(), "segnale,   26x50");
  c.Open(kTrenoUri, treno);
  auto hover_text = [&](Position p) {
    const json h = c.Request("textDocument/hover", {{"textDocument", {{"uri", kTrenoUri}}},
                                                     {"position", {{"line", p.line}, {"character", p.character}}}})["result"];
    // A null result, with nothing under the cursor, becomes an empty string so the checks simply
    // fail.
    return h.is_null() ? std::string() : h["contents"]["value"].get<std::string>();
  };
  const std::string warned = hover_text(Find(treno, "velocta,", "velocta"));
  EXPECT_THAT(warned, HasSubstr("**warning unknown-row**"));
  EXPECT_THAT(warned, Not(HasSubstr("**error")));
  // Both findings on the same field appear in one hover.
  const std::string both = hover_text(Find(treno, "segnale,   26x50", "26x50"));
  EXPECT_THAT(both, HasSubstr("**warning not-a-number**"));
  EXPECT_THAT(both, HasSubstr("**error 1250**"));
}

TEST(LspFeaturesTest, TheTrainTextsOutlineHoldsItsSixteenStations) {
  TestClient c(Files{{kLineaPath, BuiltinLinea()}});
  c.Initialize();
  c.Open(kTrenoUri, BuiltinTreno());
  const json symbols = c.Request("textDocument/documentSymbol", {{"textDocument", {{"uri", kTrenoUri}}}})["result"];
  std::vector<std::string> sections, stations;
  int signals = 0, slowdowns = 0;
  // Top-level symbols are sections; their children are counted by LSP SymbolKind: 19 Object for
  // stations, 24 Event for signals, 14 Constant for slowdowns.
  for (const json& s : symbols) {
    sections.push_back(s["name"]);
    for (const json& child : s["children"]) {
      if (child["kind"] == 19) stations.push_back(child["name"]);
      if (child["kind"] == 24) ++signals;
      if (child["kind"] == 14) ++slowdowns;
    }
  }
  EXPECT_THAT(sections, ::testing::Contains("[stazioni]"));
  ASSERT_EQ(stations.size(), 16u);
  // Station names carry their position in km with three decimals.
  EXPECT_EQ(stations.front(), "VALDORO C.LE (km 0.200)");
  EXPECT_EQ(stations.back(), "OSTRANO C.R.V. (km 96.900)");
  EXPECT_EQ(slowdowns, 2);
  EXPECT_GT(signals, 20);
}

TEST(LspFeaturesTest, CompletionOffersTheKeywordsOfTheSectionAtTheCursor) {
  TestClient c(Files{{kTrenoPath, BuiltinTreno()}});
  // Snippet support in the client's capabilities is what lets the server send snippet items.
  c.Initialize({{"textDocument", {{"completion", {{"completionItem", {{"snippetSupport", true}}}}}}}});
  const std::string linea = BuiltinLinea();
  c.Open(kLineaUri, linea);
  // Completes at column 0 of the given line; the row's section decides which keywords come back,
  // and the items are stored for further checks.
  auto labels_at = [&](Position p, json* items) {
    *items = c.Request("textDocument/completion",
                       {{"textDocument", {{"uri", kLineaUri}}}, {"position", {{"line", p.line}, {"character", 0}}}})["result"];
    std::vector<std::string> labels;
    for (const json& i : *items) labels.push_back(i["label"]);
    return labels;
  };
  json items;
  const Position general = Find(linea, "lunghezza percorso", "l");
  // Every keyword of [generale], in the server's order.
  EXPECT_THAT(labels_at(general, &items), ::testing::ElementsAre(
      "lunghezza percorso", "progressiva chilometrica tre", "progressiva chilometrica due",
      "progressiva chilometrica uno", "sfondo uno", "sfondo due", "sfondo tre",
      "ripetizione segnali 4 codici"));
  const Position body = Find(linea, "pendenza", "p");
  std::vector<std::string> labels = labels_at(body, &items);
  EXPECT_THAT(labels, ::testing::Contains("pendenza"));
  // Train-text keywords are not offered in the line description's body.
  EXPECT_THAT(labels, ::testing::Not(::testing::Contains("segnale")));
  for (const json& i : items) {
    if (i["label"] == "montagna") {
      // A snippet of the keyword followed by numbered placeholders; insertTextFormat 2 is LSP's
      // snippet format.
      EXPECT_EQ(i["insertText"], "montagna, ${1:inizio}, ${2:fine}, ${3:tipo}");
      EXPECT_EQ(i["insertTextFormat"], 2);
    }
  }
}

}  // namespace
}  // namespace percorso::lsp
