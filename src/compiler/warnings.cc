/*
 * Collects the warnings raised while the line and train texts are loaded, without changing what is
 * loaded. The loader calls StartLine, StartGeneral, StartTrain and StartBody as it moves through a
 * text. It calls CheckToken, CheckNumber and WatchText for each field, CheckRow at each row's end
 * and one Check…Row per read row, and EndText closes the text. Per-row state links these calls
 * (the keyword, pending notes, the last number for thousands separators, row_warned_), so they
 * must come in reading order. Some warnings wait for later rows: a fill row's span stays open
 * until the next row of its kind or the text's end. Slowdown speeds, slowdown overlaps and the
 * line length are checked only once the train data is read.
 */
#include "compiler/warnings.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>
#include <utility>

#include "base/rounding.h"
#include "base/text_display.h"
#include "compiler/field_words.h"
#include "compiler/keywords.h"
#include "model/cell_grid.h"
#include "model/items.h"

namespace percorso {

namespace {

std::string Metres(int64_t p) { return std::to_string(p) + " m"; }

bool IsThreeDigits(std::string_view s) {
  if (s.size() != 3) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool IsDigits(std::string_view s) {
  // An empty string is not digits, so callers that strip a sign reject a lone sign.
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// "1350.5", "-0.25": a number with a decimal point.
bool IsDecimal(std::string_view s) {
  // One leading sign is dropped. ".25" passes through point == 0, "1." fails for want of digits
  // after the point, and "1.2.3" fails because the part after the first point still holds a point.
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
  const size_t point = s.find('.');
  if (point == std::string_view::npos) return false;
  return (IsDigits(s.substr(0, point)) || point == 0) && IsDigits(s.substr(point + 1));
}

bool IsWholeNumber(std::string_view s) {
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
  return IsDigits(s);
}

// "96 900": one to three digits, a single blank and then the three digits of `group`,
// the way a thousands separator is written.
bool LooksLikeThousands(const NumberField& first, const NumberField& group) {
  std::string_view digits = first.text;
  if (!digits.empty() && digits[0] == '-') digits.remove_prefix(1);
  // The first part is one to three digits with an optional minus, as in "-96 900".
  if (digits.empty() || digits.size() > 3 || !IsDigits(digits)) return false;
  if (first.line != group.line || !IsThreeDigits(group.text)) return false;
  // A joined number has the next field after it on its line, so the byte after it exists.
  const char after = first.text.data()[first.text.size()];
  // The group must start exactly one column after the first part ends. For "96" at column 10, the
  // group must stand at column 13.
  return after == ' ' && group.column == first.column + static_cast<int>(first.text.size()) + 1;
}

// "hours (field 14)", "minutes", ...: the fields of a clock time.
bool IsTimeField(std::string_view field) {
  // A prefix match, because field names may carry a suffix such as "(field 14)".
  return field.starts_with("hours") || field.starts_with("minutes") ||
         field.starts_with("seconds");
}

// How a time typed with colons ("6:39", "6:12:00") is written as the row's three fields.
std::string TimeAsFields(std::string_view typed) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  // Splits at each colon: "6:12:00" gives three parts and "6:39" gives two.
  for (size_t colon; (colon = typed.find(':', start)) != std::string_view::npos; start = colon + 1)
    parts.push_back(typed.substr(start, colon - start));
  parts.push_back(typed.substr(start));
  constexpr std::string_view kExample = "6, 39, 0";
  // More than three parts cannot be hours, minutes and seconds, so the generic example is shown
  // instead.
  if (parts.size() > 3) return std::string(kExample);
  std::string out;
  for (size_t i = 0; i < 3; ++i) {
    // A missing part reads as 0, so "6:39" becomes "6, 39, 0". A part that is not one or two
    // digits falls back to the example. Leading zeros are dropped but one digit is kept, so
    // "06:05:00" gives "6, 5, 0".
    std::string_view p = i < parts.size() ? parts[i] : "0";
    if (!IsDigits(p) || p.size() > 2) return std::string(kExample);
    while (p.size() > 1 && p[0] == '0') p.remove_prefix(1);
    out += (i > 0 ? ", " : "") + std::string(p);
  }
  return out;
}

// Where byte `offset` of a field's text stands in the text: the field starts at
// `line`:`column` (its opening quote, for a quoted field); line ends inside a quoted
// field count as in the reader.
struct Place {
  int line = 0;
  int column = 0;
};
Place PlaceInField(const TextField& f, size_t offset) {
  // Columns start one past the opening quote, because `text` holds only what is inside it.
  Place at{f.line, f.column + (f.quoted ? 1 : 0)};
  for (size_t i = 0; i < offset && i < f.text.size(); ++i) {
    const char c = f.text[i];
    if (c == '\r' || c == '\n') {
      // A CR LF pair counts as one line end. A lone CR or LF also ends a line, and the column
      // restarts at 1.
      if (c == '\r' && i + 1 < f.text.size() && f.text[i + 1] == '\n') ++i;
      ++at.line;
      at.column = 1;
    } else {
      ++at.column;
    }
  }
  return at;
}

// The lines of a quoted field after its first, one view each (the last one ends at the
// closing quote).
std::vector<std::string_view> LinesTakenIn(std::string_view text) {
  std::vector<std::string_view> lines;
  // A field with no line end gives no lines, which CheckQuoted takes as a quote closed on its own
  // line. For "a\r\nb\nc" the views are "b" and "c"; a trailing line end adds an empty view.
  size_t i = text.find_first_of("\r\n");
  while (i != std::string_view::npos) {
    i += (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
    const size_t end = text.find_first_of("\r\n", i);
    lines.push_back(text.substr(i, end == std::string_view::npos ? end : end - i));
    i = end;
  }
  return lines;
}

// A byte that is a control character, other than the line ends (said of a quoted field
// on their own).
bool IsStoredControl(char c) {
  const unsigned char b = static_cast<unsigned char>(c);
  // DEL counts as a control byte. CR and LF are left to CheckQuoted, which reports a quoted field
  // that runs over lines.
  return (b < 0x20 && c != '\r' && c != '\n') || b == 0x7F;
}

std::string ControlName(char c) {
  if (c == '\t') return "a tab";
  char hex[8];
  // Prints two upper-case hex digits, so byte 0x1B is named "0x1B".
  std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
  return std::string("the control character ") + hex;
}

std::string Clock(int64_t seconds) {
  auto two = [](int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  // Hours are not wrapped at a day: 90000 seconds prints as "25:00:00".
  return std::to_string(seconds / 3600) + ":" + two(seconds / 60 % 60) + ":" + two(seconds % 60);
}

// The keywords an author writes in each part of the texts, as the built-in texts spell them.
constexpr std::string_view kGeneralKeywords[] = {
    keyword::kLunghezzaPercorso, keyword::kProgressivaUno, keyword::kProgressivaDue,
    keyword::kProgressivaTre,    keyword::kSfondoUno,      keyword::kSfondoDue,
    keyword::kSfondoTre,         keyword::kRipetizione4Codici};
constexpr std::string_view kLineBodyKeywords[] = {
    keyword::kPendenza, "curvad4", "curvas4", keyword::kMontagna, keyword::kIndicatoriVmax,
    keyword::kCartelloIndicatore};
constexpr std::string_view kTrainKeywords[] = {
    keyword::kPercentualeMassaFrenata, keyword::kNumeroVetture, keyword::kVelocita,
    keyword::kAderenza,                keyword::kOrologio,      keyword::kSabbia,
    keyword::kSegnale,                 keyword::kRallentamento, keyword::kAbbattimento,
    keyword::kStazione};

// Edit distance of two short words, letter case ignored.
size_t EditDistance(std::string_view a, std::string_view b) {
  // Levenshtein distance kept in one row. Before cell j is overwritten, `up` saves the row above
  // and `diagonal` holds the cell up and to the left, so memory is one more than b's length.
  // "velocta" against "velocita" gives 1.
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1,
                         diagonal + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

// The keyword of `keywords` nearest to `token`, when it is near enough to be a slip.
std::string_view NearestKeyword(std::string_view token, std::span<const std::string_view> keywords) {
  constexpr size_t kLongest = 60;
  // Long tokens are skipped, which bounds the quadratic cost of EditDistance.
  if (token.size() > kLongest) return {};
  std::string_view best;
  size_t best_distance = SIZE_MAX;
  for (std::string_view k : keywords) {
    const size_t d = EditDistance(token, k);
    // The comparison is strict, so of two keywords at one distance the earlier in the list wins.
    if (d < best_distance) {
      best_distance = d;
      best = k;
    }
  }
  // The allowed distance grows with the keyword: at least 2, and a third of its length from nine
  // letters on, so a 13-letter keyword accepts 4 edits. An empty list leaves best empty at
  // SIZE_MAX and returns nothing.
  const size_t allowed = std::max<size_t>(2, best.size() / 3);
  return best_distance <= allowed ? best : std::string_view{};
}

constexpr int32_t kCell = kCellMetres;
constexpr int32_t kSpeedStep = kCellSpeedUnitKmh;  // a cell stores speeds in these steps
constexpr size_t kMaxWarnings = 100000;
constexpr int64_t kSecondsPerDay = 24 * 3600;
// No train on any line runs faster: a higher speed is a mistake, most often a number
// split by a blank.
constexpr int32_t kFastestTrainKmh = 350;

// A scheduled time this far below the one before it is taken as the run passing midnight.
constexpr int64_t kMidnightJump = kSecondsPerDay / 2;

}  // namespace

void WarningWatch::Add(WarningKind kind, int line, int column, std::string message) {
  // A text of millions of odd rows must not turn into millions of kept messages.
  if (errore_.warnings.size() >= kMaxWarnings) return;
  Warning w;
  w.kind = kind;
  // errors_before keeps the error log's size at this moment, tying the warning to its place among
  // the errors. `text` records which text was being read.
  w.text = text_;
  w.line = line;
  w.column = column;
  w.message = std::move(message);
  w.errors_before = errore_.log.size();
  errore_.warnings.push_back(std::move(w));
}

// --- Where the loader is --------------------------------------------------------------

void WarningWatch::StartLine(bool with_plan) {
  text_ = WarningText::kLine;
  // WarnUnrecognised uses plan_ to decide whether curve rows, which are dropped without the plan,
  // are reported.
  plan_ = with_plan;
  phase_ = Phase::kPreamble;
}

void WarningWatch::StartGeneral() {
  phase_ = Phase::kGeneral;
  section_ = "[generale]";
  row_line_ = 0;
}

void WarningWatch::StartTrain() {
  text_ = WarningText::kTrain;
  // Clears the state one train text must not carry into the next: the comment split, the pending
  // thousands pair, the joined number and the skipped flag.
  comment_rest_ = TextField{};
  split_pending_ = false;
  phase_ = Phase::kPreamble;
  row_line_ = 0;
  has_joined_ = false;
  last_token_read_as_row_ = true;
  skipped_ = false;
}

void WarningWatch::StartBody() {
  if (text_ == WarningText::kTrain) section_ = "[generale]";
  phase_ = Phase::kBody;
}

void WarningWatch::EndGeneral(const TextField& header) {
  // The section name is the trimmed header's first 40 bytes.
  section_ = std::string(Trimmed(header.text).substr(0, 40));
  last_token_read_as_row_ = true;
}

void WarningWatch::WarnNoOpeningHeader() {
  // skipped_ silences EndText's closing checks, as no row was read.
  skipped_ = true;
  std::string message = "the train data has no \"[generale]\" header, so none of its rows is read";
  if (has_bracket_) {
    message += " (its first header is " + Quoted(Trimmed(first_bracket_.text)) + ")";
    Add(WarningKind::kUnknownHeader, first_bracket_.line, first_bracket_.column, message);
  } else {
    Add(WarningKind::kUnknownHeader, 0, 0, message);
  }
}

void WarningWatch::EndText(bool at_end) {
  // The values of the last rows hold to the end of the grid.
  if (text_ == WarningText::kLine) {
    CloseSpans(gradient_spans_, std::size(gradient_spans_), nullptr, "pendenza");
  } else {
    CloseSpans(speed_spans_, std::size(speed_spans_), nullptr, "velocita");
    CloseSpans(adhesion_spans_, std::size(adhesion_spans_), nullptr, "aderenza");
  }
  // The remaining checks run only when at_end is set, the body was reached and the train data was
  // not skipped.
  if (!at_end || phase_ != Phase::kBody || skipped_) return;
  const std::string_view last = Trimmed(last_token_.text);
  // A last field that did not start a row is a keyword with nothing after it. Comments and headers
  // are left alone.
  if (!last_token_read_as_row_ && !last.empty() && !IsComment(last) &&
      !IsSectionHeader(last)) {
    Add(WarningKind::kAfterEnd, last_token_.line, last_token_.column,
        "the text ends with " + Quoted(last) +
            ": a keyword that is the last field of a text is never read as a row");
  }
  if (text_ != WarningText::kTrain) return;
  // These three checks need every row of the train data, and CheckLineLength also needs the line
  // text's rows, so they run here.
  CheckSlowdownSpeeds();
  CheckSlowdownOverlaps();
  CheckLineLength();
  // The counts include rows whose values were misread, so only a text with no such row at all gets
  // this warning.
  if (speed_rows_ == 0) {
    Add(WarningKind::kEmptyText, 0, 0,
        "the train data has no \"velocita\" row: the speed is 0 over the whole line");
  }
  if (adhesion_rows_ == 0) {
    Add(WarningKind::kEmptyText, 0, 0,
        "the train data has no \"aderenza\" row: the adhesion is 0 over the whole line");
  }
}

// --- Keywords and fields ----------------------------------------------------------------

void WarningWatch::CheckToken(const TextField& tok) {
  // No checks run before the body. In the train data's preamble, the first field holding '[' is
  // kept for WarnNoOpeningHeader.
  if (phase_ == Phase::kPreamble) {
    if (!has_bracket_ && text_ == WarningText::kTrain &&
        tok.text.find('[') != std::string_view::npos) {
      first_bracket_ = tok;
      has_bracket_ = true;
    }
    return;
  }
  const std::string_view text = Trimmed(tok.text);
  NumberField group;
  group.text = text;
  group.line = tok.line;
  group.column = tok.column;
  // joined_ is the previous number field, when the reader marked it joined. A three-digit token
  // one blank after it on the same line means a thousands group became a further field.
  if (has_joined_ && joined_.line == tok.line && LooksLikeThousands(joined_, group)) {
    // "96 900": the row took 96, and 900 is read as the next keyword.
    Add(WarningKind::kSplitNumber, joined_.line, joined_.column,
        "digits separated by blanks in one field, " + Quoted(std::string(joined_.text) + " " +
                                                             std::string(text)) +
            ", are read as the number " + std::string(joined_.text) + " and then " +
            Quoted(text) + " as a further field");
    // Each of the three checks marks the line, so one line gets at most one leftover warning.
    leftover_line_ = tok.line;
  }
  // A joined number is weighed only against the token right after it.
  has_joined_ = false;
  // This needs a pair that CheckNumber marked as split, and a leftover field on the row's own
  // line. row_line_ is 0 once the row has been warned about, which silences these checks.
  if (!tok.first_on_line && tok.line == row_line_ && leftover_line_ != tok.line &&
      !text.empty() && split_pending_ && split_first_.line == tok.line) {
    // "velocita, 96 900, 140": read as two numbers, the thousands leave a field over.
    Add(WarningKind::kSplitNumber, split_first_.line, split_first_.column,
        "digits separated by blanks in one field, " +
            Quoted(std::string(split_first_.text) + " " + std::string(split_second_.text)) +
            ", are read as two numbers, " + std::string(split_first_.text) + " and " +
            std::string(split_second_.text) + ", so " + Quoted(text) +
            " is left over and read as a new row's keyword");
    leftover_line_ = tok.line;
  }
  // Any other field left on the row's line after its values were taken.
  if (!tok.first_on_line && tok.line == row_line_ && leftover_line_ != tok.line &&
      !text.empty()) {
    std::string message = "field left over at the end of a \"" +
                          std::string(last_row_name_ != nullptr ? last_row_name_ : "") +
                          "\" row, read as a new row's keyword: " + Quoted(text);
    // A name or board text with a comma in it: the text ends at the comma.
    if (has_last_text_ && last_text_.line == tok.line && !last_text_.quoted) {
      // The cut text shown is what was stored, trimmed.
      const std::string cut(Trimmed(last_text_.text));
      message += "; the " + std::string(last_text_field_) + " was cut at the comma and stored as " +
                 Quoted(cut) + ": in double quotes a text keeps its commas (\"" + cut + ", " +
                 std::string(text) + "\")";
    }
    Add(WarningKind::kRowSpansLines, tok.line, tok.column, message);
    leftover_line_ = tok.line;
  }
}

// The first part of a comment line cut by a comma was skipped; the field after the comma
// is read as a keyword. Said once the row it makes (or not) is known.
void WarningWatch::CheckAfterSkipped(const TextField& skipped, const TextField& tok) {
  // Kept only when a comment begins its line and the field after the comma is neither empty nor a
  // comment. SayPendingRowNote says it once the row is known.
  if (phase_ == Phase::kPreamble || !skipped.first_on_line) return;
  const std::string_view comment = Trimmed(skipped.text);
  const std::string_view rest = Trimmed(tok.text);
  if (!IsComment(comment) || rest.empty() || IsComment(rest)) return;
  comment_ = skipped;
  comment_rest_ = tok;
}

// A keyword field such as "velocita 9000 90": a word, then numbers after blanks. A curve
// or signal-repetition keyword whose only number is one digit names its class or code
// count that way and is left alone.
bool WarningWatch::HoldsValuesAfterBlanks(std::string_view keyword) {
  const std::string_view text = Trimmed(keyword);
  size_t numbers = 0;
  size_t words = 0;
  size_t i = 0;
  std::string_view last;
  bool number_run = true;  // the words read so far from the end are all numbers
  std::vector<std::string_view> parts;
  // Splits at blanks and tabs, dropping empty words.
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > start) parts.push_back(text.substr(start, i - start));
  }
  // Walks back from the end counting whole numbers; once a word breaks the run, every field before
  // it counts as a word. "velocita 9000 90" gives two numbers and one word, while "90 velocita"
  // gives no numbers.
  for (size_t k = parts.size(); k-- > 0;) {
    if (number_run && IsWholeNumber(parts[k])) {
      ++numbers;
      last = parts[k];
    } else {
      number_run = false;
      ++words;
    }
  }
  // Both a word and trailing numbers are needed: a lone keyword, or a field of numbers only, does
  // not count.
  if (numbers == 0 || words == 0) return false;
  const Folded f(text);
  if (numbers == 1 && last.size() == 1 && (f.Has("curva") || f.Has("ripetizione"))) return false;
  return true;
}

void WarningWatch::SayPendingRowNote(const TextField* first_field) {
  // pending_row_note_ is cleared first, so a row's note is said at most once, whichever call
  // reaches it.
  if (!pending_row_note_) return;
  pending_row_note_ = false;
  row_warned_ = true;  // one word about the row's shape is enough
  const std::string row(RowName());
  // elsewhere means the row's first value comes from a line after the keyword's, and that line is
  // named in the message.
  const bool elsewhere = first_field != nullptr && first_field->line != keyword_.line;
  if (row_from_comment_) {
    std::string message = "a comment cannot hold a comma: only " + Quoted(Trimmed(comment_.text)) +
                          " is skipped as a comment, and the rest of the line, " +
                          Quoted(Trimmed(comment_rest_.text)) + ", ";
    // No fields means the rest was read as an unknown keyword; otherwise it became a row of the
    // named kind.
    if (row_fields_ == 0)
      message += "is read as a keyword and ignored";
    else if (elsewhere)
      message += "is read as a \"" + row + "\" row that takes its fields from line " +
                 std::to_string(first_field->line) + " on";
    else
      message += "is read as a \"" + row + "\" row";
    Add(WarningKind::kCommentComma, comment_.line, comment_.column, message);
    return;
  }
  if (row_fields_ == 0) return;  // no keyword: the row is unknown, said as such
  const std::string_view text = Trimmed(keyword_.text);
  // blank stops at the first blank or tab, so the keyword shown is the field's first word.
  size_t blank = 0;
  while (blank < text.size() && text[blank] != ' ' && text[blank] != '\t') ++blank;
  std::string message = "no comma after the keyword " + Quoted(text.substr(0, blank)) +
                        ": the whole field " + Quoted(text) +
                        " is read as the keyword, so the \"" + row +
                        "\" row takes its values from the fields after it";
  if (elsewhere) message += ", from line " + std::to_string(first_field->line) + " on";
  message += "; put a comma after " + Quoted(text.substr(0, blank));
  // The column points at the blank after that word, where the comma belongs. The clamp keeps the
  // offset within an int.
  const int offset = static_cast<int>(std::min<size_t>(blank, 1000000));
  Add(WarningKind::kMissingComma, keyword_.line, keyword_.column + offset, message);
}

bool WarningWatch::CheckSwallowedRow(std::string_view text, int line, int column,
                                     std::string_view field) {
  const std::string_view word = Trimmed(text);
  if (word.empty() || IsComment(word)) return false;
  const Folded f(word);
  // The keyword set is the one for the part being read, so a keyword of another part does not
  // count as a swallowed row.
  const bool own = phase_ == Phase::kGeneral         ? HoldsGeneralKeyword(f)
                   : text_ == WarningText::kTrain    ? HoldsTrainKeyword(f)
                                                     : HoldsLineBodyKeyword(f);
  if (!own) return false;
  // Falls back to the keyword field's own text when the row has no name.
  const std::string row(RowName().empty() ? Trimmed(keyword_.text) : RowName());
  Add(WarningKind::kRowSpansLines, line, column,
      "the row " + Quoted(word) + " of line " + std::to_string(line) +
          " is not read: the \"" + row + "\" row of line " + std::to_string(keyword_.line) +
          " has too few fields on its own line and takes " + Quoted(word) + " as its " +
          std::string(field) + ", and the rest of line " + std::to_string(line) +
          " is read as further keywords");
  // The row's shape has now been told, so CheckNumber and WatchText add no further spans-lines
  // warning for it.
  row_warned_ = true;
  return true;
}

void WarningWatch::CheckQuoted(const TextField& f) {
  // One view per line after the first; none means the quote closed on its own line.
  const std::vector<std::string_view> lines = LinesTakenIn(f.text);
  if (!lines.empty()) {
    int rows = 0;
    std::string_view first_row;
    for (std::string_view l : lines) {
      // Blank lines count towards last_line but not as taken rows.
      if (Trimmed(l).empty()) continue;
      if (rows++ == 0) first_row = Trimmed(l);
    }
    const int64_t last_line = int64_t{f.line} + static_cast<int64_t>(lines.size());
    std::string message = "the quoted field opened here runs on to line " +
                          std::to_string(last_line) + ", where its closing quote stands";
    if (rows > 0) {
      message += ", and takes in " + std::to_string(rows) + (rows == 1 ? " row" : " rows") +
                 " (the first " + Quoted(first_row) + "), read as part of this field";
    }
    Add(WarningKind::kQuoteSpansLines, f.line, f.column,
        message + "; close the quote on the field's own line");
  }
  // Text after the closing quote is reported separately from the line count, and both can be
  // reported for one field.
  if (!f.after_quote.empty()) {
    Add(WarningKind::kTextAfterQuote, f.after_quote_line, f.after_quote_column,
        Quoted(f.after_quote) + " stands after the closing quote of a quoted field and is "
        "ignored; put it inside the quotes, or after a comma");
  }
}

void WarningWatch::CheckControlCharacters(const TextField& f) {
  for (size_t i = 0; i < f.text.size(); ++i) {
    // Only the field's first control byte is reported, at the line and column PlaceInField finds
    // for it.
    if (!IsStoredControl(f.text[i])) continue;
    const Place at = PlaceInField(f, i);
    Add(WarningKind::kControlCharacter, at.line, at.column,
        ControlName(f.text[i]) + " stands inside the text " +
            Quoted(EscapeControls(Trimmed(f.text))) +
            " and is stored in it as it is; write blanks instead");
    return;  // one word about a field is enough
  }
}

void WarningWatch::NoteChainageRow(const TextField& keyword, int word, const NumberField& start) {
  // Only indexes 0 to 2 are kept. A row whose values were misread leaves its reference unseen.
  if (ValuesMisread() || word < 0 || word > 2) return;
  chainage_[word] = {true, start.value, keyword.line, keyword.column};
}

// The references are put in order by decreasing start; a largest start that two of them
// share leaves no order, and all three are written as 0.
void WarningWatch::CheckChainageOrder() {
  static constexpr const char* kWords[] = {"tre", "due", "uno"};
  // A sum of 0, as when all three starts are 0, leaves nothing to order.
  const int64_t sum = int64_t{chainage_[0].inizio} + chainage_[1].inizio + chainage_[2].inizio;
  if (sum == 0) return;
  // For example, starts 5000, 5000 and 2000: the largest, 5000, is shared by two, so all three are
  // cleared.
  const int32_t largest = std::max({chainage_[0].inizio, chainage_[1].inizio, chainage_[2].inizio});
  int sharing = 0;
  for (const ChainageRowRead& r : chainage_) sharing += r.inizio == largest ? 1 : 0;
  if (sharing < 2) return;
  std::string names;
  // Index i is named kWords[i]. Walking down from 2 lists the names in the reverse of kWords's
  // order, and a reference with no row shows start 0.
  for (int i = 2; i >= 0; --i) {
    if (chainage_[i].inizio != largest) continue;
    if (!names.empty()) names += " and ";
    names += std::string("\"") + kWords[i] + "\"" +
             (chainage_[i].seen ? " (line " + std::to_string(chainage_[i].line) + ")"
                                : std::string(" (no row, start 0)"));
  }
  const std::string message =
      "chainage references " + names + " share the largest start, " + Metres(largest) +
      ": the references are put in order by decreasing start, which leaves these without an "
      "order, so all three references are written as 0; give each reference a start of its own";
  bool said = false;
  // The warning is filed at each given reference that shares the largest start.
  for (int i = 2; i >= 0; --i) {
    if (!chainage_[i].seen || chainage_[i].inizio != largest) continue;
    Add(WarningKind::kChainageCleared, chainage_[i].line, chainage_[i].column, message);
    said = true;
  }
  if (said) return;
  // The largest start is shared only by references no row gives: the rows given are
  // cleared all the same.
  for (int i = 2; i >= 0; --i)
    if (chainage_[i].seen)
      Add(WarningKind::kChainageCleared, chainage_[i].line, chainage_[i].column, message);
}

void WarningWatch::CheckRow() {
  const std::string_view text = Trimmed(keyword_.text);
  // A pending note is said before anything else. A row made from a comment's remainder with no
  // fields has then been fully described.
  if (pending_row_note_) {
    const bool from_comment = row_from_comment_;
    SayPendingRowNote(nullptr);
    if (from_comment && row_fields_ == 0) return;
  }
  // No fields: a header changes the section name used in later messages, and anything else is
  // unrecognised.
  if (row_fields_ == 0) {
    if (IsSectionHeader(text))
      section_ = std::string(text.substr(0, 40));
    else
      WarnUnrecognised(keyword_);
    return;
  }
  // A header or comment that still took fields became a row; a header also changes the section
  // name.
  if (IsSectionHeader(text)) {
    Add(WarningKind::kHeaderIsRow, keyword_.line, keyword_.column,
        "header " + Quoted(text) + " holds a keyword and is read as a \"" +
            std::string(RowName()) + "\" row, taking the fields after it as its values");
    section_ = std::string(text.substr(0, 40));
  } else if (IsComment(text)) {
    Add(WarningKind::kCommentAsKeyword, keyword_.line, keyword_.column,
        "comment " + Quoted(text) + " follows " +
            (phase_ == Phase::kGeneral ? "ten comments" : "two comments") +
            " in a row and is read as a \"" + std::string(RowName()) + "\" row");
  }
  // row_line_ arms CheckToken's leftover checks for this row's line, unless the row was already
  // warned about. last_row_name_ names the row in those messages.
  row_line_ = row_warned_ ? 0 : keyword_.line;
  last_row_name_ = row_name_;
}

void WarningWatch::WarnUnrecognised(const TextField& keyword) {
  const std::string_view text = Trimmed(keyword.text);
  // Only a field that starts its line is reported as a row keyword; blanks and comments are not.
  if (!keyword.first_on_line || text.empty() || IsComment(text)) return;
  const Folded f(text);
  if (!plan_ && f.Has("curva")) return;  // without the plan, curve rows are dropped
  const bool general = phase_ == Phase::kGeneral;
  const bool train = text_ == WarningText::kTrain;
  const bool own = general ? HoldsGeneralKeyword(f) : train ? HoldsTrainKeyword(f) : HoldsLineBodyKeyword(f);
  const char* belongs = nullptr;
  if (!own) {
    // The tests run in this order and a later match overrides an earlier one. A keyword met in the
    // line body that is in both the general and train lists is therefore said to belong to the
    // train data.
    if (!general && !train && HoldsGeneralKeyword(f)) belongs = "the line description's [generale] section";
    if (general && HoldsLineBodyKeyword(f)) belongs = "the line description's body";
    if (train && (HoldsGeneralKeyword(f) || HoldsLineBodyKeyword(f))) belongs = "the line description";
    if (!train && HoldsTrainKeyword(f)) belongs = "the train data";
  }
  if (belongs != nullptr) {
    Add(WarningKind::kMisplacedRow, keyword.line, keyword.column,
        Quoted(text) + " is a row of " + belongs + ", ignored in " + section_);
  } else {
    std::string message = "row not recognised in " + section_ + ", ignored: " + Quoted(text);
    // When no other part claims the keyword, the nearest keyword of the current part may be
    // suggested.
    const std::string_view nearest =
        NearestKeyword(text, general ? std::span<const std::string_view>(kGeneralKeywords)
                             : train ? std::span<const std::string_view>(kTrainKeywords)
                                     : std::span<const std::string_view>(kLineBodyKeywords));
    if (!nearest.empty()) message += "; did you mean `" + std::string(nearest) + "`?";
    Add(WarningKind::kUnknownRow, keyword.line, keyword.column, message);
  }
}

void WarningWatch::CheckNumber(const NumberField& f, std::string_view row,
                               std::string_view field) {
  // The first number settles a pending note, placed at that number.
  if (pending_row_note_) {
    TextField at;
    at.line = f.line;
    at.column = f.column;
    SayPendingRowNote(&at);
  }
  // Blank-separated numbers are a form of the format; a thousands separator is only told
  // apart by what it does to the row, known at the row's end.
  if (has_joined_ && joined_.line == f.line && !split_pending_ && !row_warned_ &&
      LooksLikeThousands(joined_, f)) {
    // Only the first suspect pair of a row is kept, and none once the row has been warned about.
    // CheckToken reports it when a leftover field shows that the number really split.
    split_pending_ = true;
    split_first_ = joined_;
    split_second_ = f;
  }
  joined_ = f;
  // has_joined_ follows the reader's joined flag on the newest number, for CheckToken and the next
  // CheckNumber.
  has_joined_ = f.joined;
  // A number that starts a later line may be the next row's keyword, tested on the whole field
  // from f.whole.
  if (f.line != keyword_.line && f.first_on_line &&
      CheckSwallowedRow(f.whole, f.line, f.column, field))
    return;
  if (row_warned_) return;
  // The row ran out of fields on its own line and took this one from a later line; this is said
  // once per row.
  if (f.line != keyword_.line) {
    Add(WarningKind::kRowSpansLines, f.line, f.column,
        "the \"" + std::string(row) + "\" row of line " + std::to_string(keyword_.line) +
            " has too few fields there: its " + std::string(field) + " is taken from line " +
            std::to_string(f.line) + ", " + Quoted(f.text));
    row_warned_ = true;
    return;
  }
  // A non-numeric, non-empty field reads 0. Decimals, and clock times typed with colons, get a
  // hint on how to write them.
  if (!f.numeric && !f.text.empty()) {
    std::string message = FieldInWords(row, field) + ": " + Quoted(f.text) +
                          " is not a whole number and reads 0";
    if (IsDecimal(f.text)) {
      message += IsPositionField(field) ? "; positions are whole metres"
                                        : "; the field holds whole numbers only";
    } else if (IsTimeField(field) && f.text.find(':') != std::string_view::npos) {
      message += "; times are written `" + TimeAsFields(f.text) +
                 "`: hours, minutes and seconds, each a field of its own";
    }
    Add(WarningKind::kNotANumber, f.line, f.column, message);
  }
}

void WarningWatch::WatchText(const TextField& f, std::string_view field) {
  last_text_ = f;
  last_text_field_ = field;
  has_last_text_ = true;
  ++row_fields_;
  // A text field breaks any thousands pair in progress.
  has_joined_ = false;
  SayPendingRowNote(&f);
  // The quote and control checks run on every text field, even in a row already warned about.
  if (f.quoted) CheckQuoted(f);
  CheckControlCharacters(f);
  if (f.line != keyword_.line && f.first_on_line && !f.quoted &&
      CheckSwallowedRow(f.text, f.line, f.column, field))
    return;
  // Otherwise, a text taken from a later line is reported once per row, as for numbers.
  if (row_warned_ || f.line == keyword_.line) return;
  Add(WarningKind::kRowSpansLines, f.line, f.column,
      "the row of line " + std::to_string(keyword_.line) +
          " has too few fields there: its text is taken from line " + std::to_string(f.line));
  row_warned_ = true;
}

// --- Checks shared by the rows --------------------------------------------------------

void WarningWatch::OpenSpanWarning(OpenSpan& span, WarningKind kind, const NumberField& at,
                                   std::string message) {
  // Holds a warning whose extent is known only when the next row of its kind, or the text's end,
  // closes it.
  span = {true, kind, at.line, at.column, std::move(message)};
}

void WarningWatch::CloseSpans(OpenSpan* spans, size_t count, const NumberField* next,
                              std::string_view row) {
  for (size_t i = 0; i < count; ++i) {
    OpenSpan& s = spans[i];
    if (!s.open) continue;
    s.open = false;
    // With no next row, the span runs to the grid's end: the line length plus the run-out.
    const std::string to =
        next != nullptr
            ? " to " + Metres(next->value) + ", where the \"" + std::string(row) +
                  "\" row of line " + std::to_string(next->line) + " begins"
            : " to the end of the grid, " + Metres(int64_t{line_length_} + kRunOutMetres);
    Add(s.kind, s.line, s.column, s.message + to);
  }
}

void WarningWatch::WarnStepFalling(const LastPosition& last, const NumberField& p,
                                   std::string_view row, OpenSpan& span) {
  // The fill moves forwards only: the row before keeps the one cell it begins, and this
  // row's value holds from the cell after it.
  const int64_t kept = CellAt(last.posizione) * kCellMetres;
  // The warning stays open until the next row of this kind, which CloseSpans adds as its end.
  OpenSpanWarning(
      span, WarningKind::kPositionNotRising, p,
      "\"" + std::string(row) + "\" row at " + Metres(p.value) + " comes after one at " +
          Metres(last.posizione) + " (line " + std::to_string(last.line) +
          "): the cells are filled forwards only, so the row of line " + std::to_string(last.line) +
          " keeps one cell, " + Metres(kept) + " to " + Metres(kept + kCellMetres) +
          ", and this row's value holds from " + Metres(kept + kCellMetres));
}

void WarningWatch::WarnFalling(const LastPosition& last, const NumberField& p,
                               std::string_view row) {
  // Rows that do not fill spans are warned at once, with no span.
  Add(WarningKind::kPositionNotRising, p.line, p.column,
      "\"" + std::string(row) + "\" row at " + Metres(p.value) + " comes after one at " +
          Metres(last.posizione) + " (line " + std::to_string(last.line) +
          "): rows of this kind are read in rising order of position");
}

void WarningWatch::WarnRoundedInto(const NumberField& p, int64_t cell, std::string_view row) {
  Add(WarningKind::kRoundedPosition, p.line, p.column,
      "position " + Metres(p.value) + " of a \"" + std::string(row) +
          "\" row is not a multiple of 50: it is rounded into cell " + std::to_string(cell) +
          " (" + Metres(cell * kCell) + ")");
}

void WarningWatch::WarnRoundedItemAt(const NumberField& p, int64_t cell, std::string_view row) {
  // The first item rounded into a cell is remembered. A later one in that cell warns only when its
  // position differs, so one position given twice is not reported here.
  auto [it, added] = rounded_items_.try_emplace(cell, RoundedItem{row, p.value, p.line});
  if (added || it->second.posizione == p.value) return;
  Add(WarningKind::kCellCollisionRisk, p.line, p.column,
      "\"" + std::string(row) + "\" at " + Metres(p.value) + " is rounded into cell " +
          std::to_string(cell) + ", as is the \"" + std::string(it->second.row) + "\" at " +
          Metres(it->second.posizione) + " (line " + std::to_string(it->second.line) +
          "): one cell holds one item");
}

void WarningWatch::WarnWraps(const NumberField& at, int64_t value, std::string_view what,
                             int bits) {
  if (bits == 16) {
    // Wraps the way the stored field does: 40000 is kept as -25536.
    const int16_t kept = static_cast<int16_t>(static_cast<uint16_t>(value));
    Add(WarningKind::kValueWraps, at.line, at.column,
        std::string(what) + " " + std::to_string(value) +
            " does not fit the 16-bit field it is stored in (-32768 to 32767): it is kept as " +
            std::to_string(kept));
    return;
  }
  // The byte keeps the low eight bits: 300 is kept as 44, and -1 as 255.
  const uint8_t kept = static_cast<uint8_t>(value);
  Add(WarningKind::kValueWraps, at.line, at.column,
      std::string(what) + " " + std::to_string(value) +
          " does not fit the byte it is stored in (0 to 255): it is kept as " +
          std::to_string(kept));
}

// --- Rows ---------------------------------------------------------------------------------

void WarningWatch::CheckGradientRow(const NumberField (&v)[2]) {
  // Spans are closed before the misread check, so any open span ends at this row even when this
  // row's own values are unusable.
  CloseSpans(gradient_spans_, std::size(gradient_spans_), &v[0], "pendenza");
  if (ValuesMisread()) return;
  CheckStepRising(gradient_, v[0], "pendenza", gradient_spans_[0]);
  CheckRounded(v[0], RoundHalfEven(v[0].value, kCell), "pendenza");
  // The stored byte is the gradient plus kCellGradientLevel, so that sum, not the gradient, must
  // fit.
  CheckFits8(v[1], int64_t{v[1].value} + kCellGradientLevel, "gradient + 100 =");
}

void WarningWatch::CheckCurveRow(const NumberField (&v)[2], const TrackPlan& plan) {
  if (ValuesMisread()) return;
  const int64_t start = v[0].value;
  const int64_t end = start + v[1].value;
  const int64_t next = plan.next();
  constexpr int64_t kFirstComputed = 2;  // points 0 and 1 are set when the plan starts
  // Points up to next - 1 are computed. A curve starting at or after that point loses nothing, and
  // neither does any curve while only the first two points exist.
  if (next <= start + 1 || next <= kFirstComputed) return;
  std::string message = "curve from " + Metres(start) + " to " + Metres(end) +
                        " starts behind the plan already computed up to " + Metres(next - 1);
  // For example, start 1000, length 300 and next 1201: the plan is computed up to 1200, so the
  // first 200 m are ignored. With next above 1300, the whole curve is ignored.
  if (next > end)
    message += ": the whole curve is ignored";
  else
    message += ": its first " + Metres(next - 1 - start) + " are ignored";
  Add(WarningKind::kCurveDropped, v[0].line, v[0].column, message + "; give curves in rising order");
}

void WarningWatch::CheckMontagnaRow(const NumberField (&v)[3]) {
  if (ValuesMisread()) return;
  CheckRounded(v[0], RoundHalfEven(v[0].value, kCell), "montagna");
  // fine is checked one cell back, because the span stops at the cell before fine's.
  CheckRounded(v[1], RoundHalfEven(int64_t{v[1].value} - kCell, kCell), "montagna");
  // A type above 10 is checked less 10 against a byte, so 14 is checked as 4.
  const int64_t tipo = v[2].value > 10 ? int64_t{v[2].value} - 10 : v[2].value;
  CheckFits8(v[2], tipo, "span type");
  // The span covers the cells from inizio's up to the one before fine's.
  if (CellAt(int64_t{v[1].value} - kCell) < CellAt(v[0].value)) {
    Add(WarningKind::kReversedSpan, v[1].line, v[1].column,
        "montagna span from " + Metres(v[0].value) + " (inizio) to " + Metres(v[1].value) +
            " (fine): its end does not come after its start, so it marks no cell; give inizio "
            "first and fine after it");
  }
}

void WarningWatch::CheckSpeedBoardsRow(const NumberField (&v)[9]) {
  if (ValuesMisread()) return;
  NotePosition(v[0], "indicatori_vmax");
  const int64_t cell = ItemCellOf(v[0].value);
  CheckRounded(v[0], cell, "indicatori_vmax");
  CheckItemPosition(v[0], cell, "indicatori_vmax");
  // These six fields are speeds, stored in steps of kSpeedStep.
  for (int i : {1, 2, 3, 5, 6, 7}) {
    if (v[i].value % kSpeedStep != 0) {
      Add(WarningKind::kRoundedSpeed, v[i].line, v[i].column,
          "board speed " + std::to_string(v[i].value) +
              " km/h is not a multiple of 5: it is stored in steps of 5 km/h, rounded");
    }
  }
  for (int i = 1; i <= 3; ++i) {
    // Each of the three codes joins v[i] times 100 with v[i + 4], rounded to a step, into 16 bits.
    // The stripe code joins v[4] times 10 with v[8].
    CheckFits16(v[i],
                RoundHalfEven(int64_t{v[i + 4].value} + int64_t{v[i].value} * 100, kSpeedStep),
                "speed code");
  }
  CheckFits16(v[4], int64_t{v[4].value} * 10 + v[8].value, "stripe code");
}

void WarningWatch::CheckBoardRow(const NumberField& p) {
  if (ValuesMisread()) return;
  NotePosition(p, "cartello_indicatore");
  const int64_t cell = ItemCellOf(p.value);
  CheckRounded(p, cell, "cartello_indicatore");
  CheckItemPosition(p, cell, "cartello_indicatore");
}

void WarningWatch::CheckSpeedRow(const NumberField (&v)[2]) {
  // Counted, and spans closed, before the misread check, so EndText's no-velocita warning sees
  // every row.
  ++speed_rows_;
  CloseSpans(speed_spans_, std::size(speed_spans_), &v[0], "velocita");
  if (ValuesMisread()) return;
  CheckPlausibleSpeed(v[1], v[0].value, "speed limit");
  CheckStepRising(speed_, v[0], "velocita", speed_spans_[0]);
  CheckRounded(v[0], RoundHalfEven(v[0].value, kCell), "velocita");
  // The stored speed is the step count times the step. Only values an int32 holds go into limits_
  // for CheckSlowdownSpeeds.
  const int64_t stored = RoundHalfEven(v[1].value, kSpeedStep) * kSpeedStep;
  if (stored >= 0 && stored <= INT32_MAX)
    limits_.push_back({v[0].value, static_cast<int32_t>(stored), v[0].line});
  // A speed that rounds to 0 before the line's end opens a span. The next velocita row closes it,
  // so the message can say how far 0 km/h holds.
  if (stored == 0 && v[0].value < line_length_) {
    OpenSpanWarning(speed_spans_[1], WarningKind::kZeroSpeedLimit, v[1],
                    "speed limit " + std::to_string(v[1].value) +
                        " km/h is stored as 0 km/h: no train can run on within the line (" +
                        Metres(line_length_) + " long); 0 km/h is in force from " +
                        Metres(v[0].value));
  }
  if (v[1].value % kSpeedStep != 0) {
    Add(WarningKind::kRoundedSpeed, v[1].line, v[1].column,
        "speed " + std::to_string(v[1].value) + " km/h is not a multiple of 5: it is stored as " +
            std::to_string(RoundHalfEven(v[1].value, kSpeedStep) * kSpeedStep) + " km/h");
  }
}

void WarningWatch::CheckAdhesionRow(const NumberField (&v)[2]) {
  ++adhesion_rows_;
  CloseSpans(adhesion_spans_, std::size(adhesion_spans_), &v[0], "aderenza");
  if (ValuesMisread()) return;
  CheckStepRising(adhesion_, v[0], "aderenza", adhesion_spans_[0]);
  CheckRounded(v[0], RoundHalfEven(v[0].value, kCell), "aderenza");
  CheckFits8(v[1], v[1].value, "adhesion");
}

void WarningWatch::CheckSignalRow(const NumberField (&v)[11]) {
  if (ValuesMisread()) return;
  NotePosition(v[0], "segnale");
  const int64_t cell = ItemCellOf(v[0].value);
  // Signals must rise along the line one after another. Fill rows go through CheckStepRising
  // instead.
  CheckRising(signal_, v[0], "segnale");
  CheckPastLineEnd(v[0], "signal");
  CheckRounded(v[0], cell, "segnale");
  CheckItemPosition(v[0], cell, "segnale");
  // s1..s3 with d1..d3, and rapp with the aspect sx * 3 + dx: each pair makes one field.
  for (int i = 0; i < 3; ++i)
    CheckFits16(v[2 + i], int64_t{v[2 + i].value} * 10 + v[7 + i].value, "signal code");
  CheckFits16(v[5], int64_t{v[5].value} * 10 + int64_t{v[1].value} * 3 + v[6].value, "signal code");
  int64_t tempo = v[10].value;
  // A time from 1 to 100 is checked as 101, and the time is checked only when sx is 2.
  if (tempo >= 1 && tempo <= 100) tempo = 101;
  if (v[1].value == 2) CheckFits8(v[10], tempo, "signal time");
}

void WarningWatch::CheckSlowdownRow(const NumberField (&v)[6]) {
  if (ValuesMisread()) return;
  CheckPlausibleSpeed(v[1], v[0].value, "slowdown speed");
  NotePosition(v[0], "rallentamento");
  CheckSlowdownSpan(v);
  const int64_t cell = ItemCellOf(v[0].value);
  CheckRounded(v[0], cell, "rallentamento");
  CheckItemPosition(v[0], cell, "rallentamento");
  CheckFits16(v[1], v[1].value, "slowdown speed");
  // Only slowdowns with a positive speed are kept for CheckSlowdownSpeeds; CheckSlowdownSpan warns
  // about the others.
  if (v[1].value > 0) slowdowns_.push_back({v[0].value, v[1]});
  CheckFits16(v[3], v[3].value, "f_tt");
  CheckFits16(v[5], v[5].value, "second speed");
}

void WarningWatch::CheckAbbattimentoRow(const NumberField (&v)[2]) {
  if (ValuesMisread()) return;
  NotePosition(v[0], "abbattimento");
  // Here the cell is the position rounded in kCell steps, as for the fill rows.
  const int64_t cell = RoundHalfEven(v[0].value, kCell);
  CheckRounded(v[0], cell, "abbattimento");
  CheckItemPosition(v[0], cell, "abbattimento");
  if (v[1].value > 0) CheckFits16(v[1], v[1].value, "abbattimento value");
}

void WarningWatch::CheckStationRow(const NumberField& p) {
  if (ValuesMisread()) return;
  NotePosition(p, "stazione");
  CheckRising(station_, p, "stazione");
  CheckPastLineEnd(p, "station");
}

void WarningWatch::CheckPastLineEnd(const NumberField& p, std::string_view what) {
  // A position equal to the line length is still on the line.
  if (p.value <= line_length_) return;
  Add(WarningKind::kPastLineEnd, p.line, p.column,
      std::string(what) + " at " + Metres(p.value) + " stands past the end of the line at " +
          Metres(line_length_) + ", in the run-out of " + Metres(kRunOutMetres) +
          " the grid adds after it");
}

void WarningWatch::CheckPlausibleSpeed(const NumberField& kmh, int32_t posizione,
                                       std::string_view what) {
  // A speed at or below kFastestTrainKmh passes as plausible.
  if (kmh.value <= kFastestTrainKmh) return;
  Add(WarningKind::kImplausibleSpeed, kmh.line, kmh.column,
      std::string(what) + " " + std::to_string(kmh.value) + " km/h at " + Metres(posizione) +
          " is above " + std::to_string(kFastestTrainKmh) +
          " km/h, faster than any train runs: is a number split by a blank?");
}

// A slowdown's own span: a speed that stops the train, a length that covers no track, an
// end past the line's end.
void WarningWatch::CheckSlowdownSpan(const NumberField (&v)[6]) {
  const NumberField& x = v[0];
  const NumberField& kmh = v[1];
  const NumberField& l = v[2];
  if (kmh.value <= 0) {
    Add(WarningKind::kZeroSpeedSlowdown, kmh.line, kmh.column,
        "slowdown at " + Metres(x.value) + " has a speed of " + std::to_string(kmh.value) +
            " km/h: no train can pass it, and no station after it can be reached");
  }
  // A length of 0 or less is warned about and goes no further: the row enters neither the overlap
  // check nor the past-end check.
  if (l.value <= 0) {
    Add(WarningKind::kSlowdownWithoutLength, l.line, l.column,
        "slowdown at " + Metres(x.value) + " has a length of " + Metres(l.value) +
            ": it covers no track, and its end is put at " + Metres(int64_t{x.value} + l.value));
    return;
  }
  // Widened to 64 bits so start plus length cannot overflow.
  const int64_t end = int64_t{x.value} + l.value;
  slowdown_spans_.push_back({x.value, end, x.line, x.column});
  if (end > line_length_) {
    Add(WarningKind::kPastLineEnd, l.line, l.column,
        "slowdown from " + Metres(x.value) + " ends at " + Metres(end) +
            ", past the end of the line at " + Metres(line_length_) + ", in the run-out of " +
            Metres(kRunOutMetres) + " the grid adds after it");
  }
}

// Once the train data is read: two slowdowns whose spans [x, x + l) intersect, said at
// the one that starts later (of two with one start, the later row).
void WarningWatch::CheckSlowdownOverlaps() {
  // The sort is stable, so two spans with one start stay in text order and the later row gets the
  // warning.
  std::stable_sort(slowdown_spans_.begin(), slowdown_spans_.end(),
                   [](const SlowdownSpan& a, const SlowdownSpan& b) { return a.start < b.start; });
  const SlowdownSpan* reaching = nullptr;  // of the spans before, the one that ends last
  for (const SlowdownSpan& s : slowdown_spans_) {
    // reaching is the span that ends farthest so far, not the one just before. With [0, 1000),
    // [100, 200) and [500, 600), the third is reported against the first. Spans that only touch do
    // not overlap.
    if (reaching != nullptr && s.start < reaching->end) {
      Add(WarningKind::kOverlappingSlowdowns, s.line, s.column,
          "slowdown over " + Metres(s.start) + " to " + Metres(s.end) +
              " overlaps the slowdown of line " + std::to_string(reaching->line) + " over " +
              Metres(reaching->start) + " to " + Metres(reaching->end) +
              ": each one's start and end marks cut the other short");
    }
    if (reaching == nullptr || s.end > reaching->end) reaching = &s;
  }
}

// Once both texts are read: a line length of 0, or one short of the farthest row.
void WarningWatch::CheckLineLength() {
  if (!has_length_field_ || length_field_.value <= 0) return;  // said when read
  const WarningText text = text_;
  // The warning belongs to the line text, where the length field stands, so text_ is switched for
  // Add and restored after.
  text_ = WarningText::kLine;
  const NumberField& f = length_field_;
  // Only a row past the length warns; a row exactly at it does not.
  if (farthest_.seen && farthest_.posizione > f.value) {
    Add(WarningKind::kLineLengthShort, f.line, f.column,
        "the line length " + Metres(f.value) + " is shorter than the \"" +
            std::string(farthest_.row) + "\" row at " + Metres(farthest_.posizione) + " (line " +
            std::to_string(farthest_.line) + " of the " +
            (farthest_.text == WarningText::kLine ? "line" : "train") +
            " text): the rows past it stand in the run-out");
  }
  text_ = text;
}

void WarningWatch::WarnNoLine() {
  Add(WarningKind::kLineLengthShort, length_field_.line, length_field_.column,
      "the line length is 0 m: there is no line, only the run-out of " + Metres(kRunOutMetres) +
          " the grid adds after it");
}

void WarningWatch::CheckTimeFields(const NumberField (&t)[3], std::string_view what) {
  static constexpr const char* kUnit[] = {"hour", "minute", "second"};
  static constexpr int32_t kLimit[] = {24, 60, 60};
  for (int i = 0; i < 3; ++i) {
    // Hours run 0 to 23, and minutes and seconds 0 to 59. The first field out of range is
    // reported, with the whole time as it is summed.
    if (t[i].value >= 0 && t[i].value < kLimit[i]) continue;
    Add(WarningKind::kImpossibleTime, t[i].line, t[i].column,
        std::string(kUnit[i]) + " " + std::to_string(t[i].value) + " of " + std::string(what) +
            " is not a time of day (" + kUnit[i] + "s run 0 to " + std::to_string(kLimit[i] - 1) +
            "): it is added up as " + std::to_string(t[0].value) + " h " +
            std::to_string(t[1].value) + " min " + std::to_string(t[2].value) + " s");
    return;  // one word about a time is enough
  }
}

void WarningWatch::CheckClockRow(const NumberField (&t)[3]) {
  if (ValuesMisread()) return;
  CheckTimeFields(t, "the clock (orologio)");
}

void WarningWatch::CheckStationTime(const NumberField& p, const NumberField (&t)[3]) {
  if (ValuesMisread()) return;
  if (t[0].value == 0 && t[1].value == 0 && t[2].value == 0) return;  // no scheduled time
  CheckTimeFields(t, "a station's scheduled time");
  // Seconds since midnight. The test below calls the timetable backwards only when this station
  // stands further on and is earlier by less than half a day. 23:50 followed by 00:10 drops 85200
  // s, which is taken as passing midnight.
  const int64_t seconds = int64_t{t[0].value} * 3600 + int64_t{t[1].value} * 60 + t[2].value;
  // Stations stand in rising order; one behind the one before is its own fault.
  if (last_timed_.seen && p.value > last_timed_.posizione && seconds < last_timed_.seconds &&
      last_timed_.seconds - seconds < kMidnightJump) {
    Add(WarningKind::kImpossibleTime, t[0].line, t[0].column,
        "the station at " + Metres(p.value) + " is scheduled at " + Clock(seconds) +
            ", before the station at " + Metres(last_timed_.posizione) + " (line " +
            std::to_string(last_timed_.line) + ") scheduled at " + Clock(last_timed_.seconds) +
            ": the timetable runs backwards along the line");
  }
  // Every timed station becomes the one compared next, whether it was warned about or not.
  last_timed_ = {true, seconds, p.value, p.line};
}

// Once the train data is read: every slowdown against the speed limit in force where it
// starts, from the velocita row of the highest position at or before it.
void WarningWatch::CheckSlowdownSpeeds() {
  if (slowdowns_.empty()) return;
  // By position, rows of one position in text order: the last of them is in force.
  std::stable_sort(limits_.begin(), limits_.end(), [](const SpeedLimit& a, const SpeedLimit& b) {
    return a.posizione < b.posizione;
  });
  for (const Slowdown& s : slowdowns_) {
    // upper_bound finds the first limit past the slowdown's position. The one before it is the
    // last row at or before that position, and thanks to the stable sort, the last in text order
    // among rows at one position.
    auto after = std::upper_bound(
        limits_.begin(), limits_.end(), s.posizione,
        [](int32_t p, const SpeedLimit& l) { return p < l.posizione; });
    if (after == limits_.begin()) continue;
    const SpeedLimit* in_force = &*(after - 1);
    // With no velocita row at or before the slowdown, or a limit of 0, there is nothing to
    // compare.
    if (in_force->kmh == 0 || s.v.value <= in_force->kmh) continue;
    Add(WarningKind::kSlowdownAboveLimit, s.v.line, s.v.column,
        "slowdown speed " + std::to_string(s.v.value) + " km/h at " + Metres(s.posizione) +
            " is above the speed limit of " + std::to_string(in_force->kmh) +
            " km/h in force there (the \"velocita\" row of line " +
            std::to_string(in_force->line) + "): it slows nothing");
  }
}

}  // namespace percorso
