#pragma once
// Text in its encodings. Strings are UTF-8 throughout the kit; text fields count
// positions in UTF-16 units (an emoji outside the basic plane is two units, a Chinese
// character one), so edits arrive as UTF-16 ranges and are mapped onto the UTF-8 bytes.
// Bytes that are not valid UTF-8 count as one unit each, wherever lengths are measured.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

struct Utf16Range {
  size_t location = 0;
  size_t length = 0;
  size_t end() const { return location + length; }
  bool operator==(const Utf16Range&) const = default;
};

struct ByteRange {
  size_t offset = 0;
  size_t length = 0;
  bool operator==(const ByteRange&) const = default;
};

bool isValidUtf8(std::string_view text);
// The text cut into whole characters: each valid UTF-8 sequence, and each byte that
// does not start one, is one piece. Joining the pieces gives the text back.
std::vector<std::string_view> characters(std::string_view utf8);
size_t utf16Length(std::string_view utf8);
// The bytes a UTF-16 range covers, or nothing when the range reaches past the text or
// either end falls inside a surrogate pair.
std::optional<ByteRange> utf8Range(std::string_view utf8, Utf16Range range);
// The text with the range replaced, or nothing when the range is rejected as above.
std::optional<std::string> replaceUtf16Range(std::string_view utf8, Utf16Range range, std::string_view replacement);

// Conversions give nothing for input that is not valid in its encoding.
std::optional<std::u16string> utf8ToUtf16(std::string_view utf8);
std::optional<std::string> utf16ToUtf8(std::u16string_view utf16);
std::optional<std::string> gb18030ToUtf8(std::string_view gb18030);
std::optional<std::string> utf8ToGb18030(std::string_view utf8);

// CJK unified and compatibility ideographs (the Han characters of Chinese text).
bool isCjkIdeograph(char32_t codepoint);
bool containsCjkIdeograph(std::string_view utf8);
// True for a non-empty text made of CJK ideographs only.
bool isAllCjkIdeographs(std::string_view utf8);

// Characters of the emoji keyboard: pictographs, emoticons, flags and skin tones, the
// symbols and dingbats shown as emoji, and the emoji presentation and keycap marks.
bool isEmoji(char32_t codepoint);
bool containsEmoji(std::string_view utf8);

// The text without leading and trailing white space and line breaks (Unicode spaces
// such as the ideographic space included).
std::string trimWhitespace(std::string_view utf8);

// The decimal digits of the number with "0" in front up to `width` digits, after the
// minus sign of a negative number: (7, 2) gives "07", (-5, 3) gives "-005".
std::string zeroPadded(long long value, int width);
// The same digits appended to `out`.
void appendZeroPadded(std::string& out, long long value, int width);

}  // namespace kit
