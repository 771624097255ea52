/*
 * Tests the reader that cuts a text into fields, read one at a time as text or as a number of a
 * chosen width. `Transcript` drives a `FieldReader` through a plan of reads and turns each result
 * into a token, so each table case checks a whole sequence of reads in one string. The later tests
 * look at single fields instead: their line and column, what follows a closing quote, the whole
 * field behind a number, the numeric flag and the failure messages. Each read moves its reader
 * forward, so within a test the order of calls follows the order of the fields in the text.
 */
#include "compiler/field_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace percorso {
namespace {

// Reads `bytes` by `plan` (t: text, i: int32, h: int16, b: byte) and writes what came
// out: [text], a number, or !past / !wide / !long / !quote for a failure; " $" once at
// the end.
std::string Transcript(std::string_view bytes, std::string_view plan) {
  FieldReader r(bytes);
  std::string out;
  // Each letter of the plan is one read, and a failure does not stop the loop, so later letters
  // still show what the reader does after a failed read.
  for (char op : plan) {
    if (!out.empty()) out += ' ';
    std::optional<ReadFailure> e;
    if (op == 't') {
      TextField f;
      e = r.ReadText(&f);
      // The brackets make empty fields visible as "[]" and keep trailing blanks visible, as in
      // "[name  ]".
      if (!e) out += "[" + std::string(f.text) + "]";
    } else {
      // Any letter other than 't', 'i' or 'h' reads a byte-wide number, so 'b' is only the letter
      // the cases use.
      NumberWidth w = op == 'i'   ? NumberWidth::kInt32
                      : op == 'h' ? NumberWidth::kInt16
                                  : NumberWidth::kByte;
      NumberField f;
      e = r.ReadNumber(w, &f);
      // A field that is not a number still succeeds and prints its value, which is 0: "12x" gives
      // "0".
      if (!e) out += std::to_string(f.value);
    }
    if (e) {
      // Any failure kind other than the three named here prints as "!long", which is how
      // kTextTooLong shows.
      out += e->kind == ReadFailureKind::kPastEnd         ? "!past"
             : e->kind == ReadFailureKind::kTooWide       ? "!wide"
             : e->kind == ReadFailureKind::kUnclosedQuote ? "!quote"
                                                          : "!long";
    }
  }
  // " $" is added only if the reader is at the end after the whole plan. "[x] !quote" has no " $",
  // so an unclosed quote leaves the reader short of the end, while "!past $" shows that reading
  // past the end leaves it there.
  if (r.AtEnd()) out += " $";
  return out;
}

struct Case {
  const char* what;
  std::string bytes;
  const char* plan;
  const char* expect;
};

TEST(FieldReaderTest, CutsTextsIntoFields) {
  // In these cases a trailing blank before a line end adds no field, but a comma before the line
  // end does. "\n\r" counts as two line ends, so "d\n\re" gives "[d] [] [e]".
  const Case cases[] = {
      {"numbers apart by blanks alone, trailing blank harmless",
       "orologio,    14              45            20 \r\nx", "thhht", "[orologio] 14 45 20 [x] $"},
      {"empty numeric fields read 0",
       "indicatori_vmax,  1350,  125,  135,  145,  0,  ,  ,  ,  0\r\n", "tiiiiiiiii",
       "[indicatori_vmax] 1350 125 135 145 0 0 0 0 0 $"},
      {"not a number reads 0", "abc, 12x, +7, -0, -, 1.5\r\n", "iiiiii", "0 0 7 0 0 0 $"},
      {"number at a line end", "5   \r\n6", "ii", "5 6 $"},
      {"quoted board text", "cartello_indicatore, 3350, \"(  BIVIO  )( SOLVERCI)\"\r\n[fine]",
       "titt", "[cartello_indicatore] 3350 [(  BIVIO  )( SOLVERCI)] [[fine]] $"},
      {"quoted text keeps commas and line ends; what follows the quote is ignored",
       "\"ab, c\r\nd\" junk, next\r\n", "tt", "[ab, c\r\nd] [next] $"},
      {"an unclosed quote is a failure, not the rest of the text", "x, \"abc\r\ndef", "tt",
       "[x] !quote"},
      {"unquoted text keeps trailing blanks", "  name  ,x", "tt", "[name  ] [x] $"},
      {"comment line without a comma is one field", "---------\r\npendenza, 100, 2\r\n", "ttii",
       "[---------] [pendenza] 100 2 $"},
      {"comment line with a comma gives a further field", "-- a, b\r\n", "tt", "[-- a] [b] $"},
      {"station name with a hyphen", "12, VELMORO - RUSA\r\n", "bt", "12 [VELMORO - RUSA] $"},
      {"the last field of a text, then past the end", "[fine]", "tt", "[[fine]] !past $"},
      {"only blanks left is one empty field", "a,   ", "tt", "[a] [] $"},
      {"an empty line is one empty field", "a\r\n\r\nb", "ttt", "[a] [] [b] $"},
      {"a comma before the line end leaves an empty field", "a,\r\nb", "ttt", "[a] [] [b] $"},
      {"LF, CR and CR LF each end a line", "a\nb\rc\r\nd\n\re", "tttttt",
       "[a] [b] [c] [d] [] [e] $"},
      {"byte width", "255, 256, -1, -0", "bbbb", "255 !wide !wide 0 $"},
      {"16-bit width", "32767, -32768, 32768, -32769", "hhhh", "32767 -32768 !wide !wide $"},
      {"32-bit width", "2147483647, -2147483648, 2147483648, -2147483649, 99999999999999999999999",
       "iiiii", "2147483647 -2147483648 !wide !wide !wide $"},
      {"nothing to read", "", "t", "!past $"},
  };
  // The label goes into the failure message, so a failing row can be found in the table.
  for (const Case& c : cases) EXPECT_EQ(Transcript(c.bytes, c.plan), c.expect) << c.what;
}

// What a quoted field leaves out is told, so that it can be warned: the text after its
// closing quote, and where that text starts.
TEST(FieldReaderTest, QuotedFieldTellsWhatFollowsItsClosingQuote) {
  struct QuoteCase {
    const char* what;
    std::string bytes;
    const char* text;
    const char* after;
    int after_line, after_column;
  };
  // Columns count from 1. In the first case the quote is at column 1, the closing quote at 9 and a
  // blank at 10, so the text after the quote starts at 11 and is "C.LE", without its trailing
  // blanks.
  const QuoteCase cases[] = {
      {"text after the quote", "\"VALDORO\" C.LE  ,x", "VALDORO", "C.LE", 1, 11},
      {"only blanks after the quote", "\"VALDORO\"   \r\nx", "VALDORO", "", 1, 13},
      {"the quote closes on a later line", "  \"a\r\nbc\"d\r\n", "a\r\nbc", "d", 2, 4},
  };
  for (const QuoteCase& c : cases) {
    FieldReader r(c.bytes);
    TextField f;
    ASSERT_FALSE(r.ReadText(&f)) << c.what;
    EXPECT_TRUE(f.quoted) << c.what;
    EXPECT_EQ(f.text, c.text) << c.what;
    EXPECT_EQ(f.after_quote, c.after) << c.what;
    // Line and column are compared only when text followed the quote; the case with only blanks
    // after it leaves them unchecked.
    if (!f.after_quote.empty()) {
      EXPECT_EQ(f.after_quote_line, c.after_line) << c.what;
      EXPECT_EQ(f.after_quote_column, c.after_column) << c.what;
    }
  }
  FieldReader unclosed("x\r\n  \"abc, def\r\n");
  TextField f;
  ASSERT_FALSE(unclosed.ReadText(&f));
  const std::optional<ReadFailure> e = unclosed.ReadText(&f);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->kind, ReadFailureKind::kUnclosedQuote);
  EXPECT_EQ(e->line, 2);
  EXPECT_EQ(e->column, 3);  // at the opening quote
}

// A number first on its line also gives its line's first field whole, so that a row that
// takes another row's keyword as a value can name that row.
TEST(FieldReaderTest, ANumberFirstOnItsLineKnowsItsWholeField) {
  FieldReader r("orologio, 6:12:00\r\n  numero vetture  , 12\r\n");
  TextField keyword;
  NumberField hours, minutes, seconds;
  ASSERT_FALSE(r.ReadText(&keyword));
  ASSERT_FALSE(r.ReadNumber(NumberWidth::kInt16, &hours));
  ASSERT_FALSE(r.ReadNumber(NumberWidth::kInt16, &minutes));
  ASSERT_FALSE(r.ReadNumber(NumberWidth::kInt16, &seconds));
  EXPECT_EQ(hours.whole, "6:12:00");
  EXPECT_TRUE(minutes.first_on_line);
  EXPECT_EQ(minutes.text, "numero");
  EXPECT_EQ(minutes.whole, "numero vetture");
  EXPECT_FALSE(seconds.first_on_line);
  EXPECT_EQ(seconds.whole, "vetture");
}

// Whether a field counts as a number decides the not-a-number warning: a sign needs
// digits after it.
TEST(FieldReaderTest, OnlyDigitsMakeANumber) {
  const struct {
    const char* field;
    bool numeric;
  } cases[] = {{"+", false}, {"-", false}, {"", false},  {"12x", false}, {"- 5", false},
               {"+7", true}, {"-0", true}, {"0", true}, {"-12", true}};
  for (const auto& c : cases) {
    // Each field ends at a line end. ASSERT_FALSE shows that a field which is not a number is
    // still no failure; only `numeric` records it. In "- 5" the sign is not directly followed by
    // digits.
    const std::string bytes = std::string(c.field) + "\r\n";
    FieldReader r(bytes);
    NumberField n;
    ASSERT_FALSE(r.ReadNumber(NumberWidth::kInt32, &n)) << c.field;
    EXPECT_EQ(n.numeric, c.numeric) << "field \"" << c.field << "\"";
  }
}

TEST(FieldReaderTest, TextFieldMustFitItsByteCount) {
  // Exactly kMaxTextField bytes still fit; one byte more fails with kTextTooLong. The message
  // shows 65536 against a limit of 65535.
  EXPECT_EQ(Transcript(std::string(kMaxTextField, 'a') + ",1", "ti"),
            "[" + std::string(kMaxTextField, 'a') + "] 1 $");
  const std::string long_field(kMaxTextField + 1, 'a');
  FieldReader r(long_field);
  TextField f;
  std::optional<ReadFailure> e = r.ReadText(&f);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->kind, ReadFailureKind::kTextTooLong);
  EXPECT_EQ(e->Message(), "text field of 65536 bytes is longer than 65535 bytes");
}

TEST(FieldReaderTest, EveryFieldKnowsItsLineAndColumn) {
  const std::string text = "ab, cd\r\n  \"e\r\nf\" , 12\n\t7\rz";
  FieldReader r(text);
  TextField t;
  NumberField n;
  ASSERT_FALSE(r.ReadText(&t));
  EXPECT_EQ(std::pair(t.line, t.column), std::pair(1, 1));
  ASSERT_FALSE(r.ReadText(&t));
  EXPECT_EQ(std::pair(t.line, t.column), std::pair(1, 5));
  ASSERT_FALSE(r.ReadText(&t));
  EXPECT_EQ(std::pair(t.line, t.column), std::pair(2, 3));
  ASSERT_FALSE(r.ReadNumber(NumberWidth::kInt32, &n));
  EXPECT_EQ(std::tuple(n.value, n.line, n.column), std::tuple(12, 3, 6));
  ASSERT_FALSE(r.ReadNumber(NumberWidth::kInt32, &n));
  EXPECT_EQ(std::tuple(n.value, n.line, n.column), std::tuple(7, 4, 2));
  ASSERT_FALSE(r.ReadText(&t));
  EXPECT_EQ(std::tuple(std::string(t.text), t.line, t.column), std::tuple("z", 5, 1));
  std::optional<ReadFailure> e = r.ReadText(&t);
  ASSERT_TRUE(e);
  EXPECT_EQ(std::tuple(e->line, e->column), std::tuple(5, 2));
  EXPECT_EQ(e->Message(), "the text ends where a field was expected");
}

TEST(FieldReaderTest, OverflowNamesTheValueAndTheWidth) {
  // The failure is placed at column 3, past the two blanks, and its message names both the value
  // and the range of the width.
  FieldReader r("  300,");
  NumberField n;
  std::optional<ReadFailure> e = r.ReadNumber(NumberWidth::kByte, &n);
  ASSERT_TRUE(e);
  EXPECT_EQ(std::tuple(e->line, e->column), std::tuple(1, 3));
  EXPECT_EQ(e->Message(), "value 300 does not fit a byte field (0 to 255)");
}

}  // namespace
}  // namespace percorso
