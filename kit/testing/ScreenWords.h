#pragma once
// The words a person reads on a window, as the screen dump's words list prints them: the
// labels' and text views' texts and the words the pictures carry, in reading order by
// where they are drawn (top to bottom, left to right), the words that stand side by side
// on one line, and without what an opaque view in front of them covers or a frosted
// backdrop in front of them blurs.
#include "kit/gfx/Color.h"
#include "kit/gfx/Font.h"
#include "kit/gfx/Geometry.h"
#include "kit/gfx/Image.h"
#include "kit/ui/ImageView.h"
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
class View;
class Window;

// One run of words where it is drawn: a paragraph of a label (each of its lines apart),
// a text view's text, a picture's words; its place in window coordinates.
struct ScreenWord {
  std::string text;
  Rect place{};
  // How the words are turned on the screen, in quarter turns clockwise (a landscape
  // surface turned a quarter on a portrait screen: 1).
  int turn = 0;
  // The type and colour they are drawn in: what tells a caption from its value.
  Font font{};
  Color color = Color::black();
  // How each of its lines stands in its place (a wrapped paragraph's shorter lines):
  // where each character is drawn, which decides what of it shows.
  TextAlignment alignment = TextAlignment::Left;
  // Where the block the words are read within stands (empty for none): a panel in front
  // of what shows through a dim or a cover beside it (an alert, a help panel), or a tile
  // of a grid (a goods tile's name and price): its words are read as a block of their own.
  Rect blockPlace{};
  // The block is a panel or a box in front of what shows around it (not a tile of a grid).
  bool inFront = false;
};

// How the view is turned on the screen, in the nearest quarter turns clockwise (0 to 3).
int quarterTurnsOf(const View& view);
// A place on the screen as a person sees it who turns the phone to read words drawn
// turned that many quarter turns: a landscape line, drawn down the screen, runs left to
// right again.
Rect turnedUpright(const Rect& place, int turn);
// How a person holds the phone to read these things: the turn of most of their weight
// (the words' length, the controls' names), upright when no turn outweighs it.
template <class T, class Turn, class Weight>
int readingTurn(const std::vector<T>& items, Turn turn, Weight weight) {
  double weights[4] = {0, 0, 0, 0};
  for (const T& item : items) weights[turn(item) & 3] += weight(item);
  int best = 0;
  for (int q = 1; q < 4; ++q)
    if (weights[q] > weights[best]) best = q;
  return best;
}

// What covers what on a window: every opaque view (or sheet of opaque parts), and every
// view that blurs what lies under it, in drawing order, the parts of buttons and cells
// among them.
class ScreenCovers final {
public:
  // A picture the artwork draws as a filled box (a dialog's panel) covers as an opaque
  // background does; a picture of pixels covers where its pixels are opaque (a guide's
  // mark on its see-through shade).
  ScreenCovers(const Window& window, const Artwork& artwork);
  // Whether a view drawn in front of the view, and not inside it, covers the middle of
  // place (in window coordinates): a person does not see it there.
  bool hides(const View& view, const Rect& place) const;
  // The same at one point.
  bool hidesAt(const View& view, Point point) const;
  // The same for the view's whole visible part.
  bool hides(const View& view) const;
  // Whether the middle of place (where the view is laid out, in window coordinates) is
  // cut away from what holds the view and a bar stands there instead: an opaque view
  // outside that holder, whatever the order they are drawn in (a list that ends where the
  // tab bar starts, a caption laid out under the bar), or the screen ends there (a
  // grid's captions laid out below its edge). A person does not see it there.
  bool cutUnderBar(const View& view, const Rect& place) const;

private:
  struct Cover {
    size_t order;
    const View* view;
    Rect place;
    // A picture of pixels: opaque only where they are, drawn over pictureAt.
    std::optional<Image> picture{};
    Rect pictureAt{};
  };
  // Whether the cover is opaque at the point (within its place).
  static bool opaqueAt(const Cover& cover, Point point);

  std::map<const View*, size_t> order_;
  std::vector<Cover> covers_;
  Rect screen_{};
};

// Where a picture of that size is drawn in a box by the content mode (the whole box
// for a picture stretched over it).
Rect picturePlace(Size picture, const Rect& box, ContentMode mode);

// Whether the view is a toast or inside one.
bool insideToast(const View& view);
// The message of the toast shown on the window, if any: the words of a toast are read
// apart from the screen's, which it passes over.
std::optional<std::string> toastMessage(const Window& window);

// The words drawn on the window as they show (a toast's apart), in drawing order: of
// each, the characters whose middles show on the screen, within what holds them and
// under nothing opaque in front, in an ink that stands out from what lies behind it; each
// with the block it is read within, if any (see ScreenWord::blockPlace).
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
// to edge (one amount drawn as two labels). Captions over their values in columns (a
// header's "总资产(元)" over "1,000.00" beside "可用余额(元)" over "800.00": two lines, the
// words of each column close one over the other, the two lines drawn unlike) are read
// as the picture pairs them, each caption with its value on one line, the columns two
// spaces apart: "总资产(元) 1,000.00  可用余额(元) 800.00". Words of one block (their
// blockPlace) are read together: the words outside blocks that stand above a block, or
// beside it left of its middle, before it, the rest after; blocks side by side (tiles of a
// grid's row) left to right, on one line two spaces apart where each reads as one line.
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
