#pragma once
// Small things the user centre's side screens (notices, payment devices, delivery
// addresses) share: the main screen's size, the platform's greys, the
// toast of a reply's text, the request-layer log and the text helpers of their checks.
#include "kit/core/Text.h"
#include "kit/gfx/Color.h"
#include "kit/gfx/Geometry.h"
#include "kit/ui/Toast.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/service/ServiceContext.h"

#include <string>
#include <string_view>

namespace tarnwel::userside {

inline kit::Size mainScreenSize() {
  return kit::UiContext::exists() ? kit::UiContext::current().profile().size : kit::Size{320, 568};
}

inline constexpr kit::Color grey() { return kit::Color::white(0.5); }
inline constexpr kit::Color lightGrey() { return kit::Color::white(2.0 / 3); }
inline constexpr kit::Color panelGrey() { return kit::Color::rgb(240, 240, 240); }

// A toast of the text; an empty text (a transport failure's description) shows none.
inline void toast(std::string text) {
  if (!text.empty()) kit::Toast::show(std::move(text));
}

inline void log(std::string_view line) {
  if (ServiceContext::exists()) ServiceContext::current().log(line);
}

inline void logReply(const std::string& respCode, const std::string& respDesc) {
  log("respCode :" + respCode + ",respDesc:" + respDesc);
}

// The text without the given character (or text).
inline std::string removing(std::string text, std::string_view what) {
  if (what.empty()) return text;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
  return text;
}

// Characters as the text fields count them (UTF-16 units).
inline size_t characterCount(std::string_view text) { return kit::utf16Length(text); }

}  // namespace tarnwel::userside
