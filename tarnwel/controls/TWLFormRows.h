#pragma once
// The pieces the service forms are made of: hairlines and grey strips across a white
// panel, the dark-grey ArialMT 15 captions and fields of its rows, the black row labels
// of their pickers, and the next button's two looks (purple when the form looks
// complete, plain grey otherwise; the button stays tappable in both).
#include "kit/gfx/Color.h"

#include <memory>
#include <string>

namespace kit {
class Button;
class Label;
class TextField;
class View;
struct Rect;
}  // namespace kit

namespace tarnwel {

inline constexpr kit::Color kTWLFormBackground = kit::Color::rgb(240, 240, 240);
inline constexpr kit::Color kTWLFormLightGrey = kit::Color::white(2.0 / 3);
inline constexpr kit::Color kTWLFormDarkGrey = kit::Color::white(1.0 / 3);
inline constexpr kit::Color kTWLFormGrey = kit::Color::white(0.5);

// A 0.5-point light-grey line.
void addFormHairline(kit::View& panel, double x, double y, double width);
// A hairline (from `topHairlineX`), a strip of the form's background `height` high, a
// hairline across the full width.
void addFormStrip(kit::View& panel, double y, double height, double width, double topHairlineX = 0);
// A caption in ArialMT 15, dark grey.
std::shared_ptr<kit::Label> makeFormLabel(const kit::Rect& frame, std::string text);
// Places the field and gives it the form's font, colour, placeholder and clear button.
void styleFormField(const kit::Rect& frame, kit::TextField& field, const char* placeholder);
// A picker row: left-aligned black text on clear, 30 points high.
std::shared_ptr<kit::View> makePickerRowLabel(double width, std::string text, double fontSize);
// The next button's background for both states.
void setNextButtonLook(kit::Button& button, bool ready);

}  // namespace tarnwel
