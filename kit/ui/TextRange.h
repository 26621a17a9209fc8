#pragma once
// Text positions as the keyboard and text delegates count them: UTF-16 code units
// over UTF-8 text. An emoji outside the basic plane is two units; a Chinese
// character is one.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "kit/core/Text.h"

namespace kit {

using TextRange = Utf16Range;

// Code points of UTF-8 text; a malformed byte becomes U+FFFD.
std::u32string toCodepoints(std::string_view utf8);
std::string fromCodepoints(std::u32string_view codepoints);
std::u16string toUtf16(std::string_view utf8);
std::string fromUtf16(std::u16string_view utf16);

// The text with the UTF-16 range replaced; nothing when the range runs past the end
// of the text or cuts a character in two.
std::optional<std::string> replaceUtf16(std::string_view text, TextRange range, std::string_view replacement);

// What a backspace removes: the selection, or else the one character before the caret
// (two units for a surrogate pair); nothing at the start of the text.
std::optional<TextRange> backspaceRange(std::string_view text, TextRange selection);

}  // namespace kit
