/*
 * Supplies the small view parts that payment screens are put together from, with panels as wide as
 * the current screen profile.
 */
#include "tarnwel/partners/TWLPublicPaymentLayout.h"

#include "kit/ui/Label.h"
#include "kit/ui/UiContext.h"

namespace tarnwel::publicpayment {

kit::Size screenSize() { return kit::UiContext::current().profile().size; }

// An absent key and a stored empty text look the same to the caller.
std::string valueOf(const Dictionary& record, std::string_view key) {
  auto it = record.find(key);
  return it == record.end() ? std::string() : it->second;
}

std::shared_ptr<kit::Label> label(kit::Rect frame, std::string text, double fontSize, kit::Color color) {
  auto made = kit::Label::make(frame, std::move(text));
  made->setFont(kit::Font::named("ArialMT", fontSize));
  made->setTextColor(color);
  made->setBackgroundColor(kit::Color::clear());
  return made;
}

void addHairline(kit::View& parent, double x, double y, double width) {
  auto line = kit::View::make({x, y, width, 0.5});
  line->setBackgroundColor(kLightGrey);
  parent.addSubview(line);
}

std::shared_ptr<kit::View> addPanel(kit::View& parent, double y, double height) {
  const double w = screenSize().width;
  auto panel = kit::View::make({0, y, w, height});
  panel->setBackgroundColor(kit::Color::white());
  addHairline(*panel, 0, 0, w);
  // The line lies inside the panel: at a height of 45 it covers 44.5 to 45. Being a subview, it
  // moves with the panel.
  addHairline(*panel, 0, height - 0.5, w);
  parent.addSubview(panel);
  return panel;
}

}  // namespace tarnwel::publicpayment
