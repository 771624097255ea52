/*
 * Turns recorded errors and warnings into neutral Finding values and writes them in the
 * "file:line:column" form, with the source line quoted and a caret under the column, and builds
 * the summary strings. FindingOfError and FindingOfWarning fill a Finding, and Quote adds the file
 * name, field end and quoted line from a QuotedText. WriteFinding prints the header, then
 * WriteQuotedLine prints the line: ExcerptAround cuts a long line and CaretPrefix pads the caret.
 * QuotedLine builds the text's mutable line index on its first call, and later quotes of the same
 * text, including those made through FieldEndColumn, reuse it.
 */
#include "compiler/diagnostics.h"

#include <ostream>

#include "base/text_display.h"
#include "base/text_encoding.h"

namespace percorso {

std::optional<std::string_view> SourceLine(std::string_view text, int line) {
  if (line < 1) return std::nullopt;
  size_t start = 0;
  for (int n = 1; n < line; ++n) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) return std::nullopt;
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  if (start == text.size()) return std::nullopt;  // after the last line end, or empty text
  size_t end = text.find_first_of("\r\n", start);
  if (end == std::string_view::npos) end = text.size();
  return text.substr(start, end - start);
}

// The index holds one start per line end plus the start of the text. The first call fills it
// through the mutable member, and every later call only looks it up.
std::optional<std::string_view> QuotedLine(const QuotedText& text, int line) {
  const std::string_view s = text.original;
  if (text.line_starts.empty()) {
    text.line_starts.push_back(0);
    for (size_t i = 0; i < s.size(); ++i) {
      // Steps onto the LF of a CR LF so that the pair pushes one start, after the LF: "a\r\nb"
      // gives starts {0, 3}.
      if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      if (s[i] == '\r' || s[i] == '\n') text.line_starts.push_back(i + 1);
    }
  }
  // A text that ends with a line end has a last start equal to its size; the next check turns that
  // start into nothing rather than an empty line.
  if (line < 1 || static_cast<size_t>(line) > text.line_starts.size()) return std::nullopt;
  const size_t start = text.line_starts[static_cast<size_t>(line) - 1];
  if (start == s.size()) return std::nullopt;  // after the last line end, or empty text
  size_t end = s.find_first_of("\r\n", start);
  if (end == std::string_view::npos) end = s.size();
  return s.substr(start, end - start);
}

std::string DiagnosticMessage(const Diagnostic& d, std::string_view meaning) {
  // An empty meaning is replaced so that the message is never empty.
  if (meaning.empty()) meaning = "an error no stage of this build sets";
  if (d.detail.empty() || d.detail == meaning) return std::string(meaning);
  // A meaning that lists its possible causes in parentheses gives way to the detail,
  // which names the one that happened.
  size_t cases = meaning.find(" (");
  // For the meaning "bad value (too big or negative)" and the detail "too big", the result is "bad
  // value: too big". A " (" that does not end the meaning keeps the whole meaning.
  if (cases != std::string_view::npos && meaning.back() == ')') meaning = meaning.substr(0, cases);
  return std::string(meaning) + ": " + d.detail;
}

namespace {

// The blanks that bring a caret under character `column` of `line`: a tab where the
// line has a tab, a space for any other character (a UTF-8 sequence is one character).
std::string CaretPrefix(std::string_view line, int column, bool from_utf8) {
  std::string pad;
  int seen = 0;
  // Stops after `column - 1` characters, or at the line end when the column lies past it. UTF-8
  // continuation bytes add nothing, so a multi-byte character takes one blank.
  for (size_t i = 0; i < line.size() && seen < column - 1; ++i) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    if (from_utf8 && (c & 0xC0) == 0x80) continue;  // continuation byte
    pad += c == '\t' ? '\t' : ' ';
    ++seen;
  }
  return pad;
}

// A long line is quoted only around the column, this many characters at most: a line of
// a hundred megabytes must not turn into a message of a hundred megabytes.
constexpr size_t kQuotedChars = 160;

// The part of `line` to quote and where the caret goes in it.
struct Excerpt {
  std::string_view text;
  bool cut_before = false;  // shown as "..." before the text
  bool cut_after = false;   // shown as "..." after it
  int column = 0;           // the caret's column within `text`
};

// The caret's column is given in characters, so the window is counted in characters, and its byte
// bounds are found by a second scan.
Excerpt ExcerptAround(std::string_view line, int column, bool from_utf8) {
  auto starts_char = [&](size_t i) {
    return !from_utf8 || (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
  };
  size_t total = 0;
  for (size_t i = 0; i < line.size(); ++i) total += starts_char(i) ? 1 : 0;
  // A line of at most kQuotedChars characters is quoted whole, with the column unchanged.
  if (total <= kQuotedChars) return Excerpt{line, false, false, column};

  // Characters [first, first + kQuotedChars), the column near the middle when it can be.
  const size_t want = column > 0 ? static_cast<size_t>(column - 1) : 0;
  // With 1000 characters and column 900, want is 899 and first is 819, so the caret lands at
  // column 81. With column 1000, first is 919 and is then lowered to 840, so the window holds the
  // last 160 characters. Here total is above kQuotedChars, so the subtraction cannot wrap.
  size_t first = want > kQuotedChars / 2 ? want - kQuotedChars / 2 : 0;
  if (first > total - kQuotedChars) first = total - kQuotedChars;
  // `end` keeps the line's size when the window reaches the last character, so trailing
  // continuation bytes stay in the excerpt.
  size_t begin = 0, end = line.size(), chars = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (!starts_char(i)) continue;
    if (chars == first) begin = i;
    if (chars == first + kQuotedChars) {
      end = i;
      break;
    }
    ++chars;
  }
  Excerpt e;
  e.text = line.substr(begin, end - begin);
  e.cut_before = first > 0;
  e.cut_after = first + kQuotedChars < total;
  // Column 0 stays 0, so no caret is drawn.
  e.column = column > 0 ? column - static_cast<int>(first) : 0;
  return e;
}

// A quoted source line and a caret under `column` (none when it is 0).
void WriteQuotedLine(std::ostream& err, std::string_view line, bool from_utf8, int column) {
  const Excerpt e = ExcerptAround(line, column, from_utf8);
  err << (e.cut_before ? "..." : "") << LineForTerminal(e.text, from_utf8)
      << (e.cut_after ? "..." : "") << '\n';
  if (column > 0) {
    // Three blanks stand under the leading "..." so that the caret stays under its character.
    err << (e.cut_before ? "   " : "") << CaretPrefix(e.text, e.column, from_utf8) << "^\n";
  }
}

}  // namespace

// The message is taken as Windows-1252 and converted to UTF-8 before its controls are escaped.
std::string Finding::MessageUtf8() const { return EscapeControls(Cp1252ToUtf8(message)); }

std::string Finding::PlaceSuffix() const {
  if (!posizione && !cell) return "";
  std::string s = " (";
  if (posizione) s += "at " + std::to_string(*posizione) + " m";
  if (posizione && cell) s += ", ";
  if (cell) s += "cell " + std::to_string(*cell);
  return s + ")";
}

namespace {

// `quoted_line` is a view into `text.original`, so the text's bytes must outlive the Finding.
void Quote(Finding& f, const QuotedText& text) {
  f.file = text.name;
  f.end_column = FieldEndColumn(text, f.line, f.column);
  f.quoted_line = QuotedLine(text, f.line);
  f.quoted_from_utf8 = text.from_utf8;
}

// Only findings on the line description or the train data text print a line, a column and a quoted
// line.
bool OnText(const Finding& f) {
  return f.about == FindingFile::kLinea || f.about == FindingFile::kTreno;
}

}  // namespace

Finding FindingOfError(const Diagnostic& d, std::string_view meaning, const QuotedText* text,
                       std::string_view scenario_name) {
  Finding f;
  f.severity = FindingSeverity::kError;
  f.numero = d.numero;
  f.code = std::to_string(d.numero);
  f.meaning = std::string(meaning);
  f.message = DiagnosticMessage(d, meaning);
  f.line = d.line;
  f.column = d.column;
  if (d.has_posizione) f.posizione = d.posizione;
  if (d.cell >= 0) f.cell = d.cell;
  // A second place is kept only when it has a row and lies in one of the two texts.
  if (d.other_line > 0 && (d.other_origin == ErrorOrigin::kLineText ||
                           d.other_origin == ErrorOrigin::kTrainText)) {
    f.other_about =
        d.other_origin == ErrorOrigin::kLineText ? FindingFile::kLinea : FindingFile::kTreno;
    f.other_line = d.other_line;
    f.other_column = d.other_column;
  }
  // With a text, any origin other than kLineText is taken as the train text. With no text and an
  // origin other than the pass, `about` stays kNone and the file stays empty, so the finding
  // prints as "percorso".
  if (text != nullptr) {
    f.about = d.origin == ErrorOrigin::kLineText ? FindingFile::kLinea : FindingFile::kTreno;
    Quote(f, *text);
  } else if (d.origin == ErrorOrigin::kPass) {
    f.about = FindingFile::kScenario;
    f.file = std::string(scenario_name);
  }
  return f;
}

// A warning's code is its name, and its meaning is its message.
Finding FindingOfWarning(const Warning& w, const QuotedText& text) {
  Finding f;
  f.severity = FindingSeverity::kWarning;
  f.name = std::string(WarningName(w.kind));
  f.code = f.name;
  f.message = w.message;
  f.meaning = w.message;
  f.line = w.line;
  f.column = w.column;
  f.about = w.text == WarningText::kLine ? FindingFile::kLinea : FindingFile::kTreno;
  Quote(f, text);
  return f;
}

void WriteFinding(std::ostream& err, const Finding& f) {
  if (OnText(f)) {
    err << f.file;
    // A column is printed only after a line; a line of 0 leaves the file name alone.
    if (f.line > 0) {
      err << ':' << f.line;
      if (f.column > 0) err << ':' << f.column;
    }
  } else if (!f.file.empty()) {
    err << f.file;
  } else {
    err << "percorso";
  }
  if (f.severity == FindingSeverity::kWarning) {
    err << ": warning: " << f.MessageUtf8() << " [" << f.name << "]\n";
  } else {
    err << ": error " << f.code << ": " << f.MessageUtf8() << f.PlaceSuffix() << '\n';
  }
  if (OnText(f) && f.quoted_line)
    WriteQuotedLine(err, *f.quoted_line, f.quoted_from_utf8, f.column);
}

void WriteDiagnostic(std::ostream& err, const Diagnostic& d, std::string_view meaning,
                     const QuotedText* text, std::string_view scenario_name) {
  WriteFinding(err, FindingOfError(d, meaning, text, scenario_name));
}

void WriteWarning(std::ostream& err, const Warning& w, const QuotedText& text) {
  WriteFinding(err, FindingOfWarning(w, text));
}

// For `segnale,   10200,` and column 12, the field starts at the '1'. It is a number, so it ends
// at the comma, byte 16, and the result is 12 + 5 = 17, the comma's column. A quoted field `"ab"`
// at column 1 gives 5.
int FieldEndColumn(const QuotedText& text, int line, int column) {
  if (line < 1 || column < 1) return 0;
  std::optional<std::string_view> l = QuotedLine(text, line);
  if (!l) return 0;
  const std::string_view s = *l;
  auto starts_char = [&](size_t i) {
    return !text.from_utf8 || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
  };
  // The byte where character `column` starts.
  size_t i = 0;
  // Leaves `i` at the byte of character `column`; a column past the line leaves `i` at the line's
  // size.
  for (int seen = 0; i < s.size(); ++i) {
    if (!starts_char(i)) continue;
    if (++seen == column) break;
  }
  if (i >= s.size()) return 0;
  size_t end = i;
  if (s[i] == '"') {
    const size_t close = s.find('"', i + 1);
    end = close == std::string_view::npos ? s.size() : close + 1;
  } else {
    const bool number = s[i] == '+' || s[i] == '-' || (s[i] >= '0' && s[i] <= '9');
    // The line view has no line end, so a field other than a number runs to a comma or the view's
    // end.
    while (end < s.size() && s[end] != ',' && !(number && (s[end] == ' ' || s[end] == '\t')))
      ++end;
    while (end > i + 1 && (s[end - 1] == ' ' || s[end - 1] == '\t')) --end;
  }
  int chars = column;
  for (size_t k = i; k < end; ++k)
    if (starts_char(k)) ++chars;
  return chars;
}

std::string SummaryLine(int32_t numero, std::optional<int32_t> posizione,
                        const std::vector<std::string>& written, size_t warnings) {
  std::string s = "result: ";
  if (numero == 0) {
    s += "no error";
  } else {
    s += "error " + std::to_string(numero);
    if (posizione) s += " at " + std::to_string(*posizione) + " m";
  }
  if (warnings > 0) s += ", " + std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings");
  s += "; wrote ";
  // A summary without files ends in "nothing", the form that EarlierFilesNote is placed after.
  if (written.empty()) return s + "nothing";
  for (size_t i = 0; i < written.size(); ++i) {
    if (i > 0) s += ", ";
    s += written[i];
  }
  return s;
}

std::string EarlierFilesNote(const std::vector<std::string>& earlier) {
  if (earlier.empty()) return "";
  std::string s = " (";
  for (size_t i = 0; i < earlier.size(); ++i) {
    if (i > 0) s += ", ";
    s += earlier[i];
  }
  // The verb follows the count: "X is" for one file and "X, Y are" for more.
  return s + (earlier.size() == 1 ? " is" : " are") + " from an earlier compile)";
}

std::optional<int32_t> FinalPosition(const ErrorState& e) {
  if (e.numero == 0) return std::nullopt;
  // With no log entries, a position of 0 counts as none. With a log, the last entry's flag
  // decides, so 0 can then be shown.
  if (e.log.empty()) return e.posizione != 0 ? std::optional<int32_t>(e.posizione) : std::nullopt;
  if (!e.log.back().has_posizione) return std::nullopt;
  return e.posizione;
}

}  // namespace percorso
