#pragma once
// What a person sees of views: which are visible and where, what text they show, and a
// short description of a view for reasons and dumps. The driver, the text dump and the
// screenshot share these rules.
#include "kit/gfx/Geometry.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

class Screen;
class View;

// The part of the view a person can see, in window coordinates. Empty when the view or
// an ancestor is hidden or nearly transparent (alpha 0.01 or less), when the view is
// in no window, or when ancestors that clip to their bounds (or the window's edges)
// cut all of it away.
Rect visibleRect(const View& view);
bool isVisible(const View& view);
// Why the view cannot be seen ("is hidden", "is inside a hidden View", "is scrolled
// out of view in TableView"...); empty when it can.
std::string whyInvisible(const View& view);

// The text a view shows: a label's text, a button's title, a text field's or text
// view's text as drawn (bullets for secure entry, the placeholder while empty), a
// segmented control's titles joined by "|". Other views show none of their own.
std::string shownText(const View& view);
// True when the text matches the view's shown text (for a segmented control: one of
// its titles), exactly or as a part of it.
bool showsText(const View& view, std::string_view text, bool containing);

// A button's title label and image view, and a table cell's content view, belong to
// their button or cell: finders, dumps and action lists treat them as part of it.
bool isPartOfParent(const View& view);

// The class's own name for types outside the kit ("TWLHomeViewController"); empty for
// the kit's own types, whose kind() names them.
std::string ownTypeName(const View& view);
std::string ownTypeName(const Screen& screen);
// The screen's class name, the kit's own ones included ("NavigationStack").
std::string screenTypeName(const Screen& screen);

// A few words naming the view for a person: its kind and text ("Button \"确定\""), else
// its image ("ImageView \"icon_bank\""), its tag ("View #12") or its frame.
std::string describe(const View& view);

// The view a touch landed on, named for a person told it is in the way: a plain view
// inside one of the kit's composites is named by the composite ("WaitView \"加载中...\"").
std::string describeCover(const View& hit);

// The subviews in drawing order, except that a table's cells come in row order (they
// never overlap, so only reading order changes).
std::vector<std::shared_ptr<View>> orderedSubviews(const View& view);

// The views below root (root included) in drawing order, the front-most last, that
// are visible and pass the test; parts of buttons and cells are left out.
std::vector<std::shared_ptr<View>> visibleViews(const View& root, const std::function<bool(const View&)>& test);

}  // namespace kit
