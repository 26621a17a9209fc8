// Real-name authentication: the signature under the agreement ("UserSignatureUpload"
// with the order "IDSIGN"), the information form ("UserUpdateInfo"), the identity
// photos ("UserIdentityPicUpload2" for individuals, "...3" for merchants) and the
// review a complete set of photos starts, decided on the service's clock.
#include "sim/TestCards.h"
#include "sim/payment/MoneyRules.h"
#include "sim/payment/PaymentService.h"
#include "sim/payment/RequestFields.h"
// The strict standard Base64 the partner simulator reads its envelopes with.
#include "sim/partner/PartnerEnvelope.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <ctime>

namespace sim::payment {
namespace {

// These values arrive as "userType" in the information form, are stored as the user's type and
// later decide which photo upload and how many photos the user needs.
constexpr const char* kAuthIndividual = "00";
constexpr const char* kAuthMerchant = "01";
// Identity numbers ending so are refused by the review: the demo of a refusal.
constexpr const char* kRefusedIdentityEnding = "0000";
// Stored as the user's remark when the review refuses. An approval stores an empty remark instead.
constexpr const char* kRefusalRemark = "身份证照片不清晰";

// The Unicode code points of UTF-8 text; nothing when it is not valid UTF-8.
std::optional<std::vector<uint32_t>> authCodePoints(const std::string& text) {
  // The loop below trusts the lead byte and reads the bytes after it without a bounds check, so
  // invalid or cut-off UTF-8 has to be turned away here first.
  if (!characterCount(text)) return std::nullopt;
  std::vector<uint32_t> points;
  for (size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the sequence length: 110 means two bytes, 1110 three, and
    // four is what remains once the text is known to be valid.
    const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 4;
    // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. For "·", bytes C2 B7, the lead gives 2, and (2 << 6) | 0x37 is 0xB7.
    uint32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    points.push_back(point);
    i += length;
  }
  return points;
}

// 2 to 16 characters: Chinese characters only, or a name with the middle dot "·".
bool authValidName(const std::string& name) {
  std::optional<std::vector<uint32_t>> points = authCodePoints(name);
  // The limits count code points, not bytes, so sixteen Chinese characters pass although they take
  // 48 bytes.
  if (!points || points->size() < 2 || points->size() > 16) return false;
  // One middle dot accepts the name at once; the range check below then does not apply to its
  // other characters.
  if (std::find(points->begin(), points->end(), 0x00B7u) != points->end()) return true;
  return std::all_of(points->begin(), points->end(), [](uint32_t p) { return p >= 0x4E00 && p <= 0x9FA5; });
}

// Seventeen digits and a digit or X.
bool authValidCertPid(const std::string& pid) {
  // The size test comes first, so that the substring has its seventeen characters and pid[17]
  // exists.
  if (pid.size() != 18 || !allDigits(pid.substr(0, 17), 17, 17)) return false;
  const char last = pid[17];
  return (last >= '0' && last <= '9') || last == 'X' || last == 'x';
}

// JPEG data: the start-of-image marker first, the end-of-image marker last.
bool authLooksLikeJpeg(const std::string& bytes) {
  // More than four bytes are required before the markers are looked at, so the two at the start
  // and the two at the end cannot overlap and the indexes stay in range. What lies between the
  // markers is not examined.
  return bytes.size() > 4 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
         static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[bytes.size() - 2]) == 0xFF &&
         static_cast<unsigned char>(bytes[bytes.size() - 1]) == 0xD9;
}

// Works on its own copy, so callers can compare the result with the original to find out whether
// it held a space. Only the ASCII space is removed.
std::string authWithoutSpaces(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text;
}

}  // namespace

// Milliseconds since the epoch on the service's clock. Review due times and card validity are
// stored in this unit and compared with it, so they must all come from here.
int64_t PaymentService::epochMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(now().time_since_epoch()).count();
}

// Decides a pending review once its time has come and brings the caller's record in line with the
// store. It does nothing unless the flag is "2" and a due time is stored; a due time equal to the
// present already counts as reached.
void PaymentService::finishDueReview(UserRecord& user) {
  if (user.authenFlag != "2") return;
  std::optional<int64_t> due = store_->identityReviewDue(user.customerId);
  if (!due || epochMs() < *due) return;
  const bool refused = user.certPid.ends_with(kRefusedIdentityEnding);
  const std::string flag = refused ? "4" : "3";
  const std::string checkRange = refused ? "0" : "5";
  const std::string remark = refused ? kRefusalRemark : "";
  // Passing no due time deletes the review row together with the change of flag. If the write
  // fails, the record is left as it was, still "2", and a later call can decide the review again.
  if (!store_->setAuthentication(user.customerId, flag, checkRange, remark, std::nullopt)) return;
  user.authenFlag = flag;
  user.checkRange = checkRange;
  user.remark = remark;
  // The record follows the store, which makes an approved user without a level an
  // ordinary member.
  if (flag == "3" && user.vipLevel.empty()) user.vipLevel = "普通会员";
}

std::string PaymentService::identitySignature(const ReceivedRequest& request, const UserRecord& user,
                                              Effects& effects) {
  // The agreement signature belongs to no order of a merchant, so the request has to carry "0"
  // here.
  if (request.field("merchantId") != "0") return refuse(request, kBadField, "merchantId of IDSIGN", effects);
  static const std::string pngSignature = "\x89PNG\r\n\x1A\n";
  // The picture travels as hexadecimal text; the checks below and the store work on the decoded
  // bytes.
  std::optional<std::string> png = bytesOfHex(request.field("signPicAscii"));
  // Data shorter than the eight signature bytes compares as unequal, so it is refused without a
  // separate length check.
  if (!png || png->compare(0, pngSignature.size(), pngSignature) != 0) {
    return refuse(request, kBadSignaturePicture, "signPicAscii is not a PNG in hexadecimal", effects);
  }
  // The digest covers the decoded picture, not its hexadecimal text.
  if (request.field("picSign") != md5Upper(*png)) {
    return refuse(request, kBadSignaturePicture, "picSign is not the MD5 of the picture", effects);
  }
  // A repeated upload replaces the earlier signature, since the store keeps one for each customer.
  if (!store_->saveIdentitySignature(user.customerId, *png, stamp())) {
    return refuse(request, kSystemError, "cannot store the signature: " + store_->lastError(), effects);
  }
  effects.log.push_back("UserSignatureUpload 0000 IDSIGN " + std::to_string(png->size()) + " bytes");
  return writeReply(request.code, "0000", "签名上传成功", {{"orderId", "IDSIGN"}});
}

// Checks the whole form first, then the user's state, then the signature, and writes last, so a
// refused request leaves the stored identity untouched.
std::string PaymentService::updateIdentity(const ReceivedRequest& request, const UserRecord& user,
                                           Effects& effects) {
  const std::string userType = request.field("userType");
  if (userType != kAuthIndividual && userType != kAuthMerchant) return refuse(request, kBadField, "userType " + userType, effects);
  if (request.field("certType") != "01") return refuse(request, kBadField, "certType", effects);
  const std::string name = request.field("realName");
  if (!authValidName(name)) return refuse(request, kBadRealName, "realName", effects);
  const std::string certPid = request.field("certPid");
  if (!authValidCertPid(certPid)) return refuse(request, kBadCertPid, "certPid", effects);
  IdentityData identity;
  identity.userType = userType;
  identity.certPid = certPid;
  identity.customerName = name;
  // For an individual both names are the person's. A merchant's realName is replaced below by the
  // merchant name, while customerName keeps the person's.
  identity.realName = name;
  if (userType == kAuthMerchant) {
    identity.realName = request.field("merchantName");
    std::optional<size_t> nameLength = characterCount(identity.realName);
    // A name that is not valid UTF-8, has only spaces or exceeds 50 characters is refused. Spaces
    // inside the name are allowed, and it is stored with them.
    if (!nameLength || authWithoutSpaces(identity.realName).empty() || *nameLength > 50) {
      return refuse(request, kBadMerchantName, "merchantName", effects);
    }
    identity.businessLicence = authWithoutSpaces(request.field("businessLicence"));
    // Comparing the stripped text with the field refuses a licence containing spaces instead of
    // silently correcting it. The length of 15 is in bytes, and characterCount serves here as the
    // UTF-8 check.
    if (identity.businessLicence != request.field("businessLicence") || identity.businessLicence.size() != 15 ||
        !characterCount(identity.businessLicence)) {
      return refuse(request, kBadLicence, "businessLicence", effects);
    }
    identity.customerAddr = request.field("merchantAddres");
    std::optional<size_t> addressLength = characterCount(identity.customerAddr);
    // No spaces and 8 to 30 characters, both limits included. The missing count is tested before
    // it is read, so invalid UTF-8 ends in the refusal.
    if (authWithoutSpaces(identity.customerAddr) != identity.customerAddr || !addressLength || *addressLength < 8 ||
        *addressLength > 30) {
      return refuse(request, kBadMerchantAddress, "merchantAddres", effects);
    }
  }
  // Data under review or approved must not change beneath its decision. With another flag, such as
  // "4" after a refusal, the form may be sent again.
  if (user.authenFlag == "2" || user.authenFlag == "3") {
    return refuse(request, kAuthenticationLocked, "authenFlag " + user.authenFlag, effects);
  }
  // An empty optional means that the store failed, false that nothing was signed; the two lead to
  // different reply codes.
  std::optional<bool> signedAgreement = store_->hasIdentitySignature(user.customerId);
  if (!signedAgreement) return refuse(request, kSystemError, store_->lastError(), effects);
  if (!*signedAgreement) return refuse(request, kNoIdentitySignature, "no agreement signature", effects);
  if (!store_->saveIdentity(user.customerId, identity)) {
    return refuse(request, kSystemError, "cannot store the identity: " + store_->lastError(), effects);
  }
  effects.log.push_back("UserUpdateInfo 0000 " + user.mobileNo + " " + userType);
  // The "1" repeats what saveIdentity has just written to the user's row. The licence is empty for
  // an individual.
  return writeReply(request.code, kOk,
                    {{"authenFlag", "1"}, {"realName", name}, {"businessLicence", identity.businessLicence}});
}

// Takes one photo per request. The store reports which slots are filled after each, and that count
// decides whether the user still owes photos ("5") or the review starts ("2").
std::string PaymentService::identityPicture(const ReceivedRequest& request, const UserRecord& user,
                                            Effects& effects) {
  const bool merchant = user.userType == kAuthMerchant;
  const std::string expected = merchant ? "UserIdentityPicUpload3" : "UserIdentityPicUpload2";
  // The type stored by the information form decides which request is accepted. The second test is
  // needed because a user with no valid type would otherwise pass as an individual.
  if (request.code != expected || (user.userType != kAuthIndividual && !merchant)) {
    return refuse(request, kWrongAuthenticationType, request.code + " for user type " + user.userType, effects);
  }
  // "1" means the form is in and "5" that some photos are. After a refusal ("4") the form has to
  // be sent again first, which sets the flag back to "1".
  if (user.authenFlag != "1" && user.authenFlag != "5") {
    return refuse(request, kIdentityOutOfTurn, "authenFlag " + user.authenFlag, effects);
  }
  const std::string slot = request.field("imgApplyType");
  // Slot "04" exists for merchants alone. An unknown slot is turned away here, before it would
  // fail the table's CHECK constraint as a system error.
  if (slot != "01" && slot != "02" && slot != "03" && !(merchant && slot == "04")) {
    return refuse(request, kBadField, "imgApplyType " + slot, effects);
  }
  std::optional<std::string> jpeg = partner::decodeBase64(request.field("img"));
  if (!jpeg || !authLooksLikeJpeg(*jpeg)) {
    return refuse(request, kBadIdentityPicture, "img is not a JPEG in standard Base64", effects);
  }
  if (request.field("imgSign") != md5Upper(*jpeg)) {
    return refuse(request, kBadIdentityPicture, "imgSign is not the MD5 of the picture", effects);
  }
  std::optional<std::vector<std::string>> slots = store_->saveIdentityPicture(user.customerId, slot, *jpeg, stamp());
  if (!slots) return refuse(request, kSystemError, "cannot store the picture: " + store_->lastError(), effects);
  const size_t required = merchant ? 4 : 3;
  // Counting is enough because a slot occurs once per customer. An individual with "01" and "02"
  // who sends "02" again still has 2 of 3 and stays at "5"; sending "03" makes 3 and gives "2".
  const bool complete = slots->size() >= required;
  const std::string flag = complete ? "2" : "5";
  std::optional<int64_t> due;
  // The delay's count is added to milliseconds unconverted, so reviewDelay has to be in
  // milliseconds.
  if (complete) due = epochMs() + options_.reviewDelay.count();
  // For an incomplete set the due time is empty, which makes the store delete any review row
  // instead of writing one.
  if (!store_->setAuthentication(user.customerId, flag, "0", "", due)) {
    return refuse(request, kSystemError, "cannot store the status: " + store_->lastError(), effects);
  }
  effects.log.push_back(request.code + " 0000 " + slot + " " + std::to_string(jpeg->size()) + " bytes, authenFlag " +
                        flag);
  return writeReply(request.code, "0000", "照片上传成功", {{"authenFlag", flag}, {"imgApplyType", slot}});
}

namespace {

// An order with this merchant id is treated as a membership fee, and its product id tells a new
// card's fee from a renewal. currentCreditCards searches the orders by the same ids.
constexpr const char* kFeeMerchantId = "0002000028";
constexpr const char* kFeeNewProduct = "0000000000";
constexpr const char* kFeeRenewalProduct = "0000000001";
// Amounts are in fen, a hundredth of a yuan: 100 yuan for a new card and 80 for a renewal.
constexpr int64_t kFeeNewFen = 10000;
constexpr int64_t kFeeRenewalFen = 8000;
// 365 days are 31,536,000,000 ms, more than 32 bits hold, so the product has to start from a
// 64-bit literal. The same goes for the 30 days below.
constexpr int64_t kCardYearMs = 365LL * 24 * 3600 * 1000;
// A card's renewal falls due one month before its year ends: eleven months after approval.
constexpr int64_t kCardRenewalNoticeMs = 30LL * 24 * 3600 * 1000;
constexpr const char* kWrongExpiryReason = "有效期与卡片不符";
constexpr ReplyCode kCardNotDeletable{"3011", "该卡当前状态不能删除"};
constexpr ReplyCode kNoFeeOwed{"3012", "该卡无需支付会员费"};
constexpr ReplyCode kBadCardPicture{"3013", "信用卡照片校验失败"};
constexpr ReplyCode kCardAlreadyPut{"3014", "该卡已提交认证"};
constexpr ReplyCode kCardUnknown{"3015", "信用卡记录不存在"};

// "MM/YY" of a card's YYMM expiry.
std::string authCardExpiry(const std::string& yymm) {
  // "2712" becomes "12/27". An expiry of another length gives an empty string, which equals no
  // expiry accepted from a user, so such a card would be refused at its review.
  return yymm.size() == 4 ? yymm.substr(2, 2) + "/" + yymm.substr(0, 2) : std::string();
}

bool authValidExpiry(const std::string& text) {
  if (text.size() != 5 || text[2] != '/' || !allDigits(text.substr(0, 2), 2, 2) || !allDigits(text.substr(3), 2, 2))
    return false;
  // Both parts are known to be digits by now, so stoi cannot throw. It reads base ten, so "08" is
  // 8.
  const int month = std::stoi(text.substr(0, 2));
  return month >= 1 && month <= 12;
}

// A card approved on day 0 is valid until day 365 and due from day 335 on. It remains due after
// its year has ended, as there is no upper limit. A card without an end date is not due.
bool authRenewalDue(const CreditCardRecord& card, int64_t nowMs) {
  return card.status == 1 && card.validUntilMs && nowMs >= *card.validUntilMs - kCardRenewalNoticeMs;
}

// Whether the order description names the card: its masked number (from the list) or
// its whole number (from the card just checked).
bool authNamesCard(const std::string& desc, const CreditCardRecord& card) {
  // Cards are stored without their whole number, so a description holding it can only be matched
  // through its digest.
  return desc == card.maskedPan || md5Upper(desc) == card.panDigest;
}

std::string authStatusDesc(int status) {
  switch (status) {
    case -1: return "待支付会员费";
    case 0: return "审核中";
    case 1: return "审核通过";
    case 2: return "审核未通过";
  }
  return "";
}

std::string authDate(int64_t ms) {
  // Adding eight hours and then reading the result as UTC makes the date independent of the host's
  // time zone. For 57,600,000 ms, 16:00 UTC on 1970-01-01, this gives 86,400 seconds and so
  // "1970-01-02".
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000 + 8 * 3600);  // China time
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &parts);
  return text;
}

}  // namespace

// The user's cards with what the clock and the payments have done to them: a paid fee
// starts the review, a review due is decided (a wrong expiry refuses the card and gives
// the fee back), a paid renewal adds a year.
std::optional<std::vector<CreditCardRecord>> PaymentService::currentCreditCards(const std::string& customerId) {
  // No timer moves the cards on; their state catches up when a request calls this. Callers that
  // judge a card's status go through here first, so they see paid fees and finished reviews.
  std::optional<std::vector<CreditCardRecord>> cards = store_->creditCards(customerId);
  if (!cards) return std::nullopt;
  const int64_t nowMs = epochMs();
  for (CreditCardRecord& card : *cards) {
    if (card.status == -1) {
      // Orders are searched from after ordersSeen, so one paid before the card was put forward
      // does not count for it.
      auto paid = store_->paidMembershipFee(customerId, kFeeMerchantId, kFeeNewProduct, card, card.ordersSeen);
      if (!paid) continue;
      card.status = 0;
      // Remembering the order's row keeps the same payment from being counted again.
      card.ordersSeen = paid->first;
      card.feeFen = paid->second;
      // The delay runs from the call that first finds the fee paid, not from the time of payment.
      card.reviewDueMs = nowMs + options_.reviewDelay.count();
      // A failed write ends the whole pass. Cards already written keep their new state, and the
      // next call goes on from there.
      if (!store_->updateCreditCard(card)) return std::nullopt;
    }
    // Not an else of the step above: with a delay of zero, a card whose fee was just found is
    // decided in the same pass.
    if (card.status == 0 && card.reviewDueMs && nowMs >= *card.reviewDueMs) {
      // Cleared before either write, so the stored row loses its due time along with the change of
      // status.
      card.reviewDueMs.reset();
      if (card.expiry == card.cardExpiry) {
        card.status = 1;
        card.validUntilMs = nowMs + kCardYearMs;
        if (!store_->updateCreditCard(card)) return std::nullopt;
      } else {
        card.status = 2;
        card.rejectReason = kWrongExpiryReason;
        // feeFen must still hold the fee at this point, because the store pays that amount back.
        // Setting it to zero first would refund nothing.
        if (!store_->refuseCreditCard(card)) return std::nullopt;
        card.feeFen = 0;
      }
    }
    if (card.status == 1) {
      auto renewed = store_->paidMembershipFee(customerId, kFeeMerchantId, kFeeRenewalProduct, card, card.ordersSeen);
      if (!renewed) continue;
      card.ordersSeen = renewed->first;
      // The year is added to the old end, not to the present, so renewing 20 days early loses none
      // of them. One renewal is taken per pass; a second paid order is found by the next call.
      card.validUntilMs = card.validUntilMs.value_or(nowMs) + kCardYearMs;
      if (!store_->updateCreditCard(card)) return std::nullopt;
    }
  }
  return cards;
}

// The user's credit cards of senior authentication and the number approved.
std::string PaymentService::advancedVipList(const ReceivedRequest& request, const UserRecord& user,
                                            Effects& effects) {
  if (request.field("flag") != "01") return refuse(request, kBadField, "flag", effects);
  if (!allDigits(request.field("offset"), 1, 6)) return refuse(request, kBadField, "offset", effects);
  std::optional<std::vector<CreditCardRecord>> cards = currentCreditCards(user.customerId);
  if (!cards) return refuse(request, kSystemError, "cannot read the credit cards: " + store_->lastError(), effects);
  const int64_t nowMs = epochMs();
  nlohmann::json list = nlohmann::json::array();
  int approved = 0;
  for (const CreditCardRecord& card : *cards) {
    // All cards are judged against one reading of the clock, so the fee text and "renewFee" of an
    // entry agree.
    const bool due = authRenewalDue(card, nowMs);
    std::string feeDesc;
    if (card.status == -1) feeDesc = "会员费未支付";
    if (card.status == 0) feeDesc = "会员费已支付";
    if (card.status == 1) feeDesc = due ? "会员费待续费" : "有效期至" + authDate(card.validUntilMs.value_or(nowMs));
    if (card.status == 2) feeDesc = "会员费已退回";
    if (card.status == 1) ++approved;
    // Numbers are sent as text. "renewFee" is "1" just for an approved card within its renewal
    // period or past its end.
    list.push_back({{"id", std::to_string(card.id)},
                    {"account", card.maskedPan},
                    {"bankId", ""},
                    {"bankName", card.bankName},
                    {"status", std::to_string(card.status)},
                    {"statusDesc", authStatusDesc(card.status)},
                    {"feeDesc", feeDesc},
                    {"renewFee", due ? "1" : "0"},
                    {"rejectReason", card.rejectReason}});
  }
  // "allcount" is the number of approved cards, which can be smaller than the length of the list.
  nlohmann::json data = {{"allcount", std::to_string(approved)}, {"resultBean", list}};
  effects.log.push_back("GetAdvancedVipList 0000 " + user.mobileNo + " " + std::to_string(cards->size()) + " cards");
  return writeReply(request.code, kOk, {{"data", jsonText(data)}});
}

// The check of a card read on the reader: the user's own credit card (its holder's name
// and identity number are the user's), not yet put
// forward (a refused one may be again). An accepted card is the one the photo names.
std::string PaymentService::checkAdvancedVip(const ReceivedRequest& request, const UserRecord& user,
                                             Effects& effects) {
  if (request.field("flag") != "01") return refuse(request, kBadField, "flag", effects);
  const std::string pan = request.field("accountNo");
  if (!allDigits(pan, 13, 19)) return refuse(request, kBadField, "accountNo", effects);
  std::optional<std::vector<CreditCardRecord>> cards = currentCreditCards(user.customerId);
  if (!cards) return refuse(request, kSystemError, "cannot read the credit cards: " + store_->lastError(), effects);
  // A number that is not among the test cards gives a null pointer and gets the same answer as a
  // card that is not a credit card.
  const TestCard* card = testCardByPan(pan);
  std::string refusal;
  if (!card || !card->credit) {
    refusal = "该卡不是信用卡";
  } else if (card->holder != user.realName || card->holderCertPid != user.certPid) {
    // The bank's card verification: the holder's name and identity number both match the
    // user's real-name record; a namesake with another identity number is not the holder.
    refusal = "非本人信用卡";
  } else {
    // Cards in status 2 are skipped, so a refused card passes the check and can be uploaded again.
    for (const CreditCardRecord& known : *cards)
      if (known.panDigest == md5Upper(pan) && known.status != 2) refusal = "该卡已提交认证";
  }
  // Only an accepted card is remembered, as the digest that uploadAdvancedVip requires. A refused
  // check leaves an earlier accepted one in place.
  if (refusal.empty() && !store_->saveCreditCardCheck(user.customerId, md5Upper(pan))) {
    return refuse(request, kSystemError, "cannot store the check: " + store_->lastError(), effects);
  }
  effects.log.push_back("CheckAdvancedVip 0000 " + maskedCardNo(pan) + (refusal.empty() ? " accepted" : " " + refusal));
  // A card that fails the check is still a successful request: the reply code is kOk, and
  // "payStatus" "1" with the reason in "oldText" carries the verdict.
  return writeReply(request.code, kOk, {{"payStatus", refusal.empty() ? "0" : "1"}, {"oldText", refusal}});
}

// The photo of the card just checked with the expiry the user read from it: a new
// card ("addFlag" 0) or a refused one put forward again ("addFlag" 1 with its id). The
// card then waits for its membership fee.
std::string PaymentService::uploadAdvancedVip(const ReceivedRequest& request, const UserRecord& user,
                                              Effects& effects) {
  if (request.field("flag") != "01") return refuse(request, kBadField, "flag", effects);
  const std::string pan = request.field("accountNo");
  std::optional<std::string> checked = store_->lastCreditCardCheck(user.customerId);
  const TestCard* card = testCardByPan(pan);
  // The upload must name the number whose digest the last accepted check stored. A missing check
  // and a failed read are both refused here, before the optional is read.
  if (!checked || !allDigits(pan, 13, 19) || *checked != md5Upper(pan) || !card) {
    return refuse(request, kBadField, "accountNo is not the card just checked", effects);
  }
  const std::string expiry = request.field("CreditCardDate");
  if (!authValidExpiry(expiry)) return refuse(request, kBadField, "CreditCardDate " + expiry, effects);
  static const std::string pngSignature = "\x89PNG\r\n\x1A\n";
  std::optional<std::string> png = bytesOfHex(request.field("signPicAscii"));
  if (!png || png->compare(0, pngSignature.size(), pngSignature) != 0) {
    return refuse(request, kBadCardPicture, "signPicAscii is not a PNG in hexadecimal", effects);
  }
  if (request.field("picSign") != md5Upper(*png)) {
    return refuse(request, kBadCardPicture, "picSign is not the MD5 of the picture", effects);
  }
  std::optional<std::vector<CreditCardRecord>> cards = currentCreditCards(user.customerId);
  // The newest order row at this moment becomes the card's ordersSeen. If it is 41, only orders
  // with a row above 41 can pay this card's fee.
  std::optional<int64_t> lastOrder = store_->lastOrderRow();
  if (!cards || !lastOrder) return refuse(request, kSystemError, store_->lastError(), effects);
  CreditCardRecord record;
  const std::string addFlag = request.field("addFlag");
  const std::string id = request.field("id");
  if (addFlag == "0") {
    // A new card has no id yet, so anything but "0" contradicts the flag.
    if (id != "0") return refuse(request, kBadField, "id " + id + " with addFlag 0", effects);
    for (const CreditCardRecord& known : *cards)
      if (known.panDigest == *checked) return refuse(request, kCardAlreadyPut, "card on file", effects);
  } else if (addFlag == "1") {
    // The id, the refused status and the number must all belong to the same card of this user. Ids
    // are compared as text, so "007" does not find card 7.
    auto refused = std::find_if(cards->begin(), cards->end(), [&](const CreditCardRecord& known) {
      return std::to_string(known.id) == id && known.status == 2 && known.panDigest == *checked;
    });
    if (refused == cards->end()) return refuse(request, kCardUnknown, "no refused card " + id + " of this number", effects);
    // The id makes saveCreditCard overwrite the refused row; left at zero, it would insert a
    // second row for the same number.
    record.id = refused->id;
  } else {
    return refuse(request, kBadField, "addFlag " + addFlag, effects);
  }
  record.customerId = user.customerId;
  record.panDigest = *checked;
  record.maskedPan = maskedCardNo(pan);
  record.bankName = card->bankName;
  record.expiry = expiry;
  // Both dates are kept as "MM/YY" for the review to compare. A difference is not reported now; it
  // refuses the card after the fee is paid and sends the fee back.
  record.cardExpiry = authCardExpiry(card->expiry);
  record.status = -1;
  record.ordersSeen = *lastOrder;
  std::optional<int64_t> saved = store_->saveCreditCard(record, *png, stamp());
  if (!saved) return refuse(request, kSystemError, "cannot store the card: " + store_->lastError(), effects);
  effects.log.push_back("UploadAdvancedVip 0000 " + record.maskedPan + " " + expiry + " id " + std::to_string(*saved) +
                        " addFlag " + addFlag);
  return writeReply(request.code, "0000", "上传成功", {{"id", std::to_string(*saved)}});
}

std::string PaymentService::memberShipFee(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  // The same constants membershipFeeOrderRefusal checks an order against, sent as text in fen, so
  // the client is quoted the amount that will be accepted.
  nlohmann::json data = {{"BINGFEE", std::to_string(kFeeNewFen)}, {"GOTOFEE", std::to_string(kFeeRenewalFen)}};
  effects.log.push_back("GetMemberShipFee 0000 " + user.mobileNo);
  return writeReply(request.code, kOk, {{"data", jsonText(data)}});
}

// A card of the user's own that waits for its fee, was refused or is due for renewal.
std::string PaymentService::deleteCreditCard(const ReceivedRequest& request, const UserRecord& user,
                                             Effects& effects) {
  const std::string id = request.field("id");
  if (!allDigits(id, 1, 18)) return refuse(request, kBadField, "id " + id, effects);
  std::optional<std::vector<CreditCardRecord>> cards = currentCreditCards(user.customerId);
  if (!cards) return refuse(request, kSystemError, "cannot read the credit cards: " + store_->lastError(), effects);
  // Only the user's own cards are searched, so another customer's id is answered like one that
  // does not exist.
  auto card = std::find_if(cards->begin(), cards->end(),
                           [&](const CreditCardRecord& known) { return std::to_string(known.id) == id; });
  if (card == cards->end()) return refuse(request, kCardUnknown, "no card " + id + " of this user", effects);
  // A card under review, or approved and not yet due, has a paid fee in effect and stays.
  if (card->status != -1 && card->status != 2 && !authRenewalDue(*card, epochMs())) {
    return refuse(request, kCardNotDeletable, "card " + id + " in status " + std::to_string(card->status), effects);
  }
  if (!store_->deleteCreditCard(user.customerId, card->id)) {
    return refuse(request, kSystemError, "cannot delete the card: " + store_->lastError(), effects);
  }
  effects.log.push_back("DeleteCreditCard 0000 " + card->maskedPan);
  return writeReply(request.code, kOk);
}

// A membership-fee order is for the fee of a card owing it, paid from the balance.
std::optional<std::string> PaymentService::membershipFeeOrderRefusal(const ReceivedRequest& request,
                                                                     const OrderRecord& order, Effects& effects) {
  // An empty result means no objection, and orders for other merchants get it at once. Otherwise
  // the result is the finished refusal reply.
  if (order.merchantId != kFeeMerchantId) return std::nullopt;
  const bool renewal = order.productId == kFeeRenewalProduct;
  if (!renewal && order.productId != kFeeNewProduct) return refuse(request, kBadField, "productId", effects);
  if (order.payTool != "02") return refuse(request, kBadField, "payTool of a membership fee", effects);
  const int64_t fee = renewal ? kFeeRenewalFen : kFeeNewFen;
  // The amount must match exactly; a renewal for 10000 fen is refused just as one for 7999 is.
  if (order.orderAmtFen != fee) {
    return refuse(request, kAmountMismatch, "orderAmt " + std::to_string(order.orderAmtFen) + " for a fee of " +
                                                std::to_string(fee), effects);
  }
  // Bringing the cards up to date first lets an already paid fee take effect: the card has then
  // left status -1, or its end has moved a year on, and a second order for it is refused.
  std::optional<std::vector<CreditCardRecord>> cards = currentCreditCards(order.customerId);
  if (!cards) return refuse(request, kSystemError, "cannot read the credit cards: " + store_->lastError(), effects);
  const int64_t nowMs = epochMs();
  for (const CreditCardRecord& card : *cards) {
    if (!authNamesCard(order.orderDesc, card)) continue;
    // A named card that owes nothing does not end the search; a later card matching the
    // description may still owe the fee.
    if (renewal ? authRenewalDue(card, nowMs) : card.status == -1) return std::nullopt;
  }
  return refuse(request, kNoFeeOwed, "no card owing the fee named by orderDesc", effects);
}

}  // namespace sim::payment
