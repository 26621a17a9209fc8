#pragma once
// Pieces the red-envelope screens share: the white menu button with its pink press, the
// yellow action button,
// the blue help links with their separator, and opening a help page modally.
#include "kit/gfx/Color.h"
#include "kit/gfx/Geometry.h"

#include <functional>
#include <memory>
#include <string>

namespace kit {
class Button;
class Screen;
class View;
}  // namespace kit

namespace tarnwel {

inline constexpr kit::Color kTWLRedEnvelopeBackground = kit::Color::rgb(240, 240, 240);
inline constexpr kit::Color kTWLRedEnvelopeLinkBlue = kit::Color::rgb(17, 127, 250);
// The 0.5-point border of the envelopes' text fields and boxes.
inline constexpr kit::Color kTWLRedEnvelopeFieldBorder = kit::Color::rgb(170, 170, 170);

// A button with a black 14-point title, a pink highlighted background, a grey 0.5-point
// border and corner radius 5; white, or clear over the screen's grey when `white` is off.
std::shared_ptr<kit::Button> twlRedEnvelopeMenuButton(kit::Rect frame, std::string title, bool white = true);
// The envelope's yellow action button: a black 14-point title on yellow, a darker
// yellow when pressed, a 0.5-point border of the given colour and corner radius 3.
std::shared_ptr<kit::Button> twlRedEnvelopeYellowButton(kit::Rect frame, std::string title, kit::Color border);
// "玩法规则" at x 88 and "常见问题" at x 165 (67 × 12 at y), with the 1 × 12 separator at
// x 160 between them, added to the view; their taps call onTap with their tags.
void twlRedEnvelopeAddHelpLinks(kit::View& view, double y, int rulesTag, int questionsTag,
                                std::function<void(int tag)> onTap);
// Presents the rules page of a help-page id ("gift.info", "qagift.info") over the
// screen's navigation stack, titled as given.
void twlRedEnvelopeOpenRules(kit::Screen& over, const std::string& pageId, const std::string& title);

}  // namespace tarnwel
