#pragma once
// The driver: what a person does with the phone, for tests and the terminal front end.
// It finds what is on the screen, taps through the window's touch path (so hit testing,
// covers and disabled controls count), types through the keys' path (so text delegates
// are asked), scrolls with a finger, picks picker rows, presses dialog buttons, reads
// toasts, alerts and the wait view, moves the virtual clock and dumps the screen as text
// and as a picture.
//
// Every action answers an ActionResult: done, or failed with the reason a person would
// be told ("Button \"下一步\" is disabled"). Nothing throws. Views are found among the
// visible ones only (see kit/testing/ViewQuery.h) and layout runs before each look.
#include "kit/core/Time.h"
#include "kit/gfx/Image.h"
#include "kit/testing/ScreenDump.h"
#include "kit/testing/ViewQuery.h"
#include "kit/ui/TableView.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

class ActionSheet;
class Alert;
class Dialog;
class PickerView;
class Screen;
class ScrollView;
class TableCell;
class Toast;
class View;
class WaitView;
class Window;

struct ActionResult {
  bool ok = true;
  // Why the action could not be carried out; for an action carried out, what did not
  // take (characters a field refused...), or nothing.
  std::string reason{};

  static ActionResult done(std::string remark = {}) { return {true, std::move(remark)}; }
  static ActionResult failed(std::string reason) { return {false, std::move(reason)}; }
  explicit operator bool() const { return ok; }
};

enum class TextMatch { Exact, Containing };

class Driver final {
public:
  // Over the key window of the current ui context, looked up at each use.
  Driver() = default;
  // Over one window.
  explicit Driver(std::shared_ptr<Window> window) : window_(std::move(window)), fixed_(true) {}

  std::shared_ptr<Window> window() const;

  // ---- Finding. Visible views below within (else the whole window with its
  // overlays), in drawing order; the single finders answer the front-most.
  std::vector<std::shared_ptr<View>> findAll(const std::function<bool(const View&)>& test,
                                             const View* within = nullptr) const;
  std::vector<std::shared_ptr<View>> findAllText(std::string_view text, TextMatch match = TextMatch::Exact,
                                                 const View* within = nullptr) const;
  std::shared_ptr<View> findText(std::string_view text, TextMatch match = TextMatch::Exact,
                                 const View* within = nullptr) const;
  std::shared_ptr<View> findTag(int tag, const View* within = nullptr) const;
  template <class T>
  std::vector<std::shared_ptr<T>> findAll(const View* within = nullptr) const {
    std::vector<std::shared_ptr<T>> out;
    for (auto& v : findAll([](const View& v) { return dynamic_cast<const T*>(&v) != nullptr; }, within))
      out.push_back(std::dynamic_pointer_cast<T>(v));
    return out;
  }
  template <class T>
  std::shared_ptr<T> find(const View* within = nullptr) const {
    auto all = findAll<T>(within);
    return all.empty() ? nullptr : all.back();
  }
  // A view of the type showing the text.
  template <class T>
  std::shared_ptr<T> find(std::string_view text, TextMatch match = TextMatch::Exact,
                          const View* within = nullptr) const {
    auto all = findAll(
        [&](const View& v) { return dynamic_cast<const T*>(&v) && showsText(v, text, match == TextMatch::Containing); },
        within);
    return all.empty() ? nullptr : std::dynamic_pointer_cast<T>(all.back());
  }

  // ---- Touching.
  // Taps the centre of the view's visible part (for a segmented control showing the
  // text, tapText taps that segment). Fails when the view cannot be seen, is a disabled
  // control, takes no touches, or another view is in front of it there.
  ActionResult tap(const View& view);
  // At a point in the view's own coordinates.
  ActionResult tap(const View& view, Point point);
  // At a point in window coordinates; fails only when nothing takes the touch.
  ActionResult tapAt(Point point);
  ActionResult tapText(std::string_view text, TextMatch match = TextMatch::Exact);
  // A finger on the centre of the view's visible part, held there for the time (the
  // clock runs meanwhile: virtual time advances, real time passes), then lifted: a long
  // press for the gesture recognisers that wait for one. Fails as tap does.
  ActionResult hold(const View& view, Duration held);
  // One finger stroke across the view's visible part, a zigzag from its left to its
  // right like a hand signature. Fails like tap when the view cannot be touched.
  ActionResult drawSignature(const View& view);
  // One straight sideways stroke across the view from the middle of its visible part, dx
  // points long (negative: to the left), as a finger swipes a row open.
  ActionResult swipe(const View& view, double dx);

  // ---- Keys, into a text field, text view or search bar. The field is tapped first
  // when it is not being edited; every character goes through its delegate.
  ActionResult type(View& field, std::string_view text);
  ActionResult paste(View& field, std::string_view text);
  ActionResult deleteBackward(View& field, int count = 1);
  // The clear button while it shows, else backspaces until the field is empty.
  ActionResult clear(View& field);
  // The return key (the search key of a search bar; a line feed in a text view).
  ActionResult pressReturn(View& field);

  // ---- Lists, scrolling and pickers.
  // Scrolls the row into view with a finger as needed, then taps its cell.
  ActionResult selectRow(TableView& table, IndexPath path);
  // The cells shown, in row order.
  std::vector<std::shared_ptr<TableCell>> visibleCells(TableView& table) const;
  // Drags the content by the amount (positive: further down or right), in strokes a
  // finger can make. Past the ends the content is pulled (a refresh header may start)
  // and settles back on the clock.
  ActionResult scroll(ScrollView& view, Point by);
  // To the bottom (to the right edge for content that only scrolls sideways).
  ActionResult scrollToEnd(ScrollView& view);
  ActionResult scrollToTop(ScrollView& view);
  ActionResult pick(PickerView& picker, int row, int component = 0);
  ActionResult pick(PickerView& picker, std::string_view title, int component = 0);

  // ---- Dialogs: the front-most alert or action sheet, its button by title or index.
  ActionResult pressAlertButton(std::string_view title);
  ActionResult pressAlertButton(int index);
  ActionResult pressSheetButton(std::string_view title);
  ActionResult pressSheetButton(int index);

  // ---- Reading.
  std::shared_ptr<Alert> alert() const;
  std::shared_ptr<ActionSheet> actionSheet() const;
  std::shared_ptr<Toast> toast() const;
  // The shown toast's text; empty when none shows.
  std::string toastText() const;
  std::shared_ptr<WaitView> waitView() const;
  // The screen the user sees (the top of a navigation stack, the presented screen).
  std::shared_ptr<Screen> topScreen() const;
  template <class T>
  std::shared_ptr<T> topScreenAs() const {
    return std::dynamic_pointer_cast<T>(topScreen());
  }
  std::shared_ptr<View> firstResponder() const;

  // ---- The clock (thin helpers over kit::Runtime), each followed by the display pass.
  void advance(Duration d) const;
  void drain() const;
  void layout() const;

  // ---- Dumps (see kit/testing/ScreenDump.h).
  std::string dumpText() const;
  // What a person reads first: the words and the numbered actions.
  std::string dumpWords() const;
  std::vector<Actionable> actionables() const;
  // Carries out what the entry supports; text is what a field is to be typed.
  ActionResult perform(const Actionable& entry, std::string_view text = {});
  // The window at the screen profile's scale.
  Image screenshot() const;
  bool saveScreenshot(const std::string& path) const;
  // The picture names on the window that nothing could draw (see undrawnPictures).
  std::vector<std::string> undrawnPictures() const;

  // How a refusal names a view, and the view a touch landed on instead (cover: true):
  // by default the kit's description ("Button \"确定\""); the console names them as the
  // screen print does.
  std::function<std::string(const View& view, bool cover)> naming{};

private:
  std::string named(const View& view) const { return naming ? naming(view, false) : describe(view); }
  std::string namedCover(const View& hit) const { return naming ? naming(hit, true) : describeCover(hit); }
  // Done when the view is on the driver's window (w) and can be seen, after the display pass.
  ActionResult onScreen(const View& view, std::shared_ptr<Window>& w) const;
  ActionResult touchAt(const View& target, Point point, Duration held = Duration::zero());
  ActionResult focus(View& field);
  ActionResult pressDialogButton(const std::shared_ptr<Dialog>& dialog, const char* what, int index);
  ActionResult pressDialogButton(const std::shared_ptr<Dialog>& dialog, const char* what, std::string_view title);
  ActionResult drag(ScrollView& view, Point by);

  std::shared_ptr<Window> window_;
  bool fixed_ = false;
};

}  // namespace kit
