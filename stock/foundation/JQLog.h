#pragma once
// The stock module's log lines: the function and the source line, then the text.
#include <string_view>

namespace stock {

void jqLog(const char* function, int line, std::string_view text);

}  // namespace stock

#define JQ_LOG(text) ::stock::jqLog(__func__, __LINE__, (text))
