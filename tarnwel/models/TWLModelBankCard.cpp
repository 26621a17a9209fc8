/*
 * Builds a card either from a reply row by key or from one comma-joined text by position.
 */
#include "tarnwel/models/TWLModelBankCard.h"

#include "kit/core/Text.h"

#include <vector>

namespace tarnwel {

namespace {
std::string entry(const Dictionary& row, std::string_view key) {
  auto it = row.find(key);
  return it == row.end() ? std::string() : it->second;
}

// The last four characters (UTF-16 units, as the text is shown) of a text of five or more.
std::string lastFour(const std::string& text) {
  std::optional<std::u16string> units = kit::utf8ToUtf16(text);
  // A text that does not convert, or has four units or fewer, gives "", so a short number is never
  // repeated whole as its own tail.
  if (!units || units->size() < 5) return {};
  std::optional<std::string> tail = kit::utf16ToUtf8(units->substr(units->size() - 4));
  return tail ? *tail : std::string();
}
}  // namespace

TWLModelBankCard TWLModelBankCard::cardWithDictionary(const Dictionary& row) {
  TWLModelBankCard card;
  card.cardIdx = entry(row, "cardIdx");
  card.cardUserName = entry(row, "name");
  card.cardProv = entry(row, "bankProvince");
  card.cardProvId = entry(row, "bankProvinceId");
  card.cardCity = entry(row, "bankCity");
  card.bankCityId = entry(row, "bankCityId");
  card.branchBankId = entry(row, "branchBankId");
  card.cardBankName = entry(row, "bankName");
  card.bankId = entry(row, "bankId");
  card.cardBranchName = entry(row, "branchBankName");
  card.cardCardNo = entry(row, "accountNo");
  card.remark = entry(row, "remark");
  card.cardTag = card.remark;
  // The remark wins; with none, account "6222021234" gives the tag "1234".
  if (card.cardTag.empty()) card.cardTag = lastFour(card.cardCardNo);
  return card;
}

TWLModelBankCard TWLModelBankCard::cardWithString(std::string_view text) {
  std::vector<std::string> pieces;
  size_t start = 0;
  // Empty pieces are kept and counted, so seven commas with nothing between them still make eight
  // pieces.
  for (size_t at = text.find(','); at != std::string_view::npos; at = text.find(',', start)) {
    pieces.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
  pieces.emplace_back(text.substr(start));
  TWLModelBankCard card;
  // The positions have meaning only when all eight are there. This form carries no bank, branch or
  // region ids and no remark, so those fields stay empty even for a complete text.
  if (pieces.size() != 8) return card;
  card.cardIdx = pieces[0];
  card.cardUserName = pieces[1];
  card.cardProv = pieces[2];
  card.cardCity = pieces[3];
  card.cardBankName = pieces[4];
  card.cardBranchName = pieces[5];
  card.cardCardNo = pieces[6];
  card.cardTag = pieces[7];
  return card;
}

}  // namespace tarnwel
