#pragma once
// The simulated payment service without its transport: reads one posted form body,
// checks the envelope and its sign, answers the request from its store and writes
// the reply document. Thread-safe: requests from several threads are served one at
// a time, but for their slow password hashes, which are made alongside.
#include "sim/payment/Envelope.h"
#include "sim/payment/PaymentOptions.h"
#include "sim/payment/PaymentStore.h"
#include "sim/payment/SecretBlocks.h"
#include "sim/payment/WealthStore.h"
#include "sim/TestCards.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sim::payment {

struct SmsMessage {
  std::string mobileNo;
  std::string appType;
  std::string code;
};

// The most password hashes the service makes at once.
inline constexpr std::ptrdiff_t kMaxHashSlots = 64;
// Half the machine's cores, at least one and at most kMaxHashSlots.
std::ptrdiff_t hashSlotCount();

// What a card PIN block of a request holds for the card.
enum class PinCheck { Good, Wrong, Unreadable };

class PaymentService final {
public:
  // Loads the keys and opens the store; nothing, with the reason in error, when any
  // of them fails or the sign key is not 32 lower-case letters and digits.
  static std::unique_ptr<PaymentService> create(const PaymentSimulatorOptions& options, std::string& error);
  PaymentService(const PaymentService&) = delete;
  PaymentService& operator=(const PaymentService&) = delete;

  // Answers the body of one POST (the form field requestXml) with a reply document.
  std::string handleForm(std::string_view body);
  // Answers one request document.
  std::string handleEnvelope(std::string_view xml);
  // The request code a form body names ("KalvoCash"), read without answering it; "" when
  // the body holds no readable request.
  static std::string requestCodeOf(std::string_view body);

  // The fault switch dropReplyAfter: true when this reply of handleForm or handleEnvelope
  // is one that must be lost on the way (the server closes the connection instead); so
  // is a successful reply to any of lostCodes (the console's "service lose payment CODE",
  // once for each code).
  bool dropsReply(std::string_view reply, const std::vector<std::string>& lostCodes = {}) const;

  // Ends every session: the next request with any token gets "0001".
  void expireAllSessions();
  // The last SMS code issued for the number and purpose, while it is valid.
  std::optional<std::string> smsCode(const std::string& mobileNo, const std::string& appType) const;

  // The service's own pages. Picture, signature, help-page and download addresses in
  // replies begin with the base address, such as "https://127.0.0.1:7023".
  void setBaseUrl(std::string baseUrl);
  // The PNG of a picture named in a picture reply; nothing for an unknown name.
  std::optional<std::vector<uint8_t>> picturePng(const std::string& name);
  // Partner shop orders, for the partner sites: made and read one at a time with the
  // requests. Nothing when the store fails.
  std::optional<PartnerOrderRecord> createPartnerOrder(char prefix, PartnerOrderRecord order);
  std::optional<PartnerOrderRecord> partnerOrder(const std::string& orderId);
  // The JPEG picture of a goods item; nothing for an unknown id.
  std::optional<std::string> goodsJpeg(const std::string& goodId);
  // The HTML page of a help-page id of the "GetUserNote" reply; nothing for an unknown id.
  std::optional<std::string> helpPageHtml(const std::string& paramId);
  // The cardholder's signature of an order as PNG bytes; nothing when there is none or
  // the token is not a live session of the order's owner.
  std::optional<std::string> signaturePicture(const std::string& orderId, const std::string& token);

  // An SMS code was issued (the simulator's stand-in for the text message).
  // Called on the serving thread, after the request has been answered.
  std::function<void(const SmsMessage&)> onSmsSent;
  // One line per request and per refusal reason, for the console. No secrets.
  std::function<void(const std::string&)> onLog;

private:
  struct Session {
    std::string customerId;
    std::chrono::system_clock::time_point expiry;
  };
  struct IssuedCode {
    std::string code;
    std::chrono::system_clock::time_point expiry;
    int wrongTries = 0;
  };
  // What one request produced besides its reply, delivered after the lock is released.
  struct Effects {
    std::vector<SmsMessage> sms;
    std::vector<std::string> log;
    // The service's lock as the request holds it; none when the caller holds no lock.
    std::unique_lock<std::mutex>* lock = nullptr;
  };

  PaymentService(const PaymentSimulatorOptions& options, std::unique_ptr<PaymentStore> store,
                 std::unique_ptr<PrivateKey> loginKey, std::unique_ptr<PrivateKey> cardKey);
  std::chrono::system_clock::time_point now() const;
  std::string stamp() const;  // yyyyMMddHHmmss, China time
  std::string stampOf(std::chrono::system_clock::time_point moment) const;
  std::string answer(const ReceivedRequest& request, Effects& effects);
  std::optional<UserRecord> sessionUser(const ReceivedRequest& request);
  std::optional<std::string> password(const ReceivedRequest& request, const std::string& field);
  std::string refuse(const ReceivedRequest& request, ReplyCode reply, const std::string& why, Effects& effects);

  std::string login(const ReceivedRequest& request, Effects& effects);
  std::string registerUser(const ReceivedRequest& request, Effects& effects);
  std::string mobileMac(const ReceivedRequest& request, Effects& effects);
  std::string userInfo(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string accountEnquiry(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string requestOrder(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string authorizeOpenAccount(const ReceivedRequest& request, const UserRecord& user, Effects& effects);

  // Application content, devices, addresses and passwords (ContentCodes.cpp, AccountCodes.cpp).
  std::string clientUpdate(const ReceivedRequest& request, Effects& effects);
  std::string userNote(const ReceivedRequest& request, Effects& effects);
  std::string publicNotices(const ReceivedRequest& request, Effects& effects);
  std::string activePictures(const ReceivedRequest& request, Effects& effects);
  std::string publicPictures(const ReceivedRequest& request, Effects& effects);
  std::string retrievePassword(const ReceivedRequest& request, Effects& effects);
  std::string updatePassword(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string powerMessage(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string accessToFunction(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string whetherCertification(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string paymentDevices(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string listAddresses(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string saveAddress(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string deleteAddress(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  // Runs slow work (a password hash) without the service's lock, when the request holds
  // it, so that it holds up no other request; at most hashSlots_ such works run at once.
  // The service's state may have changed when it returns.
  void withoutLock(Effects& effects, const std::function<void()>& work);
  // A new salt and the password's hash under it, made without the lock; nothing without
  // random bytes.
  std::optional<SaltedHash> newPasswordHash(const std::string& password, Effects& effects);
  // Guessing limits (Lockouts.cpp). The refusal reply when the user's login is locked or
  // the password is wrong (a wrong one counts towards the lock, the right one clears the
  // count); nothing when the password is right. wrongReply is the request's own refusal.
  std::optional<std::string> passwordRefusal(const ReceivedRequest& request, const std::string& mobileNo,
                                             const std::string& given, ReplyCode wrongReply, Effects& effects);
  // The same for a card PIN: three wrong ones block the card until the next day.
  std::optional<std::string> pinRefusal(const ReceivedRequest& request, const TestCard& card, Effects& effects);
  PinCheck checkCardPin(const ReceivedRequest& request, const TestCard& card) const;
  // Counts of wrong tries kept in the store by kind and key: whether the key is locked
  // now (also when the store cannot tell); one more wrong try, which at the most-th locks
  // the key until lockUntil and starts the count again (the count so far is returned);
  // the count cleared by a right try.
  bool guardLocked(const char* kind, const std::string& key);
  int countWrongTry(const char* kind, const std::string& key, int most, std::chrono::system_clock::time_point lockUntil);
  void clearWrongTries(const char* kind, const std::string& key);
  // The start of the next day on the service's clock (China time), when a day's lock ends.
  std::chrono::system_clock::time_point startOfNextDay() const;
  // When an SMS code was issued for the number and purpose, kept until it is used.
  void noteSmsSent(const std::string& mobileNo, const std::string& appType);
  void forgetSmsSent(const std::string& mobileNo, const std::string& appType);
  // The refusal reply when the source device or the whole service has had as many SMS
  // codes without a session this minute as allowed; counts this one otherwise.
  std::optional<std::string> smsRateRefusal(const ReceivedRequest& request, Effects& effects);
  // The refusal reply when a code for the number and purpose was issued too recently and
  // has not been used since (codes nobody uses, as when a number is flooded, are spaced).
  std::optional<std::string> smsSpacingRefusal(const ReceivedRequest& request, const std::string& mobileNo,
                                               const std::string& appType, Effects& effects);
  // The envelope's date and time against the service's clock, and its trace number
  // against those already seen from the device on that date; remember() records it.
  std::optional<std::string> envelopeRefusal(const ReceivedRequest& request, Effects& effects);
  void rememberEnvelope(const ReceivedRequest& request);
  // Whether the code is the live one issued for the number and purpose; the code stays
  // until spent, and five wrong tries void it.
  bool smsCodeMatches(const std::string& mobileNo, const std::string& appType, const std::string& given);
  void spendSmsCode(const std::string& mobileNo, const std::string& appType);
  // Ends every session of the customer (after a password change).
  void endSessionsOf(const std::string& customerId);
  std::string pictureUrl(const PictureRecord& picture) const;
  // Money: card and balance payments, chip-reader parameters, signatures and slips
  // (PaymentCodes.cpp); face-to-face collection (CollectionCodes.cpp); transaction
  // records (RecordCodes.cpp).
  std::string cardPay(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string cardBalance(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string accountPay(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string publicKeys(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string updatePsam(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string uploadSignature(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string salesSlip(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string merchantTypes(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string merchantInfo(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string collectionReason(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string tradeRecords(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  int withdrawalStage(const PaymentRecord& withdrawal) const;
  std::string cardPassword(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  // Bound bank cards, banks and branches, withdrawals (BankCardCodes.cpp).
  std::string bankCardList(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string unbindBankCard(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string bindSettlementCard(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string bankHeadQuarters(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string bankBranches(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string bindBankCard(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string withdraw(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  // Top-ups: product types, data packages and denominations (TopUpCodes.cpp).
  std::string shoppingCardTypes(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string prepaidPhoneInfo(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string gameMoney(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  // Utility bills (BillCodes.cpp): the six bill queries, and the check of a bill order,
  // which gives the refusal reply when the order does not name an open bill exactly.
  std::string billQuery(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  // The partner shops (PartnerCodes.cpp): a partner order's amount ("GetOrderMess") or
  // its figures ("GetFarmerOrder"); the check of a "RequestOrder" that pays one.
  std::string partnerOrderMessage(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::optional<std::string> partnerOrderRefusal(const ReceivedRequest& request, const OrderRecord& order,
                                                 Effects& effects);
  // The credit-card manager web app (CreditManagerCodes.cpp): its access token, a card's
  // record and its bank.
  std::string creditManagerToken(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string creditCardInfo(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string creditInfo(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  // Credit-card repayment and bank transfer (RepaymentCodes.cpp): bound cards, fee
  // tiers, the SMS-code check, the card-manager notice, the older screens' modes and the
  // check of a tier's "RequestOrder", which also sets its fee and merchant name.
  std::string bindCardList(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string deleteBindCard(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string bindCreditCard(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string repaymentFees(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string checkVerificationCode(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string creditManagerOrderId(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string repaymentModes(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string selectCreditDelay(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::optional<std::string> repaymentOrderRefusal(const ReceivedRequest& request, OrderRecord& order,
                                                   const UserRecord& user, Effects& effects);
  // The card a paid order of a tier credits: the number it was ordered for, when that
  // is a test card; "" otherwise.
  std::string repaymentCreditPan(const OrderRecord& order);
  std::optional<std::string> billOrderRefusal(const ReceivedRequest& request, const OrderRecord& order,
                                              Effects& effects);
  // The user's unpaid order that a payment names, checked against the request's
  // merchantId, productId and orderAmt; or the refusal reply.
  std::optional<OrderRecord> orderToPay(const ReceivedRequest& request, const UserRecord& user, Effects& effects,
                                        std::string& refusal);
  std::string signatureAddress(const std::string& orderId, const std::string& token) const;
  // How orders are paid and whom they pay (PayRoutes.cpp): the refusal of a payment by a
  // means the order's product does not settle; the check of an order that pays a mobile
  // number or of a collection (a registered payee); the credit a collection, a goods sale
  // or a payment to a mobile number gives its payee (the collector, the owner of the
  // shop, the holder of the number).
  std::optional<std::string> payMeansRefusal(const ReceivedRequest& request, const OrderRecord& order,
                                             Effects& effects);
  std::optional<std::string> mobilePaymentRefusal(const ReceivedRequest& request, const OrderRecord& order,
                                                  const UserRecord& user, Effects& effects);
  void payeeSettlement(const OrderRecord& order, const UserRecord& payer, Settlement& settlement);
  // Real-name authentication (AuthCodes.cpp).
  std::string identitySignature(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string updateIdentity(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string identityPicture(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  // Decides a review whose time has come: approved, or refused for an identity number
  // ending in 0000. The record and the store change together.
  void finishDueReview(UserRecord& user);
  // Red envelopes (RedPackCodes.cpp): the check of a red-envelope order, the shares a
  // paid one makes, the wallet top-up a card payment makes, opening shares, passwords
  // and records.
  std::optional<std::string> redPackOrderRefusal(const ReceivedRequest& request, const OrderRecord& order,
                                                 Effects& effects);
  bool issueRedPack(const OrderRecord& order, std::vector<RedPackShare>& shares);
  std::string redPackCheckCode(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string cashRedPack(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string redPackRecords(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  // The lottery (LotteryCodes.cpp): the current issue, the draws, saving a bet, the check
  // of a lottery order, the user's bets, and the draws due on the service's clock with
  // the settlement of their bets.
  std::string lotteryCurrentPeriod(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string lotteryAwardNumber(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string saveLotteryBetOrder(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string userLotteryBetRecord(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::optional<std::string> lotteryOrderRefusal(const ReceivedRequest& request, const OrderRecord& order,
                                                 Effects& effects);
  // A lottery order is paid only while its bet is unpaid and its issue on sale.
  std::optional<std::string> lotteryPaymentRefusal(const ReceivedRequest& request, const OrderRecord& order,
                                                   Effects& effects);
  void drawDueLotteryIssues(Effects& effects);
  // Credit-card (senior) authentication: the card check, the card's photo, the
  // membership fee, the list and deletion; a fee order is checked against the card
  // owing it, and each card's fee, review and renewal follow the service's clock.
  std::string advancedVipList(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string checkAdvancedVip(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string uploadAdvancedVip(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string memberShipFee(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string deleteCreditCard(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::optional<std::string> membershipFeeOrderRefusal(const ReceivedRequest& request, const OrderRecord& order,
                                                       Effects& effects);
  std::optional<std::vector<CreditCardRecord>> currentCreditCards(const std::string& customerId);
  // Shops (ShopCodes.cpp): the banner, goods pages, own goods, the check of a checkout
  // order, and the settlement of a sale another user pays (the owner credited).
  std::string goodsPictureUrl(const std::string& goodId) const;
  std::string shopBanner(const ReceivedRequest& request, Effects& effects);
  std::string shopGoodsPage(const ReceivedRequest& request, const std::string& shopId, const std::string& nameContains,
                            Effects& effects);
  std::string shopGoodsList(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string shopInfo(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string saveGoods(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string deleteGoods(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::optional<std::string> shopOrderRefusal(const ReceivedRequest& request, const OrderRecord& order,
                                              Effects& effects);
  int64_t epochMs() const;
  // Wealth products (WealthCodes.cpp): the service, the products, totals and records;
  // the checks of investment and envelope orders and of an investment's card payment;
  // the repayment of investments whose end date has come; the wealth red envelope.
  std::string applyFinancing(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string certification(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string financingList(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string whetherBuy(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string personalMoney(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string investmentRecords(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string redPacket(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string paymentPlan(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string moneyRecords(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string financingCards(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string changeFinancingCard(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::string bindFinancingCard(const ReceivedRequest& request, const UserRecord& user, Effects& effects);
  std::optional<std::string> wealthOrderRefusal(const ReceivedRequest& request, const UserRecord& user,
                                                const OrderRecord& order, Effects& effects);
  std::optional<std::string> wealthPayRefusal(const ReceivedRequest& request, const OrderRecord& order,
                                              Effects& effects);
  void recordInvestment(const OrderRecord& order, const UserRecord& user, WealthBook& book);
  // The wealth book's state as the store keeps it (card numbers sealed); keeping the
  // current book; the book as the store kept it, at start.
  std::string wealthSnapshot(const WealthBook& book) const;
  bool saveWealth();
  bool loadWealth(std::string& error);
  std::optional<std::string> wealthEnvelopePayment(const ReceivedRequest& request, const UserRecord& user,
                                                   Effects& effects);
  void repayDueWealth(const UserRecord& user);
  std::string wealthDate() const;
  int64_t wealthCountDown() const;

  void deliver(Effects& effects);

  PaymentSimulatorOptions options_;
  std::unique_ptr<PaymentStore> store_;
  std::unique_ptr<PrivateKey> loginKey_;
  std::unique_ptr<PrivateKey> cardKey_;  // loaded at start so a missing key shows at once; for the card requests
  mutable std::mutex mutex_;
  // Password hashes made at once: half the cores, so that a storm of logins leaves the
  // other half to everyone else.
  std::counting_semaphore<kMaxHashSlots> hashSlots_{hashSlotCount()};
  std::map<std::string, Session> sessions_;
  std::map<std::pair<std::string, std::string>, IssuedCode> codes_;
  // Envelopes remembered since the store's expired guards were last swept.
  int64_t envelopesSinceSweep_ = 0;
  // Customers who passed "CheckVerificationCode", until when they may order one
  // repayment or transfer above the check limit.
  std::map<std::string, std::chrono::system_clock::time_point> checkedPayments_;
  std::string baseUrl_ = "https://127.0.0.1";
  WealthBook wealth_;
};

}  // namespace sim::payment
