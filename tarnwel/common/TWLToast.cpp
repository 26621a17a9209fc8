/*
 * Cleans the text and hands it to the kit's toast, in the key window or within a given view, with
 * the same checks in both cases.
 */
#include "tarnwel/common/TWLToast.h"

#include "kit/ui/UiContext.h"

namespace tarnwel {

namespace {

std::string withoutNull(std::string text) {
  static constexpr std::string_view kNull = "(null)";
  // The search resumes where the piece was cut out, so neighbours are caught too: "(null)(null)ok"
  // becomes "(null)ok", then "ok".
  for (size_t at = text.find(kNull); at != std::string::npos; at = text.find(kNull, at)) text.erase(at, kNull.size());
  return text;
}

}  // namespace

std::shared_ptr<kit::Toast> showToast(std::string text, double seconds, kit::Toast::Position position) {
  text = withoutNull(std::move(text));
  // Tested after the cleaning, since a text of just "(null)" is empty only then. Callers get a
  // null pointer when nothing is shown.
  if (text.empty() || !kit::UiContext::exists()) return nullptr;
  return kit::Toast::show(std::move(text), kit::seconds(seconds), position);
}

std::shared_ptr<kit::Toast> showToast(kit::View& view, std::string text, double seconds,
                                      kit::Toast::Position position) {
  text = withoutNull(std::move(text));
  if (text.empty() || !kit::UiContext::exists()) return nullptr;
  return kit::Toast::showIn(view, std::move(text), kit::seconds(seconds), position);
}

}  // namespace tarnwel
