#pragma once
// What the utility-bill screens share in their look: the grey background, white panels
// with hairlines, labels in ArialMT, and the next button's purple or grey.
#include "kit/gfx/Color.h"
#include "kit/gfx/Geometry.h"
#include "tarnwel/service/Fields.h"

#include <memory>
#include <string>
#include <string_view>

namespace kit {
class Label;
class View;
}  // namespace kit

namespace tarnwel::publicpayment {

inline constexpr kit::Color kBackground = kit::Color::rgb(240, 240, 240);
inline constexpr kit::Color kDarkGrey = kit::Color::white(1.0 / 3);
inline constexpr kit::Color kLightGrey = kit::Color::white(2.0 / 3);

kit::Size screenSize();
// The text under the key of a record; "" when absent.
std::string valueOf(const Dictionary& record, std::string_view key);
// A label in ArialMT of the size and colour, on a clear ground.
std::shared_ptr<kit::Label> label(kit::Rect frame, std::string text, double fontSize, kit::Color color);
// A light-grey hairline, 0.5 point high, added to the parent.
void addHairline(kit::View& parent, double x, double y, double width);
// A white full-width panel with hairlines at its top and bottom, added to the parent.
std::shared_ptr<kit::View> addPanel(kit::View& parent, double y, double height);

}  // namespace tarnwel::publicpayment
