/*
 * Builds the menu tables from literals and the flags passed in, and turns an entry's colour text
 * into a number. No state is kept: a call returns a fresh vector that the caller owns and may
 * change. The flags decide which entries appear and in what order, while an entry's tag or index
 * stays the same wherever it lands. Numbers recur between tables with different meanings, such as
 * 1000 on the home menu and "1000" among the card readers, so a tag must be read together with its
 * table.
 */
#include "tarnwel/tools/TWLMenuTables.h"

#include "kit/core/Encoding.h"

namespace tarnwel {

// The two flags come in the opposite order from builtInBottomMenu. Both are bool, so swapped
// arguments compile and quietly select the wrong entries.
std::vector<TWLHomeMenuItem> builtInHomeMenu(bool goodFarmingShop, bool financialManagement) {
  std::vector<TWLHomeMenuItem> items;
  items.push_back({"当面收款", "", "", "main_menu_collection", "0x7cceff", 1000, "0"});
  // Exactly one of these two takes grid place "1", so the place is filled whichever way the flag
  // stands. Without the shop, tag 1001 is in the table twice, here and further down with an empty
  // order, so a tag alone does not single out a row.
  if (goodFarmingShop)
    items.push_back({"Qelmora", "", "", "main_menu_good", "0x64dabe", 1053, "1"});
  else
    items.push_back({"手机商城", "", "", "main_menu_sell", "0x64dabe", 1001, "1"});
  items.push_back({"便民服务", "", "", "main_menu_service", "0xffdd82", 1002, "2"});
  // Place "3" belongs to the wealth entry when it is present; the transaction entry after it then
  // gets "" and leaves the grid, otherwise it takes "3" itself. Either way the places "0" to "4"
  // are each used once.
  if (financialManagement)
    items.push_back({"Varkelo挣财", "more_financial", "", "main_financial", "0xe35c49", 1049, "3"});
  items.push_back({"交易明细", "main_menu_more_transaction", "", "main_menu_transaction", "0xf18a77", 1003,
                   financialManagement ? "" : "3"});
  items.push_back({"提 款", "main_menu_more_withdrawal", "", "main_menu_withdrawal", "0xfe9f77", 1004, "4"});
  items.push_back({"余额查询", "main_menu_more_balance_query", "", "main_menu_balance_query", "0xfd8c87", 1005, ""});
  items.push_back({"信用卡还款", "main_menu_more_creditcard_repayment", "", "main_menu_creditcard_repayment",
                   "0xfccf82", 1006, ""});
  items.push_back({"转账汇款", "main_menu_more_transfer_repayment", "", "main_menu_transfer_repayment", "0x4fd5c6",
                   1007, ""});
  items.push_back({"手机充值", "main_menu_more_mobile_recharge", "", "main_menu_mobile_recharge", "0xd49ef1", 1012,
                   ""});
  // The colour here has no "0x", nor has the one of tag 1008 below; parseMenuColor reads both
  // forms, so code using the field must not count on a prefix.
  items.push_back({"流量充值", "more_surfing", "", "index_surfing", "6ec0f6", 1009, ""});
  items.push_back({"公共缴费", "more_common", "", "index_common", "0x70ca6d", 1046, ""});
  items.push_back({"手机商城", "bottom_menu_phone_sell", "", "main_menu_sell", "0xfccf82", 1001, ""});
  items.push_back({"红包", "more_redenvelope", "", "index_redenvelope", "0xff6665", 1045, ""});
  items.push_back({"Q币充值", "main_menu_more_Qcoin_recharge", "", "main_menu_Qcoin_recharge", "0x6fa6f9", 1010, ""});
  items.push_back({"支付宝充值", "more_alipay", "", "index_alipay", "ff9f52", 1008, ""});
  items.push_back({"购物卡充值", "more_shopping", "", "index_shopping", "0xfd8c87", 1047, ""});
  items.push_back({"游戏币充值", "more_shengda", "", "index_shengda", "0x81c7f5", 1048, ""});
  items.push_back({"加油卡充值", "more_refuel", "", "index_refuel", "0xfad173", 1044, ""});
  items.push_back({"电影票", "36_movie", "", "index_movie", "0xcd8af1", 1051, ""});
  items.push_back({"沛立炒股", "more_pellixhaven", "", "index_pellixhaven", "0xfd8c86", 1052, ""});
  items.push_back({"更 多", "", "", "main_menu_add", "0xeaebec", kTWLMenuTagMore, "999"});
  return items;
}

std::vector<TWLMenuEntry> builtInUserMenu(bool financialManagement) {
  std::vector<TWLMenuEntry> entries{
      {"交易明细", "user_menu_transaction", 1003}, {"提 款", "user_menu_withdrawal", 1004},
      {"消 息", "user_menu_message", 1014},       {"修改密码", "user_menu_password", 1015},
      {"实名认证", "user_menu_authentication", 1016},
  };
  // One entry is added on either branch, so the menu has six entries whatever the flag.
  if (financialManagement)
    entries.push_back({"我的理财", "user_menu_financialManagement", 1049});
  else
    entries.push_back({"新手入门", "user_menu_introduction", 1017});
  return entries;
}

std::vector<TWLBottomMenuEntry> builtInBottomMenu(bool financialManagement, bool goodFarmingShop) {
  const TWLBottomMenuEntry home{"首页", "bottom_menu_home", "bottom_menu_home_selected", kTWLBottomMenuMain};
  const TWLBottomMenuEntry farm{"Qelmora", "bottom_good_farming", "bottom_good_farming_selected",
                                kTWLBottomMenuGoodFarm};
  const TWLBottomMenuEntry wealth{"Varkelo挣财", "bottom_menu_financial", "bottom_menu_financial_selected",
                                  kTWLBottomMenuFinancial};
  const TWLBottomMenuEntry sell{"逛微店", "bottom_menu_sell", "bottom_menu_sell_selected", kTWLBottomMenuSell};
  const TWLBottomMenuEntry setting{"设置", "bottom_menu_setup", "bottom_menu_setup_selected", kTWLBottomMenuSetting};
  // Position and index agree throughout only with both flags on. With the wealth products alone
  // the indexes run 0, 3, 2, 4, so a tab has to be found by its index, not by its place in the
  // vector.
  if (financialManagement && goodFarmingShop) return {home, farm, wealth, sell, setting};
  if (financialManagement) return {home, sell, wealth, setting};
  if (goodFarmingShop) return {home, farm, sell, setting};
  return {home, sell, setting};
}

TWLBottomMenuEntry userCentreMenuEntry() { return {"个人中心", "bottom_menu_account", "", kTWLBottomMenuAccount}; }

// The user-centre row borrows its title and image from userCentreMenuEntry, so a change there
// shows here too. Its tag is the bottom-menu index 5, unlike the 1000-range tags beside it.
std::vector<TWLMenuEntry> builtInServiceMenu() {
  return {
      {"我要付款", "service_menu_payment_person", 1035},
      {"即时取", "service_menu_fetch_immediately", 1034},
      {"普通提现", "service_menu_generalWithdrawal", 0},
      {"余额查询", "service_menu_balance_inquiry", 1005},
      {userCentreMenuEntry().title, userCentreMenuEntry().image, kTWLBottomMenuAccount},
      {"转账汇款", "service_menu_transfer_repayment", 1007},
      {"信用卡还款", "service_menu_creditcard_repayment", 1006},
      {"红包", "icon_022_redenvelope", 1045},
      {"流量充值", "icon_30_surfing", 1009},
      {"手机充值", "service_menu_mobile_charge", 1012},
      {"公共缴费", "icon_32_common", 1046},
      {"Q币充值", "service_menu_qcoin_charge", 1010},
      {"支付宝充值", "icon_31_alipay", 1008},
      {"购物卡充值", "icon_13_shopping", 1047},
      {"游戏币充值", "icon_17_shengda", 1048},
      {"加油卡充值", "icon_29_refuel", 1044},
      {"电影票", "icon_36_movie", 1051},
  };
}

std::vector<TWLCardReaderType> builtInCardReaderTypes() {
  return {
      {"音频POS机", "common_swiper_POSmachine", "0xffffff", "1000"},
      {"Drimba", "common_swiper_drimba", "0xffffff", "1001"},
      {"刷卡器", "common_swiper", "0xffffff", "1002"},
      {"自动获取", "common_swiper_auto", "0xffffff", "1999"},
  };
}

// Black also gives 0, so a caller cannot tell "000000" from unreadable text. Nothing is cut to six
// digits: eight significant digits come back whole.
unsigned parseMenuColor(const std::string& text) {
  size_t i = 0;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) i = 2;
  // Catches both an empty text and a bare "0x", which leave no digits to read.
  if (i == text.size()) return 0;
  unsigned value = 0;
  for (; i < text.size(); ++i) {
    int digit = kit::hexDigitValue(text[i]);
    if (digit < 0) return 0;
    // Above this limit, multiplying by 16 would push bits out of a 32-bit value. "ffffffff" stands
    // at 0x0fffffff before its last digit and passes; a ninth significant digit is refused.
    if (value > 0x0FFFFFFFu) return 0;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return value;
}

}  // namespace tarnwel
