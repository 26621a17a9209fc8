// Every help page a screen asks the payment service for is served: the ids are read from
// the screens' own tables (the top-up forms and denominations, the payment fee
// products, face-to-face collection) and each must open as a page of the simulator.
#include "sim/payment/PaymentService.h"
#include "tarnwel/partners/TWLServicePaymentViewController.h"
#include "tarnwel/payment/TWLCollectionViewController.h"
#include "tarnwel/topup/TWLTopUpDenominationViewController.h"
#include "tarnwel/topup/TWLTopUpFormViewController.h"
#include "tests/tarnwel/support/TestApp.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using tarnwel::TWLTopUpDenominationViewController;
using tarnwel::TWLTopUpFormViewController;

// Two hand-kept lists of member tables are read first, then the fee products by number, then the
// collection screen's id. The set merges ids that several members share, so a shared page is asked
// for once. A new top-up or denomination member must be added to its list here, or its page goes
// unchecked.
std::set<std::string> helpIdsOfTheScreens() {
  std::set<std::string> ids;
  for (const auto& member :
       {TWLTopUpFormViewController::shoppingCardMember(), TWLTopUpFormViewController::alipayMember(),
        TWLTopUpFormViewController::refuelMember(), TWLTopUpFormViewController::mobileRechargeMember(),
        TWLTopUpFormViewController::flowCardMember(), TWLTopUpFormViewController::qcoinMember(),
        TWLTopUpFormViewController::gameCoinsMember()})
    ids.insert(member.helpPageId);
  for (const auto& member :
       {TWLTopUpDenominationViewController::jdMember(), TWLTopUpDenominationViewController::no1Member(),
        TWLTopUpDenominationViewController::suningMember(), TWLTopUpDenominationViewController::ymxMember(),
        TWLTopUpDenominationViewController::wanMeiMember(), TWLTopUpDenominationViewController::shiJiTianChengMember(),
        TWLTopUpDenominationViewController::shengDaMember(), TWLTopUpDenominationViewController::guangYuMember(),
        TWLTopUpDenominationViewController::boKeMember(), TWLTopUpDenominationViewController::threeGMember()})
    ids.insert(member.helpPageId);
  // There is no upper bound: the walk ends at the first type without a product. The types must
  // therefore be numbered without a gap, as a product after one would not be reached.
  for (int type = tarnwel::kTWLPaymentTypeFirst;; ++type) {
    std::optional<tarnwel::TWLPaymentFeeProduct> product = tarnwel::TWLServicePaymentViewController::feeProduct(type);
    if (!product) break;
    ids.insert(product->helpPageId);
  }
  ids.insert(tarnwel::TWLCollectionViewController::kHelpPageId);
  ids.erase("");  // a member without a help panel
  return ids;
}

TEST(HelpPagesServedTest, EveryHelpIdTheScreensAskForIsAPageOfTheService) {
  sim::PaymentSimulatorOptions options = sim::PaymentSimulatorOptions::withFastPasswords();
  options.keyFolder = tarnwel::testing::testKeys();
  std::string error;
  std::unique_ptr<sim::payment::PaymentService> service = sim::payment::PaymentService::create(options, error);
  ASSERT_TRUE(service) << error;
  const std::set<std::string> ids = helpIdsOfTheScreens();
  // Without a floor, an empty or shrunken set would let the loop below pass after asking for
  // little or nothing.
  EXPECT_GE(ids.size(), 20u);
  for (const std::string& id : ids) {
    std::optional<std::string> page = service->helpPageHtml(id);
    // This ends the test at the first id not served, because the page is dereferenced next; a page
    // lacking a body is only noted and the loop goes on.
    ASSERT_TRUE(page) << id << " is not served";
    EXPECT_NE(page->find("<body"), std::string::npos) << id;
  }
}

}  // namespace
