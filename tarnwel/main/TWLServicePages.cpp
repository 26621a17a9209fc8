/*
 * Maps a page tag to a factory for its service screen and pushes what the factory makes. The table
 * is built once and only read afterwards; openSharedServicePage looks the tag up, and a miss is
 * reported to the caller instead of being treated as an error. To add a screen, add a row with its
 * tag and, where wanted, the animation flag.
 */
#include "tarnwel/main/TWLServicePages.h"

#include "kit/ui/NavigationStack.h"
#include "tarnwel/cards/TWLCreditCardRepayment_Scene_Home.h"
#include "tarnwel/cards/TWLTransfer_Scene_Home.h"
#include "tarnwel/partners/TWLServiceAccountBalanceViewController.h"
#include "tarnwel/partners/TWLServiceBuyMovieTicketsViewController.h"
#include "tarnwel/partners/TWLServicePublicPaymentChooseViewController.h"
#include "tarnwel/payment/TWLTransactionViewController.h"
#include "tarnwel/topup/TWLServiceAlipayRechargeViewController.h"
#include "tarnwel/topup/TWLServiceBoKeBiRechargeViewController.h"
#include "tarnwel/topup/TWLServiceFlowCardViewController.h"
#include "tarnwel/topup/TWLServiceGameCoinsRechargeViewController.h"
#include "tarnwel/topup/TWLServiceGuangYuBiRechargeViewController.h"
#include "tarnwel/topup/TWLServiceMobileRechargeViewController.h"
#include "tarnwel/topup/TWLServiceNO1RechargeViewController.h"
#include "tarnwel/topup/TWLServiceRefuelRechargeViewController.h"
#include "tarnwel/topup/TWLServiceShengDaDianQuanRechargeViewController.h"
#include "tarnwel/topup/TWLServiceShiJiTianChengRechargeViewController.h"
#include "tarnwel/topup/TWLServiceShoppingCardRechargeViewController.h"
#include "tarnwel/topup/TWLServiceSuningRechargeViewController.h"
#include "tarnwel/topup/TWLServiceWanMeiDianQuanRechargeViewController.h"
#include "tarnwel/topup/TWLServiceYMXRechargeViewController.h"
#include "tarnwel/wealth/TWLFinancialManagementViewController.h"

#include <functional>
#include <map>

namespace tarnwel {

namespace {

// Holds a way to make the screen, not the screen itself, so every opening starts with a new
// instance and the table keeps no screen alive.
struct ServicePage {
  std::function<std::shared_ptr<kit::Screen>()> make;
  bool animated = false;
};

// T must derive from kit::Screen and have a default constructor, as the factory passes no
// arguments. Rows that give no flag are pushed without animation.
template <class T>
ServicePage page(bool animated = false) {
  return {[] { return std::make_shared<T>(); }, animated};
}

const std::map<int, ServicePage>& servicePages() {
  // Built on the first call and shared by all later ones. Each tag may stand here once: std::map
  // keeps a single entry per key, so a second row with the same tag would be dropped without a
  // warning.
  static const std::map<int, ServicePage> pages = {
      {1003, page<TWLTransactionViewController>()},
      {1005, page<TWLServiceAccountBalanceViewController>()},
      {1006, page<TWLCreditCardRepayment_Scene_Home>()},
      {1007, page<TWLTransfer_Scene_Home>()},
      {1008, page<TWLServiceAlipayRechargeViewController>()},
      {1009, page<TWLServiceFlowCardViewController>()},
      {1012, page<TWLServiceMobileRechargeViewController>()},
      {1036, page<TWLServiceYMXRechargeViewController>()},
      {1037, page<TWLServiceNO1RechargeViewController>()},
      {1038, page<TWLServiceSuningRechargeViewController>()},
      {1039, page<TWLServiceWanMeiDianQuanRechargeViewController>()},
      {1040, page<TWLServiceShiJiTianChengRechargeViewController>()},
      {1041, page<TWLServiceShengDaDianQuanRechargeViewController>()},
      {1042, page<TWLServiceGuangYuBiRechargeViewController>()},
      {1043, page<TWLServiceBoKeBiRechargeViewController>()},
      {1044, page<TWLServiceRefuelRechargeViewController>()},
      {1046, page<TWLServicePublicPaymentChooseViewController>(true)},
      {1047, page<TWLServiceShoppingCardRechargeViewController>(true)},
      {1048, page<TWLServiceGameCoinsRechargeViewController>(true)},
      {1049, page<TWLFinancialManagementViewController>(true)},
      {1051, page<TWLServiceBuyMovieTicketsViewController>(true)},
  };
  return pages;
}

}  // namespace

// For example, 1046 finds its row and pushes the screen with animation, 1003 pushes without, and
// 1004 has no row, so the stack stays untouched and the caller gets false.
bool openSharedServicePage(kit::NavigationStack& stack, int tag) {
  auto it = servicePages().find(tag);
  if (it == servicePages().end()) return false;
  stack.push(it->second.make(), it->second.animated);
  return true;
}

}  // namespace tarnwel
