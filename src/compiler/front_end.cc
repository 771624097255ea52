/*
 * Implements the shared front end for a pair of texts. It builds each text from a file or an
 * editor buffer, and a text that cannot be read yields only a finding. Otherwise `CompileTextPair`
 * converts both texts to Windows-1252, builds a quoting copy of each and compiles the scenario. It
 * then places any encoding fault on the loader's error 25 and inserts a warning for each stray
 * byte. Finally it merges the errors and the warnings not silenced into one ordered list of
 * findings. The texts and quoting copies are held in shared storage, so findings can keep pointing
 * into them.
 */
#include "compiler/front_end.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "base/file_io.h"
#include "base/text_encoding.h"
#include "model/error_meanings.h"
#include "model/file_limits.h"

namespace percorso {

std::string ShownPath(const std::filesystem::path& dir, const std::string& name) {
  // lexically_normal drops "." steps, so a name in the current directory is shown bare.
  return (dir / name).lexically_normal().string();
}

AuthorText ReadAuthorText(const std::filesystem::path& dir, const std::string& file_name) {
  AuthorText t;
  t.file_name = file_name;
  t.shown_name = ShownPath(dir, file_name);
  ReadResult r = ReadWholeFile(dir / file_name, kMaxTextBytes);
  // Only kOk fills `bytes`. Any other status leaves them empty and keeps the reason, which
  // CompileTextPair turns into an unreadable finding.
  if (r.status == ReadStatus::kOk) {
    t.bytes = std::move(r.bytes);
  } else {
    t.read_error = r.error.reason;
  }
  return t;
}

AuthorText BufferText(std::string file_name, std::string shown_name, std::string bytes) {
  AuthorText t;
  t.file_name = std::move(file_name);
  t.shown_name = std::move(shown_name);
  t.bytes = std::move(bytes);
  return t;
}

namespace {

// One text converted for the loader.
struct Converted {
  DecodedText decoded;
  SourceText source;
};

Converted Convert(const AuthorText& t) {
  Converted c;
  c.source.name = t.file_name;
  // Dereferences `bytes`, so it may only be called for a readable text; CompileTextPair checks
  // both texts before calling it.
  c.decoded = ToWindows1252(*t.bytes);
  if (c.decoded.fault) {
    // Nothing is loaded from a text that cannot be converted: the loader finds it
    // unreadable, its catch-all error 25, which then gets the fault's line and column.
    c.source.status = ReadStatus::kFailed;
  } else {
    c.source.status = ReadStatus::kOk;
    c.source.bytes = std::move(c.decoded.bytes);
  }
  return c;
}

// The quoting copy: the author's bytes, or, for a UTF-8 text holding stray bytes, the
// text with each of them shown as the Windows-1252 character it was read as.
QuotedText QuotedOf(const AuthorText& t, DecodedText& d) {
  QuotedText q;
  q.name = t.shown_name;
  if (d.stray_count > 0) {
    // The repaired text is moved out of `d`, which is why `d` is not const; the quoting copy then
    // holds it through a shared pointer.
    q.repaired = std::make_shared<const std::string>(std::move(d.repaired_utf8));
    q.original = *q.repaired;
  } else {
    // Otherwise the copy is the author's own bytes, with a leading UTF-8 byte order mark left out
    // when the text was read as UTF-8.
    q.original = d.from_utf8 ? StripUtf8Bom(*t.bytes) : std::string_view(*t.bytes);
  }
  q.from_utf8 = d.from_utf8;
  return q;
}

std::string HexByte(unsigned char b) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // The high four bits pick the first digit and the low four the second: 0xC3 gives 'C' then '3'.
  return std::string("0x") + kDigits[b >> 4] + kDigits[b & 0xF];
}

// One warning per stray byte of a UTF-8 text, before the warnings of the same text: the
// byte stands in the text before anything the loader reads after it.
void WarnStrayBytes(const DecodedText& d, WarningText text, ErrorState& e) {
  if (d.stray.empty()) return;
  // For the line text, the warnings go at the very front with errors_before 0. For the train text
  // they go before the first train warning and take its errors_before; if there is none, they go
  // at the end with the current error count.
  auto at = e.warnings.begin();
  size_t errors_before = 0;
  if (text == WarningText::kTrain) {
    at = std::find_if(e.warnings.begin(), e.warnings.end(),
                      [](const Warning& w) { return w.text == WarningText::kTrain; });
    errors_before = at != e.warnings.end() ? at->errors_before : e.log.size();
  }
  std::vector<Warning> said;
  said.reserve(d.stray.size());
  for (const StrayByte& b : d.stray) {
    Warning w;
    w.kind = WarningKind::kMixedEncoding;
    w.text = text;
    w.line = b.line;
    w.column = b.column;
    w.errors_before = errors_before;
    // A code point of 0 means Windows-1252 leaves the byte undefined, and the message says so
    // instead of naming a character.
    const uint32_t cp = Cp1252CodePoint(b.byte);
    w.message = "byte " + HexByte(b.byte) + " begins no UTF-8 character in a text read as UTF-8: " +
                (cp != 0 ? "it is read as the Windows-1252 character " + CodePointName(cp)
                         : std::string("Windows-1252 leaves it undefined; it is kept as it is"));
    said.push_back(std::move(w));
  }
  // Only the listed bytes get their own warning. The count of the rest is added to the last
  // warning; `said` is never empty here, because an empty list returned early.
  if (d.stray_count > d.stray.size()) {
    said.back().message +=
        " (" + std::to_string(d.stray_count - d.stray.size()) + " more such bytes are not listed)";
  }
  e.warnings.insert(at, std::make_move_iterator(said.begin()), std::make_move_iterator(said.end()));
}

// Gives the loader's error 25 for an unconvertible text the place and cause of the fault.
void PlaceEncodingFault(const DecodedText& d, ErrorOrigin origin, ErrorState& e) {
  if (!d.fault) return;
  // Only the first error 25 from this text is placed.
  for (Diagnostic& diag : e.log) {
    if (diag.numero != 25 || diag.origin != origin) continue;
    diag.line = d.fault->line;
    diag.column = d.fault->column;
    diag.detail = d.fault->detail;
    return;
  }
}

Finding OfUnreadable(const AuthorText& t, FindingFile about) {
  Finding f;
  f.severity = FindingSeverity::kError;
  f.code = std::string(kUnreadableCode);
  f.about = about;
  f.file = t.shown_name;
  // The message names the file as the loader knows it, while `file` carries the path as shown.
  f.message = "cannot read " + t.file_name + ": " + t.read_error;
  return f;
}

}  // namespace

PairResult CompileTextPair(PairRequest request) {
  PairResult out;
  // If either text is unreadable nothing is compiled and compiled_pair stays false; each
  // unreadable text gets its own finding.
  if (!request.linea.bytes || !request.treno.bytes) {
    if (!request.linea.bytes) out.findings.push_back(OfUnreadable(request.linea, FindingFile::kLinea));
    if (!request.treno.bytes) out.findings.push_back(OfUnreadable(request.treno, FindingFile::kTreno));
    return out;
  }
  // The texts move into shared storage before anything views them. QuotedOf takes views of these
  // bytes, and out.texts keeps this same pair alive, so those views stay valid after this returns.
  auto texts = std::make_shared<std::pair<AuthorText, AuthorText>>(std::move(request.linea),
                                                                    std::move(request.treno));
  Converted linea = Convert(texts->first);
  Converted treno = Convert(texts->second);
  auto quoted = std::make_shared<std::pair<QuotedText, QuotedText>>(
      QuotedOf(texts->first, linea.decoded), QuotedOf(texts->second, treno.decoded));

  out.compiled_pair = true;
  // The three faces (compile, the language server, the preview) also check the train's
  // run: warnings slowdown-warning-short and timetable-too-tight.
  out.compiled = CompileScenario(
      linea.source, treno.source,
      {request.nome_linea, request.numero_treno, request.plan, std::nullopt, WarningChoice::kWatch,
       RunCheck::kCheck, request.train ? &*request.train : nullptr});
  ErrorState& e = out.compiled.errors;
  // This must come after compiling, because the error 25 entries exist only then.
  PlaceEncodingFault(linea.decoded, ErrorOrigin::kLineText, e);
  PlaceEncodingFault(treno.decoded, ErrorOrigin::kTrainText, e);
  // The train's stray bytes are inserted first. The line's are then inserted at the front, so they
  // end up ahead of every train warning.
  WarnStrayBytes(treno.decoded, WarningText::kTrain, e);
  WarnStrayBytes(linea.decoded, WarningText::kLine, e);

  std::vector<const Warning*> warnings;
  for (const Warning& w : e.warnings) {
    bool quiet = false;
    // A silenced warning is left out of the findings and the count, but it stays in
    // compiled.errors.
    for (WarningKind k : request.silenced) quiet = quiet || k == w.kind;
    if (!quiet) warnings.push_back(&w);
  }
  size_t next = 0;
  // Before error i goes out, every pending warning with errors_before <= i goes out first. For
  // example, a warning recorded after two errors comes after errors 0 and 1. The merge takes the
  // warnings in their stored order, so a warning stays pending until every warning before it has
  // gone out.
  auto add_warnings_up_to = [&](size_t errors) {
    for (; next < warnings.size() && warnings[next]->errors_before <= errors; ++next)
      out.findings.push_back(FindingOfWarning(
          *warnings[next], warnings[next]->text == WarningText::kLine ? quoted->first : quoted->second));
  };
  for (size_t i = 0; i < e.log.size(); ++i) {
    add_warnings_up_to(i);
    const Diagnostic& d = e.log[i];
    // An error from neither text gets no quoting text.
    const QuotedText* text = d.origin == ErrorOrigin::kLineText    ? &quoted->first
                             : d.origin == ErrorOrigin::kTrainText ? &quoted->second
                                                                   : nullptr;
    // An error number with no known meaning gets an empty meaning.
    const ErrorMeaning* m = FindMeaning(d.numero);
    out.findings.push_back(
        FindingOfError(d, m != nullptr ? m->meaning : "", text, request.scenario_name));
  }
  // This adds the warnings recorded after the last error, or all of them when there are no errors.
  add_warnings_up_to(e.log.size());
  out.warnings = warnings.size();
  out.texts = std::move(texts);
  out.quoted = std::move(quoted);
  return out;
}

}  // namespace percorso
