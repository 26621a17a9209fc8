// Real-name authentication: the signature under the agreement ("UserSignatureUpload"
// with the order "IDSIGN"), the information form ("UserUpdateInfo"), the identity
// photos ("UserIdentityPicUpload2" for individuals, "...3" for merchants) and the
// review a complete set of photos starts, decided on the service's clock.
#include "sim/payment/MoneyRules.h"
#include "sim/payment/PaymentService.h"
#include "sim/payment/RequestFields.h"
// The strict standard Base64 the partner simulator reads its envelopes with.
#include "sim/partner/PartnerEnvelope.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace sim::payment {
namespace {

constexpr const char* kAuthIndividual = "00";
constexpr const char* kAuthMerchant = "01";
// Identity numbers ending so are refused by the review: the demo of a refusal.
constexpr const char* kRefusedIdentityEnding = "0000";
constexpr const char* kRefusalRemark = "身份证照片不清晰";

// The Unicode code points of UTF-8 text; nothing when it is not valid UTF-8.
std::optional<std::vector<uint32_t>> authCodePoints(const std::string& text) {
  if (!characterCount(text)) return std::nullopt;
  std::vector<uint32_t> points;
  for (size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 4;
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
  if (!points || points->size() < 2 || points->size() > 16) return false;
  if (std::find(points->begin(), points->end(), 0x00B7u) != points->end()) return true;
  return std::all_of(points->begin(), points->end(), [](uint32_t p) { return p >= 0x4E00 && p <= 0x9FA5; });
}

// Seventeen digits and a digit or X.
bool authValidCertPid(const std::string& pid) {
  if (pid.size() != 18 || !allDigits(pid.substr(0, 17), 17, 17)) return false;
  const char last = pid[17];
  return (last >= '0' && last <= '9') || last == 'X' || last == 'x';
}

// JPEG data: the start-of-image marker first, the end-of-image marker last.
bool authLooksLikeJpeg(const std::string& bytes) {
  return bytes.size() > 4 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
         static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[bytes.size() - 2]) == 0xFF &&
         static_cast<unsigned char>(bytes[bytes.size() - 1]) == 0xD9;
}

std::string authWithoutSpaces(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text;
}

}  // namespace

int64_t PaymentService::epochMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(now().time_since_epoch()).count();
}

void PaymentService::finishDueReview(UserRecord& user) {
  if (user.authenFlag != "2") return;
  std::optional<int64_t> due = store_->identityReviewDue(user.customerId);
  if (!due || epochMs() < *due) return;
  const bool refused = user.certPid.ends_with(kRefusedIdentityEnding);
  const std::string flag = refused ? "4" : "3";
  const std::string checkRange = refused ? "0" : "5";
  const std::string remark = refused ? kRefusalRemark : "";
  if (!store_->setAuthentication(user.customerId, flag, checkRange, remark, std::nullopt)) return;
  user.authenFlag = flag;
  user.checkRange = checkRange;
  user.remark = remark;
  // The store makes an approved user without a level an ordinary member; the record in hand follows.
  if (flag == "3" && user.vipLevel.empty()) user.vipLevel = "普通会员";
}

std::string PaymentService::identitySignature(const ReceivedRequest& request, const UserRecord& user,
                                              Effects& effects) {
  if (request.field("merchantId") != "0") return refuse(request, kBadField, "merchantId of IDSIGN", effects);
  static const std::string pngSignature = "\x89PNG\r\n\x1A\n";
  std::optional<std::string> png = bytesOfHex(request.field("signPicAscii"));
  if (!png || png->compare(0, pngSignature.size(), pngSignature) != 0) {
    return refuse(request, kBadSignaturePicture, "signPicAscii is not a PNG in hexadecimal", effects);
  }
  if (request.field("picSign") != md5Upper(*png)) {
    return refuse(request, kBadSignaturePicture, "picSign is not the MD5 of the picture", effects);
  }
  if (!store_->saveIdentitySignature(user.customerId, *png, stamp())) {
    return refuse(request, kSystemError, "cannot store the signature: " + store_->lastError(), effects);
  }
  effects.log.push_back("UserSignatureUpload 0000 IDSIGN " + std::to_string(png->size()) + " bytes");
  return writeReply(request.code, "0000", "签名上传成功", {{"orderId", "IDSIGN"}});
}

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
  identity.realName = name;
  if (userType == kAuthMerchant) {
    identity.realName = request.field("merchantName");
    std::optional<size_t> nameLength = characterCount(identity.realName);
    if (!nameLength || authWithoutSpaces(identity.realName).empty() || *nameLength > 50) {
      return refuse(request, kBadMerchantName, "merchantName", effects);
    }
    identity.businessLicence = authWithoutSpaces(request.field("businessLicence"));
    if (identity.businessLicence != request.field("businessLicence") || identity.businessLicence.size() != 15 ||
        !characterCount(identity.businessLicence)) {
      return refuse(request, kBadLicence, "businessLicence", effects);
    }
    identity.customerAddr = request.field("merchantAddres");
    std::optional<size_t> addressLength = characterCount(identity.customerAddr);
    if (authWithoutSpaces(identity.customerAddr) != identity.customerAddr || !addressLength || *addressLength < 8 ||
        *addressLength > 30) {
      return refuse(request, kBadMerchantAddress, "merchantAddres", effects);
    }
  }
  if (user.authenFlag == "2" || user.authenFlag == "3") {
    return refuse(request, kAuthenticationLocked, "authenFlag " + user.authenFlag, effects);
  }
  std::optional<bool> signedAgreement = store_->hasIdentitySignature(user.customerId);
  if (!signedAgreement) return refuse(request, kSystemError, store_->lastError(), effects);
  if (!*signedAgreement) return refuse(request, kNoIdentitySignature, "no agreement signature", effects);
  if (!store_->saveIdentity(user.customerId, identity)) {
    return refuse(request, kSystemError, "cannot store the identity: " + store_->lastError(), effects);
  }
  effects.log.push_back("UserUpdateInfo 0000 " + user.mobileNo + " " + userType);
  return writeReply(request.code, kOk,
                    {{"authenFlag", "1"}, {"realName", name}, {"businessLicence", identity.businessLicence}});
}

std::string PaymentService::identityPicture(const ReceivedRequest& request, const UserRecord& user,
                                            Effects& effects) {
  const bool merchant = user.userType == kAuthMerchant;
  const std::string expected = merchant ? "UserIdentityPicUpload3" : "UserIdentityPicUpload2";
  if (request.code != expected || (user.userType != kAuthIndividual && !merchant)) {
    return refuse(request, kWrongAuthenticationType, request.code + " for user type " + user.userType, effects);
  }
  if (user.authenFlag != "1" && user.authenFlag != "5") {
    return refuse(request, kIdentityOutOfTurn, "authenFlag " + user.authenFlag, effects);
  }
  const std::string slot = request.field("imgApplyType");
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
  const bool complete = slots->size() >= required;
  const std::string flag = complete ? "2" : "5";
  std::optional<int64_t> due;
  if (complete) due = epochMs() + options_.reviewDelay.count();
  if (!store_->setAuthentication(user.customerId, flag, "0", "", due)) {
    return refuse(request, kSystemError, "cannot store the status: " + store_->lastError(), effects);
  }
  effects.log.push_back(request.code + " 0000 " + slot + " " + std::to_string(jpeg->size()) + " bytes, authenFlag " +
                        flag);
  return writeReply(request.code, "0000", "照片上传成功", {{"authenFlag", flag}, {"imgApplyType", slot}});
}

// The user's credit cards put forward for senior authentication; none are kept yet.
std::string PaymentService::advancedVipList(const ReceivedRequest& request, const UserRecord& user,
                                            Effects& effects) {
  if (request.field("flag") != "01") return refuse(request, kBadField, "flag", effects);
  if (!allDigits(request.field("offset"), 1, 6)) return refuse(request, kBadField, "offset", effects);
  nlohmann::json data = {{"allcount", "0"}, {"resultBean", nlohmann::json::array()}};
  effects.log.push_back("GetAdvancedVipList 0000 " + user.mobileNo);
  return writeReply(request.code, kOk, {{"data", jsonText(data)}});
}

}  // namespace sim::payment
