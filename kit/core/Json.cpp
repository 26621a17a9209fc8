#include "kit/core/Json.h"

namespace kit {

bool jsonWithinLimits(std::string_view text) {
  if (text.size() > kJsonMaxBytes) return false;
  // A well-formed text nests exactly as its brackets outside strings say; in one that is
  // not, the parser stops at the first fault, where the count so far is still right.
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kJsonMaxDepth) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

}  // namespace kit
