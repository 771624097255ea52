#include "base/text_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace percorso {
namespace {

TEST(ToWindows1252Test, ConvertsUtf8AndLeavesOtherTextsAlone) {
  struct Case {
    std::string raw;
    bool from_utf8;
    std::string bytes;
  };
  const Case cases[] = {
      {"pendenza, 100, 2\r\n", false, "pendenza, 100, 2\r\n"},   // ASCII
      {"citt\xE0\r\n", false, "citt\xE0\r\n"},                    // Windows-1252 already
      {"citt\xC3\xA0\n", true, "citt\xE0\n"},                     // UTF-8 without mark
      {"\xEF\xBB\xBF[generale]\r", true, "[generale]\r"},         // mark, ASCII after it
      {"\xE2\x82\xAC 5 \xE2\x80\x94 \xC5\xB8", true, "\x80 5 \x97 \x9F"},  // euro, dash, Y diaeresis
      {"\xC3\xA0\xE0", false, "\xC3\xA0\xE0"},                    // not valid UTF-8: as it stands
  };
  for (const Case& c : cases) {
    DecodedText d = ToWindows1252(c.raw);
    EXPECT_FALSE(d.fault.has_value()) << c.raw;
    EXPECT_EQ(d.from_utf8, c.from_utf8) << c.raw;
    EXPECT_EQ(d.bytes, c.bytes) << c.raw;
  }
}

TEST(ToWindows1252Test, LocatesACharacterWindows1252CannotHold) {
  // Lines end in CR LF, LF and CR; the check mark is the fourth character of line 4,
  // after a two-byte character.
  DecodedText d = ToWindows1252("uno\r\ndue\ntre\r\xC3\xA8x \xE2\x9C\x93 ok\r\n");
  ASSERT_TRUE(d.fault.has_value());
  EXPECT_TRUE(d.from_utf8);
  EXPECT_EQ(d.fault->line, 4);
  EXPECT_EQ(d.fault->column, 4);
  EXPECT_EQ(d.fault->detail, "the character U+2713 has no Windows-1252 form");
  EXPECT_TRUE(d.bytes.empty());

  DecodedText bad = ToWindows1252("\xEF\xBB\xBF" "a\r\nb\xFF\r\n");
  ASSERT_TRUE(bad.fault.has_value());
  EXPECT_EQ(bad.fault->line, 2);
  EXPECT_EQ(bad.fault->column, 2);
}

// Where UTF-8 ends: the forms a decoder must refuse make the text Windows-1252 (taken as
// it stands) unless a byte-order mark said UTF-8, when they are a fault at their place.
TEST(ToWindows1252Test, Utf8RecognitionBounds) {
  struct Case {
    const char* what;
    std::string raw;
    bool from_utf8;
    std::string bytes;  // when there is no fault
    int fault_line, fault_column;  // 0: no fault
    const char* fault_says;
  };
  const Case cases[] = {
      {"overlong slash, two bytes", "a\xC0\xAF\xC3\xA8", false, "a\xC0\xAF\xC3\xA8", 0, 0, ""},
      {"overlong slash, three bytes", "a\xE0\x80\xAF\xC3\xA8", false, "a\xE0\x80\xAF\xC3\xA8",
       0, 0, ""},
      {"overlong, four bytes", "\xF0\x80\x80\xAF\xC3\xA8", false, "\xF0\x80\x80\xAF\xC3\xA8",
       0, 0, ""},
      {"smallest three-byte form, U+0800", "\xE0\xA0\x80", true, "", 1, 1, "U+0800"},
      {"surrogate U+D800", "\xED\xA0\x80\xC3\xA8", false, "\xED\xA0\x80\xC3\xA8", 0, 0, ""},
      {"last before the surrogates, U+D7FF", "x\xED\x9F\xBF", true, "", 1, 2, "U+D7FF"},
      {"above U+10FFFF", "\xF4\x90\x80\x80\xC3\xA8", false, "\xF4\x90\x80\x80\xC3\xA8", 0,
       0, ""},
      {"lead byte F5", "\xF5\x80\x80\x80\xC3\xA8", false, "\xF5\x80\x80\x80\xC3\xA8", 0, 0,
       ""},
      {"U+10FFFF, the last code point", "ab\xF4\x8F\xBF\xBF", true, "", 1, 3, "U+10FFFF"},
      {"four-byte character, U+1F600", "\xC3\xA8\r\n\xF0\x9F\x98\x80", true, "", 2, 1,
       "U+1F600"},
      {"four-byte sequence cut short at the end", "\xC3\xA8\xF0\x9F\x98", false,
       "\xC3\xA8\xF0\x9F\x98", 0, 0, ""},
      {"mark, then an overlong form", "\xEF\xBB\xBF" "ab\xC0\xAF", true, "", 1, 3, "not UTF-8"},
      {"mark, then a surrogate on line 2", "\xEF\xBB\xBF\xC3\xA8\r\n\xC3\xA8\xED\xB0\x80", true,
       "", 2, 2, "not UTF-8"},
      {"mark, then a lone continuation byte", "\xEF\xBB\xBF\x80", true, "", 1, 1, "not UTF-8"},
      {"mark alone", "\xEF\xBB\xBF", true, "", 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DecodedText d = ToWindows1252(c.raw);
    EXPECT_EQ(d.from_utf8, c.from_utf8);
    if (c.fault_line == 0) {
      EXPECT_FALSE(d.fault.has_value()) << d.fault->detail;
      EXPECT_EQ(d.bytes, c.bytes);
      continue;
    }
    ASSERT_TRUE(d.fault.has_value());
    EXPECT_EQ(d.fault->line, c.fault_line);
    EXPECT_EQ(d.fault->column, c.fault_column);
    EXPECT_NE(d.fault->detail.find(c.fault_says), std::string::npos) << d.fault->detail;
    EXPECT_TRUE(d.bytes.empty());
  }
}

// A text whose valid multi-byte sequences outnumber its other bytes above 127 is UTF-8;
// each of those other bytes is read as Windows-1252 where it stands and listed. One
// more stray byte than there are UTF-8 characters, or as many, leaves the whole text
// Windows-1252, as before.
TEST(ToWindows1252Test, StrayBytesInAMostlyUtf8TextAreReadAsWindows1252) {
  struct Stray {
    int line, column;
    unsigned char byte;
  };
  struct Case {
    const char* what;
    std::string raw;
    bool from_utf8;
    std::string bytes;
    std::vector<Stray> stray;
    std::string repaired;  // the text as UTF-8, when there are stray bytes
  };
  const Case cases[] = {
      {"a typographic apostrophe in a comment, two accented names",
       "-- l\x92ultima --\r\nCITT\xC3\x80\r\nOSTRAN\xC3\x92\r\n", true,
       "-- l\x92ultima --\r\nCITT\xC0\r\nOSTRAN\xD2\r\n", {{1, 5, 0x92}},
       "-- l\xE2\x80\x99ultima --\r\nCITT\xC3\x80\r\nOSTRAN\xC3\x92\r\n"},
      {"one of each: Windows-1252, as it stands", "l\x92" "a CITT\xC3\x80", false,
       "l\x92" "a CITT\xC3\x80", {}, ""},
      {"a stray continuation byte after a character counts one column",
       "\xC3\xA8\xC3\xA8\xA8x\xC3\xA8", true, "\xE8\xE8\xA8x\xE8", {{1, 3, 0xA8}},
       "\xC3\xA8\xC3\xA8\xC2\xA8x\xC3\xA8"},
      {"a byte Windows-1252 leaves undefined is kept", "\xC3\xA8\xC3\xA8\n\x81", true,
       "\xE8\xE8\n\x81", {{2, 1, 0x81}}, "\xC3\xA8\xC3\xA8\n\xEF\xBF\xBD"},
      {"a byte-order mark, then more UTF-8 than strays",
       "\xEF\xBB\xBF\xC3\xA8\xC3\xA8\r\xE0", true, "\xE8\xE8\r\xE0", {{2, 1, 0xE0}},
       "\xC3\xA8\xC3\xA8\r\xC3\xA0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DecodedText d = ToWindows1252(c.raw);
    EXPECT_FALSE(d.fault.has_value());
    EXPECT_EQ(d.from_utf8, c.from_utf8);
    EXPECT_EQ(d.bytes, c.bytes);
    ASSERT_EQ(d.stray.size(), c.stray.size());
    EXPECT_EQ(d.stray_count, c.stray.size());
    for (size_t i = 0; i < c.stray.size(); ++i) {
      EXPECT_EQ(d.stray[i].line, c.stray[i].line);
      EXPECT_EQ(d.stray[i].column, c.stray[i].column);
      EXPECT_EQ(d.stray[i].byte, c.stray[i].byte);
    }
    EXPECT_EQ(d.repaired_utf8, c.repaired);
  }
  // A character Windows-1252 lacks is still a fault, placed counting the stray byte
  // before it as one column.
  const DecodedText fault = ToWindows1252("\xC3\xA8\xC3\xA8\xC3\xA8\n\x92 \xE2\x9C\x93");
  ASSERT_TRUE(fault.fault.has_value());
  EXPECT_EQ(fault.fault->line, 2);
  EXPECT_EQ(fault.fault->column, 3);
  EXPECT_TRUE(fault.bytes.empty());
  EXPECT_TRUE(fault.stray.empty());
}

TEST(LineForTerminalTest, KeepsOneCharacterPerCharacter) {
  EXPECT_EQ(LineForTerminal("citt\xE0 \x80\t\x1B\x81", false), "citt\xC3\xA0 \xE2\x82\xAC\t??");
  EXPECT_EQ(LineForTerminal("citt\xC3\xA0\x1B\xC2\x85\xFF", true), "citt\xC3\xA0???");
}

// The Windows-1252 bytes whose UTF-8 form is not a plain shift: the euro and the other
// letters of 0x80-0x9F, the five bytes with no character, the no-break space and 0xFF.
// The text of a compiled file shows the undefined ones as U+FFFD; a quoted source line,
// where one character must stay one column, as '?'.
TEST(Cp1252ToUtf8Test, TrickyBytes) {
  const std::string kFffd = "\xEF\xBF\xBD";
  struct Case {
    unsigned char byte;
    std::string utf8;  // empty: no character
  };
  const Case cases[] = {
      {0x41, "A"},           {0x80, "\xE2\x82\xAC"}, {0x81, ""}, {0x8A, "\xC5\xA0"},
      {0x8D, ""},            {0x8F, ""},              {0x90, ""}, {0x9D, ""},
      {0x9F, "\xC5\xB8"},    {0xA0, "\xC2\xA0"},      {0xE0, "\xC3\xA0"},
      {0xFF, "\xC3\xBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    const std::string one(1, static_cast<char>(c.byte));
    EXPECT_EQ(Cp1252ByteToUtf8(c.byte), c.utf8);
    EXPECT_EQ(Cp1252ToUtf8(one), c.utf8.empty() ? kFffd : c.utf8);
    EXPECT_EQ(LineForTerminal(one, false), c.utf8.empty() ? "?" : c.utf8);
  }
  const std::string text = std::string("a\x81\x80") + '\0' + "b";
  EXPECT_EQ(Cp1252ToUtf8(text), std::string("a") + kFffd + "\xE2\x82\xAC" + '\0' + "b");
}

}  // namespace
}  // namespace percorso
