#pragma once
// What drawing views draw, on the recording canvas. (Kept apart from the label headers:
// a test file draws or deals with labels, not both.)
#include "kit/gfx/RecordingCanvas.h"

#include <string>
#include <vector>

namespace stock::testing {

// What a drawing view draws into its bounds.
template <class View>
kit::RecordingCanvas record(View& view) {
  kit::RecordingCanvas canvas;
  view.drawRect(canvas, {0, 0, view.bounds().width(), view.bounds().height()});
  return canvas;
}

// The texts drawn, in order, with where and in which colour.
struct DrawnText {
  std::string text;
  double x, y;
  kit::Color color;
};
inline std::vector<DrawnText> texts(const kit::RecordingCanvas& canvas) {
  std::vector<DrawnText> out;
  for (const auto& t : canvas.all<kit::draw::DrawText>()) out.push_back({t.text, t.origin.x, t.origin.y, t.color});
  return out;
}

}  // namespace stock::testing
