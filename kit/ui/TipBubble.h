#pragma once
// A pop-up tip: a short text in a bubble whose arrow points at a view, shown on the
// key window's overlay. A tap on it dismisses it; so does its duration, when given.
#include "kit/core/Time.h"
#include "kit/gfx/Font.h"
#include "kit/ui/View.h"

namespace kit {

class Label;
class Timer;

class TipBubble final : public View {
public:
  // Where the arrow points: Up means the bubble sits below the view.
  enum class Arrow { Up, Down, Left, Right };

  // The text in the font given (13-point system type by default).
  explicit TipBubble(std::string text, Font font = Font::system(13));
  static std::shared_ptr<TipBubble> make(std::string text, Font font = Font::system(13)) {
    return std::make_shared<TipBubble>(std::move(text), std::move(font));
  }
  ~TipBubble() override;
  static std::shared_ptr<TipBubble> shown();
  std::string_view kind() const override { return "TipBubble"; }

  const std::string& text() const { return text_; }
  Arrow arrow() const { return arrow_; }
  // Zero duration: until tapped or dismissed.
  void showFrom(const View& anchor, Arrow arrow, Duration duration = Duration::zero());
  void dismiss();
  bool isShowing() const { return superview() != nullptr; }

  std::function<void(TipBubble&)> onDismiss;

private:
  std::string text_;
  Arrow arrow_ = Arrow::Up;
  std::shared_ptr<Label> label_;
  std::shared_ptr<Timer> timer_;
};

}  // namespace kit
