#include "stock/foundation/JQLog.h"

#include <cstdio>
#include <string>

namespace stock {

void jqLog(const char* function, int line, std::string_view text) {
  std::string out = std::string(function) + " [Line " + std::to_string(line) + "] ";
  out.append(text);
  out += '\n';
  std::fputs(out.c_str(), stderr);
}

}  // namespace stock
