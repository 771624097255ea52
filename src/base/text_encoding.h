// The encodings of the authors' texts. The loader reads Windows-1252; authors' editors
// often write UTF-8. A text is taken as UTF-8 when its valid multi-byte sequences
// outnumber its other non-ASCII bytes (a plain ASCII text reads the same either way), or
// when it begins with the UTF-8 byte-order mark and either is valid UTF-8 or holds more
// multi-byte sequences than other non-ASCII bytes. Such a text is converted to
// Windows-1252 with the C library's iconv before loading; a byte of it that begins no
// valid UTF-8 sequence (a stray byte, often a typographic quote pasted from another
// file) is read as the Windows-1252 character it is, and listed so that it can be
// warned. Any other text is loaded as it stands.
#ifndef PERCORSO_BASE_TEXT_ENCODING_H_
#define PERCORSO_BASE_TEXT_ENCODING_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace percorso {

// Where and why a UTF-8 text cannot become Windows-1252.
struct EncodingFault {
  int line = 0;    // 1-based
  int column = 0;  // 1-based, in characters
  std::string detail;
};

// A byte of a UTF-8 text that begins no valid UTF-8 sequence, read as Windows-1252.
struct StrayByte {
  int line = 0;    // 1-based
  int column = 0;  // 1-based, in characters (the stray byte counts as one)
  unsigned char byte = 0;
};

// At most this many stray bytes are listed; `stray_count` counts them all.
inline constexpr size_t kMaxStrayBytesListed = 100000;

struct DecodedText {
  bool from_utf8 = false;
  std::string bytes;  // Windows-1252 bytes for the loader (empty when `fault` is set)
  std::optional<EncodingFault> fault;
  // A UTF-8 text that holds stray bytes: where they stand, and the text as UTF-8 with
  // each of them converted (for quoting its lines), byte-order mark removed.
  std::vector<StrayByte> stray;
  size_t stray_count = 0;
  std::string repaired_utf8;
};

// Decides the encoding of `raw` and converts it. Line ends are left as they are.
DecodedText ToWindows1252(std::string_view raw);

// Removes a leading UTF-8 byte-order mark, if any.
std::string_view StripUtf8Bom(std::string_view raw);

// One Windows-1252 byte as UTF-8 (itself below 0x80); empty for the five byte values
// Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D). Every conversion from
// Windows-1252 in the program goes through this one table, filled once by the C
// library's iconv.
std::string_view Cp1252ByteToUtf8(unsigned char byte);

// "U+2019": a code point as messages name it.
std::string CodePointName(uint32_t code);

// The Unicode code point of one Windows-1252 byte; 0 for the five undefined bytes.
uint32_t Cp1252CodePoint(unsigned char byte);

// Converts Windows-1252 bytes to UTF-8; the undefined bytes become U+FFFD, so the result
// is always valid UTF-8.
std::string Cp1252ToUtf8(std::string_view bytes);

// A line of a text made safe for a UTF-8 terminal: Windows-1252 bytes are converted
// (`from_utf8` false) or UTF-8 is kept (true); control characters other than the tab,
// and bytes with no character, become '?'. Every character of the line stays one
// character, so a caret placed by column still points at the same place.
std::string LineForTerminal(std::string_view line, bool from_utf8);

}  // namespace percorso

#endif  // PERCORSO_BASE_TEXT_ENCODING_H_
