/*
 * Cuts a byte view into text and numeric fields, using a cursor that also tracks the current line
 * and where it starts, so that each field records its 1-based line and byte column. ReadText and
 * ReadNumber each skip blanks, note the field's place, scan to its end with a byte-class table,
 * and then ConsumeFieldEnd takes one comma or line end, counting the line. A quoted text may span
 * lines, so AdvanceCountingLines keeps the count through it. Numbers go through ParseDecimal and
 * are checked against the range of their width. Failures come back as ReadFailure values, which
 * Message words.
 */
#include "compiler/field_reader.h"

#include <array>
#include <climits>
#include <cstring>

namespace percorso {

namespace {

// Byte classes, looked up once per byte in the scanning loops.
enum : uint8_t {
  // The classes are bits so that one mask can test for a comma or a line end. Class 0 is an
  // ordinary byte.
  kBlank = 1,    // space, tab
  kLineEnd = 2,  // CR, LF
  kComma = 4,
};

constexpr std::array<uint8_t, 256> MakeClasses() {
  std::array<uint8_t, 256> t{};
  t[static_cast<unsigned char>(' ')] = kBlank;
  t[static_cast<unsigned char>('\t')] = kBlank;
  t[static_cast<unsigned char>('\r')] = kLineEnd;
  t[static_cast<unsigned char>('\n')] = kLineEnd;
  t[static_cast<unsigned char>(',')] = kComma;
  return t;
}
constexpr std::array<uint8_t, 256> kClass = MakeClasses();

inline uint8_t ClassOf(char c) { return kClass[static_cast<unsigned char>(c)]; }

struct Range {
  int64_t lo;
  int64_t hi;
};

// kInt32 leaves the switch to share the final return.
constexpr Range RangeOf(NumberWidth w) {
  switch (w) {
    case NumberWidth::kInt16:
      return {INT16_MIN, INT16_MAX};
    case NumberWidth::kByte:
      return {0, 255};
    case NumberWidth::kInt32:
      break;
  }
  return {INT32_MIN, INT32_MAX};
}

// Parses a whole field as a signed decimal integer. Returns false when the field is not
// a number (then it reads 0). A number too large for every width sets *too_big.
bool ParseDecimal(std::string_view f, int64_t* value, bool* too_big) {
  size_t i = 0;
  bool negative = false;
  if (i < f.size() && (f[i] == '+' || f[i] == '-')) {
    negative = f[i] == '-';
    ++i;
  }
  // A lone sign or an empty field is not a number. This early return leaves *too_big as the caller
  // set it.
  if (i == f.size()) return false;
  int64_t v = 0;
  *too_big = false;
  for (; i < f.size(); ++i) {
    // The subtraction is unsigned, so bytes below '0' wrap to large values, and one comparison
    // rejects both sides of the digits.
    unsigned d = static_cast<unsigned char>(f[i]) - '0';
    if (d > 9) return false;
    // 2^40 lies far beyond every width, so v * 10 + d never overflows int64. Past it, digits are
    // only flagged: "99999999999999999999" sets too_big and is rejected whatever its sign.
    if (v <= (int64_t{1} << 40))
      v = v * 10 + d;  // beyond that it fits no width anyway
    else
      *too_big = true;
  }
  *value = negative ? -v : v;
  return true;
}

int ClampInt(size_t v) { return v > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(v); }

}  // namespace

std::string_view WidthName(NumberWidth width) {
  switch (width) {
    case NumberWidth::kInt16:
      return "16-bit field (-32768 to 32767)";
    case NumberWidth::kByte:
      return "byte field (0 to 255)";
    case NumberWidth::kInt32:
      break;
  }
  return "32-bit field (-2147483648 to 2147483647)";
}

std::string ReadFailure::Message() const {
  switch (kind) {
    case ReadFailureKind::kPastEnd:
      return "the text ends where a field was expected";
    case ReadFailureKind::kTooWide:
      return "value " + number + " does not fit a " + std::string(WidthName(width));
    case ReadFailureKind::kTextTooLong:
      return "text field of " + std::to_string(length) + " bytes is longer than " +
             std::to_string(kMaxTextField) + " bytes";
    case ReadFailureKind::kUnclosedQuote:
      return "the double quote that opens this field is never closed: it would take in the "
             "rest of the text";
  }
  return "read failure";
}

// The column counts bytes, not characters, and is capped at INT_MAX for a huge line.
int FieldReader::column() const { return ClampInt(pos_ - line_start_ + 1); }

void FieldReader::NewLineAt(size_t next_line_start) {
  // The line count stops at INT_MAX rather than overflow.
  if (line_ < INT_MAX) ++line_;
  line_start_ = next_line_start;
}

void FieldReader::SkipBlanks() {
  while (pos_ < s_.size() && ClassOf(s_[pos_]) == kBlank) ++pos_;
}

// Takes at most one field end; CR LF together end one line.
void FieldReader::ConsumeFieldEnd() {
  if (pos_ >= s_.size()) return;
  char c = s_[pos_];
  if (c == ',') {
    ++pos_;
  } else if (c == '\r') {
    ++pos_;
    if (pos_ < s_.size() && s_[pos_] == '\n') ++pos_;
    NewLineAt(pos_);
  } else if (c == '\n') {
    ++pos_;
    NewLineAt(pos_);
  }
}

void FieldReader::AdvanceCountingLines(size_t end) {
  while (pos_ < end) {
    char c = s_[pos_++];
    if (c == '\r') {
      if (pos_ < end && s_[pos_] == '\n') ++pos_;
      NewLineAt(pos_);
    } else if (c == '\n') {
      NewLineAt(pos_);
    }
  }
}

ReadFailure FieldReader::PastEnd() const {
  ReadFailure f;
  f.kind = ReadFailureKind::kPastEnd;
  f.line = line_;
  f.column = column();
  return f;
}

std::optional<ReadFailure> FieldReader::ReadText(TextField* out) {
  if (AtEnd()) return PastEnd();
  // This is taken before the blanks are skipped, so a field indented by blanks still counts as
  // first on its line.
  out->first_on_line = pos_ == line_start_;
  SkipBlanks();
  out->line = line_;
  out->column = column();
  const size_t n = s_.size();
  std::string_view text;
  out->quoted = pos_ < n && s_[pos_] == '"';
  out->after_quote = {};
  out->after_quote_line = 0;
  out->after_quote_column = 0;
  if (out->quoted) {
    const size_t open = pos_ + 1;
    // Searches the whole rest of the text, across line ends.
    const void* q = std::memchr(s_.data() + open, '"', n - open);
    if (q == nullptr) {
      ReadFailure f;
      f.kind = ReadFailureKind::kUnclosedQuote;
      f.line = out->line;
      f.column = out->column;
      return f;
    }
    const size_t close = static_cast<size_t>(static_cast<const char*>(q) - s_.data());
    text = s_.substr(open, close - open);
    AdvanceCountingLines(close);
    ++pos_;  // the closing quote; what follows it up to the field's end is ignored
    SkipBlanks();
    const size_t rest = pos_;
    out->after_quote_line = line_;
    out->after_quote_column = column();
    while (pos_ < n && (ClassOf(s_[pos_]) & (kComma | kLineEnd)) == 0) ++pos_;
    size_t rest_end = pos_;
    while (rest_end > rest && ClassOf(s_[rest_end - 1]) == kBlank) --rest_end;
    out->after_quote = s_.substr(rest, rest_end - rest);
    ConsumeFieldEnd();
  } else {
    const size_t start = pos_;
    while (pos_ < n && (ClassOf(s_[pos_]) & (kComma | kLineEnd)) == 0) ++pos_;
    text = s_.substr(start, pos_ - start);
    ConsumeFieldEnd();
  }
  // The length is checked after the cursor has moved past the field. A 70000-byte field fails with
  // kTextTooLong and a length of 70000.
  if (text.size() > kMaxTextField) {
    ReadFailure f;
    f.kind = ReadFailureKind::kTextTooLong;
    f.line = out->line;
    f.column = out->column;
    f.length = text.size();
    return f;
  }
  out->text = text;
  return std::nullopt;
}

std::optional<ReadFailure> FieldReader::ReadNumber(NumberWidth width, NumberField* out) {
  if (AtEnd()) return PastEnd();
  out->first_on_line = pos_ == line_start_;
  SkipBlanks();
  out->line = line_;
  out->column = column();
  const size_t start = pos_;
  const size_t n = s_.size();
  while (pos_ < n && ClassOf(s_[pos_]) == 0) ++pos_;
  std::string_view field = s_.substr(start, pos_ - start);
  out->text = field;
  out->whole = field;
  // In "numero vetture, 5", `text` is "numero" and `whole` is "numero vetture".
  if (out->first_on_line) {
    size_t end = pos_;
    while (end < n && (ClassOf(s_[end]) & (kComma | kLineEnd)) == 0) ++end;
    while (end > pos_ && ClassOf(s_[end - 1]) == kBlank) --end;
    out->whole = s_.substr(start, end - start);
  }
  SkipBlanks();
  const size_t after_blanks = pos_;
  ConsumeFieldEnd();
  // Ended at blanks with no comma or line end after them: the next field follows.
  out->joined = pos_ == after_blanks && pos_ < n && pos_ > start + field.size();

  int64_t v = 0;
  bool too_big = false;
  out->numeric = ParseDecimal(field, &v, &too_big);
  // A field that is not a number reads 0 without a failure; callers tell it apart by `numeric`.
  if (!out->numeric) {
    out->value = 0;
    return std::nullopt;
  }
  const Range r = RangeOf(width);
  // "300" read as a byte gives "value 300 does not fit a byte field (0 to 255)".
  if (too_big || v < r.lo || v > r.hi) {
    ReadFailure f;
    f.kind = ReadFailureKind::kTooWide;
    f.line = out->line;
    f.column = out->column;
    f.width = width;
    // Only the first 40 characters of a long number go into the message, followed by "...".
    constexpr size_t kShown = 40;
    f.number =
        field.size() > kShown ? std::string(field.substr(0, kShown)) + "..." : std::string(field);
    return f;
  }
  out->value = static_cast<int32_t>(v);
  return std::nullopt;
}

}  // namespace percorso
