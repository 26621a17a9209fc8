#pragma once
// A button whose looks are properties: a background colour per state, corner radius,
// an outer border, and a separate border on each edge for the normal and the selected
// look. Border widths are in device pixels. The edges of the selected look are drawn
// only while the button is selected and nothing else (not highlighted, not disabled).
#include "kit/ui/Button.h"
#include "stock/views/JQDrawing.h"

#include <any>
#include <optional>

namespace stock {

class JQColorButton final : public kit::Button, public JQDrawing {
public:
  struct Edge {
    std::optional<kit::Color> color;
    float width = 0;  // pixels
  };
  // The four edges of one look.
  struct Edges {
    Edge top, left, bottom, right;
  };

  explicit JQColorButton(kit::Rect frame = {}) : kit::Button(frame) {}
  static std::shared_ptr<JQColorButton> make(kit::Rect frame = {}) { return std::make_shared<JQColorButton>(frame); }
  std::string_view kind() const override { return "JQColorButton"; }

  const std::optional<kit::Color>& frameBorderColor() const { return frameBorderColor_; }
  void setFrameBorderColor(kit::Color color);
  float frameBorderWidth() const { return frameBorderWidth_; }
  void setFrameBorderWidth(float pixels);

  // Each becomes the background image (2 x 2 points of the colour) of its state.
  void setBackgroundColorNormal(kit::Color color) { setStateBackground(color, kit::ControlState::Normal); }
  void setBackgroundColorHighlighted(kit::Color color) { setStateBackground(color, kit::ControlState::Highlighted); }
  void setBackgroundColorSelected(kit::Color color) { setStateBackground(color, kit::ControlState::Selected); }
  void setBackgroundColorDisabled(kit::Color color) { setStateBackground(color, kit::ControlState::Disabled); }
  std::optional<kit::Color> backgroundColorFor(kit::ControlState state) const {
    return backgrounds_[static_cast<size_t>(state)];
  }

  float cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(float radius);

  const Edges& normalEdges() const { return normal_; }
  const Edges& selectedEdges() const { return selected_; }
  void setTopBorderColorNormal(kit::Color c) { normal_.top.color = c, setNeedsDisplay(); }
  void setTopBorderWidthNormal(float w) { normal_.top.width = w, setNeedsDisplay(); }
  void setTopBorderColorSelected(kit::Color c) { selected_.top.color = c, setNeedsDisplay(); }
  void setTopBorderWidthSelected(float w) { selected_.top.width = w, setNeedsDisplay(); }
  void setLeftBorderColorNormal(kit::Color c) { normal_.left.color = c, setNeedsDisplay(); }
  void setLeftBorderWidthNormal(float w) { normal_.left.width = w, setNeedsDisplay(); }
  void setLeftBorderColorSelected(kit::Color c) { selected_.left.color = c, setNeedsDisplay(); }
  void setLeftBorderWidthSelected(float w) { selected_.left.width = w, setNeedsDisplay(); }
  void setBottomBorderColorNormal(kit::Color c) { normal_.bottom.color = c, setNeedsDisplay(); }
  void setBottomBorderWidthNormal(float w) { normal_.bottom.width = w, setNeedsDisplay(); }
  void setBottomBorderColorSelected(kit::Color c) { selected_.bottom.color = c, setNeedsDisplay(); }
  void setBottomBorderWidthSelected(float w) { selected_.bottom.width = w, setNeedsDisplay(); }
  void setRightBorderColorNormal(kit::Color c) { normal_.right.color = c, setNeedsDisplay(); }
  void setRightBorderWidthNormal(float w) { normal_.right.width = w, setNeedsDisplay(); }
  void setRightBorderColorSelected(kit::Color c) { selected_.right.color = c, setNeedsDisplay(); }
  void setRightBorderWidthSelected(float w) { selected_.right.width = w, setNeedsDisplay(); }

  // What the owner keeps on the button.
  std::any data;

  void drawRect(kit::Canvas& canvas, const kit::Rect& rect) override;
  // Screen pictures draw the content through drawRect.
  void drawContent(kit::Canvas& canvas) override { drawRect(canvas, bounds()); }

private:
  void setStateBackground(kit::Color color, kit::ControlState state);

  std::optional<kit::Color> frameBorderColor_;
  float frameBorderWidth_ = 0;
  float cornerRadius_ = 0;
  std::optional<kit::Color> backgrounds_[4];
  Edges normal_, selected_;
};

}  // namespace stock
