/*
 * Ties role keys to makers of screens, and page tags to role keys, in the one registry the caller
 * passes in. A role is bound to a bare type, or to a function that takes the opener's values,
 * makes the screen, sets the values and only then returns it, so they are in place before the
 * screen can be shown. Several roles share one type and differ just in what they preset. The tab
 * root role builds nothing itself but asks the same registry for another role. Nothing here calls
 * a maker during installation.
 */
#include "tarnwel/shell/TWLScreens.h"

#include "tarnwel/account/TWLAddressListViewController.h"
#include "tarnwel/account/TWLUserCenterViewController.h"
#include "tarnwel/account/TWLUserLoginViewController.h"
#include "tarnwel/account/TWLUserMesasgeViewController.h"
#include "tarnwel/account/TWLUserPasswordTypeViewController.h"
#include "tarnwel/account/TWLUserSwiperViewController.h"
#include "tarnwel/auth/TWLUserAuthenticationTypeViewController.h"
#include "tarnwel/auth/TWLUserCreditCardAuthenticationAccountPayViewController.h"
#include "tarnwel/auth/TWLUserCreditCardAuthenticationViewController.h"
#include "tarnwel/auth/TWLUserIndividualAuthenticationDetailViewController.h"
#include "tarnwel/auth/TWLUserIndividualRegisterViewController.h"
#include "tarnwel/auth/TWLUserMerchantAuthenticationDetailViewController.h"
#include "tarnwel/auth/TWLUserMerchantRegisterViewController.h"
#include "tarnwel/cards/TWLCreditCardRepayment_Scene_AddCard.h"
#include "tarnwel/cards/TWLCreditCardRepayment_Scene_Home.h"
#include "tarnwel/cards/TWLCreditCardRepayment_Scene_Repayment.h"
#include "tarnwel/cards/TWLTransfer_Scene_Home.h"
#include "tarnwel/cards/TWLWithdrawalViewController.h"
#include "tarnwel/main/TWLConvenienceMainViewController.h"
#include "tarnwel/partners/TWLGoodFarmingShopViewController.h"
#include "tarnwel/partners/TWLPayFinishViewController.h"
#include "tarnwel/partners/TWLServiceAccountBalanceViewController.h"
#include "tarnwel/partners/TWLServiceBuyMovieTicketsViewController.h"
#include "tarnwel/partners/TWLServiceCreditCardManagementViewController.h"
#include "tarnwel/partners/TWLServiceMobilePaymentViewController.h"
#include "tarnwel/partners/TWLServicePXHVStartViewController.h"
#include "tarnwel/partners/TWLServicePaymentCompletionViewController.h"
#include "tarnwel/partners/TWLServicePaymentViewController.h"
#include "tarnwel/partners/TWLServicePersonPaymentViewController.h"
#include "tarnwel/partners/TWLServicePublicPaymentChooseViewController.h"
#include "tarnwel/partners/TWLServiceViewController.h"
#include "tarnwel/payment/TWLAccountPayViewController.h"
#include "tarnwel/payment/TWLCollectionOrderViewController.h"
#include "tarnwel/payment/TWLCollectionViewController.h"
#include "tarnwel/payment/TWLSwipingCardViewController.h"
#include "tarnwel/payment/TWLTransactionViewController.h"
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_HomePage.h"
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_Rule.h"
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_PaySucceed.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/settings/TWLSettingViewController.h"
#include "tarnwel/shop/TWLSellMainViewController.h"
#include "tarnwel/tools/TWLMenuTables.h"
#include "tarnwel/topup/TWLServiceAlipayRechargeViewController.h"
#include "tarnwel/topup/TWLServiceBoKeBiRechargeViewController.h"
#include "tarnwel/topup/TWLServiceFlowCardViewController.h"
#include "tarnwel/topup/TWLServiceGameCoinsRechargeViewController.h"
#include "tarnwel/topup/TWLServiceGuangYuBiRechargeViewController.h"
#include "tarnwel/topup/TWLServiceJDRechargeViewController.h"
#include "tarnwel/topup/TWLServiceMobileRechargeViewController.h"
#include "tarnwel/topup/TWLServiceNO1RechargeViewController.h"
#include "tarnwel/topup/TWLServiceQcoinRechargeViewController.h"
#include "tarnwel/topup/TWLServiceRefuelRechargeViewController.h"
#include "tarnwel/topup/TWLServiceShengDaDianQuanRechargeViewController.h"
#include "tarnwel/topup/TWLServiceShiJiTianChengRechargeViewController.h"
#include "tarnwel/topup/TWLServiceShoppingCardRechargeViewController.h"
#include "tarnwel/topup/TWLServiceSuningRechargeViewController.h"
#include "tarnwel/topup/TWLServiceWanMeiDianQuanRechargeViewController.h"
#include "tarnwel/topup/TWLServiceYMXRechargeViewController.h"
#include "tarnwel/wealth/TWLFinancialManagementViewController.h"
#include "tarnwel/wealth/TWLInvestmentSuccessViewController.h"
#include "tarnwel/wealth/TWLMyManageFinancialViewController.h"

namespace tarnwel {

namespace {

// A new screen of the type with one value set through its setter.
template <class T, class Value>
auto configured(void (T::*set)(Value)) {
  // The maker takes its value without const or reference, so a setter of const std::string& gives
  // a maker that takes a std::string and owns it until the setter has run. The closure keeps only
  // the member pointer, nothing of a screen.
  return [set](std::remove_cvref_t<Value> value) {
    // T is read from the setter's pointer. A setter that a screen only inherits has the base class
    // in its pointer type, so the base would be made here: name a setter the screen's own class
    // declares.
    auto screen = std::make_shared<T>();
    ((*screen).*set)(std::move(value));
    return screen;
  };
}

// Roles whose screens need nothing from the opener are bound by type alone. The others get a maker
// whose parameters are the values the opener supplies. A setter left out of a maker means the
// screen keeps its own initial value.
void installAreaScreens(TWLScreenRegistry& screens) {
  // Account and authentication.
  screens.add<TWLUserCenterViewController>(kTWLScreenUserCenter);
  screens.add<TWLUserMesasgeViewController>(kTWLScreenUserMessages);
  screens.add<TWLUserPasswordTypeViewController>(kTWLScreenPasswordType);
  screens.add<TWLUserSwiperViewController>(kTWLScreenPaymentDevices);
  screens.add<TWLAddressListViewController>(kTWLScreenAddresses);
  screens.add<TWLUserAuthenticationTypeViewController>(kTWLScreenAuthenticationType);
  screens.add<TWLUserIndividualRegisterViewController>(kTWLScreenIndividualRegister);
  screens.add<TWLUserMerchantRegisterViewController>(kTWLScreenMerchantRegister);
  // One value through one setter is what configured covers. A role that needs a second value, or a
  // preset beside it, needs a lambda like those further down.
  screens.add(kTWLScreenIndividualAuthenticationDetail,
              configured(&TWLUserIndividualAuthenticationDetailViewController::setPowerFlag));
  screens.add(kTWLScreenMerchantAuthenticationDetail,
              configured(&TWLUserMerchantAuthenticationDetailViewController::setPowerFlag));
  screens.add<TWLUserCreditCardAuthenticationViewController>(kTWLScreenCreditCardAuthentication);
  screens.add<TWLUserCreditCardAuthenticationAccountPayViewController>(kTWLScreenCreditCardAuthenticationAccountPay);

  // Payments, collections and records.
  screens.add<TWLCollectionViewController>(kTWLScreenCollection);
  // The order is a plain value here, while the card and account payment roles take an optional
  // one: whoever opens this role must already have an order.
  screens.add(kTWLScreenCollectionOrder, [](TWLModelOrder order, std::string realName, int paySuccessfulType) {
    auto screen = std::make_shared<TWLCollectionOrderViewController>();
    screen->setRequestOrder(std::move(order));
    screen->setRealName(std::move(realName));
    screen->setPaySuccessfulType(paySuccessfulType);
    return screen;
  });
  // An empty order is passed on as it is, with no check here. Four roles make this same screen
  // type (this one, the card reading one and the two with flags), so a new value the screen
  // depends on has to be considered in all four makers.
  screens.add(kTWLScreenSwipingCard, [](std::string linkSource, std::optional<TWLModelOrder> order) {
    auto screen = std::make_shared<TWLSwipingCardViewController>();
    screen->setLinkSource(std::move(linkSource));
    screen->setRequestOrder(std::move(order));
    return screen;
  });
  // The card screen used for reading a card: no request order is set, and the two delegates are
  // set instead.
  screens.add(kTWLScreenCardReading, [](TWLCardReadingOptions options) {
    auto screen = std::make_shared<TWLSwipingCardViewController>();
    // An empty link source falls back to kTWLGetCardNo, any other is passed unchanged. The test
    // runs before the move, so it still sees the opener's text.
    screen->setLinkSource(options.linkSource.empty() ? std::string(kTWLGetCardNo) : std::move(options.linkSource));
    screen->setDelegate(std::move(options.delegate));
    screen->setCardNumberDelegate(std::move(options.cardNumberDelegate));
    return screen;
  });
  // Makes the screen with its default constructor, so the label height, success type and flags
  // keep the screen's own values. An opener that must choose them uses the next role.
  screens.add(kTWLScreenAccountPay, [](std::optional<TWLModelOrder> order) {
    auto screen = std::make_shared<TWLAccountPayViewController>();
    screen->setRequestOrder(std::move(order));
    return screen;
  });
  screens.add(kTWLScreenAccountPayWith, [](std::optional<TWLModelOrder> order, TWLAccountPayOptions options) {
    // The label height goes in through the constructor, while the other options are set
    // afterwards. The height is read before any option is moved out.
    auto screen = std::make_shared<TWLAccountPayViewController>(options.codeLabelHeight);
    screen->setRequestOrder(std::move(order));
    screen->setPaySuccessfulType(options.paySuccessfulType);
    screen->setStrFlag(std::move(options.strFlag));
    screen->setToNextPageMarkStr(std::move(options.toNextPageMarkStr));
    return screen;
  });
  // The plain card payment plus two texts from the options: the flag and the next-page mark.
  screens.add(kTWLScreenSwipingCardWith,
              [](std::string linkSource, std::optional<TWLModelOrder> order, TWLCardPayOptions options) {
                auto screen = std::make_shared<TWLSwipingCardViewController>();
                screen->setLinkSource(std::move(linkSource));
                screen->setRequestOrder(std::move(order));
                screen->setStrFlag(std::move(options.strFlag));
                screen->setToNextPageMarkStr(std::move(options.toNextPageMarkStr));
                return screen;
              });
  // Sets the flag alone. The next-page mark stays as the screen initialises it, which is the
  // difference from the role above.
  screens.add(kTWLScreenSwipingCardFlagged,
              [](std::string linkSource, std::optional<TWLModelOrder> order, std::string strFlag) {
                auto screen = std::make_shared<TWLSwipingCardViewController>();
                screen->setLinkSource(std::move(linkSource));
                screen->setRequestOrder(std::move(order));
                screen->setStrFlag(std::move(strFlag));
                return screen;
              });
  screens.add<TWLTransactionViewController>(kTWLScreenTransactions);
  // Both texts are plain strings, so swapping them at an opener still compiles: the general
  // message comes first, the chip message second.
  screens.add(kTWLScreenPaymentCompletion, [](std::string message, std::string chipMessage, int paySuccessfulType) {
    auto screen = std::make_shared<TWLServicePaymentCompletionViewController>();
    screen->setSuccessfulMessage(std::move(message));
    screen->setIcTransactionCompletedMessage(std::move(chipMessage));
    screen->setPaySuccessfulType(paySuccessfulType);
    return screen;
  });
  screens.add<TWLPayFinishViewController>(kTWLScreenPayFinish);

  // Bank cards.
  screens.add(kTWLScreenWithdrawal, [](int withdrawalType) {
    auto screen = std::make_shared<TWLWithdrawalViewController>();
    screen->setWithdrawalType(withdrawalType);
    return screen;
  });
  // The home of the repayment sets no source and no record, unlike the two roles that follow.
  screens.add<TWLCreditCardRepayment_Scene_Home>(kTWLScreenCreditCardRepayment);
  // Cards handed over by the card-manager web app (source 1).
  screens.add(kTWLScreenCreditCardRepaymentOfCard, [](std::map<std::string, std::string> card, std::string record) {
    auto screen = std::make_shared<TWLCreditCardRepayment_Scene_Repayment>();
    screen->setCardInfo(std::move(card));
    // The source and the record are public fields, not setters, so they are simply stored. They go
    // in here, before the opener has the screen.
    screen->creditCardRepaymentSource = 1;
    screen->creditCardInfoFromManagement = std::move(record);
    return screen;
  });
  // The same source mark as the role above, but with no card map: only the record comes along.
  screens.add(kTWLScreenCreditCardRepaymentAddCard, [](std::string record) {
    auto screen = std::make_shared<TWLCreditCardRepayment_Scene_AddCard>();
    screen->creditCardRepaymentSource = 1;
    screen->creditCardInfoFromManagement = std::move(record);
    return screen;
  });
  screens.add<TWLTransfer_Scene_Home>(kTWLScreenTransfer);

  // The partners' services.
  screens.add(kTWLScreenServices, configured(&TWLServiceViewController::setHasPXHVAuthority));
  screens.add(kTWLScreenServicePayment, configured(&TWLServicePaymentViewController::setPaymentType));
  screens.add<TWLServiceMobilePaymentViewController>(kTWLScreenMobilePayment);
  screens.add<TWLServicePersonPaymentViewController>(kTWLScreenPersonPayment);
  // The same screen as the line above, with the success type given by the opener. Under the plain
  // role the type stays as the screen initialises it.
  screens.add(kTWLScreenPersonPaymentOfType, configured(&TWLServicePersonPaymentViewController::setPaySuccessfulType));
  screens.add<TWLServiceAccountBalanceViewController>(kTWLScreenAccountBalance);
  screens.add<TWLServiceCreditCardManagementViewController>(kTWLScreenCreditCardManagement);
  screens.add<TWLServicePublicPaymentChooseViewController>(kTWLScreenPublicPaymentChoose);
  screens.add<TWLServiceBuyMovieTicketsViewController>(kTWLScreenBuyMovieTickets);
  screens.add<TWLGoodFarmingShopViewController>(kTWLScreenFarmShop);
  screens.add<TWLServicePXHVStartViewController>(kTWLScreenPartnerStockStart);

  // Top-ups and recharges.
  screens.add<TWLServiceAlipayRechargeViewController>(kTWLScreenAlipayRecharge);
  screens.add<TWLServiceBoKeBiRechargeViewController>(kTWLScreenBoKeBiRecharge);
  screens.add<TWLServiceFlowCardViewController>(kTWLScreenFlowCard);
  screens.add<TWLServiceGameCoinsRechargeViewController>(kTWLScreenGameCoinsRecharge);
  screens.add<TWLServiceGuangYuBiRechargeViewController>(kTWLScreenGuangYuBiRecharge);
  screens.add<TWLServiceJDRechargeViewController>(kTWLScreenJDRecharge);
  screens.add<TWLServiceMobileRechargeViewController>(kTWLScreenMobileRecharge);
  screens.add<TWLServiceNO1RechargeViewController>(kTWLScreenNO1Recharge);
  screens.add<TWLServiceQcoinRechargeViewController>(kTWLScreenQcoinRecharge);
  screens.add<TWLServiceRefuelRechargeViewController>(kTWLScreenRefuelRecharge);
  screens.add<TWLServiceShengDaDianQuanRechargeViewController>(kTWLScreenShengDaDianQuanRecharge);
  screens.add<TWLServiceShiJiTianChengRechargeViewController>(kTWLScreenShiJiTianChengRecharge);
  screens.add<TWLServiceShoppingCardRechargeViewController>(kTWLScreenShoppingCardRecharge);
  screens.add<TWLServiceSuningRechargeViewController>(kTWLScreenSuningRecharge);
  screens.add<TWLServiceWanMeiDianQuanRechargeViewController>(kTWLScreenWanMeiDianQuanRecharge);
  screens.add<TWLServiceYMXRechargeViewController>(kTWLScreenYMXRecharge);

  // Wealth, red envelopes, the shop and the settings.
  screens.add<TWLFinancialManagementViewController>(kTWLScreenWealth);
  screens.add<TWLMyManageFinancialViewController>(kTWLScreenMyWealth);
  screens.add(kTWLScreenInvestmentSuccess, configured(&TWLInvestmentSuccessViewController::setRedPacketFlag));
  screens.add<TWLRedEnvelope_Scene_HomePage>(kTWLScreenRedEnvelopeHome);
  // One screen type serves any help page, since title and address both come from the opener. Both
  // are strings: the title goes first.
  screens.add(kTWLScreenHelpPage, [](std::string title, std::string url) {
    auto screen = std::make_shared<TWLRedEnvelope_Scene_Rule>();
    screen->setTitleStr(std::move(title));
    screen->setUrl(std::move(url));
    return screen;
  });
  // Three strings in a row, so only their order tells them apart: money, passwords, greeting.
  screens.add(kTWLScreenWealthRedEnvelopeSent, [](std::string money, std::string passwords, std::string greeting) {
    auto screen = std::make_shared<TWLRedEnvelope_Scene_PaySucceed>();
    // The flag and the source type are fixed by the role, so an opener cannot vary them. One is a
    // text and the other a number, though both read 1.
    screen->setRedEnvelopeFlag("1");
    screen->setSourceType(1);
    screen->setRedMoneyString(std::move(money));
    screen->setRedPasswordString(std::move(passwords));
    screen->setRedPacketContentString(std::move(greeting));
    return screen;
  });
  screens.add<TWLSellMainViewController>(kTWLScreenShop);
  screens.add<TWLSettingViewController>(kTWLScreenSettings);
}

// The service pages every home screen opens alike by page tag.
void installServicePages(TWLScreenRegistry& screens) {
  // A tag carries no values, so each role listed here is one bound by type alone above, which can
  // be made without arguments. A role with a maker of its own parameters does not fit this table.
  // The tags have gaps: 1010 and 1011, for example, get no page here.
  screens.addServicePage(1003, kTWLScreenTransactions);
  screens.addServicePage(1005, kTWLScreenAccountBalance);
  screens.addServicePage(1006, kTWLScreenCreditCardRepayment);
  screens.addServicePage(1007, kTWLScreenTransfer);
  screens.addServicePage(1008, kTWLScreenAlipayRecharge);
  screens.addServicePage(1009, kTWLScreenFlowCard);
  screens.addServicePage(1012, kTWLScreenMobileRecharge);
  screens.addServicePage(1036, kTWLScreenYMXRecharge);
  screens.addServicePage(1037, kTWLScreenNO1Recharge);
  screens.addServicePage(1038, kTWLScreenSuningRecharge);
  screens.addServicePage(1039, kTWLScreenWanMeiDianQuanRecharge);
  screens.addServicePage(1040, kTWLScreenShiJiTianChengRecharge);
  screens.addServicePage(1041, kTWLScreenShengDaDianQuanRecharge);
  screens.addServicePage(1042, kTWLScreenGuangYuBiRecharge);
  screens.addServicePage(1043, kTWLScreenBoKeBiRecharge);
  screens.addServicePage(1044, kTWLScreenRefuelRecharge);
  // From here on the entries pass true as a third argument, which the sixteen above leave at its
  // default. A new page has to choose between the two deliberately.
  screens.addServicePage(1046, kTWLScreenPublicPaymentChoose, true);
  screens.addServicePage(1047, kTWLScreenShoppingCardRecharge, true);
  screens.addServicePage(1048, kTWLScreenGameCoinsRecharge, true);
  screens.addServicePage(1049, kTWLScreenWealth, true);
  screens.addServicePage(1051, kTWLScreenBuyMovieTickets, true);
}

}  // namespace

// Has to run before the application delegate starts up: the delegate makes the home role there,
// and if it gets null it puts a plain kit::Screen at the root. The older-home start option binds
// another type to the home role after this call, so that order matters too.
void installScreens(TWLScreenRegistry& screens) {
  screens.add<TWLConvenienceMainViewController>(kTWLScreenHome);
  screens.add<TWLUserLoginViewController>(kTWLScreenLogin);
  // The tab roots are the screens of their roles.
  screens.add(kTWLScreenTabRoot, [&screens](int tab) -> std::shared_ptr<kit::Screen> {
    // The role is looked up when a tab is opened, not now, so it does not matter that the area
    // screens are added further down. The closure refers to the registry itself, which must
    // therefore stay in place as long as the maker can run. The written return type lets the null
    // case stand beside the made screens.
    switch (tab) {
      case kTWLBottomMenuGoodFarm: return screens.make(kTWLScreenFarmShop);
      case kTWLBottomMenuFinancial: return screens.make(kTWLScreenWealth);
      case kTWLBottomMenuSell: return screens.make(kTWLScreenShop);
      case kTWLBottomMenuSetting: return screens.make(kTWLScreenSettings);
      // The home tab has no case and gives null like an unknown number: its screen is already made
      // by the delegate and starts every tab stack. Tab 3, by contrast, gives a new shop screen on
      // each call.
      default: return nullptr;
    }
  });
  installAreaScreens(screens);
  // The pages name roles by key only, and the roles they name are bound by the call before this
  // one.
  installServicePages(screens);
}

}  // namespace tarnwel
