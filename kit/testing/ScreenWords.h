#pragma once
// The words a person reads on a window, as the screen dump's words list prints them: the
// labels' and text views' texts and the words the pictures carry, in reading order by
// where they are drawn (top to bottom, left to right), the words that stand side by side
// on one line, and without what an opaque view in front of them covers.
#include "kit/gfx/Geometry.h"
#include "kit/ui/TextStyle.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

class Artwork;
class Window;

// One run of words where it is drawn: a paragraph of a label (each of its lines apart),
// a text view's text, a picture's words; its place in window coordinates.
struct ScreenWord {
  std::string text;
  Rect place{};
};

// What covers what on a window: every opaque view (or sheet of opaque parts) in drawing
// order, the parts of buttons and cells among them.
class ScreenCovers final {
public:
  // A picture the artwork draws as a filled box (a dialog's panel) covers as an opaque
  // background does.
  ScreenCovers(const Window& window, const Artwork& artwork);
  // Whether a view drawn in front of the view, and not inside it, covers the middle of
  // place (in window coordinates): a person does not see it there.
  bool hides(const View& view, const Rect& place) const;
  // The same for the view's whole visible part.
  bool hides(const View& view) const;
  // Whether the middle of place (where the view is laid out, in window coordinates) is
  // cut away from what holds the view and a bar stands there instead: an opaque view
  // outside that holder, whatever the order they are drawn in (a list that ends where the
  // tab bar starts, a caption laid out under the bar). A person does not see it there.
  bool cutUnderBar(const View& view, const Rect& place) const;

private:
  std::map<const View*, size_t> order_;
  struct Cover {
    size_t order;
    const View* view;
    Rect place;
  };
  std::vector<Cover> covers_;
};

// Whether the view is a toast or inside one.
bool insideToast(const View& view);
// The message of the toast shown on the window, if any: the words of a toast are read
// apart from the screen's, which it passes over.
std::optional<std::string> toastMessage(const Window& window);

// The words drawn on the window that nothing in front covers (a toast's apart), in
// drawing order.
std::vector<ScreenWord> screenWords(const Window& window);
// Things on the screen in the lines a person reads them: top to bottom by their middles,
// one whose middle lies within half the height of a line's first one (the smaller of the
// two) standing on that line, each line left to right. `place` gives a thing's frame.
template <class T, class Place>
std::vector<std::vector<T>> readingOrderLines(std::vector<T> items, Place place) {
  std::stable_sort(items.begin(), items.end(),
                   [&](const T& a, const T& b) { return place(a).midY() < place(b).midY(); });
  std::vector<std::vector<T>> lines;
  for (T& item : items) {
    if (!lines.empty()) {
      const Rect& first = place(lines.back().front());
      const Rect& here = place(item);
      if (std::abs(here.midY() - first.midY()) <= std::min(first.height(), here.height()) / 2 + 0.5) {
        lines.back().push_back(std::move(item));
        continue;
      }
    }
    lines.push_back({});
    lines.back().push_back(std::move(item));
  }
  for (auto& line : lines)
    std::stable_sort(line.begin(), line.end(),
                     [&](const T& a, const T& b) { return place(a).minX() < place(b).minX(); });
  return lines;
}
// Those words as a person reads them, one line a row of the screen: each row's words
// left to right, a space between words that stand apart, none between words drawn edge
// to edge (one amount drawn as two labels).
std::vector<std::string> readingLines(std::vector<ScreenWord> words);
// The window's words in reading order, one entry a line.
std::vector<std::string> windowWords(const Window& window);

// Where a line of text that wide starts in a box from left, by its alignment: as the
// screen draws a label's lines, and as the reader places them.
double alignedLineX(TextAlignment alignment, double left, double width, double lineWidth);

// A text as the console prints it, on one line: each line break ("\r\n", "\r" or "\n")
// becomes a single space, the console's one separator, so a text that breaks its line
// with a carriage return never overwrites what the terminal printed before it.
std::string oneLine(std::string_view text);

// A text as the terminal may be sent it: control bytes (but the line break), DEL and the
// C1 controls written as escapes ("\x1B", "\u009B"), and a byte that starts no valid
// UTF-8 character as "\xFF", so nothing a screen or a person types moves the cursor,
// clears the terminal or changes its mode.
std::string printable(std::string_view text);

}  // namespace kit
