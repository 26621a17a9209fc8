// Paying orders: by bank card on a reader ("KalvoCardPay", with "BankCardBalance" for
// the card's balance), from the account balance ("KalvoAcctPay"); the chip readers'
// keys and applications ("GetPublicKey", "UpdatePsamid"); the cardholder's signature
// ("UserSignatureUpload") and the sales slip of a paid order ("GetSignSalesSlipInfo").
//
// The card comes from the reader's card record (CardRecords.h). The PIN comes in the
// card-PIN block of cardPassword, bound to the request's orderId, date and time; a
// reader with its own keypad sends six zeros there and the PIN block it made of the
// typed PIN in the card record, which must be the block of the card's PIN.
#include "sim/payment/CardRecords.h"
#include "sim/payment/MoneyRules.h"
#include "sim/payment/PaymentService.h"

#include <openssl/evp.h>

#include <cctype>
#include <cstdio>

namespace sim::payment {
namespace {

// The acquirer's side of a slip.
constexpr const char* kAcquirerName = "模拟收单行";
constexpr const char* kBatchNo = "000001";
constexpr const char* kOperatorNo = "01";
// The purpose of the SMS code that confirms a balance payment.
constexpr const char* kPaySmsPurpose = "KalvoCash";
// Longitude and latitude are kept as the client sends them, up to this length.
constexpr size_t kMaxPositionText = 32;

// The cast to unsigned char matters: toupper is undefined for negative values, which bytes above
// 0x7F become where char is signed.
std::string upperText(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string lowerText(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The empty text needs its own test, since the loop alone would let it pass. signaturePicture
// relies on this to turn away order ids that are not numbers, "IDSIGN" among them.
bool nonEmptyDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Deciphers cardPassword with the private key, then opens the PIN block with the order, date and
// time of the same request. If either step fails the answer is Unreadable, kept apart from Wrong,
// which means that the block opened but held another PIN.
PinCheck checkPin(const PrivateKey& key, const ReceivedRequest& request, const TestCard& card) {
  std::optional<std::string> plain = key.decipherHex(request.field("cardPassword"));
  if (!plain) return PinCheck::Unreadable;
  std::optional<std::string> pin =
      readPinBlock(*plain, request.field("orderId"), request.field("transDate"), request.field("transTime"));
  if (!pin) return PinCheck::Unreadable;
  // The direct comparison comes first, so a card whose PIN really is 000000 passes here and needs
  // no PIN block in its card record.
  if (*pin == card.pin) return PinCheck::Good;
  // A reader with its own keypad took the PIN: the phone sends six zeros.
  if (*pin == "000000" && recordCarriesPin(request.field("cardInfo"), card, card.pin)) return PinCheck::Good;
  // Six zeros without a matching PIN block in the card record end here too, so the zeros alone
  // open no card with another PIN.
  return PinCheck::Wrong;
}

// The issuer's answer for a chip card to write back: its authentication data (tag 91,
// ten bytes: a response cryptogram over the card's data, then the response code "00").
std::string issuerData(const std::string& icData) {
  // The length byte 0a counts the ten bytes that follow: 16 hexadecimal digits of the MD5 make
  // eight, and "3030" is the text "00" in ASCII, two more. The card's data is put in upper case
  // before hashing, so the same data gives the same answer whichever case the reader sent.
  return "910a" + lowerText(md5Upper(upperText(icData) + "3030").substr(0, 16)) + "3030";
}

// The simulator's own digest, on purpose: sharing the application's would let a fault in it hide.
std::string digest(std::string_view bytes, const EVP_MD* type) {
  // The buffer fits the longest digest OpenSSL makes; length receives the real size, 32 bytes for
  // SHA-256 and 20 for SHA-1. The result is raw bytes and may contain zeros, hence the string
  // built with an explicit length.
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), md, &length, type, nullptr) != 1) return {};
  return std::string(reinterpret_cast<const char*>(md), length);
}

// One CA public key of the test card scheme (RID A000000333) in the reader's page
// layout, split as the client joins it: "31" + rid + keyIndex + icKeys.
nlohmann::json caKey(uint8_t index) {
  // The length 5 is required: the second byte is zero, and a string built from the bare literal
  // would end there.
  const std::string rid("\xA0\x00\x00\x03\x33", 5);
  std::string modulus;
  // Each SHA-256 block adds 32 bytes, so four blocks fill the 128. The limit of eight ends the
  // loop even if digest fails and returns nothing. The text hashed depends on the index and block
  // alone, so a key index gives the same modulus in every run.
  for (int block = 0; modulus.size() < 128 && block < 8; ++block) {
    modulus += digest("tarnwel test CA " + std::to_string(index) + "/" + std::to_string(block), EVP_sha256());
  }
  modulus.resize(128);
  // Setting the top bit makes the modulus a full 1024 bits long, whatever the first hash byte was.
  modulus[0] = static_cast<char>(modulus[0] | 0x80);
  const std::string exponent = "\x03";
  const std::string indexByte(1, static_cast<char>(index));
  // The check value covers RID, index, modulus and exponent joined as raw bytes in this order; a
  // change to any of them, or to the order, gives another value. The index goes in as one byte,
  // not as its decimal text.
  const std::string check = digest(rid + indexByte + modulus + exponent, EVP_sha1());
  // The lengths are written into the literals: 8180 announces 128 bytes of modulus, 0103 one byte
  // of exponent and 14 the 20 bytes of SHA-1. Changing the size of the modulus, the exponent or
  // the digest means changing its literal as well.
  const std::string keys = "DF050420301231DF060101DF070101DF028180" + hexUpper(modulus) + "DF040103DF0314" +
                           hexUpper(check);
  return {{"rid", "9F0605" + hexUpper(rid)}, {"keyIndex", "9F2201" + hexUpper(indexByte)}, {"icKeys", keys}};
}

// One card application the readers accept, as its parameter record.
std::string application(const std::string& aid) {
  // The 08 after the tag is the length of the application id in bytes, so aid must be exactly 16
  // hexadecimal digits, as the three ids in publicKeys are.
  return "9F0608" + aid +
         "DF0101009F08020030DF1105D84000A800DF1205D84004F800DF130500100000009F1B0400000000"
         "DF150400000000DF160199DF170199DF14039F3704DF180101";
}

// Keeps the last six digits and pads with zeros: 42 becomes "000042" and 1234567 becomes "234567".
// Numbers a million apart therefore print alike.
std::string sixDigits(int64_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%06lld", static_cast<long long>(value % 1000000));
  return text;
}

// yyyyMMddHHmmss as "yyyy/MM/dd HH:mm:ss".
std::string slipDate(const std::string& stamp) {
  // A stamp of any other length is shown unchanged, since the fixed positions below would not fit
  // it. For example, "20240305143015" becomes "2024/03/05 14:30:15".
  if (stamp.size() != 14) return stamp;
  return stamp.substr(0, 4) + "/" + stamp.substr(4, 2) + "/" + stamp.substr(6, 2) + " " + stamp.substr(8, 2) + ":" +
         stamp.substr(10, 2) + ":" + stamp.substr(12, 2);
}

// The slip of a paid order: every field a caption, "|" and a value.
nlohmann::json slipEntry(const PaymentRecord& paid) {
  // cardPay writes "01" and accountPay "02"; this choice decides the captions, the masking and the
  // bank number of the slip.
  const bool byCard = paid.payType == "01";
  // The expiry is read as year, then month: "2712" prints as "2027/12". A balance payment sets no
  // expiry, and any length but four leaves the value empty.
  const std::string expiry =
      paid.cardExpiry.size() == 4 ? "20" + paid.cardExpiry.substr(0, 2) + "/" + paid.cardExpiry.substr(2) : "";
  // Twelve digits: the time of day of the payment, then its serial. Paid at 20240305143015 with
  // serial 42, the reference is "143015000042".
  const std::string reference = (paid.paidAt.size() == 14 ? paid.paidAt.substr(8, 6) : "000000") +
                                sixDigits(paid.serial);
  // A card payment's account was already masked by cardPay, while a balance payment's is the full
  // mobile number and is masked here for the slip. The authorization code is computed from the
  // serial, so the slip of one payment shows the same code each time: serial 42 gives 42 * 7919 +
  // 104729 = 437327.
  return {
      {"hostMerchantName", captioned("商户名称", paid.order.merchantName)},
      {"acqMerchantId", captioned("商户编号", kAcquirerMerchantId)},
      {"acqTermId", captioned("终端编号", kAcquirerTerminalId)},
      {"operatorNum", captioned("操作员号", kOperatorNo)},
      {"account", captioned(byCard ? "卡号" : "账户", byCard ? maskedCardNo(paid.account)
                                                              : maskedMobileNo(paid.account))},
      {"bankName", captioned("发卡行", paid.bankName)},
      {"bankNo", captioned("发卡行号", byCard ? "01000000" : "")},
      {"acqBranchName", captioned("收单行", kAcquirerName)},
      {"tradeType", captioned("交易类型", "消费")},
      {"tradeType2", captioned("交易类型", byCard ? "消费(SALE)" : "账户支付")},
      {"valid", captioned("有效期", expiry)},
      {"batchNo", captioned("批次号", kBatchNo)},
      {"hostLogNo", captioned("凭证号", sixDigits(paid.serial))},
      {"hostAuthCode", captioned("授权码", sixDigits(paid.serial * 7919 + 104729))},
      {"date", captioned("日期/时间", slipDate(paid.paidAt))},
      {"orderId", captioned("订单号", paid.order.orderId)},
      {"hostRefNo", captioned("参考号", reference)},
      {"amount", captioned("金额", std::to_string(paid.amountFen))},
  };
}

}  // namespace

// The checks that cardPay and accountPay share. On success the order is returned and refusal stays
// untouched; otherwise nothing is returned and refusal holds the finished reply, which the caller
// passes on as it is. The order is not reserved, so settle can still find it paid later.
std::optional<OrderRecord> PaymentService::orderToPay(const ReceivedRequest& request, const UserRecord& user,
                                                      Effects& effects, std::string& refusal) {
  const std::string orderId = request.field("orderId");
  std::optional<OrderRecord> order = orderId.empty() ? std::nullopt : store_->order(orderId);
  // Another customer's order gets the same refusal as an id that does not exist, so the reply does
  // not reveal which ids are in use.
  if (!order || order->customerId != user.customerId) {
    refusal = refuse(request, kOrderUnknown, "orderId " + orderId, effects);
    return std::nullopt;
  }
  if (order->status != "0") {
    refusal = refuse(request, kOrderPaid, "order " + orderId + " is paid", effects);
    return std::nullopt;
  }
  if (request.field("merchantId") != order->merchantId || request.field("productId") != order->productId) {
    refusal = refuse(request, kOrderMismatch, "merchantId or productId is not the order's", effects);
    return std::nullopt;
  }
  // The client must repeat the order amount, not realAmtFen, which is what the payment is recorded
  // with. An amount that cannot be parsed is refused like a wrong one.
  std::optional<int64_t> amount = parseFen(request.field("orderAmt"));
  if (!amount || *amount != order->orderAmtFen) {
    refusal = refuse(request, kAmountMismatch, "orderAmt " + request.field("orderAmt") + " for an order of " +
                                                   std::to_string(order->orderAmtFen), effects);
    return std::nullopt;
  }
  // For example, a collection order sent as "KalvoAcctPay" stops here, because its product settles
  // by card only. A product tied to neither means passes with both.
  if (std::optional<std::string> means = payMeansRefusal(request, *order, effects)) {
    refusal = *means;
    return std::nullopt;
  }
  if (std::optional<std::string> lottery = lotteryPaymentRefusal(request, *order, effects)) {
    refusal = *lottery;
    return std::nullopt;
  }
  return order;
}

// Lends checkPin the service's private card key, which a free function cannot reach by itself.
PinCheck PaymentService::checkCardPin(const ReceivedRequest& request, const TestCard& card) const {
  return checkPin(*cardKey_, request, card);
}

// Every check on order, card, chip data and PIN precedes settle, so a refusal up to there leaves
// the order open. The settlement is filled in completely first and then handed over in one call.
std::string PaymentService::cardPay(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  std::string refusal;
  std::optional<OrderRecord> order = orderToPay(request, user, effects, refusal);
  if (!order) return refusal;
  const TestCard* card = cardInRecord(request.field("cardInfo"));
  if (!card) return refuse(request, kUnknownCard, "cardInfo holds no known card", effects);
  const std::string icData = request.field("icData");
  // Chip data is optional for either kind of card, but once sent it must belong to a chip card and
  // be hexadecimal.
  if (!icData.empty() && (!card->chip || !bytesOfHex(icData))) {
    return refuse(request, kBadCardData, "icData for a stripe card or not hexadecimal", effects);
  }
  // The PIN comes after the order and the card, so a request that fails on those is answered
  // without trying a PIN.
  if (std::optional<std::string> pinRefused = pinRefusal(request, *card, effects)) return *pinRefused;
  if (std::optional<std::string> short_ = wealthPayRefusal(request, *order, effects)) return *short_;
  const bool collection = isCollectionMerchant(order->merchantId);
  Settlement settlement;
  // A reference into the settlement: what is set on payment goes to settle with it, and
  // payeeSettlement changes the same record.
  PaymentRecord& payment = settlement.payment;
  payment.order = *order;
  payment.kind = collection ? kRecordIncome : kRecordService;
  payment.payType = "01";
  payment.account = maskedCardNo(card->pan);  // the store keeps no card number in clear
  payment.cardExpiry = card->expiry;
  payment.bankName = card->bankName;
  payment.amountFen = order->realAmtFen;
  payment.transLogNo = request.field("transLogNo");
  payment.paidAt = stamp();
  // The full number travels beside the payment record, because the masked one in payment.account
  // cannot identify the card to charge.
  settlement.cardPan = card->pan;
  settlement.creditPan = repaymentCreditPan(*order);
  settlement.creditFen = collection ? order->orderAmtFen : 0;
  // Must follow the lines that set kind and creditFen, since it overwrites both. A collection of
  // 5000 fen on the payer's own number keeps creditFen at 5000 and stays an income; if it names
  // another registered user, creditFen drops to 0, the kind becomes a service payment and that
  // user becomes the payee.
  payeeSettlement(*order, user, settlement);
  // An investment is recorded in the transaction that takes its money.
  const bool investment = order->merchantId == kWealthMerchantId;
  // The investment is entered in a copy of the book, so a settlement that fails leaves wealth_ as
  // it was.
  WealthBook invested = investment ? wealth_ : WealthBook();
  if (investment) {
    recordInvestment(*order, user, invested);
    settlement.wealthState = wealthSnapshot(invested);
  }
  // settle has the last word on whether the order is still open and the card can pay; each outcome
  // but Settled returns a refusal.
  switch (store_->settle(settlement)) {
    case SettleResult::AlreadyPaid: return refuse(request, kOrderPaid, "order paid meanwhile", effects);
    case SettleResult::NoFunds:
      return refuse(request, kCardNoFunds, maskedCardNo(card->pan) + " cannot pay " + yuanText(order->realAmtFen),
                    effects);
    case SettleResult::Failed:
      return refuse(request, kSystemError, "cannot settle: " + store_->lastError(), effects);
    case SettleResult::Settled: break;
  }
  // Reached after Settled alone. Taking the copy over any earlier would show an investment whose
  // payment might still be refused.
  if (investment) wealth_ = std::move(invested);
  effects.log.push_back("KalvoCardPay 0000 " + order->orderId + " " + maskedCardNo(card->pan) + " " +
                        yuanText(order->realAmtFen));
  return writeReply(request.code, kOk,
                    {{"orderId", order->orderId},
                     {"orderAmt", std::to_string(order->orderAmtFen)},
                     {"realAmt", std::to_string(order->realAmtFen)},
                     {"transLogNo", payment.transLogNo},
                     {"tradeDesc", "支付成功，金额" + yuanText(order->realAmtFen) + "元"},
                     {"icData", icData.empty() ? "" : issuerData(icData)}});
}

// Applies the same card, chip data and PIN checks as cardPay, but needs no order and settles
// nothing.
std::string PaymentService::cardBalance(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  const TestCard* card = cardInRecord(request.field("cardInfo"));
  if (!card) return refuse(request, kUnknownCard, "cardInfo holds no known card", effects);
  const std::string icData = request.field("icData");
  if (!icData.empty() && (!card->chip || !bytesOfHex(icData))) {
    return refuse(request, kBadCardData, "icData for a stripe card or not hexadecimal", effects);
  }
  if (std::optional<std::string> pinRefused = pinRefusal(request, *card, effects)) return *pinRefused;
  std::optional<int64_t> balance = store_->cardBalance(card->pan);
  // A missing account is reported as an error rather than as a balance of zero.
  if (!balance) return refuse(request, kSystemError, "no bank account: " + store_->lastError(), effects);
  effects.log.push_back("BankCardBalance 0000 " + user.mobileNo + " " + maskedCardNo(card->pan));
  return writeReply(request.code, kOk,
                    {{"balance", std::to_string(*balance)},
                     {"tradeDesc", "查询成功"},
                     {"icData", icData.empty() ? "" : issuerData(icData)}});
}

// The order of checks is order, SMS code, password, then the code once more. The code is spent
// only after the settlement succeeds.
std::string PaymentService::accountPay(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  if (request.field("acctType") != "00") return refuse(request, kBadField, "acctType " + request.field("acctType"), effects);
  // Runs before orderToPay: a reply from it ends the request, and no reply means that the payment
  // goes on as an ordinary order.
  if (std::optional<std::string> envelope = wealthEnvelopePayment(request, user, effects)) return *envelope;
  std::string refusal;
  std::optional<OrderRecord> order = orderToPay(request, user, effects, refusal);
  if (!order) return refusal;
  // Five wrong tries void the code, as they void every SMS code.
  auto codeRefusal = [&]() -> std::optional<std::string> {
    if (smsCodeMatches(user.mobileNo, kPaySmsPurpose, request.field("mobileMac"))) return std::nullopt;
    return refuse(request, kWrongSmsCode, "mobileMac does not match an issued payment code", effects);
  };
  if (std::optional<std::string> refused = codeRefusal()) return *refused;
  // A block that cannot be read is refused here with its own code, before the password itself is
  // compared.
  std::optional<std::string> given = password(request, "password");
  if (!given) return refuse(request, kBadSecretBlock, "password block unreadable or of the wrong layout", effects);
  if (std::optional<std::string> wrong = passwordRefusal(request, user.mobileNo, *given, kWrongPayPassword, effects)) {
    return *wrong;
  }
  // The password was hashed without the service's lock: a payment sent alongside may
  // have spent the code meanwhile.
  if (std::optional<std::string> refused = codeRefusal()) return *refused;
  Settlement settlement;
  PaymentRecord& payment = settlement.payment;
  payment.order = *order;
  payment.kind = kRecordExpense;
  payment.payType = "02";
  payment.account = user.mobileNo;
  payment.bankName = "账户余额";
  payment.amountFen = order->realAmtFen;
  payment.transLogNo = request.field("transLogNo");
  payment.paidAt = stamp();
  // This marks the payer's balance as the source of the money, where cardPay names a card in
  // cardPan instead.
  settlement.debitBalance = true;
  // orderToPay has already turned away collections and the card products, so of the orders this
  // call acts on only the balance payment to a mobile number is left. It stays an expense for the
  // payer and gains the payee's customer id.
  payeeSettlement(*order, user, settlement);
  // The shares are put into the settlement before settle, so they go in with the payment. If they
  // cannot be made, the order stays unpaid and the SMS code unspent.
  if (!issueRedPack(*order, settlement.redPackShares)) {
    return refuse(request, kSystemError, "cannot issue the red envelope's shares", effects);
  }
  switch (store_->settle(settlement)) {
    case SettleResult::AlreadyPaid: return refuse(request, kOrderPaid, "order paid meanwhile", effects);
    case SettleResult::NoFunds:
      return refuse(request, kBalanceNoFunds, "balance below " + yuanText(order->realAmtFen), effects);
    case SettleResult::Failed:
      return refuse(request, kSystemError, "cannot settle: " + store_->lastError(), effects);
    case SettleResult::Settled: break;
  }
  // Spent only now, so a payment refused for lack of funds leaves the code usable for another try;
  // after success the same code cannot confirm a second payment.
  spendSmsCode(user.mobileNo, kPaySmsPurpose);
  effects.log.push_back("KalvoAcctPay 0000 " + order->orderId + " " + user.mobileNo + " " +
                        yuanText(order->realAmtFen));
  return writeReply(request.code, kOk,
                    {{"orderId", order->orderId},
                     {"orderAmt", std::to_string(order->orderAmtFen)},
                     {"realAmt", std::to_string(order->realAmtFen)},
                     {"tradeDesc", "支付成功，金额" + yuanText(order->realAmtFen) + "元"}});
}

// A reader not yet marked as loaded gets the three keys and three applications; one that
// updatePsam has marked gets both lists empty, though still present in the reply.
std::string PaymentService::publicKeys(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  const std::string psamId = request.field("psamid");
  bool valid = !psamId.empty() && psamId.size() <= 32;
  for (char c : psamId) valid = valid && std::isalnum(static_cast<unsigned char>(c));
  if (!valid) return refuse(request, kBadField, "psamid " + psamId, effects);
  // Three outcomes: no value means the store could not be read, false that the reader still needs
  // its keys, true that it has them.
  std::optional<bool> loaded = store_->terminalLoaded(psamId);
  if (!loaded) return refuse(request, kSystemError, "cannot read the terminals: " + store_->lastError(), effects);
  nlohmann::json data = {{"resultBean", nlohmann::json::array()}, {"resultAic", nlohmann::json::array()}};
  if (!*loaded) {
    data["resultBean"] = {caKey(0x01), caKey(0x02), caKey(0x03)};
    data["resultAic"] = {application("A000000333010101"), application("A000000333010102"),
                         application("A000000333010103")};
  }
  effects.log.push_back("GetPublicKey 0000 " + user.mobileNo + " " + psamId + (*loaded ? " (has them)" : ""));
  return writeReply(request.code, kOk, {{"data", dataText(data)}});
}

// Marks the reader as loaded, after which publicKeys sends it no more keys. The mark belongs to
// the reader's id, not to the user, who appears in the log alone.
std::string PaymentService::updatePsam(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  const std::string psamId = request.field("psamid");
  bool valid = !psamId.empty() && psamId.size() <= 32;
  for (char c : psamId) valid = valid && std::isalnum(static_cast<unsigned char>(c));
  if (!valid) return refuse(request, kBadField, "psamid " + psamId, effects);
  if (!store_->markTerminalLoaded(psamId, stamp())) {
    return refuse(request, kSystemError, "cannot store the terminal: " + store_->lastError(), effects);
  }
  effects.log.push_back("UpdatePsamid 0000 " + user.mobileNo + " " + psamId);
  return writeReply(request.code, kOk);
}

std::string PaymentService::uploadSignature(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  const std::string orderId = request.field("orderId");
  // The signature under the real-name agreement rather than a cardholder's.
  if (orderId == "IDSIGN") return identitySignature(request, user, effects);
  std::optional<OrderRecord> order = orderId.empty() ? std::nullopt : store_->order(orderId);
  if (!order || order->customerId != user.customerId) return refuse(request, kOrderUnknown, "orderId " + orderId, effects);
  // The signature has to arrive before the payment: once the order is paid, none is accepted, so
  // the stored one cannot be replaced afterwards.
  if (order->status != "0") return refuse(request, kOrderPaid, "order " + orderId + " is paid", effects);
  if (request.field("merchantId") != order->merchantId) {
    return refuse(request, kOrderMismatch, "merchantId is not the order's", effects);
  }
  const std::string longitude = request.field("longitude");
  const std::string latitude = request.field("latitude");
  if (longitude.size() > kMaxPositionText || latitude.size() > kMaxPositionText) {
    return refuse(request, kBadField, "longitude or latitude too long", effects);
  }
  // The eight bytes that open every PNG. None of them is zero, so the plain literal gives the
  // whole string.
  static const std::string pngSignature = "\x89PNG\r\n\x1A\n";
  std::optional<std::string> png = bytesOfHex(request.field("signPicAscii"));
  // A picture shorter than eight bytes compares unequal and is refused as well, with no separate
  // length test.
  if (!png || png->compare(0, pngSignature.size(), pngSignature) != 0) {
    return refuse(request, kBadSignaturePicture, "signPicAscii is not a PNG in hexadecimal", effects);
  }
  // The MD5 is taken over the decoded picture, not over its hexadecimal text. picSign may come in
  // either letter case, as it is put in upper case first.
  if (upperText(request.field("picSign")) != md5Upper(*png)) {
    return refuse(request, kBadSignaturePicture, "picSign is not the MD5 of the picture", effects);
  }
  if (!store_->saveSignature(orderId, *png, longitude, latitude, stamp())) {
    return refuse(request, kSystemError, "cannot store the signature: " + store_->lastError(), effects);
  }
  effects.log.push_back("UserSignatureUpload 0000 " + orderId + " " + std::to_string(png->size()) + " bytes");
  return writeReply(request.code, "0000", "签名上传成功", {{"orderId", orderId}});
}

std::string PaymentService::salesSlip(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  const std::string orderId = request.field("orderId");
  std::optional<OrderRecord> order = orderId.empty() ? std::nullopt : store_->order(orderId);
  if (!order || order->customerId != user.customerId) return refuse(request, kOrderUnknown, "orderId " + orderId, effects);
  // The slip is built from the payment record rather than the order, so an order without one has
  // no slip and is refused as unpaid.
  std::optional<PaymentRecord> paid = store_->payment(orderId);
  if (!paid) return refuse(request, kOrderUnpaid, "order " + orderId + " has no payment", effects);
  effects.log.push_back("GetSignSalesSlipInfo 0000 " + orderId);
  nlohmann::json data = {{"resultBean", nlohmann::json::array({slipEntry(*paid)})}};
  return writeReply(request.code, kOk, {{"data", dataText(data)}});
}

// Takes the service's lock itself, so it must not be called with the lock held. A bad id, an ended
// session, another customer's order and a missing picture all give the same empty answer.
std::optional<std::string> PaymentService::signaturePicture(const std::string& orderId, const std::string& token) {
  if (!nonEmptyDigits(orderId) || orderId.size() > 32) return std::nullopt;
  std::lock_guard lock(mutex_);
  // Only the signed-in owner of the order sees the cardholder's signature.
  auto session = sessions_.find(token);
  // A session counts as ended at the very moment of its expiry, not just after it.
  if (session == sessions_.end() || now() >= session->second.expiry) return std::nullopt;
  std::optional<OrderRecord> order = store_->order(orderId);
  if (!order || order->customerId != session->second.customerId) return std::nullopt;
  return store_->signature(orderId);
}

// Only builds the text and checks nothing; signaturePicture is where the token and the order's
// owner are checked.
std::string PaymentService::signatureAddress(const std::string& orderId, const std::string& token) const {
  // The address carries the session of the user it is given to: the picture is served
  // to that user only, and no longer once the session has ended.
  return baseUrl_ + "/signature/" + orderId + ".png?token=" + token;
}

}  // namespace sim::payment
