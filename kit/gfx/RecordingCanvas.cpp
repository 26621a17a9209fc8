/*
 * Turns recorded drawing into text and implements the canvas calls that need more than one line.
 * Path calls add to path_; fillPath, strokePath and clipToPath take that path away and record it
 * with a copy of the current state. Describing visits the variant in each command and prints only
 * the parts of the state that matter to its kind, then the transform if there is one. Numbers,
 * colours and quoted text pass through small helpers, so equal drawing gives equal lines.
 */
#include "kit/gfx/RecordingCanvas.h"

#include "kit/core/Encoding.h"

#include <cmath>
#include <cstdio>

namespace kit {
namespace {

// Joins several lambdas into one visitor with an overload for each. std::visit then refuses to
// compile if a new alternative is added to the variant and not handled.
template <class... Fs>
struct Overloaded : Fs... {
  using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

std::string num(double v) {
  // Negative zero compares equal to 0, so this replaces it with plain zero.
  if (v == 0) v = 0;  // no "-0"
  char buf[32];
  // %g keeps six significant digits: 0.1 + 0.2 prints as 0.3, and 1234567 as 1.23457e+06. Values
  // that differ beyond that look the same in a description.
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

std::string point(Point p) { return num(p.x) + " " + num(p.y); }

std::string rect(const Rect& r) {
  return "{" + num(r.x()) + ", " + num(r.y()) + ", " + num(r.width()) + ", " + num(r.height()) + "}";
}

std::string color(const Color& c) {
  Pixel p = Pixel::from(c);
  const uint8_t channels[] = {p.red, p.green, p.blue, p.alpha};
  return "#" + hexLower(std::span<const uint8_t>(channels));
}

std::string element(const PathElement& e) {
  return std::visit(Overloaded{
                        [](const path::Move& m) { return "M " + point(m.to); },
                        [](const path::Line& l) { return "L " + point(l.to); },
                        [](const path::Curve& c) {
                          return "C " + point(c.control1) + " " + point(c.control2) + " " + point(c.to);
                        },
                        [](const path::Quad& q) { return "Q " + point(q.control) + " " + point(q.to); },
                        [](const path::Arc& a) {
                          return "A " + point(a.center) + " r " + num(a.radius) + " " + num(a.startAngle) + " " +
                                 num(a.endAngle) + (a.clockwise ? " cw" : " ccw");
                        },
                        [](const path::Box& b) { return "R " + rect(b.rect); },
                        [](const path::RoundedBox& b) { return "RR " + rect(b.rect) + " r " + num(b.radius); },
                        [](const path::Close&) { return std::string("Z"); },
                    },
                    e);
}

std::string fill(const CanvasState& s) { return " fill " + color(s.fillColor); }

std::string stroke(const CanvasState& s) {
  std::string out = " stroke " + color(s.strokeColor) + " width " + num(s.lineWidth) + " cap " +
                    toString(s.lineCap) + " join " + toString(s.lineJoin);
  // A solid line prints neither dash nor phase. A pattern of 4 and 2 with phase 1 adds: dash [4 2]
  // phase 1.
  if (!s.dash.empty()) {
    out += " dash [";
    for (size_t i = 0; i < s.dash.size(); ++i) out += (i ? " " : "") + num(s.dash[i]);
    out += "] phase " + num(s.dashPhase);
  }
  return out;
}

// Escapes quotes and backslashes, and writes a newline as two characters, so that text with line
// breaks still makes one line of output.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string describe(const Path& p) {
  std::string out = "[";
  for (size_t i = 0; i < p.size(); ++i) out += (i ? ", " : "") + element(p[i]);
  return out + "]";
}

std::string DrawCommand::describe() const {
  std::string out = std::visit(
      Overloaded{
          [&](const draw::FillPath& c) { return "fillPath " + kit::describe(c.path) + fill(state); },
          [&](const draw::StrokePath& c) { return "strokePath " + kit::describe(c.path) + stroke(state); },
          [&](const draw::FillRect& c) { return "fillRect " + rect(c.rect) + fill(state); },
          [&](const draw::StrokeRect& c) { return "strokeRect " + rect(c.rect) + stroke(state); },
          [&](const draw::ClipPath& c) { return "clipPath " + kit::describe(c.path); },
          [&](const draw::ClipRect& c) { return "clipRect " + rect(c.rect); },
          [&](const draw::DrawText& c) {
            return "drawText " + quoted(c.text) + (c.rect ? " in " + rect(*c.rect) : " at (" + point(c.origin) + ")") +
                   " font " + c.font.name + " " + num(c.font.size) + " color " + color(c.color) + " " +
                   toString(c.alignment);
          },
          [&](const draw::DrawImage& c) {
            return "drawImage " + std::to_string(c.image.width()) + "x" + std::to_string(c.image.height()) + "@" +
                   std::to_string(c.image.scale()) + "x in " + rect(c.rect);
          },
          [&](const draw::Blur& c) { return "blur " + rect(c.rect) + " radius " + num(c.radius); },
      },
      op);
  // Applies to every kind of command; leaving out the identity keeps the usual line short.
  if (!state.transform.isIdentity()) {
    const Transform& t = state.transform;
    out += " transform [" + num(t.a) + " " + num(t.b) + " " + num(t.c) + " " + num(t.d) + " " + num(t.tx) + " " +
           num(t.ty) + "]";
  }
  return out;
}

std::string RecordingCanvas::describe() const {
  std::string out;
  for (const auto& c : commands_) out += c.describe() + "\n";
  return out;
}

void RecordingCanvas::clear() {
  commands_.clear();
  path_.clear();
  saved_.clear();
  state_ = {};
}

// Saves the state but not path_, so a path under construction carries on across save and restore.
void RecordingCanvas::save() { saved_.push_back(state_); }

void RecordingCanvas::restore() {
  // A restore without a matching save is ignored and keeps the current state.
  if (saved_.empty()) return;
  state_ = std::move(saved_.back());
  saved_.pop_back();
}

void RecordingCanvas::concat(const Transform& t) {
  // The new transform is combined as t first, then the one in force; swapping them would give a
  // different result, for example for a scale after a translation. An unusable t leaves the state
  // as it was.
  if (isUsable(t)) state_.transform = t.then(state_.transform);
}

void RecordingCanvas::setLineDash(std::vector<double> pattern, double phase) {
  state_.dash = usableDash(std::move(pattern));
  // Must follow the line above, as it looks at the filtered pattern. Without a pattern the phase
  // is set to 0, so two solid-line states do not differ by a leftover phase.
  state_.dashPhase = state_.dash.empty() || !std::isfinite(phase) ? 0 : phase;
}

void RecordingCanvas::addRoundedRect(const Rect& rect, double radius) {
  // The radius recorded is the one returned by usableRadius, so it can differ from the argument.
  path_.push_back(path::RoundedBox{rect, usableRadius(rect, radius)});
}

Path RecordingCanvas::takePath() {
  Path p = std::move(path_);
  // A moved-from vector has no guaranteed content, so it is cleared to start the next path empty.
  // Filling and then stroking one shape therefore takes building it twice.
  path_.clear();
  return p;
}

void RecordingCanvas::blur(const Rect& rect, double radius) {
  // A radius that is zero, negative, infinite or NaN records nothing at all.
  if (std::isfinite(radius) && radius > 0) record(draw::Blur{rect, radius});
}

void RecordingCanvas::fillPath() { record(draw::FillPath{takePath()}); }
void RecordingCanvas::strokePath() { record(draw::StrokePath{takePath()}); }
void RecordingCanvas::clipToPath() { record(draw::ClipPath{takePath()}); }

void RecordingCanvas::drawText(std::string_view text, Point origin, const Font& font, const Color& color,
                               TextAlignment alignment) {
  // The view is copied into a string, since the command outlives the caller's text.
  record(draw::DrawText{std::string(text), origin, std::nullopt, font, color, alignment});
}

void RecordingCanvas::drawText(std::string_view text, const Rect& rect, const Font& font, const Color& color,
                               TextAlignment alignment) {
  record(draw::DrawText{std::string(text), rect.origin, rect, font, color, alignment});
}

}  // namespace kit
