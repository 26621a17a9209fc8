// The wealth book's changing state as JSON, as the payment store keeps it: what is open
// of each product, who applied, the investments, the envelopes, the wealth cards and the
// card changes under review. Card numbers are written sealed.
#include "sim/payment/WealthStore.h"

namespace sim::payment {
namespace {

using Json = nlohmann::json;

// A value of the stored state, read tolerantly: a missing or mistyped value is empty.
std::string wsText(const Json& object, const char* key) {
  // find on a value that is no object returns end(), so this cannot throw even then.
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

int64_t wsNumber(const Json& object, const char* key) {
  auto it = object.find(key);
  // Only whole numbers count: a stored 100.0 is a floating value in JSON and is read as 0.
  return it != object.end() && it->is_number_integer() ? it->get<int64_t>() : 0;
}

bool wsFlag(const Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

const Json& wsList(const Json& object, const char* key) {
  // Static because the function returns a reference: a local empty array would be gone before the
  // caller's loop runs.
  static const Json empty = Json::array();
  auto it = object.find(key);
  return it != object.end() && it->is_array() ? *it : empty;
}

// Holds only the fields that bound cards and pending changes share. state() adds the mobile number
// to both and the review time to changes, so the row is not complete by itself.
Json wsCard(const WealthCard& card, const WealthBook::Seal& seal) {
  return {{"bankId", card.bankId},
          {"branchId", card.branchId},
          {"cardNo", seal(card.cardNo)},
          {"status", card.status},
          {"statusDesc", card.statusDesc}};
}

std::optional<WealthCard> wsReadCard(const Json& row, const WealthBook::Open& open) {
  // The one field not read tolerantly: a number that cannot be opened makes the whole card
  // unreadable, as a card without its number would be worthless.
  std::optional<std::string> cardNo = open(wsText(row, "cardNo"));
  if (!cardNo) return std::nullopt;
  return WealthCard{wsText(row, "bankId"), wsText(row, "branchId"), *cardNo, wsText(row, "status"),
                    wsText(row, "statusDesc")};
}

}  // namespace

// Writes only what changes while the service runs. Of a product that is the open amount, keyed by
// its id; its name, rate and limits are not written and come from the book itself at restore. A
// field added here needs its counterpart in restore.
nlohmann::json WealthBook::state(const Seal& seal) const {
  Json surplus = Json::object();
  for (const WealthProduct& p : products_) surplus[p.productId] = p.surplusFen;
  Json investments = Json::array();
  for (const WealthInvestment& inv : investments_) {
    investments.push_back({{"orderId", inv.orderId},
                           {"customerId", inv.customerId},
                           {"mobileNo", inv.mobileNo},
                           {"customerName", inv.customerName},
                           {"customerType", inv.customerType},
                           {"productId", inv.productId},
                           {"amountFen", inv.amountFen},
                           {"incomeFen", inv.incomeFen},
                           {"tradeDate", inv.tradeDate},
                           {"endDate", inv.endDate},
                           {"paidAt", inv.paidAt},
                           {"repaid", inv.repaid},
                           {"repaidAt", inv.repaidAt}});
  }
  Json envelopes = Json::array();
  for (const WealthEnvelope& e : envelopes_) {
    envelopes.push_back({{"investmentOrderId", e.investmentOrderId},
                         {"redMoneyFen", e.redMoneyFen},
                         {"envelopeOrderId", e.envelopeOrderId},
                         {"paid", e.paid},
                         {"keys", e.keys}});
  }
  Json cards = Json::array();
  for (const auto& [mobileNo, card] : cards_) {
    Json row = wsCard(card, seal);
    row["mobileNo"] = mobileNo;
    cards.push_back(row);
  }
  Json changes = Json::array();
  for (const auto& [mobileNo, change] : changes_) {
    Json row = wsCard(change.first, seal);
    row["mobileNo"] = mobileNo;
    // A change is a pair of the new card and the epoch milliseconds at which its review is over.
    row["reviewDueMs"] = change.second;
    changes.push_back(row);
  }
  return {{"surplus", surplus},
          {"applied", std::vector<std::string>(applied_.begin(), applied_.end())},
          {"investments", investments},
          {"envelopes", envelopes},
          {"cards", cards},
          {"changes", changes}};
}

// Builds a separate book and moves it into place only at the end, so a false result leaves the
// present book untouched. A missing section or a mistyped plain field is tolerated; a row that is
// no object, or a card that does not open, refuses the whole state.
bool WealthBook::restore(const nlohmann::json& state, const Open& open) {
  if (!state.is_object()) return false;
  WealthBook book;
  if (auto surplus = state.find("surplus"); surplus != state.end() && surplus->is_object()) {
    // Goes by the products the book starts with: a stored id without a product is ignored, and a
    // product without a stored amount keeps its starting one. An entry that is present but no
    // whole number becomes 0.
    for (WealthProduct& p : book.products_)
      if (surplus->contains(p.productId)) p.surplusFen = wsNumber(*surplus, p.productId.c_str());
  }
  book.applied_.clear();
  for (const Json& mobileNo : wsList(state, "applied"))
    if (mobileNo.is_string()) book.applied_.insert(mobileNo.get<std::string>());
  // Any investments a new book starts with are dropped first. Rows are appended below, so one that
  // had also been written to the state would otherwise appear twice.
  book.investments_.clear();
  for (const Json& row : wsList(state, "investments")) {
    if (!row.is_object()) return false;
    WealthInvestment inv;
    inv.orderId = wsText(row, "orderId");
    inv.customerId = wsText(row, "customerId");
    inv.mobileNo = wsText(row, "mobileNo");
    inv.customerName = wsText(row, "customerName");
    inv.customerType = wsText(row, "customerType");
    inv.productId = wsText(row, "productId");
    inv.amountFen = wsNumber(row, "amountFen");
    inv.incomeFen = wsNumber(row, "incomeFen");
    inv.tradeDate = wsText(row, "tradeDate");
    inv.endDate = wsText(row, "endDate");
    inv.paidAt = wsText(row, "paidAt");
    inv.repaid = wsFlag(row, "repaid");
    inv.repaidAt = wsText(row, "repaidAt");
    book.investments_.push_back(std::move(inv));
  }
  for (const Json& row : wsList(state, "envelopes")) {
    if (!row.is_object()) return false;
    WealthEnvelope e;
    e.investmentOrderId = wsText(row, "investmentOrderId");
    e.redMoneyFen = wsNumber(row, "redMoneyFen");
    e.envelopeOrderId = wsText(row, "envelopeOrderId");
    e.paid = wsFlag(row, "paid");
    for (const Json& key : wsList(row, "keys"))
      if (key.is_string()) e.keys.push_back(key.get<std::string>());
    book.envelopes_.push_back(std::move(e));
  }
  book.cards_.clear();
  for (const Json& row : wsList(state, "cards")) {
    std::optional<WealthCard> card = row.is_object() ? wsReadCard(row, open) : std::nullopt;
    if (!card) return false;
    // Keyed by mobile number, so of two rows with the same number the later one stays.
    book.cards_[wsText(row, "mobileNo")] = *card;
  }
  for (const Json& row : wsList(state, "changes")) {
    std::optional<WealthCard> card = row.is_object() ? wsReadCard(row, open) : std::nullopt;
    if (!card) return false;
    // A missing review time is read as 0.
    book.changes_[wsText(row, "mobileNo")] = {*card, wsNumber(row, "reviewDueMs")};
  }
  *this = std::move(book);
  return true;
}

}  // namespace sim::payment
