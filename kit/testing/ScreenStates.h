#pragma once
// What a screen shows by colour or mark, read as a person reads it: which of a set of
// like views is the chosen one, whether a tick box is ticked, what colour a control is
// drawn in and whether it shows a photo. The action list and the words share them.
#include "kit/gfx/Artwork.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kit {

class View;
class Window;

// The application's artwork, as the screens draw it (none without a runtime). Its
// catalogue is read once on each thread, and again only when its file changes: a screen is
// read at every step of a walk, and reading the catalogue anew each time took the most of it.
std::shared_ptr<const Artwork> screenArtwork();

// The views a person takes for the chosen one of a set of like views (the same kind and
// size, side by side in one row or one column of one view; labels side by side in one
// font and height, whatever their widths, such as a progress's steps): the one drawn in its own
// disabled look while the others still take a tap (a fee tier, a list's filter), the one
// a short bar lies under (an underlined tab), and the one drawn in a colour of its own
// where all the others are grey (the lit tab of a tab bar, the lit strength level).
std::set<const View*> chosenViews(const Window& window, const Artwork& artwork);

// Of a row of like words, side by side in one size (the steps a progress picture draws, in
// reading order), the one a person takes for the chosen or reached one, by their inks: a
// lit one among grey ones, or the last of those lit up to where only grey ones follow.
std::optional<size_t> litAmongGrey(const std::vector<Color>& inks);

// Whether a control with words shows itself as the chosen one, as the action list marks
// it "selected": one of the chosen views, a button drawn selected, or one whose picture
// draws a tick beside its words. What it shows, whether or not a touch reaches it (a
// chosen amount under the dim around a sheet).
bool showsChosen(const View& control, const std::set<const View*>& chosen, const Artwork& artwork);

// The mark a control's picture draws: true for a tick, false for an empty ring, nothing
// for any other picture. A photo in its place draws no mark.
std::optional<bool> tickMark(const View& control, const Artwork& artwork);

// Whether the control shows a photo (taken or picked): a picture of its own that no name
// of the artwork draws and that is no flat colour.
bool showsPhoto(const View& control);

// The colour a control is drawn in, in the words a person uses for it ("红色", "蓝色"):
// its picture's colour, else its words'; empty when both are white, grey or black.
std::string colourWord(const View& control, const Artwork& artwork);

}  // namespace kit
