/*
 * Builds and styles the small views from which form screens are put together. The hairline and
 * strip helpers add their views to the panel they are given, the label makers return a view for
 * the caller to add, and the remaining helpers only restyle a control the caller owns.
 */
#include "tarnwel/controls/TWLFormRows.h"

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/common/TWLImages.h"

namespace tarnwel {

void addFormHairline(kit::View& panel, double x, double y, double width) {
  auto line = kit::View::make({x, y, width, 0.5});
  line->setBackgroundColor(kTWLFormLightGrey);
  panel.addSubview(line);
}

// Takes height + 1 points in all: with y = 100 and height = 10 the upper line starts at 100, the
// strip fills 100.5 to 110.5 and the lower line ends at 111.
void addFormStrip(kit::View& panel, double y, double height, double width, double topHairlineX) {
  addFormHairline(panel, topHairlineX, y, width - topHairlineX);
  auto strip = kit::View::make({0, y + 0.5, width, height});
  strip->setBackgroundColor(kTWLFormBackground);
  panel.addSubview(strip);
  addFormHairline(panel, 0, y + 0.5 + height, width);
}

std::shared_ptr<kit::Label> makeFormLabel(const kit::Rect& frame, std::string text) {
  auto label = kit::Label::make(frame, std::move(text));
  label->setFont(kit::Font::named("ArialMT", 15));
  label->setTextColor(kTWLFormDarkGrey);
  return label;
}

void styleFormField(const kit::Rect& frame, kit::TextField& field, const char* placeholder) {
  field.setFrame(frame);
  field.setPlaceholder(placeholder);
  field.setFont(kit::Font::named("ArialMT", 15));
  field.setTextColor(kTWLFormDarkGrey);
  field.setClearButtonMode(kit::ViewMode::WhileEditing);
}

std::shared_ptr<kit::View> makePickerRowLabel(double width, std::string text, double fontSize) {
  auto label = kit::Label::make({0, 0, width, 30}, std::move(text));
  label->setFont(kit::Font::named("ArialMT", fontSize));
  label->setTextColor(kit::Color::black());
  label->setTextAlignment(kit::TextAlignment::Left);
  label->setBackgroundColor(kit::Color::clear());
  return label;
}

// When not ready both states get the same grey, so a press shows no change. Only the images are
// set; whether the button is enabled is left alone.
void setNextButtonLook(kit::Button& button, bool ready) {
  const kit::Color normal = ready ? kit::Color::rgb(144, 100, 207) : kTWLFormGrey;
  const kit::Color pressed = ready ? kit::Color::rgb(131, 88, 193) : kTWLFormGrey;
  button.setBackgroundImage(toImageRef(TWLCommon::imageWithColor(normal)), kit::ControlState::Normal);
  button.setBackgroundImage(toImageRef(TWLCommon::imageWithColor(pressed)), kit::ControlState::Highlighted);
}

}  // namespace tarnwel
