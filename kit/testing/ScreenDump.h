#pragma once
// Screen dumps, for people: a window as indented text and as a picture, and the
// numbered list of controls a person can act on (the terminal front end shows it and
// acts on the number chosen).
//
// The text has one line per visible view (kit/testing/ViewQuery.h), indented under its
// superview: its kind (and its own class name for the application's types), its frame
// in window coordinates rounded to points, its text, image name and state, and the
// numbers of its entries in the action list, which follows under "Actions:".
#include "kit/gfx/Geometry.h"
#include "kit/gfx/Image.h"
#include "kit/ui/TableView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class Canvas;
class View;
class Window;

struct Actionable {
  // A tick box is a small button without words of its own, named by the words beside it.
  // An index title is one of the letters down a list's right edge that jump to a section.
  // A link is the words right of a tick box that name the box and open what they name
  // (the agreement a "同意《…》" tick box agrees to).
  enum class Kind { Button, Field, Row, Switch, Segment, Tile, Picker, AlertButton, SheetButton, Pad, TickBox, IndexTitle, Link };
  // What the entry supports: a tap, typing into it, selecting a row, picking a picker
  // row, pressing a dialog button, drawing on a pad, or only a long press (a picture
  // saved by pressing on it).
  enum class Action { Tap, Type, Select, Pick, Press, Draw, Hold };

  int number = 0;  // from 1, in reading order
  Kind kind = Kind::Button;
  Action action = Action::Tap;
  std::string label{};  // what a person would call it
  std::string value{};  // fields: what the field holds as drawn (a secure one as bullets)
  // What the screen shows by colour or mark, in words: "on", "off", "selected", "ticked",
  // "not ticked", "checked"; empty when it shows nothing of the kind.
  std::string state{};
  bool enabled = true;
  Rect frame{};                // the visible part, in window coordinates
  std::weak_ptr<View> view{};  // the control, field, cell, tile or picker; index titles: the list
  IndexPath row{};             // rows: the row's index path
  std::weak_ptr<View> list{};  // rows: the list that holds the row
  int index = -1;              // segments: the segment; dialog buttons: the button; index titles: the title
};

const char* toString(Actionable::Kind kind);
const char* toString(Actionable::Action action);

// What a person can act on now, in reading order: visible controls that a touch at their
// centre would reach (not behind a dialog's dim or a wait view's cover, nor under a bar in
// front), a tappable cover where a touch reaches it around what lies on it, and a list's
// index titles. Disabled controls are listed, marked as such. Two entries of one name
// where one lies over the other are one; others of one name get what tells them apart.
// A control without words of its own goes by those a person sees with it, never by a
// field's content or the words of another control inside it; a row or a tap area that
// nothing a person sees names (and that draws no picture) is left out.
std::vector<Actionable> listActionables(const Window& window);

// The field or text view the keyboard types into, named as the action list names it,
// while a person sees it on the screen, also when no touch reaches it now (a wait view
// in front while a request is out); number 0. Nothing while the keyboard is down, or
// when the field is not drawn where a person sees it (one kept out of sight behind a
// drawn PIN box, or wholly under something opaque).
std::optional<Actionable> keyboardEntry(const Window& window);

// The window as text, its top screen first and the action list last.
std::string dumpText(const Window& window);
// What a person reads first: the top screen, the words on the window (its labels, text
// views and the words its pictures carry) one a line, and the action list.
std::string dumpWords(const Window& window);
// One view and what is visible below it, without the action list.
std::string dumpViewText(const View& view);

// Draws the view and what is visible below it through the canvas, in the view's own
// coordinates (points): backgrounds, borders, corners, alpha, clipping, text in its
// fonts, images (an asset missing from the bundle as a labelled grey box) and the
// kit's controls.
void drawView(const View& view, Canvas& canvas);
// The window's picture at scale pixels per point; undrawn, when given, gets the picture
// names it met that neither the bundle nor the artwork could draw (each shown as the
// placeholder tile).
Image renderWindow(const Window& window, int scale, std::vector<std::string>* undrawn = nullptr);
// Those names alone, in name order, without drawing any pixels.
std::vector<std::string> undrawnPictures(const Window& window);

}  // namespace kit
