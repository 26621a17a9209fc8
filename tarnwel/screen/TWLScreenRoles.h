#pragma once
// The roles screens play for the screens that open them from another area, and for the
// screen bases (the home, the login, the tab roots). Each role has an id and a
// constant whose type names what the opener hands the screen's factory: a screen of
// kTWLScreenWithdrawal is made from the withdrawal type, one of kTWLScreenSettings from
// nothing. TWLScreenRegistry.h says how a new area registers its screens.
#include <memory>
#include <optional>
#include <map>
#include <string>

namespace tarnwel {

class TWLModelOrder;
class TWLSwipingCardViewControllerDelegate;

enum class TWLScreenId {
  // What the screen bases open.
  Home,
  Login,
  TabRoot,
  // The user's own pages.
  UserCenter,
  UserMessages,
  PasswordType,
  PaymentDevices,
  Addresses,
  AuthenticationType,
  IndividualRegister,
  MerchantRegister,
  IndividualAuthenticationDetail,
  MerchantAuthenticationDetail,
  CreditCardAuthentication,
  CreditCardAuthenticationAccountPay,
  // Payments, collections and their records.
  Collection,
  CollectionOrder,
  SwipingCard,
  SwipingCardFlagged,
  SwipingCardWith,
  CardReading,
  AccountPay,
  AccountPayWith,
  Transactions,
  PaymentCompletion,
  PayFinish,
  // Bank cards.
  Withdrawal,
  CreditCardRepayment,
  CreditCardRepaymentOfCard,
  CreditCardRepaymentAddCard,
  Transfer,
  // The partners' services.
  Services,
  ServicePayment,
  MobilePayment,
  PersonPayment,
  PersonPaymentOfType,
  AccountBalance,
  CreditCardManagement,
  PublicPaymentChoose,
  BuyMovieTickets,
  FarmShop,
  PartnerStockStart,
  // Top-ups and recharges.
  AlipayRecharge,
  BoKeBiRecharge,
  FlowCard,
  GameCoinsRecharge,
  GuangYuBiRecharge,
  JDRecharge,
  MobileRecharge,
  NO1Recharge,
  QcoinRecharge,
  RefuelRecharge,
  ShengDaDianQuanRecharge,
  ShiJiTianChengRecharge,
  ShoppingCardRecharge,
  SuningRecharge,
  WanMeiDianQuanRecharge,
  YMXRecharge,
  // Wealth, red envelopes, the shop and the settings.
  Wealth,
  MyWealth,
  InvestmentSuccess,
  WealthRedEnvelopeSent,
  RedEnvelopeHome,
  HelpPage,
  Shop,
  Settings,
  Count  // not a role
};

// A role; Args are what the opener hands the factory.
template <class... Args>
struct TWLScreenRole {
  TWLScreenId id;
};

// The root of the navigation stack at start-up and of the home tab.
inline constexpr TWLScreenRole<> kTWLScreenHome{TWLScreenId::Home};
// A login screen, a TWLLoginScreenRole: the request front brings one up after a session
// expiry, a screen asks for one before a page that needs a signed-in user.
inline constexpr TWLScreenRole<> kTWLScreenLogin{TWLScreenId::Login};
// The root of a bottom-menu tab (kTWLBottomMenu...) put on top of the home screen on the
// tab's first visit; none for a tab without one.
inline constexpr TWLScreenRole<int> kTWLScreenTabRoot{TWLScreenId::TabRoot};

inline constexpr TWLScreenRole<> kTWLScreenUserCenter{TWLScreenId::UserCenter};
inline constexpr TWLScreenRole<> kTWLScreenUserMessages{TWLScreenId::UserMessages};
inline constexpr TWLScreenRole<> kTWLScreenPasswordType{TWLScreenId::PasswordType};
inline constexpr TWLScreenRole<> kTWLScreenPaymentDevices{TWLScreenId::PaymentDevices};
inline constexpr TWLScreenRole<> kTWLScreenAddresses{TWLScreenId::Addresses};
inline constexpr TWLScreenRole<> kTWLScreenAuthenticationType{TWLScreenId::AuthenticationType};
inline constexpr TWLScreenRole<> kTWLScreenIndividualRegister{TWLScreenId::IndividualRegister};
inline constexpr TWLScreenRole<> kTWLScreenMerchantRegister{TWLScreenId::MerchantRegister};
// The authentication status of an approved user, with the user's power flag.
inline constexpr TWLScreenRole<std::string> kTWLScreenIndividualAuthenticationDetail{
    TWLScreenId::IndividualAuthenticationDetail};
inline constexpr TWLScreenRole<std::string> kTWLScreenMerchantAuthenticationDetail{
    TWLScreenId::MerchantAuthenticationDetail};
// The authenticated credit-card list and the membership-fee page: places a finished
// payment returns to.
inline constexpr TWLScreenRole<> kTWLScreenCreditCardAuthentication{TWLScreenId::CreditCardAuthentication};
inline constexpr TWLScreenRole<> kTWLScreenCreditCardAuthenticationAccountPay{
    TWLScreenId::CreditCardAuthenticationAccountPay};

inline constexpr TWLScreenRole<> kTWLScreenCollection{TWLScreenId::Collection};
// The collection's order confirmation: the order, the payee's real name and the way on
// after the payment (paySuccessfulType).
inline constexpr TWLScreenRole<TWLModelOrder, std::string, int> kTWLScreenCollectionOrder{
    TWLScreenId::CollectionOrder};
// The card payment of an order: where it was opened from (linkSource) and the order.
inline constexpr TWLScreenRole<std::string, std::optional<TWLModelOrder>> kTWLScreenSwipingCard{
    TWLScreenId::SwipingCard};
// What hears of a card number read on the card reader: the number, digits only.
class TWLCardNumberDelegate {
public:
  virtual ~TWLCardNumberDelegate() = default;
  virtual void onGetCardNoCompleted(const std::string& cardNo) = 0;
};
// A card read on the card-payment screen for a screen of another area, without an order.
struct TWLCardReadingOptions {
  // Where it was opened from ("balance": a balance enquiry, whose result goes to
  // delegate); empty: only the card number is read, for cardNumberDelegate, and the screen
  // goes back by itself and shows a reader failure itself without telling the delegate.
  std::string linkSource{};
  std::weak_ptr<TWLSwipingCardViewControllerDelegate> delegate{};
  std::weak_ptr<TWLCardNumberDelegate> cardNumberDelegate{};

  static TWLCardReadingOptions cardNumber(std::weak_ptr<TWLCardNumberDelegate> to) {
    TWLCardReadingOptions o;
    o.cardNumberDelegate = std::move(to);
    return o;
  }
};
inline constexpr TWLScreenRole<TWLCardReadingOptions> kTWLScreenCardReading{TWLScreenId::CardReading};
// The balance payment of an order.
inline constexpr TWLScreenRole<std::optional<TWLModelOrder>> kTWLScreenAccountPay{TWLScreenId::AccountPay};
// What picks the screen after a balance payment: the way on (paySuccessfulType) and the
// partner shop's strFlag ("BuyVossanGoods": the farm shop's payment-finished one).
struct TWLAccountPayOptions {
  int paySuccessfulType = 0;
  std::string strFlag{};
  // The mark of the page the payment came from; the payment screen keeps it.
  std::string toNextPageMarkStr{};
  // The height of the "发送手机验证码" label: 45, the row's, on the shared screen; the
  // lottery's payment has it 48 high, as the red envelope's.
  double codeLabelHeight = 45;
};
// The balance payment of an order, with what follows it.
inline constexpr TWLScreenRole<std::optional<TWLModelOrder>, TWLAccountPayOptions> kTWLScreenAccountPayWith{
    TWLScreenId::AccountPayWith};
// The card and balance payments of a partner shop's order, with the strFlag that picks
// the screen after the payment ("BuyVossanGoods": the farm shop's payment-finished one).
inline constexpr TWLScreenRole<std::string, std::optional<TWLModelOrder>, std::string> kTWLScreenSwipingCardFlagged{
    TWLScreenId::SwipingCardFlagged};
// What a card payment is opened with besides its order: the strFlag that picks the screen
// after it, and the mark of the page it came from, which it keeps.
struct TWLCardPayOptions {
  std::string strFlag;
  std::string toNextPageMarkStr;
};
// The card payment of an order (its linkSource) with those options.
inline constexpr TWLScreenRole<std::string, std::optional<TWLModelOrder>, TWLCardPayOptions> kTWLScreenSwipingCardWith{
    TWLScreenId::SwipingCardWith};
inline constexpr TWLScreenRole<> kTWLScreenTransactions{TWLScreenId::Transactions};
// The success screen that closes a payment: the reply's description of the transaction,
// the chip-card message shown as a toast ("" none) and the way on (paySuccessfulType).
inline constexpr TWLScreenRole<std::string, std::string, int> kTWLScreenPaymentCompletion{
    TWLScreenId::PaymentCompletion};
// The success screen after a farm-produce payment.
inline constexpr TWLScreenRole<> kTWLScreenPayFinish{TWLScreenId::PayFinish};

// The withdrawal account list, by withdrawal type: normal settlement, or real-time
// settlement preselected.
inline constexpr int kTWLWithdrawalTypeNormal = 100000;
inline constexpr int kTWLWithdrawalTypeRealTime = 100001;
inline constexpr TWLScreenRole<int> kTWLScreenWithdrawal{TWLScreenId::Withdrawal};
inline constexpr TWLScreenRole<> kTWLScreenCreditCardRepayment{TWLScreenId::CreditCardRepayment};
// The repayment of a card handed over by the card-manager web app: the card (`cardNo`,
// `cardHolderName`, and `bankName`, `bankId`, `issUsers` when known) and the web app's own
// record of it (JSON object text).
inline constexpr TWLScreenRole<std::map<std::string, std::string>, std::string> kTWLScreenCreditCardRepaymentOfCard{
    TWLScreenId::CreditCardRepaymentOfCard};
// Adding for repayment a card the service does not know, handed over by the card-manager
// web app with its record (JSON object text).
inline constexpr TWLScreenRole<std::string> kTWLScreenCreditCardRepaymentAddCard{
    TWLScreenId::CreditCardRepaymentAddCard};
inline constexpr TWLScreenRole<> kTWLScreenTransfer{TWLScreenId::Transfer};

// The convenience-service menu; whether the partner stock entry is allowed.
inline constexpr TWLScreenRole<bool> kTWLScreenServices{TWLScreenId::Services};
// Payment by card to a registered user under one of four fee products, by payment type
// (kTWLPaymentTypeFirst to kTWLPaymentTypeFirst + 3).
inline constexpr int kTWLPaymentTypeFirst = 200000;
inline constexpr TWLScreenRole<int> kTWLScreenServicePayment{TWLScreenId::ServicePayment};
inline constexpr TWLScreenRole<> kTWLScreenMobilePayment{TWLScreenId::MobilePayment};
inline constexpr TWLScreenRole<> kTWLScreenPersonPayment{TWLScreenId::PersonPayment};
// The person payment with the way on after the payment (paySuccessfulType).
inline constexpr TWLScreenRole<int> kTWLScreenPersonPaymentOfType{TWLScreenId::PersonPaymentOfType};
// The balance enquiry by card.
inline constexpr TWLScreenRole<> kTWLScreenAccountBalance{TWLScreenId::AccountBalance};
inline constexpr TWLScreenRole<> kTWLScreenCreditCardManagement{TWLScreenId::CreditCardManagement};
inline constexpr TWLScreenRole<> kTWLScreenPublicPaymentChoose{TWLScreenId::PublicPaymentChoose};
inline constexpr TWLScreenRole<> kTWLScreenBuyMovieTickets{TWLScreenId::BuyMovieTickets};
inline constexpr TWLScreenRole<> kTWLScreenFarmShop{TWLScreenId::FarmShop};
inline constexpr TWLScreenRole<> kTWLScreenPartnerStockStart{TWLScreenId::PartnerStockStart};

inline constexpr TWLScreenRole<> kTWLScreenAlipayRecharge{TWLScreenId::AlipayRecharge};
inline constexpr TWLScreenRole<> kTWLScreenBoKeBiRecharge{TWLScreenId::BoKeBiRecharge};
inline constexpr TWLScreenRole<> kTWLScreenFlowCard{TWLScreenId::FlowCard};
inline constexpr TWLScreenRole<> kTWLScreenGameCoinsRecharge{TWLScreenId::GameCoinsRecharge};
inline constexpr TWLScreenRole<> kTWLScreenGuangYuBiRecharge{TWLScreenId::GuangYuBiRecharge};
inline constexpr TWLScreenRole<> kTWLScreenJDRecharge{TWLScreenId::JDRecharge};
inline constexpr TWLScreenRole<> kTWLScreenMobileRecharge{TWLScreenId::MobileRecharge};
inline constexpr TWLScreenRole<> kTWLScreenNO1Recharge{TWLScreenId::NO1Recharge};
inline constexpr TWLScreenRole<> kTWLScreenQcoinRecharge{TWLScreenId::QcoinRecharge};
inline constexpr TWLScreenRole<> kTWLScreenRefuelRecharge{TWLScreenId::RefuelRecharge};
inline constexpr TWLScreenRole<> kTWLScreenShengDaDianQuanRecharge{TWLScreenId::ShengDaDianQuanRecharge};
inline constexpr TWLScreenRole<> kTWLScreenShiJiTianChengRecharge{TWLScreenId::ShiJiTianChengRecharge};
inline constexpr TWLScreenRole<> kTWLScreenShoppingCardRecharge{TWLScreenId::ShoppingCardRecharge};
inline constexpr TWLScreenRole<> kTWLScreenSuningRecharge{TWLScreenId::SuningRecharge};
inline constexpr TWLScreenRole<> kTWLScreenWanMeiDianQuanRecharge{TWLScreenId::WanMeiDianQuanRecharge};
inline constexpr TWLScreenRole<> kTWLScreenYMXRecharge{TWLScreenId::YMXRecharge};

// The wealth product list, root of the wealth tab.
inline constexpr TWLScreenRole<> kTWLScreenWealth{TWLScreenId::Wealth};
// The user's own wealth products.
inline constexpr TWLScreenRole<> kTWLScreenMyWealth{TWLScreenId::MyWealth};
// The success screen after an investment paid by card, with the red-packet flag.
inline constexpr TWLScreenRole<std::string> kTWLScreenInvestmentSuccess{TWLScreenId::InvestmentSuccess};
// The sent screen of a wealth red envelope, from which its passwords are shared: the
// amount (yuan text), the passwords joined by "," and the greeting.
inline constexpr TWLScreenRole<std::string, std::string, std::string> kTWLScreenWealthRedEnvelopeSent{
    TWLScreenId::WealthRedEnvelopeSent};
inline constexpr TWLScreenRole<> kTWLScreenRedEnvelopeHome{TWLScreenId::RedEnvelopeHome};
// A help page in a web view, presented modally: its title and address.
inline constexpr TWLScreenRole<std::string, std::string> kTWLScreenHelpPage{TWLScreenId::HelpPage};
inline constexpr TWLScreenRole<> kTWLScreenShop{TWLScreenId::Shop};
inline constexpr TWLScreenRole<> kTWLScreenSettings{TWLScreenId::Settings};

}  // namespace tarnwel
