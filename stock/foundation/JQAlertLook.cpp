/*
 * Keeps one alert style in the current JQContext and gives each alert made here its own copy, so a
 * later style change leaves existing alerts as they were.
 */
#include "stock/foundation/JQAlertLook.h"

#include "stock/foundation/JQContext.h"

namespace stock {

namespace {
constexpr const char* kAlertStyleKey = "alertStyle";
}  // namespace

void jqSetAlertStyle(kit::AlertStyle style) {
  if (!JQContext::exists()) return;
  JQContext::current().moduleObject(kAlertStyleKey) = std::make_shared<kit::AlertStyle>(std::move(style));
}

std::optional<kit::AlertStyle> jqAlertStyle() {
  if (!JQContext::exists()) return std::nullopt;
  // The cast is unchecked, so only a kit::AlertStyle may be stored under this key.
  auto held = std::static_pointer_cast<kit::AlertStyle>(JQContext::current().moduleObject(kAlertStyleKey));
  if (!held) return std::nullopt;
  return *held;
}

std::shared_ptr<kit::Alert> jqAlert(std::string title, std::string message) {
  auto alert = kit::Alert::make(std::move(title), std::move(message));
  if (auto style = jqAlertStyle()) alert->setStyle(std::move(*style));
  return alert;
}

}  // namespace stock
