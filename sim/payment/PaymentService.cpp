/*
 * Turns one request document into one reply. The XML is read and its sign checked first; only then
 * is the service's lock taken, the envelope checked and a handler picked by request code. Handlers
 * return either a success reply or the text of refuse, and leave their log lines and SMS messages
 * in an Effects, which deliver passes to the callbacks once the lock is gone. Sessions and SMS
 * codes live in memory, while users, balances and orders go through the store. A new password is
 * hashed with the lock let go, so code after it must look again at what it relied on.
 */
#include "sim/payment/PaymentService.h"

#include "sim/payment/FieldLimits.h"
#include "sim/payment/RequestFields.h"
#include "sim/payment/MoneyRules.h"
#include "sim/payment/RepaymentTiers.h"
#include "sim/payment/TopUpCatalogue.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <thread>

namespace sim::payment {
namespace {

using Clock = std::chrono::system_clock;

// SMS codes are valid for five minutes and for one use.
constexpr std::chrono::minutes kSmsCodeLifetime{5};
// Order amounts must fit the client's 32-bit fen fields.
constexpr int64_t kMaxOrderFen = 2147483647;

// A flag outside "0" to "5" gives an empty text, not an error, so the replies can carry tagDesc
// for it all the same.
std::string tagDescription(const std::string& authenFlag) {
  if (authenFlag == "0") return "未认证";
  if (authenFlag == "1") return "资料已完善";
  if (authenFlag == "2") return "审核中";
  if (authenFlag == "3") return "审核通过";
  if (authenFlag == "4") return "审核未通过";
  if (authenFlag == "5") return "照片上传中";
  return "";
}

// The top-up catalogue is asked first, so its name wins if an id is in both places. An id in
// neither is not refused but gets the general name, because requestOrder asks only that a
// merchantId be ten digits.
std::string merchantName(const std::string& merchantId) {
  static const std::map<std::string, std::string> names = {
      {"0001000003", "小额付款"},
      {"0001000004", "大额付款"},
      {"0001000005", "超级付款"},
      {"0001000006", "自由付"},
      {"0002000002", "手机号付款"},
      {"0002000021", "公共缴费"},
      {"0003000001", "商品收款"},
      {"0004000002", "彩票订单"},
  };
  if (std::optional<std::string> topUp = topUpMerchantName(merchantId)) return *topUp;
  auto it = names.find(merchantId);
  return it == names.end() ? "特约商户" : it->second;
}

}  // namespace

// hardware_concurrency may return 0 when the count is unknown, so the lower bound matters: 0 or 1
// core gives 0 after the division and is raised to 1. Eight cores give 4, and 256 give 128, cut to
// 64. The upper bound is also the semaphore's declared maximum, which its starting count must not
// exceed.
std::ptrdiff_t hashSlotCount() {
  const std::ptrdiff_t cores = static_cast<std::ptrdiff_t>(std::thread::hardware_concurrency());
  return std::clamp<std::ptrdiff_t>(cores / 2, 1, kMaxHashSlots);
}

// Fails with a null pointer and the reason in error. The steps depend on each other: the store is
// opened with a stamp from the service's clock, so the service is built first with no store, and
// loadWealth runs last because it needs the store in place.
std::unique_ptr<PaymentService> PaymentService::create(const PaymentSimulatorOptions& options, std::string& error) {
  const std::string& key = options.signKey;
  bool keyOk = key.size() == 32;
  // The ranges are compared directly, so the result does not depend on the locale as islower or
  // isdigit might. An upper-case letter, a space or any byte of a multi-byte character makes the
  // key unusable.
  for (char c : key) keyOk = keyOk && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
  if (!keyOk) {
    error = "the sign key must be 32 lower-case ASCII letters and digits";
    return nullptr;
  }
  std::unique_ptr<PrivateKey> loginKey = PrivateKey::fromFile(options.keyFolder / "login-private.pem", error);
  if (!loginKey) return nullptr;
  std::unique_ptr<PrivateKey> cardKey = PrivateKey::fromFile(options.keyFolder / "card-private.pem", error);
  if (!cardKey) return nullptr;
  PaymentSimulatorOptions settings = options;
  // Only the copy is changed, not the caller's options. now() calls the clock without testing it,
  // and an empty std::function would throw there, so the default must be set before the service is
  // built.
  if (!settings.clock) settings.clock = [] { return Clock::now(); };
  // The constructor is private, so std::make_unique could not call it; new inside this member
  // function can.
  auto service = std::unique_ptr<PaymentService>(
      new PaymentService(settings, nullptr, std::move(loginKey), std::move(cardKey)));
  std::unique_ptr<PaymentStore> store =
      PaymentStore::open(options.databasePath, service->stamp(), error, options.cardDigestKey,
                         options.passwordIterations);
  if (!store) return nullptr;
  // Until here store_ is null, and only methods that need no store, such as stamp, may be called
  // on the service.
  service->store_ = std::move(store);
  if (!service->loadWealth(error)) return nullptr;
  return service;
}

// options_ is a copy, so later changes to the caller's options have no effect. store may be null
// here; create puts it in before it hands the service out.
PaymentService::PaymentService(const PaymentSimulatorOptions& options, std::unique_ptr<PaymentStore> store,
                               std::unique_ptr<PrivateKey> loginKey, std::unique_ptr<PrivateKey> cardKey)
    : options_(options), store_(std::move(store)), loginKey_(std::move(loginKey)), cardKey_(std::move(cardKey)) {}

// Session ends, SMS code ends and stamps are all measured on this one clock, so a clock given in
// the options moves them together.
Clock::time_point PaymentService::now() const { return options_.clock(); }

std::string PaymentService::stamp() const { return stampOf(now()); }

std::string PaymentService::stampOf(Clock::time_point moment) const {
  // The service keeps China Standard Time (UTC+8, no daylight saving) whatever the host's zone.
  std::time_t seconds = Clock::to_time_t(moment + std::chrono::hours(8));
  std::tm parts{};
  // The moment is already eight hours ahead, so splitting it as UTC gives China's wall clock:
  // 20:30:00 UTC on 1 January 2024 becomes 20240102043000. localtime would add the host's own zone
  // on top. The _r form writes into parts instead of a buffer shared between threads.
  gmtime_r(&seconds, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &parts);
  return text;
}

// A body without the field never reaches the reader, so refuse gets an empty request and the log
// line starts with "-" instead of a code. No lock is taken on this path, since it touches no
// shared state.
std::string PaymentService::handleForm(std::string_view body) {
  std::optional<std::string> xml = formValue(body, "requestXml");
  if (!xml || xml->empty()) {
    Effects effects;
    std::string reply = refuse(ReceivedRequest{}, kMalformed, "no requestXml field in the form body", effects);
    deliver(effects);
    return reply;
  }
  return handleEnvelope(*xml);
}

// Neither the sign nor the session is checked, so the result is only what the body claims to be. A
// missing field and an unreadable document give the same empty string, and nothing is logged.
std::string PaymentService::requestCodeOf(std::string_view body) {
  std::optional<std::string> xml = formValue(body, "requestXml");
  if (!xml || xml->empty()) return {};
  ReadResult read = readRequest(*xml);
  return read.ok ? read.request.code : std::string();
}

// Reading and checking the sign use only the request and the fixed options, so they run before the
// lock and several threads can do them at once. Refusals made there change nothing in the service.
std::string PaymentService::handleEnvelope(std::string_view xml) {
  Effects effects;
  std::string reply;
  ReadResult read = readRequest(xml);
  if (!read.ok) {
    // read.request may be only partly filled after a failed read; refuse uses nothing of it but
    // the code, and copes with an empty one.
    reply = refuse(read.request, kMalformed, read.problem, effects);
  } else if (!signMatches(xml, read.request.sign, options_.signKey)) {
    reply = refuse(read.request, kBadSign, "the sign does not match", effects);
  } else {
    // A unique_lock is used because withoutLock must open and close it again through effects.lock.
    // It ends with this block, before deliver, so a callback may call smsCode, which takes the
    // same non-recursive mutex. After the block effects.lock points at a lock that no longer
    // exists, so nothing later may call withoutLock with these effects.
    std::unique_lock lock(mutex_);
    effects.lock = &lock;
    reply = answer(read.request, effects);
  }
  deliver(effects);
  return reply;
}

// Works on the finished text, so it depends on the exact order and spacing that writeReply gives
// the attributes. For "KalvoCash" it looks for application="KalvoCash.Rsp" respCode="0000", so a
// refusal of the same request is not dropped. An empty code matches nothing, which is how an unset
// dropReplyAfter stays off.
bool PaymentService::dropsReply(std::string_view reply, const std::vector<std::string>& lostCodes) const {
  // writeReply puts application first and respCode second.
  const auto committed = [reply](const std::string& code) {
    return !code.empty() &&
           reply.find("application=\"" + code + ".Rsp\" respCode=\"0000\"") != std::string_view::npos;
  };
  return committed(options_.dropReplyAfter) || std::any_of(lostCodes.begin(), lostCodes.end(), committed);
}

void PaymentService::withoutLock(Effects& effects, const std::function<void()>& work) {
  // A caller without the lock runs the work at once and takes no slot, so the bound on hashes
  // holds only for requests that come with a lock.
  if (!effects.lock) {
    work();
    return;
  }
  // At most so many hashes at once, so that a storm of them leaves cores to the rest.
  effects.lock->unlock();
  // The lock is let go before waiting for a slot; waiting with it held would stop all other
  // requests until a hash ended.
  hashSlots_.acquire();
  // The hook runs with a slot taken but the lock open, so other requests can be served while it
  // waits.
  if (options_.whileHashing) options_.whileHashing();
  work();
  // The slot is given back before the lock is taken again, so a thread queuing for the lock does
  // not keep a slot from another hash.
  hashSlots_.release();
  effects.lock->lock();
}

// The work runs on this thread and is finished when withoutLock returns, so the lambda may write
// to the local by reference. hashNewPassword is called while other requests may be using the
// store, so it must not count on the service's lock.
std::optional<SaltedHash> PaymentService::newPasswordHash(const std::string& password, Effects& effects) {
  std::optional<SaltedHash> hashed;
  withoutLock(effects, [&] { hashed = store_->hashNewPassword(password); });
  return hashed;
}

// Log lines go out before SMS messages, each in the order they were added; a callback that is not
// set is skipped. No lock is held, so two requests may call the same callback at the same time and
// it must allow for that.
void PaymentService::deliver(Effects& effects) {
  if (onLog) {
    for (const std::string& line : effects.log) onLog(line);
  }
  if (onSmsSent) {
    for (const SmsMessage& sms : effects.sms) onSmsSent(sms);
  }
}

// Refusing means returning this text: the caller must return it at once, since nothing is thrown.
// The reason why goes only to the log; the client sees the reply's code and description.
std::string PaymentService::refuse(const ReceivedRequest& request, ReplyCode reply, const std::string& why,
                                   Effects& effects) {
  effects.log.push_back((request.code.empty() ? std::string("-") : request.code) + " " + reply.code + " " +
                        reply.desc + ": " + why);
  return writeReply(request.code, reply);
}

// Runs under the service's lock. The checks go from cheap and formal to stateful: required fields,
// date and time, lengths, envelope, and then the handler. Each returns on the first failure, so
// later steps can count on what earlier ones established.
std::string PaymentService::answer(const ReceivedRequest& request, Effects& effects) {
  // Only the presence of the fields is asked for; mobileNo may still be empty, and userInfo relies
  // on that to mean the signed-in user.
  for (const char* name : {"mobileNo", "transLogNo"}) {
    if (!request.hasField(name)) return refuse(request, kMalformed, std::string("no body field ") + name, effects);
  }
  // Exactly eight and exactly six digits are required. This comes before envelopeRefusal, which
  // compares the two with the clock, and before password, which hands them to the block reader.
  if (!allDigits(request.field("transDate"), 8, 8) || !allDigits(request.field("transTime"), 6, 6)) {
    return refuse(request, kMalformed, "transDate or transTime missing or malformed", effects);
  }
  if (std::optional<std::string> overlong = overlongField(request)) {
    return refuse(request, kFieldTooLong, "field " + *overlong + " too long", effects);
  }
  // This only checks the trace number; recording it is left to rememberEnvelope further down, once
  // it is settled that a handler will run.
  if (std::optional<std::string> refusal = envelopeRefusal(request, effects)) return *refusal;
  const std::string& code = request.code;
  using Open = std::string (PaymentService::*)(const ReceivedRequest&, Effects&);
  // Built once, on the first call, and only read after that. These codes are answered without the
  // general session check; mobileMac looks for a session itself for the purposes that need one.
  static const std::map<std::string, Open> withoutSession = {
      {"UserLogin", &PaymentService::login},
      {"UserRegister", &PaymentService::registerUser},
      {"GetMobileMac", &PaymentService::mobileMac},
      {"RetrievePassword", &PaymentService::retrievePassword},
      {"ClientUpdate2", &PaymentService::clientUpdate},
      {"GetUserNote", &PaymentService::userNote},
      {"GetPublicNotice", &PaymentService::publicNotices},
      {"GetActivePictures", &PaymentService::activePictures},
      {"SelectPublicPic", &PaymentService::publicPictures},
  };
  // A trace number counts as used once its request is carried out; one refused before
  // (an expired session) may come again after a new login, as the client replays it.
  if (auto open = withoutSession.find(code); open != withoutSession.end()) {
    // Recorded before the handler runs, so a request that its handler then refuses has used up its
    // trace number too.
    rememberEnvelope(request);
    return (this->*open->second)(request, effects);
  }

  using Handler = std::string (PaymentService::*)(const ReceivedRequest&, const UserRecord&, Effects&);
  // Handlers here also get the user that sessionUser returned. Several codes may share one
  // handler; it receives the whole request and can tell them apart by request.code. A new code
  // needs a line here or above, otherwise it is refused as unknown.
  static const std::map<std::string, Handler> withSession = {
      {"UserInfoQuery", &PaymentService::userInfo},
      {"KalvoAcctEnquiry", &PaymentService::accountEnquiry},
      {"RequestOrder", &PaymentService::requestOrder},
      {"AuthorizeOpenAccount", &PaymentService::authorizeOpenAccount},
      {"GetOrderMess", &PaymentService::partnerOrderMessage},
      {"GetFarmerOrder", &PaymentService::partnerOrderMessage},
      {"GetCreditManagerToken", &PaymentService::creditManagerToken},
      {"GetCreditCardInfo", &PaymentService::creditCardInfo},
      {"QueryCreditInfo", &PaymentService::creditInfo},
      {"UserUpdatePwd", &PaymentService::updatePassword},
      {"GetPowerMessage", &PaymentService::powerMessage},
      {"WhetherCertification", &PaymentService::whetherCertification},
      {"WhetherAccessToFunction", &PaymentService::accessToFunction},
      {"QueryBindTerminalAndCard", &PaymentService::paymentDevices},
      {"GetReceivAddress", &PaymentService::listAddresses},
      {"SaveReceivAddress", &PaymentService::saveAddress},
      {"UpdateReceivAddress", &PaymentService::saveAddress},
      {"DeleteReceivAddress", &PaymentService::deleteAddress},
      {"KalvoCardPay", &PaymentService::cardPay},
      {"BankCardBalance", &PaymentService::cardBalance},
      {"KalvoAcctPay", &PaymentService::accountPay},
      {"GetPublicKey", &PaymentService::publicKeys},
      {"UpdatePsamid", &PaymentService::updatePsam},
      {"UserSignatureUpload", &PaymentService::uploadSignature},
      {"UserUpdateInfo", &PaymentService::updateIdentity},
      {"UserIdentityPicUpload2", &PaymentService::identityPicture},
      {"UserIdentityPicUpload3", &PaymentService::identityPicture},
      {"GetAdvancedVipList", &PaymentService::advancedVipList},
      {"CheckAdvancedVip", &PaymentService::checkAdvancedVip}, {"UploadAdvancedVip", &PaymentService::uploadAdvancedVip},
      {"GetMemberShipFee", &PaymentService::memberShipFee}, {"DeleteCreditCard", &PaymentService::deleteCreditCard},
      {"GetSignSalesSlipInfo", &PaymentService::salesSlip},
      {"GetMerchantType", &PaymentService::merchantTypes},
      {"GetMerchantInfo", &PaymentService::merchantInfo},
      {"VxCollecReasonAdd", &PaymentService::collectionReason},
      {"VxCollecReasonUpd", &PaymentService::collectionReason},
      {"GetTradeRecordIn2", &PaymentService::tradeRecords},
      {"GetTradeRecordOut2", &PaymentService::tradeRecords},
      {"GetTradeRecordDeaw2", &PaymentService::tradeRecords},
      {"GetTradeRecordDetail2", &PaymentService::tradeRecords},
      {"GetTradeRecord", &PaymentService::tradeRecords},
      {"GetCardPassword", &PaymentService::cardPassword},
      {"GetTradeRecordIn", &PaymentService::tradeRecords},
      {"GetTradeRecordOut", &PaymentService::tradeRecords},
      {"GetTradeRecordDeaw", &PaymentService::tradeRecords},
      {"GetTradeRecordDetail", &PaymentService::tradeRecords},
      {"GetBankCardList2", &PaymentService::bankCardList},
      {"BankCardUnBind", &PaymentService::unbindBankCard},
      {"BankCardBindTX", &PaymentService::bindSettlementCard},
      {"GetBankHeadQuarter", &PaymentService::bankHeadQuarters},
      {"GetBankBranch", &PaymentService::bankBranches},
      {"BankCardBind", &PaymentService::bindBankCard},
      {"KalvoCash", &PaymentService::withdraw},
      {"GetBindCardList", &PaymentService::bindCardList},
      {"DeleteBindCard", &PaymentService::deleteBindCard},
      {"BindCreditCard", &PaymentService::bindCreditCard},
      {"GetRepaymentFees", &PaymentService::repaymentFees},
      {"CheckVerificationCode", &PaymentService::checkVerificationCode},
      {"SendCreditManagerOrderId", &PaymentService::creditManagerOrderId},
      {"SelectCreditDelay", &PaymentService::selectCreditDelay},
      {"GetShoppingCardType", &PaymentService::shoppingCardTypes},
      {"GetPrepaidPhoneInfo", &PaymentService::prepaidPhoneInfo},
      {"GetGameMoney", &PaymentService::gameMoney},
      {"QueryProvince", &PaymentService::billQuery},
      {"QueryCity", &PaymentService::billQuery},
      {"QueryPayProject", &PaymentService::billQuery},
      {"QueryPayUnit", &PaymentService::billQuery},
      {"QueryClassId", &PaymentService::billQuery},
      {"QueryBalance", &PaymentService::billQuery},
      {"GetRedPackCheckCode", &PaymentService::redPackCheckCode},
      {"CashRedPack", &PaymentService::cashRedPack},
      {"GetRedPackRecordIn", &PaymentService::redPackRecords},
      {"GetRedPackRecordOut", &PaymentService::redPackRecords},
      {"GetLotteryCurrentPeriod", &PaymentService::lotteryCurrentPeriod},
      {"GetLotteryAwardNumber", &PaymentService::lotteryAwardNumber},
      {"SaveLotteryBetOrder", &PaymentService::saveLotteryBetOrder},
      {"GetUserLotteryBetRecord", &PaymentService::userLotteryBetRecord},
      {"ApplyFinancing", &PaymentService::applyFinancing},
      {"GetCertification", &PaymentService::certification},
      {"GetFinancingList", &PaymentService::financingList},
      {"QueryWhetherBuy", &PaymentService::whetherBuy},
      {"GetPersonalMoney", &PaymentService::personalMoney},
      {"GetInvestmentRecord", &PaymentService::investmentRecords},
      {"GetRedPacket", &PaymentService::redPacket},
      {"GetPaymentRecord", &PaymentService::paymentPlan},
      {"GetMoneyRecord", &PaymentService::moneyRecords},
      {"GetFinancingCardList", &PaymentService::financingCards},
      {"UplodFinancingPic", &PaymentService::changeFinancingCard},
      {"BindFinancingCard", &PaymentService::bindFinancingCard},
      {"GetGoodsList", &PaymentService::shopGoodsList},
      {"SelectGoodLikeName", &PaymentService::shopGoodsList},
      {"SelectShopInfo", &PaymentService::shopInfo},
      {"SaveGood", &PaymentService::saveGoods},
      {"UpdateGood", &PaymentService::saveGoods},
      {"DeleteGood", &PaymentService::deleteGoods},
  };
  // The code is looked up before the session, so an unknown request is refused without extending
  // the session's life.
  auto handler = withSession.find(code);
  if (handler == withSession.end()) return refuse(request, kUnknownRequest, "no such request", effects);
  std::optional<UserRecord> user = sessionUser(request);
  if (!user) return refuse(request, kSessionTimedOut, "unknown or expired token", effects);
  rememberEnvelope(request);
  // Draws that have come due are made before the handler runs, so the handler works on lottery
  // results up to date with the clock.
  drawDueLotteryIssues(effects);
  return (this->*handler->second)(request, *user, effects);
}

// Must be called with the lock held, since it reads and changes sessions_. Each success moves the
// end forward from now: with a lifetime of ten minutes, a request in minute nine lets the session
// run to minute nineteen. The moment of expiry itself already counts as expired.
std::optional<UserRecord> PaymentService::sessionUser(const ReceivedRequest& request) {
  auto it = sessions_.find(request.attribute("token"));
  if (it == sessions_.end()) return std::nullopt;
  const auto moment = now();
  if (moment >= it->second.expiry) {
    // The iterator is dead after the erase, so the function returns at once. An ended session is
    // removed when its token is next used, not by a timer.
    sessions_.erase(it);
    return std::nullopt;
  }
  // The session keeps only the customer id and the user is read anew each time, so a change made
  // by one request is seen by the next. If the store returns no user, the session goes too.
  std::optional<UserRecord> user = store_->userByCustomerId(it->second.customerId);
  if (!user) {
    sessions_.erase(it);
    return std::nullopt;
  }
  it->second.expiry = moment + options_.tokenLifetime;
  // The review is finished on this copy as well as in the store, so the caller sees the new state
  // at once. Work that has fallen due is done here, on the user's next request, rather than in the
  // background.
  finishDueReview(*user);
  repayDueWealth(*user);
  return user;
}

// Two steps: the hex field is deciphered with the login key, then the plain block is read together
// with the request's own date, time and phone attribute. Either failure gives nothing, so callers
// report both with one message.
std::optional<std::string> PaymentService::password(const ReceivedRequest& request, const std::string& field) {
  std::optional<std::string> plain = loginKey_->decipherHex(request.field(field));
  if (!plain) return std::nullopt;
  return readPasswordBlock(*plain, request.field("transDate"), request.field("transTime"),
                           request.attribute("phone"));
}

// Takes the lock itself, so it must not be called from a handler, which already holds it. Issued
// SMS codes stay valid.
void PaymentService::expireAllSessions() {
  std::lock_guard lock(mutex_);
  sessions_.clear();
}

// An expired code is reported as missing but left in the map; a newer code for the same number and
// purpose overwrites it. Like expireAllSessions, this takes the lock itself and is not for
// handlers.
std::optional<std::string> PaymentService::smsCode(const std::string& mobileNo, const std::string& appType) const {
  std::lock_guard lock(mutex_);
  auto it = codes_.find({mobileNo, appType});
  if (it == codes_.end() || now() >= it->second.expiry) return std::nullopt;
  return it->second.code;
}

// The password block is read before the user is looked up, so a malformed block gets the same
// refusal whether or not the user exists.
std::string PaymentService::login(const ReceivedRequest& request, Effects& effects) {
  const std::string userName = request.field("userName");
  if (userName.empty()) return refuse(request, kBadField, "no userName", effects);
  std::optional<std::string> given = password(request, "password");
  if (!given) return refuse(request, kBadSecretBlock, "password block unreadable or of the wrong layout", effects);
  // The userName of the request is used as a mobile number here; it is not compared with the
  // stored userName.
  std::optional<UserRecord> user = store_->userByMobile(userName);
  // An unknown user gets the code that is also handed to passwordRefusal for a wrong password; the
  // difference shows in the log.
  if (!user) return refuse(request, kWrongLogin, "no such user", effects);
  if (std::optional<std::string> refusal = passwordRefusal(request, userName, *given, kWrongLogin, effects)) {
    return *refusal;
  }
  finishDueReview(*user);
  std::optional<std::string> token = randomText(16, false);
  if (!token) return refuse(request, kSystemError, "no random bytes", effects);
  // Sessions are keyed by token, so a new login does not end the customer's earlier ones, and
  // several devices can be signed in together.
  sessions_[*token] = Session{user->customerId, now() + options_.tokenLifetime};
  effects.log.push_back("UserLogin 0000 " + user->mobileNo);
  // "AuthKey" and the "authKey" added below differ only in the case of one letter but are two
  // separate fields with different content.
  ReplyFields fields{{"mobileNo", user->mobileNo},
                     {"userName", user->userName},
                     {"realName", user->realName},
                     {"customerId", user->customerId},
                     {"token", *token},
                     {"userType", user->userType},
                     {"authenFlag", user->authenFlag},
                     {"tagDesc", tagDescription(user->authenFlag)},
                     {"certPid", user->certPid},
                     {"businessLicence", user->businessLicence},
                     {"AuthKey", user->authKey}};
  // A user that applied for the wealth service carries its mark in every later login.
  if (wealth_.hasApplied(user->mobileNo)) fields.push_back({"authKey", "Y"});
  return writeReply(request.code, kOk, fields);
}

// The purpose in appType decides who may ask: registering needs a number that is not yet taken,
// retrieving a password needs a known one, and any other purpose needs a live session of that very
// number. The code is stored under the pair of number and purpose, so one issued for registering
// cannot confirm a payment.
std::string PaymentService::mobileMac(const ReceivedRequest& request, Effects& effects) {
  const std::string mobileNo = request.field("mobileNo");
  const std::string appType = request.field("appType");
  if (!validMobile(mobileNo)) return refuse(request, kBadMobile, "mobileNo " + mobileNo, effects);
  if (appType.empty()) return refuse(request, kBadField, "no appType", effects);
  if (appType == "UserRegister") {
    if (store_->userByMobile(mobileNo)) return refuse(request, kMobileRegistered, mobileNo, effects);
  } else if (appType == "RetrievePassword") {
    if (!store_->userByMobile(mobileNo)) return refuse(request, kMobileUnknown, mobileNo, effects);
  } else {
    // Codes that confirm a payment or a change go to the signed-in user's own phone.
    std::optional<UserRecord> user = sessionUser(request);
    if (!user) return refuse(request, kSessionTimedOut, "unknown or expired token", effects);
    if (user->mobileNo != mobileNo) return refuse(request, kBadField, "mobileNo is not the user's", effects);
  }
  // Spacing is checked before the rate, because smsRateRefusal counts a request it lets through;
  // one that comes too soon therefore does not use up the shared allowance.
  if (std::optional<std::string> refusal = smsSpacingRefusal(request, mobileNo, appType, effects)) return *refusal;
  // Only the two purposes that work without a session count towards the rate; the others are
  // already tied to a signed-in user.
  if (appType == "UserRegister" || appType == "RetrievePassword") {
    if (std::optional<std::string> refusal = smsRateRefusal(request, effects)) return *refusal;
  }
  // Payment codes ("KalvoCash") have four digits, the others six; a fixed code gives its
  // first four digits for a payment.
  const size_t digits = appType == "KalvoCash" ? 4 : 6;
  std::optional<std::string> code = options_.fixedSmsCode.empty()
                                        ? randomText(digits, true)
                                        : std::optional<std::string>(options_.fixedSmsCode.substr(0, digits));
  if (!code) return refuse(request, kSystemError, "no random bytes", effects);
  // A repeated request replaces the earlier code, which stops working at once, and starts again
  // with five full minutes and no wrong tries.
  codes_[{mobileNo, appType}] = IssuedCode{*code, now() + kSmsCodeLifetime};
  // Noted only after a code has been made, so a refused request does not start the waiting time.
  noteSmsSent(mobileNo, appType);
  // The message is only queued here; deliver hands it over after the lock is released. The log
  // line below names the number and the purpose but leaves the code out.
  effects.sms.push_back(SmsMessage{mobileNo, appType, *code});
  effects.log.push_back("GetMobileMac 0000 " + mobileNo + " " + appType);
  return writeReply(request.code, "0000", "短信验证码已发送");
}

// The checks that cost little come first, and the slow hash is made only for a request that has
// passed them all. The SMS code is compared early but spent at the very end.
std::string PaymentService::registerUser(const ReceivedRequest& request, Effects& effects) {
  const std::string mobileNo = request.field("mobileNo");
  std::string userName = request.field("userName");
  // An empty userName is not an error; the number stands in for it.
  if (userName.empty()) userName = mobileNo;
  if (!validMobile(mobileNo)) return refuse(request, kBadMobile, "mobileNo " + mobileNo, effects);
  if (store_->userByMobile(mobileNo)) return refuse(request, kMobileRegistered, mobileNo, effects);
  if (!smsCodeMatches(mobileNo, "UserRegister", request.field("mobileMac"))) {
    return refuse(request, kWrongSmsCode, "mobileMac does not match an issued code", effects);
  }
  std::optional<std::string> given = password(request, "password");
  if (!given) return refuse(request, kBadSecretBlock, "password block unreadable or of the wrong layout", effects);
  if (!validPassword(*given)) return refuse(request, kBadPassword, "password length or characters", effects);
  // The lock is open while this runs, so what was checked above may no longer hold when it
  // returns; that is why the number is looked up a second time.
  std::optional<SaltedHash> hashed = newPasswordHash(*given, effects);
  if (!hashed) return refuse(request, kSystemError, "no random bytes", effects);
  // Another request may have registered the number while the password was hashed.
  if (store_->userByMobile(mobileNo)) return refuse(request, kMobileRegistered, mobileNo, effects);
  std::optional<UserRecord> user = store_->createUser(mobileNo, userName, *hashed, stamp());
  if (!user) return refuse(request, kSystemError, "cannot store the user: " + store_->lastError(), effects);
  // Spent only after the user is stored, so a request refused for its password block, its password
  // or the store can be sent again with the same code while it is valid.
  spendSmsCode(mobileNo, "UserRegister");
  effects.log.push_back("UserRegister 0000 " + mobileNo);
  return writeReply(request.code, "0000", "注册成功", {{"mobileNo", user->mobileNo}, {"customerId", user->customerId}});
}

// The outcome is given inside the data field as JSON text with its own result code. An unknown
// number is therefore reported there, while the reply around it is still a success.
std::string PaymentService::userInfo(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  std::string target = request.field("mobileNo");
  if (target.empty()) target = user.mobileNo;
  nlohmann::json data;
  if (target == user.mobileNo) {
    // nlohmann::json makes an object of a braced list when each element is a pair starting with a
    // string, so these lists become named fields and not arrays.
    data["result"] = {{"resultCode", "0000"}, {"resultDesc", "查询成功"}};
    data["resultBean"] = {{"mobileNo", user.mobileNo},
                          {"userName", user.userName},
                          {"realName", user.realName},
                          {"customerName", user.customerName},
                          {"userType", user.userType},
                          {"authenFlag", user.authenFlag},
                          {"tagDesc", tagDescription(user.authenFlag)},
                          {"statusDesc", ""},
                          {"checkrange", user.checkRange},
                          {"remark", user.remark},
                          {"vipLevelDescription", user.vipLevel},
                          {"certPid", user.certPid},
                          {"customerAddr", user.customerAddr},
                          {"businessLicence", user.businessLicence},
                          {"accountday", std::to_string(user.dailyCashLimitFen)}};
  } else if (std::optional<UserRecord> payee = store_->userByMobile(target)) {
    // Another user's number (a payee check): only the registered name is disclosed.
    data["result"] = {{"resultCode", "0000"}, {"resultDesc", "查询成功"}};
    data["resultBean"] = {{"mobileNo", payee->mobileNo}, {"realName", payee->realName}};
  } else {
    data["result"] = {{"resultCode", kMobileUnknown.code}, {"resultDesc", kMobileUnknown.desc}};
    // An explicit empty object gives {} in the text; a json value left unset would come out as
    // null.
    data["resultBean"] = nlohmann::json::object();
  }
  effects.log.push_back("UserInfoQuery 0000 " + target);
  return writeReply(request.code, kOk, {{"data", jsonText(data)}});
}

// Only account type "00" is answered. Both amounts are written as whole fen in decimal text. A
// missing balance is reported as a system error and not shown as zero.
std::string PaymentService::accountEnquiry(const ReceivedRequest& request, const UserRecord& user,
                                           Effects& effects) {
  const std::string acctType = request.field("acctType");
  if (acctType != "00") return refuse(request, kBadField, "acctType " + acctType, effects);
  std::optional<Balance> balance = store_->balance(user.customerId);
  if (!balance) return refuse(request, kSystemError, "no account: " + store_->lastError(), effects);
  effects.log.push_back("KalvoAcctEnquiry 0000 " + user.mobileNo);
  return writeReply(request.code, kOk,
                    {{"acctType", acctType},
                     {"availableAmt", std::to_string(balance->availableFen)},
                     {"cashAvailableAmt", std::to_string(balance->cashAvailableFen)}});
}

// Fills the order step by step and stores it only after every check has passed, so a refusal up to
// that point leaves no order behind. The form of the fields is checked first, then the fee is
// added, then the rules of each kind of product are applied.
std::string PaymentService::requestOrder(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  OrderRecord order;
  order.customerId = user.customerId;
  order.merchantId = request.field("merchantId");
  order.productId = request.field("productId");
  // Ten zeros stand for no product and pass the ten-digit check below like a real id.
  if (order.productId.empty()) order.productId = "0000000000";
  const std::string amount = request.field("orderAmt");
  order.payTool = request.field("payTool");
  if (!allDigits(order.merchantId, 10, 10)) return refuse(request, kBadField, "merchantId", effects);
  if (!allDigits(order.productId, 10, 10)) return refuse(request, kBadField, "productId", effects);
  // The digit check must stay first: std::stoll throws on text that is not a number or is too
  // large, and the || keeps it from running then. Ten digits reach 9999999999, which fits 64 bits
  // but not the client's field, so the value is compared as well: "2147483647" passes,
  // "2147483648" and "0" are refused.
  if (!allDigits(amount, 1, 10) || std::stoll(amount) <= 0 || std::stoll(amount) > kMaxOrderFen) {
    return refuse(request, ReplyCode{kBadField.code, "订单金额无效"}, "orderAmt " + amount, effects);
  }
  if (order.payTool != "01" && order.payTool != "02") return refuse(request, kBadField, "payTool", effects);
  order.merchantName = merchantName(order.merchantId);
  order.orderAmtFen = std::stoll(amount);
  order.realAmtFen = order.orderAmtFen + orderFeeFen(order.merchantId, order.orderAmtFen);
  // The limit is applied again because the fee can push a valid amount over it: 2147483600 with a
  // fee of 100 would make 2147483700. The sum is made in 64 bits, so it does not wrap before the
  // comparison.
  if (order.realAmtFen > kMaxOrderFen) {
    return refuse(request, ReplyCode{kBadField.code, "订单金额无效"}, "orderAmt and fee " + amount, effects);
  }
  order.orderDesc = request.field("orderDesc");
  order.orderRemark = request.field("orderRemark");
  // The catalogue's own reason goes to the log; the client gets one general text asking for a new
  // choice.
  if (std::optional<std::string> problem = topUpOrderProblem(order.merchantId, order.productId, order.orderAmtFen,
                                                             order.orderDesc, order.orderRemark, order.payTool)) {
    return refuse(request, ReplyCode{kBadField.code, "充值信息有误，请重新选择"}, *problem, effects);
  }
  // The number the order is for, taken from the request; it need not be the signed-in user's and
  // may be empty.
  order.mobileNo = request.field("mobileNo");
  if (order.merchantId == kBillMerchantId) {
    if (std::optional<std::string> refusal = billOrderRefusal(request, order, effects)) return *refusal;
  }
  // From here each check returns a refusal reply, or nothing to go on, and the first refusal ends
  // the request. They are called for any merchantId, unlike the bill and partner checks, which are
  // guarded by one.
  if (std::optional<std::string> refusal = membershipFeeOrderRefusal(request, order, effects)) return *refusal;
  // This check gets the order to change, not only to read: for a repayment tier it sets the fee
  // and the merchant name. It must therefore run before the order is stored, and the checks after
  // it see the changed values.
  if (std::optional<std::string> refusal = repaymentOrderRefusal(request, order, user, effects)) return *refusal;
  if (std::optional<std::string> refusal = redPackOrderRefusal(request, order, effects)) return *refusal;
  if (std::optional<std::string> refusal = lotteryOrderRefusal(request, order, effects)) return *refusal;
  if (std::optional<std::string> refusal = wealthOrderRefusal(request, user, order, effects)) return *refusal;
  if (std::optional<std::string> refusal = shopOrderRefusal(request, order, effects)) return *refusal;
  if (std::optional<std::string> refusal = mobilePaymentRefusal(request, order, user, effects)) return *refusal;
  if (order.merchantId == kMovieMerchantId || order.merchantId == kFarmMerchantId) {
    if (std::optional<std::string> refusal = partnerOrderRefusal(request, order, effects)) return *refusal;
  }
  order.status = "0";
  order.createdAt = stamp();
  // The stored record comes back with the order id, which the local order lacks, so everything
  // below uses made.
  std::optional<OrderRecord> made = store_->createOrder(order);
  if (!made) return refuse(request, kSystemError, "cannot store the order: " + store_->lastError(), effects);
  // The card is kept under the order id, so this can only follow createOrder. The tier test comes
  // first in the condition, so other orders do not touch the card table.
  if (repaymentTier(made->merchantId, made->productId) &&
      !store_->keepRepaymentCard(made->orderId, request.field("orderDesc"))) {
    return refuse(request, kSystemError, "cannot keep the order's card: " + store_->lastError(), effects);
  }
  effects.log.push_back("RequestOrder 0000 " + made->orderId);
  return writeReply(request.code, kOk,
                    {{"orderId", made->orderId},
                     {"orderAmt", std::to_string(made->orderAmtFen)},
                     {"realAmt", std::to_string(made->realAmtFen)},
                     {"merchantId", made->merchantId},
                     {"merchantName", made->merchantName},
                     {"productId", made->productId},
                     {"orderDesc", made->orderDesc},
                     {"orderRemark", made->orderRemark},
                     {"mobileNo", made->mobileNo},
                     {"payTool", made->payTool},
                     {"partnerId", made->partnerId}});
}

}  // namespace sim::payment

namespace sim::payment {

// Opens the stock partner's service for the signed-in user: the customer keeps one
// member id for good (the store keeps it; the demo user's is open from the start), and
// each call issues a fresh partner member token the partner can verify
// (sim/PartnerMemberToken.h).
std::string PaymentService::authorizeOpenAccount(const ReceivedRequest& request, const UserRecord& user,
                                                 Effects& effects) {
  // The member comes first because the token is issued for its id. If the token then fails, the
  // member stays open and a repeated call gets the same id.
  std::optional<int32_t> member = store_->openPartnerMember(user.customerId, stamp());
  if (!member) return refuse(request, kSystemError, "cannot open the partner member: " + store_->lastError(), effects);
  std::optional<std::string> token = issuePartnerMemberToken(*member, options_.partnerMemberKey);
  if (!token) return refuse(request, kSystemError, "no random bytes", effects);
  // The log names the user and the member id but not the token, which goes only into the reply.
  effects.log.push_back("AuthorizeOpenAccount 0000 " + user.mobileNo + " member " + std::to_string(*member));
  return writeReply(request.code, kOk, {{"memberId", std::to_string(*member)}, {"token", *token}});
}

}  // namespace sim::payment
