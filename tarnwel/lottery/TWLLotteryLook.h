#pragma once
// What the lottery screens share of their look: colours, small labels and buttons, the
// two lottery dialogs, and the count label's text.
#include "kit/gfx/Color.h"
#include "kit/gfx/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kit {
class Button;
class Label;
class View;
}  // namespace kit

namespace tarnwel {

inline constexpr kit::Color kTWLLotteryGrey240 = kit::Color::rgb(240, 240, 240);
inline constexpr kit::Color kTWLLotteryLine = kit::Color::rgb(187, 187, 187);
// The platform's dark grey and light grey: a third and two thirds of white.
inline constexpr kit::Color kTWLLotteryDarkGrey = kit::Color::white(1.0 / 3);
inline constexpr kit::Color kTWLLotteryLightGrey = kit::Color::white(2.0 / 3);
// The application's grey: the issue lines and notes of the lottery home, the results hall
// and the draw history.
inline constexpr kit::Color kTWLLotteryGrey = kit::Color::white(0.5);
inline constexpr kit::Color kTWLLotteryRowBorder = kit::Color::rgb(219, 219, 219);

std::shared_ptr<kit::Label> twlLotteryLabel(kit::Rect frame, const std::string& text, double size, kit::Color color,
                                            bool right = false);
// The blue "确定" button of the picker and the bet list.
std::shared_ptr<kit::Button> twlLotteryConfirmButton(kit::Rect frame);
// A grey line.
std::shared_ptr<kit::View> twlLotteryLine(kit::Rect frame, kit::Color color = kTWLLotteryLine);
// An alert with one button (the lottery tells its limits this way).
void twlLotteryAlert(const std::string& title, const std::string& message, const std::string& button);
// "%lli注 %lli元" of a bet count and the amount in yuan.
std::string twlLotteryCountText(int64_t bets, int64_t yuan);

}  // namespace tarnwel
