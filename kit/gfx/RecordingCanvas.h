/*
 * Defines the record kept for each drawing call and the canvas that fills it. Setters change
 * state_, path calls append to path_, and drawing calls go through record, which stores the
 * operation next to a copy of state_. Later changes of state therefore leave earlier commands as
 * they were. Tests read the result as typed values with all and as, or as text with describe.
 */
#pragma once
// A canvas that draws nothing and records what was drawn, for tests: one command per
// fill, stroke, clip, text and image, each with its parameters and the state (transform,
// colours, line style) in force when it was drawn. Path elements are kept as given, in the
// coordinates of the transform recorded with the command that uses them.
#include "kit/gfx/Canvas.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kit {

// The part of the canvas that save and restore handle. The clip is not in it: clips appear only as
// commands of their own.
struct CanvasState {
  Transform transform;
  Color fillColor = Color::black();
  Color strokeColor = Color::black();
  double lineWidth = 1;
  LineCap lineCap = LineCap::butt;
  LineJoin lineJoin = LineJoin::miter;
  // Empty means a solid line; dashPhase is then 0, as setLineDash keeps the two in step.
  std::vector<double> dash;
  double dashPhase = 0;
  bool operator==(const CanvasState&) const = default;
};

namespace path {
struct Move {
  Point to;
  bool operator==(const Move&) const = default;
};
struct Line {
  Point to;
  bool operator==(const Line&) const = default;
};
struct Curve {
  Point control1, control2, to;
  bool operator==(const Curve&) const = default;
};
struct Quad {
  Point control, to;
  bool operator==(const Quad&) const = default;
};
// Kept exactly as passed to arc, without the checks that a rounded rectangle's radius goes
// through.
struct Arc {
  Point center;
  double radius = 0, startAngle = 0, endAngle = 0;
  bool clockwise = true;
  bool operator==(const Arc&) const = default;
};
struct Box {
  Rect rect;
  bool operator==(const Box&) const = default;
};
// radius has already been through usableRadius when the element comes from addRoundedRect.
struct RoundedBox {
  Rect rect;
  double radius = 0;
  bool operator==(const RoundedBox&) const = default;
};
struct Close {
  bool operator==(const Close&) const = default;
};
}  // namespace path

using PathElement = std::variant<path::Move, path::Line, path::Curve, path::Quad, path::Arc, path::Box,
                                 path::RoundedBox, path::Close>;
using Path = std::vector<PathElement>;

namespace draw {
// Owns its path, which takePath moved out of the canvas, so later path calls cannot alter it.
struct FillPath {
  Path path;
};
struct StrokePath {
  Path path;
};
struct FillRect {
  Rect rect;
};
struct StrokeRect {
  Rect rect;
};
struct ClipPath {
  Path path;
};
struct ClipRect {
  Rect rect;
};
// rect is set for text drawn into a rectangle; origin is then the rect's origin.
struct DrawText {
  std::string text;
  Point origin;
  std::optional<Rect> rect;
  Font font;
  Color color;
  TextAlignment alignment = TextAlignment::Left;
};
struct DrawImage {
  // Shares pixels with the image that was drawn. A later setPixel on that image detaches it first,
  // so the command keeps the pixels as they were at the time.
  Image image;
  Rect rect;
};
// Recorded only with a finite radius above 0, so the default of 0 does not come from the canvas.
struct Blur {
  Rect rect;
  double radius = 0;
};
}  // namespace draw

// Pairs one operation with the whole state at that moment, including parts its kind does not use,
// such as the line width for a fill.
struct DrawCommand {
  std::variant<draw::FillPath, draw::StrokePath, draw::FillRect, draw::StrokeRect, draw::ClipPath, draw::ClipRect,
               draw::DrawText, draw::DrawImage, draw::Blur>
      op;
  CanvasState state;

  template <class T>
  const T* as() const {
    // Gives null when the command is of another kind, so the result must be tested before use. The
    // pointer refers into this command and lives no longer than it does.
    return std::get_if<T>(&op);
  }
  // One line, e.g. `fillRect {0, 0, 10, 10} fill #ff0000ff transform [1 0 0 1 5 5]`.
  std::string describe() const;
};

std::string describe(const Path& path);

class RecordingCanvas final : public Canvas {
public:
  // A live reference: recording more can move the commands to new storage, so pointers to single
  // ones must not be kept across drawing calls.
  const std::vector<DrawCommand>& commands() const { return commands_; }
  // Every command's description, one per line.
  std::string describe() const;
  // The commands of one kind, in order.
  template <class T>
  std::vector<T> all() const {
    // Returns copies of the operations without their state; use commands() when the transform or
    // colours matter.
    std::vector<T> out;
    for (const auto& c : commands_)
      if (const T* op = c.as<T>()) out.push_back(*op);
    return out;
  }
  // The state the next command would get, which need not match the one stored with the last.
  const CanvasState& state() const { return state_; }
  const Path& currentPath() const { return path_; }
  // Resets path, saved states and current state along with the commands, so the canvas is as good
  // as new.
  void clear();

  // Neither save nor restore adds a command; their effect shows only in the state of the commands
  // that follow.
  void save() override;
  void restore() override;
  void concat(const Transform& t) override;
  void setFillColor(const Color& color) override { state_.fillColor = color; }
  void setStrokeColor(const Color& color) override { state_.strokeColor = color; }
  // Negative widths become 0, and so does NaN, because comparing it with 0 is false.
  void setLineWidth(double width) override { state_.lineWidth = width > 0 ? width : 0; }
  void setLineCap(LineCap cap) override { state_.lineCap = cap; }
  void setLineJoin(LineJoin join) override { state_.lineJoin = join; }
  void setLineDash(std::vector<double> pattern, double phase = 0) override;

  void moveTo(Point p) override { path_.push_back(path::Move{p}); }
  void lineTo(Point p) override { path_.push_back(path::Line{p}); }
  void curveTo(Point control1, Point control2, Point end) override {
    path_.push_back(path::Curve{control1, control2, end});
  }
  void quadTo(Point control, Point end) override { path_.push_back(path::Quad{control, end}); }
  void arc(Point center, double radius, double startAngle, double endAngle, bool clockwise = true) override {
    path_.push_back(path::Arc{center, radius, startAngle, endAngle, clockwise});
  }
  void addRect(const Rect& rect) override { path_.push_back(path::Box{rect}); }
  void addRoundedRect(const Rect& rect, double radius) override;
  void closePath() override { path_.push_back(path::Close{}); }

  void fillPath() override;
  void strokePath() override;
  // Records the rectangle directly and leaves path_ alone, so a path being built is still there
  // afterwards; strokeRect and clipToRect work the same way.
  void fillRect(const Rect& rect) override { record(draw::FillRect{rect}); }
  void strokeRect(const Rect& rect) override { record(draw::StrokeRect{rect}); }
  void clipToPath() override;
  void clipToRect(const Rect& rect) override { record(draw::ClipRect{rect}); }

  void drawText(std::string_view text, Point origin, const Font& font, const Color& color,
                TextAlignment alignment = TextAlignment::Left) override;
  void drawText(std::string_view text, const Rect& rect, const Font& font, const Color& color,
                TextAlignment alignment = TextAlignment::Left) override;
  void drawImage(const Image& image, const Rect& rect) override { record(draw::DrawImage{image, rect}); }
  void blur(const Rect& rect, double radius) override;

private:
  template <class T>
  void record(T op) {
    // state_ is copied, not moved, since it stays in force for the next call; op is a local value
    // and can be moved.
    commands_.push_back(DrawCommand{std::move(op), state_});
  }
  Path takePath();

  CanvasState state_;
  // A stack with the latest save at the back; it may be empty, which restore checks.
  std::vector<CanvasState> saved_;
  // Elements gathered since the last fill, stroke or clip of a path; takePath empties it.
  Path path_;
  std::vector<DrawCommand> commands_;
};

}  // namespace kit
