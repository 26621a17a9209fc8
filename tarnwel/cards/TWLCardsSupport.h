#pragma once
// What the bank-card screens share: the screen's size, their greys, the
// text of a reply row's key, a card's bank name as the rows show it, and the content
// of a card row (icon, bank, masked number, masked holder, arrow).
#include "kit/gfx/Color.h"
#include "kit/gfx/Geometry.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/TWLKeptWrites.h"
#include "tarnwel/service/Fields.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {
class ImageView;
class TableView;
class View;
}  // namespace kit

namespace tarnwel::cards {

inline constexpr kit::Color kPanelGrey = kit::Color::rgb(240, 240, 240);
inline constexpr kit::Color kDarkText = kit::Color::rgb(45, 50, 55);

kit::Size screenSize();

// The row's text under the key; "" when it has none.
std::string textOf(const Dictionary& row, std::string_view key);

// The bank's short name from its id, else the row's own bank name.
std::string bankShortName(std::string_view bankId, std::string_view bankName);
inline std::string bankShortName(const Dictionary& card) {
  return bankShortName(textOf(card, "bankId"), textOf(card, "bankName"));
}

// A card row's content, `width` wide and 60 high: the bank icon (50 x 50 at 5, 5), the
// bank's short name in bold 15 points, the masked number below it, the masked holder
// right-aligned in 17 points and the disclosure arrow at the right edge.
std::shared_ptr<kit::View> bankCardRowContent(std::string_view bankId, std::string_view bankName,
                                              std::string_view accountNo, std::string_view holder, double width,
                                              bool arrow = true);
inline std::shared_ptr<kit::View> bankCardRowContent(const Dictionary& card, double width) {
  return bankCardRowContent(textOf(card, "bankId"), textOf(card, "bankName"), textOf(card, "accountNo"),
                            textOf(card, "name"), width);
}

// Fen text of a reply as yuan with two decimals ("80000" gives "800.00"); "" for text
// that is not a whole number of fen.
std::string fenTextAsYuan(std::string_view fen);

// The card-reader guide of the add-card screens, once per user ("CardSwipingGuide"):
// a dark cover over the window with a light copy of the reader icon over the real one
// (hidden meanwhile) and the picture pointing at it; a tap anywhere shows the icon
// again and takes the cover away. The cover, or nothing when the guide was shown
// before or there is no window.
std::shared_ptr<kit::View> showCardSwipingGuide(const std::shared_ptr<kit::ImageView>& readerIcon);

// A white band across the screen at y, `height` high.
std::shared_ptr<kit::View> whiteBand(double y, double height);

// A change of a card not known yet ("删除结果未知，09:51前仍可能完成") is told on a line
// of its own under the card's row: the row's bank, number and holder fill it, and a
// line drawn over them left neither readable. The gap under the row grows by
// kCardRowNoteHeight to hold it; the line sits at its top.
inline constexpr double kCardRowNoteHeight = 20;
std::shared_ptr<kit::View> cardRowNote(const std::string& text, double width);

// A binding kept not known that the list does not show has no row to carry a line: a
// list without the card proves nothing while the binding may still arrive, so the list
// says so above its rows (or over its empty picture) as it loads, with until when, and
// stops once it shows the card or is asked again when the binding can no longer arrive.
// "尾号7880的卡绑定结果未知，09:51前仍可能绑定成功，届时将重新查询列表。"
inline constexpr const char* kCardBindingArrivingNote = "绑定结果未知，%s前仍可能绑定成功，届时将重新查询列表。";
// The note for the kept writes a list's last answer did not show (its bindings only;
// deletions are told under their rows), or nothing.
std::optional<std::string> cardBindingNote(const std::vector<TWLKeptWrite>& notShown);
inline constexpr double kCardListNoteHeight = 40;
// Puts the note up at `top` of the screen's view (or takes it down when there is no
// text) and keeps the table, if any, under it: its top moves to `tableTop` plus the
// note, its bottom stays. The note lies just above `above` where given (what the screen
// puts over its list stays over the note), else above everything.
void placeCardListNote(kit::View& screen, std::shared_ptr<kit::View>& note, const std::optional<std::string>& text,
                       double top, kit::TableView* table, double tableTop, const kit::View* above = nullptr);

}  // namespace tarnwel::cards
