/*
 * Cuts a line into words in one pass over its trimmed bytes, keeping nothing between lines; a
 * quote left open gives an error and no words.
 */
#include "kit/testing/ConsoleLine.h"

namespace kit {

std::string trimConsoleLine(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return std::string(s);
}

ConsoleLine splitConsoleLine(std::string_view line) {
  ConsoleLine result;
  const std::string text = trimConsoleLine(line);
  if (text.empty() || text[0] == '#') return result;
  constexpr std::string_view kOpenCurly = "\xE2\x80\x9C", kCloseCurly = "\xE2\x80\x9D";
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t') {
      ++i;
      continue;
    }
    ConsoleWord word;
    // A quote opens only at the start of a word: a"b c" gives the words a"b and c", and text right
    // after a closing quote begins a new word.
    if (text[i] == '"' || text.compare(i, kOpenCurly.size(), kOpenCurly) == 0) {
      const bool curly = text[i] != '"';
      const std::string_view close = curly ? kCloseCurly : std::string_view("\"");
      i += curly ? kOpenCurly.size() : 1;
      // An empty pair of quotes still gives a word, with empty text and this flag set.
      word.quoted = true;
      bool closed = false;
      while (i < text.size()) {
        if (text.compare(i, close.size(), close) == 0) {
          i += close.size();
          closed = true;
          break;
        }
        // Steps over the backslash so that the next byte is taken as it is; before other
        // characters the backslash stays.
        if (!curly && text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) ++i;
        word.text += text[i++];
      }
      if (!closed) {
        result.words.clear();
        result.error = "a quote is not closed";
        return result;
      }
    } else {
      while (i < text.size() && text[i] != ' ' && text[i] != '\t') word.text += text[i++];
    }
    result.words.push_back(std::move(word));
  }
  return result;
}

}  // namespace kit
