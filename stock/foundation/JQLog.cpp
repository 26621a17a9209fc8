#include "stock/foundation/JQLog.h"

#include "kit/core/Log.h"

#include <string>

namespace stock {

void jqLog(const char* function, int line, std::string_view text) {
  std::string out = std::string(function) + " [Line " + std::to_string(line) + "] ";
  out.append(text);
  kit::logLine(out);
}

}  // namespace stock
