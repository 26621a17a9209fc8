/*
 * Builds the pieces that card screens share: row contents, notes about changes whose outcome is
 * not known, and the one-time card-reader guide. Most functions are stateless and hand back a new
 * view or text for the caller to place. placeCardListNote instead changes the caller's screen,
 * replacing the note the caller holds and moving the table to fit. cardBindingNote makes the text
 * for it, so the two are meant to be called one after the other, also when there is no text, since
 * that is what takes an old note down.
 */
#include "tarnwel/cards/TWLCardsSupport.h"

#include "kit/ui/Gesture.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/UiContext.h"
#include "kit/ui/Window.h"
#include "tarnwel/cards/TWLCardWrites.h"
#include "tarnwel/service/TextNumbers.h"
#include "tarnwel/tools/TWLTool.h"

#include <algorithm>

namespace tarnwel::cards {

// Falls back to 320 x 568 when no UI context exists, so layout code can run without one.
kit::Size screenSize() {
  return kit::UiContext::exists() ? kit::UiContext::current().profile().size : kit::Size{320, 568};
}

std::string textOf(const Dictionary& row, std::string_view key) {
  auto it = row.find(key);
  return it == row.end() ? std::string() : it->second;
}

// The row's own bank name is used only when the lookup by id gives an empty text.
std::string bankShortName(std::string_view bankId, std::string_view bankName) {
  std::string name = TWLTool::fetchBankAbbreviationName(bankId);
  return name.empty() ? std::string(bankName) : name;
}

std::shared_ptr<kit::View> bankCardRowContent(std::string_view bankId, std::string_view bankName,
                                              std::string_view accountNo, std::string_view holder, double width,
                                              bool arrow) {
  auto content = kit::View::make({0, 0, width, 60});
  content->setBackgroundColor(kit::Color::clear());
  content->addSubview(kit::ImageView::make({5, 5, 50, 50}, kit::ImageRef(TWLTool::fetchBankIconName(bankId))));
  auto bank = kit::Label::make({62.5, 0, 200, 28}, bankShortName(bankId, bankName));
  bank->setFont(kit::Font::boldSystem(15));
  bank->setTextColor(kDarkText);
  content->addSubview(bank);
  auto number = kit::Label::make({62.5, 28, 200, 28}, TWLTool::fetchFormattedCardNo(accountNo));
  number->setFont(kit::Font::system(15));
  number->setTextColor(kDarkText);
  content->addSubview(number);
  // The holder stands at the right, never over the bank's or the number's text: across
  // the row's height right of the number while it fits there, else on the bank's line,
  // which is mostly shorter; a name too long for either is cut short where it has the
  // more room. Without the arrow the name reaches nearer the edge.
  auto name = kit::Label::make({}, TWLTool::fetchFormattedUserName(holder));
  name->setFont(kit::Font::system(17));
  name->setTextAlignment(kit::TextAlignment::Right);
  name->setTextColor(kDarkText);
  const double nameEnd = width - (arrow ? 40 : 15);
  // The text's measured width is capped at the label's 200 points, and 6 points are kept free
  // after it.
  const double numberEnd = 62.5 + std::min(200.0, number->sizeThatFits({200, 28}).width) + 6;
  const double bankEnd = 62.5 + std::min(200.0, bank->sizeThatFits({200, 28}).width) + 6;
  const double nameWidth = name->sizeThatFits({width, 60}).width;
  // At width 320 with the arrow, nameEnd is 280. A number 150 wide ends at 218.5, leaving 61.5
  // beside it; a bank name 60 wide ends at 128.5, leaving 151.5. A holder 50 wide stands beside
  // the number, one 80 wide goes on the bank's line. The `width - 140` bound keeps the first space
  // to 100 points at most with the arrow, and max with 0 prevents a negative width.
  const double besideNumber = std::max(0.0, nameEnd - std::max(width - 140, numberEnd));
  const double besideBank = std::max(0.0, nameEnd - bankEnd);
  if (nameWidth <= besideNumber || besideNumber >= besideBank)
    name->setFrame({nameEnd - besideNumber, 0, besideNumber, 60});
  else
    name->setFrame({nameEnd - besideBank, 0, besideBank, 28});
  content->addSubview(name);
  if (arrow) content->addSubview(kit::ImageView::make({width - 40, 0, 40, 60}, kit::ImageRef("common_arrow_more")));
  return content;
}

// Text that does not parse gives "", which keeps it distinct from a real amount of zero.
std::string fenTextAsYuan(std::string_view fen) {
  std::optional<int64_t> value = parseFen(fen);
  return value ? formatFenAsYuan(*value) : std::string();
}

std::shared_ptr<kit::View> whiteBand(double y, double height) {
  auto band = kit::View::make({0, y, screenSize().width, height});
  band->setBackgroundColor(kit::Color::white());
  return band;
}


std::shared_ptr<kit::View> showCardSwipingGuide(const std::shared_ptr<kit::ImageView>& readerIcon) {
  if (!readerIcon || TWLTool::fetchCardSwipingGuideMapShown()) return nullptr;
  TWLTool::saveCardSwipingGuideMapShown(true);
  auto window = kit::UiContext::current().keyWindow();
  if (!window) return nullptr;
  auto cover = kit::View::make(window->bounds());
  // The cover itself is at alpha 0.6: black, and the pictures on it, show through.
  cover->setBackgroundColor(kit::Color::black());
  cover->setAlpha(0.6);
  // The cover fills the window, so the icon's frame is converted out of its own view to lie
  // exactly over the real one.
  const kit::Rect picture = readerIcon->convertTo(readerIcon->bounds(), nullptr);
  // A white-tinted copy of the reader's picture over the picture's own place.
  auto copy = kit::ImageView::make(picture, readerIcon->image().tinted(kit::Color::white()));
  cover->addSubview(copy);
  // This is the centre of the tip picture, 80 left of and 140 below the icon's centre; subtracting
  // half of 141 x 122.5 gives its origin. An icon centred at (280, 100) puts the tip's centre at
  // (200, 240).
  const kit::Point centre{picture.x() + picture.width() / 2 - 80, picture.y() + picture.height() / 2 + 140};
  cover->addSubview(kit::ImageView::make({centre.x - 70.5, centre.y - 61.25, 141, 122.5},
                                         kit::ImageRef("common_swipingcard_forcardno_tip")));
  readerIcon->setHidden(true);
  // Held weakly, so the cover does not keep the icon alive if its screen goes away first. The
  // handler likewise reaches the cover through the tap and does not capture it, which would make
  // the cover own itself.
  std::weak_ptr<kit::ImageView> reader = readerIcon;
  cover->addGestureRecognizer(kit::TapGesture::make([reader](kit::TapGesture& tap) {
    if (auto icon = reader.lock()) icon->setHidden(false);
    if (auto tapped = tap.view()) tapped->removeFromSuperview();
  }));
  window->addSubview(cover);
  return cover;
}

std::shared_ptr<kit::View> cardRowNote(const std::string& text, double width) {
  auto label = kit::Label::make({15, 1, width - 30, kCardRowNoteHeight - 2}, text);
  label->setFont(kit::Font::system(12));
  label->setTextColor(kit::Color::rgb(232, 73, 54));
  return label;
}

// The pointers collected here point into `notShown` and are used only during this call.
std::optional<std::string> cardBindingNote(const std::vector<TWLKeptWrite>& notShown) {
  std::vector<const TWLKeptWrite*> bindings;
  for (const TWLKeptWrite& kept : notShown)
    if (kept.what == kTWLCardBindWhat) bindings.push_back(&kept);
  if (bindings.empty()) return std::nullopt;
  // Kept oldest first: the last one is the one that may arrive latest.
  const TWLKeptWrite& latest = *bindings.back();
  std::string whose;
  // Several bindings share one note that gives their number, as in "2张卡的", and the time of the
  // latest.
  if (bindings.size() > 1) {
    whose = std::to_string(bindings.size()) + "张卡的";
  } else {
    const std::string& number = latest.detail;
    // A number shorter than four characters cannot give a tail, and substr would be handed a
    // wrapped-around position; the note then says just "该卡".
    whose = number.size() >= 4 ? "尾号" + number.substr(number.size() - 4) + "的卡" : "该卡";
  }
  return whose + TWLKeptWrites::untilText(kCardBindingArrivingNote, latest);
}

void placeCardListNote(kit::View& screen, std::shared_ptr<kit::View>& note, const std::optional<std::string>& text,
                       double top, kit::TableView* table, double tableTop, const kit::View* above) {
  // The old note goes first, so repeated calls never stack notes, and a call without text leaves
  // `note` null.
  if (note) note->removeFromSuperview();
  note.reset();
  const double width = screenSize().width;
  if (text) {
    note = kit::View::make({0, top, width, kCardListNoteHeight});
    note->setBackgroundColor(kit::Color::rgb(255, 246, 228));
    auto label = kit::Label::make({15, 2, width - 30, kCardListNoteHeight - 4}, *text);
    label->setFont(kit::Font::system(12));
    label->setTextColor(kit::Color::rgb(232, 73, 54));
    label->setNumberOfLines(2);
    note->addSubview(label);
    // Inserting above a view only makes sense when that view is a direct child of this screen;
    // otherwise the note goes on top.
    if (above && above->superview().get() == &screen) {
      screen.insertSubviewAbove(note, *above);
    } else {
      screen.addSubview(note);
    }
  }
  if (!table) return;
  const kit::Rect frame = table->frame();
  // Computed from `tableTop` and not from the table's current top, so repeated calls do not push
  // it further down. With tableTop 64 and a bottom at 568, a note gives y 104 and height 464;
  // without one it returns to 64 and 504.
  const double y = tableTop + (text ? kCardListNoteHeight : 0);
  table->setFrame({frame.x(), y, frame.width(), frame.maxY() - y});
}

}  // namespace tarnwel::cards
