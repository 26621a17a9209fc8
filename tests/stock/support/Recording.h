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

// Where in the drawing the first solid stroke or fill lies (a line, a candle, a bar):
// what is drawn before it lies under it. The number of commands when there is none.
inline size_t firstShapeAt(const kit::RecordingCanvas& canvas) {
  const auto& commands = canvas.commands();
  for (size_t i = 0; i < commands.size(); ++i) {
    const auto& c = commands[i];
    if (c.as<kit::draw::FillPath>() || (c.as<kit::draw::StrokePath>() && c.state.dash.empty())) return i;
  }
  return commands.size();
}
// Where the last text of the given ones is drawn.
inline size_t lastTextAt(const kit::RecordingCanvas& canvas, const std::vector<std::string>& wanted) {
  const auto& commands = canvas.commands();
  size_t last = 0;
  for (size_t i = 0; i < commands.size(); ++i)
    if (auto* t = commands[i].as<kit::draw::DrawText>())
      for (const auto& w : wanted)
        if (t->text == w) last = i;
  return last;
}

}  // namespace stock::testing
