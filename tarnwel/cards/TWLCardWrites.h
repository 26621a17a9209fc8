#pragma once
// The writes of the payment service's card lists as they are kept while their outcome is
// not known (TWLKeptWrites): a card's binding from the add screens, the settlement mark
// of a withdrawal card, a credit card's identity check, next to the deletions the lists
// make themselves. A binding and the deletions of one list are writes of the same list:
// while one is not known the next looks the list up first.
#include "tarnwel/controls/TWLKeptWrites.h"
#include "tarnwel/service/Fields.h"

#include <memory>
#include <string>
#include <vector>

namespace tarnwel {

// The bank card list of one bind type ("01" withdrawal, "02" transfer...).
inline std::string twlBankCardList(const std::string& bindType) { return "bankCards:" + bindType; }
// The repayment or transfer card list of one trade code ("01", "02").
inline std::string twlBoundCardList(const std::string& tradeCode) { return "boundCards:" + tradeCode; }

// What the kept writes do, each kept with the card's number as its detail.
inline constexpr const char* kTWLCardBindWhat = "bind";
inline constexpr const char* kTWLCardSettleWhat = "settle";
inline constexpr const char* kTWLCardCheckWhat = "check";
// The kept items: a deletion is kept by the row's own key (cardIdx, card number); the
// other writes by what they do and the card's number, so that they never meet a
// deletion's key.
inline std::string twlCardWriteItem(const std::string& what, const std::string& accountNo) {
  return what + ":" + accountNo;
}

namespace cardwrites {
// A row's text under the key, or nothing. Rows are any map of texts (the lists keep
// them in maps of their own).
template <class Row>
std::string rowText(const Row& row, const std::string& key) {
  auto it = row.find(key);
  return it == row.end() ? std::string() : it->second;
}
template <class Row>
const Row* rowWith(const std::vector<std::shared_ptr<Row>>& rows, const std::string& key, const std::string& value) {
  for (const auto& row : rows)
    if (row && rowText(*row, key) == value) return row.get();
  return nullptr;
}
}  // namespace cardwrites

// Whether the rows of "GetBankCardList2" show the kept write done: a binding when a row
// has its number, the settlement mark when that row is flagged kTWLBankCardBound ("01"),
// a deletion when no row has its cardIdx.
template <class Row>
bool twlBankCardListShows(const std::vector<std::shared_ptr<Row>>& rows, const TWLKeptWrite& kept) {
  using namespace cardwrites;
  if (kept.what == kTWLCardBindWhat) return rowWith(rows, "accountNo", kept.detail) != nullptr;
  if (kept.what == kTWLCardSettleWhat) {
    const Row* row = rowWith(rows, "accountNo", kept.detail);
    return row && rowText(*row, "flagInfo") == "01";
  }
  return rowWith(rows, "cardIdx", kept.item) == nullptr;
}

// The same for the rows of "GetBindCardList": a binding when a row has its number, an
// identity check when that row carries the digits, a deletion when no row has its number.
template <class Row>
bool twlBoundCardListShows(const std::vector<std::shared_ptr<Row>>& rows, const TWLKeptWrite& kept) {
  using namespace cardwrites;
  if (kept.what == kTWLCardBindWhat) return rowWith(rows, "cardNo", kept.detail) != nullptr;
  if (kept.what == kTWLCardCheckWhat) {
    const Row* row = rowWith(rows, "cardNo", kept.detail);
    return row && !rowText(*row, "customerPid").empty();
  }
  return rowWith(rows, "cardNo", kept.item) == nullptr;
}

}  // namespace tarnwel
