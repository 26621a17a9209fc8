/*
 * Pushes the bank, city and branch screens and keeps what was picked in them. A caller hands open
 * the delegates, and the didSelect methods take the picked records, store their ids and names, and
 * empty the ids that hung on an earlier choice. Those stored ids then decide whether open lets the
 * branch screen appear and whether complete reports a finished card.
 */
#include "tarnwel/wealth/TWLWealthCardPickers.h"

#include "kit/ui/NavigationStack.h"
#include "tarnwel/screen/TWLBankBranchListViewController.h"
#include "tarnwel/screen/TWLBankListViewController.h"
#include "tarnwel/screen/TWLCitySelectViewController.h"
#include "tarnwel/wealth/TWLWealthReplies.h"

namespace tarnwel {

namespace {
// An emptied id ("") counts the same as one never chosen, so the resets below make the checks fail
// again.
bool wcpSet(const std::optional<std::string>& id) { return id && !id->empty(); }
}  // namespace

std::optional<std::string> TWLWealthCardPickers::open(kit::NavigationStack& stack, int tag,
                                                      std::weak_ptr<TWLBankSelectDelegate> bank,
                                                      std::weak_ptr<TWLCitySelectDelegate> city,
                                                      std::weak_ptr<TWLBankBranchSelectDelegate> branch) const {
  if (tag == 1) {
    auto picker = std::make_shared<TWLBankListViewController>();
    picker->setModuleName("Withdrawal");
    picker->setDelegate(std::move(bank));
    stack.push(picker, false);
  } else if (tag == 2) {
    auto picker = std::make_shared<TWLCitySelectViewController>();
    picker->setModuleName("Withdrawal");
    picker->setTitleText("选择开户行城市");
    picker->setDelegate(std::move(city));
    stack.push(picker, false);
  } else if (tag == 3) {
    if (!wcpSet(bankId)) return "请先选择开户行";
    if (!wcpSet(bankProvinceId)) return "请先选择开户行城市";
    auto picker = std::make_shared<TWLBankBranchListViewController>();
    picker->setModuleName("Withdrawal");
    picker->setBankId(*bankId);
    picker->setBankProvinceId(*bankProvinceId);
    // The city is optional here, unlike the bank and province checked above; an unset one goes on
    // as empty text.
    picker->setBankCityId(bankCityId.value_or(""));
    picker->setDelegate(std::move(branch));
    stack.push(picker, false);
  }
  return std::nullopt;
}

void TWLWealthCardPickers::didSelectBank(const Dictionary& bank) {
  bankName = twlWealthValue(bank, "bankName");
  bankId = twlWealthValue(bank, "bankId");
  // Runs even when the same bank is picked again, so complete() stays false until a city and a
  // branch are chosen anew.
  bankCityId = "";
  bankBranchId = "";
  if (bankClearsProvince) {
    bankProvinceId = "";
    cityName.clear();
    branchName.clear();
  }
}

void TWLWealthCardPickers::didSelectCity(const Dictionary& location) {
  cityName = twlWealthValue(location, "provinceName") + " " + twlWealthValue(location, "cityName");
  bankProvinceId = twlWealthValue(location, "provinceCode");
  bankCityId = twlWealthValue(location, "cityCode");
  bankBranchId = "";
  if (bankClearsProvince) branchName.clear();
}

void TWLWealthCardPickers::didSelectBankBranch(const Dictionary& branch) {
  // A branch record uses the same keys as a bank record, so only the method called tells the two
  // apart.
  branchName = twlWealthValue(branch, "bankName");
  bankBranchId = twlWealthValue(branch, "bankId");
}

bool TWLWealthCardPickers::complete() const {
  return wcpSet(bankId) && wcpSet(bankProvinceId) && wcpSet(bankCityId) && wcpSet(bankBranchId);
}

}  // namespace tarnwel
