#pragma once
// A toast: a short text in a dark rounded box over the key window (or within one view),
// gone after its duration on the clock. One shows at a time: a new toast replaces the old one.
// Touches pass through it. A toast with no text shows nothing and leaves the one shown;
// nor does one while the UiContext holds notices.
#include "kit/core/Time.h"
#include "kit/ui/View.h"

namespace kit {

class Label;
class Timer;

class Toast final : public View {
public:
  enum class Position { Top, Center, Bottom };

  Toast(std::string text, Duration duration, Position position);
  ~Toast() override;
  static std::shared_ptr<Toast> show(std::string text, Duration duration = seconds(2),
                                     Position position = Position::Center);
  // A toast on a screen's own view: placed within that view, and gone with it when the
  // view leaves the window. It replaces the toast shown, as any new toast does.
  static std::shared_ptr<Toast> showIn(View& parent, std::string text, Duration duration = seconds(2),
                                       Position position = Position::Center);
  // The toast shown on the key window (on its overlay or within one of its views), if any.
  static std::shared_ptr<Toast> shown();
  std::string_view kind() const override { return "Toast"; }

  const std::string& text() const { return text_; }
  // Replaces the words of this toast, shown or not; a shown one keeps its place and its time.
  void setText(std::string text);
  Duration duration() const { return duration_; }
  Position position() const { return position_; }
  bool isShowing() const { return superview() != nullptr; }
  void hide();

  void layoutSubviews() override;

private:
  static std::shared_ptr<Toast> showOn(View& parent, std::shared_ptr<Toast> toast);

  std::string text_;
  Duration duration_;
  Position position_;
  std::shared_ptr<Label> label_;
  std::shared_ptr<Timer> timer_;
};

}  // namespace kit
