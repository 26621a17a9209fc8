// The user-account requests of the payment service: password change and retrieval, the
// authentication flags, the bound payment devices and the delivery addresses.
#include "sim/payment/PaymentService.h"

#include "sim/payment/RequestFields.h"

#include <nlohmann/json.hpp>
#include <openssl/crypto.h>

#include <cctype>

namespace sim::payment {
namespace {

// An issued SMS code is void after this many wrong tries, so that it cannot be guessed.
constexpr int kMaxWrongSmsTries = 5;
// Longest address id a client can send: it must fit a 64-bit integer.
constexpr size_t kMaxIdDigits = 18;

bool sameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Identity card numbers end in a digit or X, which people type in either case.
bool sameCertPid(const std::string& stored, const std::string& given) {
  if (stored.empty() || stored.size() != given.size()) return false;
  for (size_t i = 0; i < stored.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(stored[i])) != std::toupper(static_cast<unsigned char>(given[i]))) {
      return false;
    }
  }
  return true;
}

// A bank card number with all but its first six and last four digits hidden.
std::string maskedCard(const std::string& number) {
  if (number.size() <= 10) return number;
  return number.substr(0, 6) + std::string(number.size() - 10, '*') + number.substr(number.size() - 4);
}

bool charactersBetween(const std::string& text, size_t least, size_t most) {
  std::optional<size_t> count = characterCount(text);
  return count && *count >= least && *count <= most;
}

// province|city|district|street: province and city named, the district possibly empty
// (places without one), the street 5 to 50 characters.
bool validAddressText(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t bar = text.find('|', start);
    parts.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return parts.size() == 4 && charactersBetween(parts[0], 1, 20) && charactersBetween(parts[1], 1, 20) &&
         charactersBetween(parts[2], 0, 20) && charactersBetween(parts[3], 5, 50);
}

nlohmann::json addressJson(const AddressRecord& address) {
  return nlohmann::json{{"id", std::to_string(address.id)},
                        {"contactName", address.contactName},
                        {"contactPhone", address.contactPhone},
                        {"address", address.address},
                        {"postalCode", address.postalCode},
                        {"status", address.status}};
}

}  // namespace

bool PaymentService::smsCodeMatches(const std::string& mobileNo, const std::string& appType,
                                    const std::string& given) {
  auto it = codes_.find({mobileNo, appType});
  if (it == codes_.end()) return false;
  if (now() >= it->second.expiry) {
    codes_.erase(it);
    return false;
  }
  if (sameText(it->second.code, given)) return true;
  if (++it->second.wrongTries >= kMaxWrongSmsTries) codes_.erase(it);
  return false;
}

void PaymentService::spendSmsCode(const std::string& mobileNo, const std::string& appType) {
  codes_.erase({mobileNo, appType});
  // A code used as meant lets the next one be asked for at once.
  forgetSmsSent(mobileNo, appType);
}

void PaymentService::endSessionsOf(const std::string& customerId) {
  std::erase_if(sessions_, [&](const auto& session) { return session.second.customerId == customerId; });
}

// A forgotten password: the holder's name and identity card number and the SMS code
// sent to the number stand in for the old password. Every session of the user ends.
std::string PaymentService::retrievePassword(const ReceivedRequest& request, Effects& effects) {
  const std::string mobileNo = request.field("mobileNo");
  if (!validMobile(mobileNo)) return refuse(request, kBadMobile, "mobileNo " + mobileNo, effects);
  std::optional<UserRecord> user = store_->userByMobile(mobileNo);
  if (!user) return refuse(request, kMobileUnknown, mobileNo, effects);
  if (!smsCodeMatches(mobileNo, "RetrievePassword", request.field("mobileMac"))) {
    return refuse(request, kWrongSmsCode, "mobileMac does not match an issued code", effects);
  }
  if (request.field("certType") != "01") return refuse(request, kBadField, "certType", effects);
  if (user->realName.empty() || request.field("realName") != user->realName ||
      !sameCertPid(user->certPid, request.field("certPid"))) {
    return refuse(request, kIdentityMismatch, "realName or certPid differ from the account's", effects);
  }
  std::optional<std::string> given = password(request, "newPassword");
  if (!given) return refuse(request, kBadSecretBlock, "newPassword block unreadable or of the wrong layout", effects);
  if (!validPassword(*given)) return refuse(request, kBadPassword, "newPassword length or characters", effects);
  std::optional<SaltedHash> hashed = newPasswordHash(*given, effects);
  if (!hashed) return refuse(request, kSystemError, "no random bytes", effects);
  if (!store_->setPassword(user->customerId, *hashed, "retrieve", stamp())) {
    return refuse(request, kSystemError, "cannot store the password: " + store_->lastError(), effects);
  }
  spendSmsCode(mobileNo, "RetrievePassword");
  endSessionsOf(user->customerId);
  effects.log.push_back("RetrievePassword 0000 " + mobileNo);
  return writeReply(request.code, "0000", "密码设置成功");
}

// A password change by the signed-in user: the old password and the SMS code sent to
// the user's number. Every session of the user ends; the client signs in again.
std::string PaymentService::updatePassword(const ReceivedRequest& request, const UserRecord& user,
                                           Effects& effects) {
  if (!smsCodeMatches(user.mobileNo, "UserUpdatePwd", request.field("mobileMac"))) {
    return refuse(request, kWrongSmsCode, "mobileMac does not match an issued code", effects);
  }
  std::optional<std::string> old = password(request, "password");
  std::optional<std::string> given = password(request, "newPassword");
  if (!old || !given) {
    return refuse(request, kBadSecretBlock, "password block unreadable or of the wrong layout", effects);
  }
  if (std::optional<std::string> refusal = passwordRefusal(request, user.mobileNo, *old, kWrongOldPassword, effects)) {
    return *refusal;
  }
  if (!validPassword(*given)) return refuse(request, kBadPassword, "newPassword length or characters", effects);
  std::optional<SaltedHash> hashed = newPasswordHash(*given, effects);
  if (!hashed) return refuse(request, kSystemError, "no random bytes", effects);
  if (!store_->setPassword(user.customerId, *hashed, "change", stamp())) {
    return refuse(request, kSystemError, "cannot store the password: " + store_->lastError(), effects);
  }
  spendSmsCode(user.mobileNo, "UserUpdatePwd");
  endSessionsOf(user.customerId);
  effects.log.push_back("UserUpdatePwd 0000 " + user.mobileNo);
  return writeReply(request.code, "0000", "密码修改成功");
}

// FLAG "0": the user may upgrade to the senior (credit-card) authentication, open to
// approved individuals; otherwise "1" with the reason in RMS.
std::string PaymentService::powerMessage(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  if (request.field("mobileNo") != user.mobileNo) {
    return refuse(request, kBadField, "mobileNo is not the user's", effects);
  }
  const bool open = user.authenFlag == "3" && user.userType == "00";
  nlohmann::json data{{"FLAG", open ? "0" : "1"}, {"RMS", open ? "" : "请先完成个人实名认证"}};
  effects.log.push_back("GetPowerMessage 0000 " + user.mobileNo + (open ? " open" : " closed"));
  return writeReply(request.code, kOk, {{"data", jsonText(data)}});
}

// Whether the user may enter the stock partner: "1" not authenticated, "2" authenticated
// but the partner service not yet opened, "3" opened, with a fresh partner token.
// The partner's stock trading is open to every user of the service: the home screens
// and the service menu show its entry.
std::string PaymentService::accessToFunction(const ReceivedRequest& request, const UserRecord& user,
                                             Effects& effects) {
  effects.log.push_back("WhetherAccessToFunction 0000 " + user.mobileNo + " granted");
  return writeReply(request.code, kOk, {{"data", jsonText(nlohmann::json{{"resultBean", {{"gpFlag", "1"}}}})}});
}

std::string PaymentService::whetherCertification(const ReceivedRequest& request, const UserRecord& user,
                                                 Effects& effects) {
  nlohmann::json bean{{"certificationFlag", "1"}, {"token", ""}, {"memberId", ""}};
  if (user.authenFlag == "3") {
    bean["certificationFlag"] = "2";
    if (std::optional<int32_t> member = store_->partnerMember(user.customerId)) {
      std::optional<std::string> token = issuePartnerMemberToken(*member, options_.partnerMemberKey);
      if (!token) return refuse(request, kSystemError, "no random bytes", effects);
      bean = {{"certificationFlag", "3"}, {"token", *token}, {"memberId", std::to_string(*member)}};
    }
  }
  effects.log.push_back("WhetherCertification 0000 " + user.mobileNo + " " +
                        bean["certificationFlag"].get<std::string>());
  return writeReply(request.code, kOk, {{"data", jsonText(nlohmann::json{{"resultBean", bean}})}});
}

std::string PaymentService::paymentDevices(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  if (request.field("mobileNo") != user.mobileNo) {
    return refuse(request, kBadField, "mobileNo is not the user's", effects);
  }
  std::optional<std::vector<DeviceRecord>> devices = store_->devices(user.customerId);
  if (!devices) return refuse(request, kSystemError, "no devices: " + store_->lastError(), effects);
  nlohmann::json list = nlohmann::json::array();
  for (const DeviceRecord& device : *devices) {
    list.push_back(nlohmann::json{{"terminalId", device.terminalId},
                                  {"psamId", device.psamId},
                                  {"accountNo", maskedCard(device.accountNo)},
                                  {"bindTime", device.boundAt}});
  }
  effects.log.push_back("QueryBindTerminalAndCard 0000 " + user.mobileNo + ": " + std::to_string(devices->size()));
  return writeReply(request.code, kOk, {{"data", jsonText(nlohmann::json{{"resultBean", list}})}});
}

// The user's addresses in the order they were added; "8895" when there are none.
std::string PaymentService::listAddresses(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  std::optional<std::vector<AddressRecord>> addresses = store_->addresses(user.customerId);
  if (!addresses) return refuse(request, kSystemError, "no addresses: " + store_->lastError(), effects);
  if (addresses->empty()) return refuse(request, kNoAddress, user.mobileNo, effects);
  nlohmann::json list = nlohmann::json::array();
  for (const AddressRecord& address : *addresses) list.push_back(addressJson(address));
  effects.log.push_back("GetReceivAddress 0000 " + user.mobileNo + ": " + std::to_string(addresses->size()));
  return writeReply(request.code, kOk, {{"data", jsonText(nlohmann::json{{"resultBean", list}})}});
}

// "SaveReceivAddress" adds an address, "UpdateReceivAddress" changes one of the user's own.
std::string PaymentService::saveAddress(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  AddressRecord address;
  address.customerId = user.customerId;
  if (request.code == "UpdateReceivAddress") {
    const std::string id = request.field("id");
    if (!allDigits(id, 1, kMaxIdDigits)) return refuse(request, kBadField, "id " + id, effects);
    address.id = std::stoll(id);
    if (address.id == 0 || !store_->address(address.id, user.customerId)) {
      return refuse(request, kAddressUnknown, "id " + id + " is no address of " + user.mobileNo, effects);
    }
  }
  address.contactName = request.field("contactName");
  address.contactPhone = request.field("contactPhone");
  address.postalCode = request.field("postalCode");
  address.address = request.field("address");
  address.status = request.field("status");
  if (!charactersBetween(address.contactName, 2, 16) || !validMobile(address.contactPhone)) {
    return refuse(request, kBadContact, "contactName or contactPhone", effects);
  }
  if (!allDigits(address.postalCode, 6, 6)) return refuse(request, kBadPostalCode, address.postalCode, effects);
  if (!validAddressText(address.address)) return refuse(request, kBadAddress, "address", effects);
  if (address.status != "0" && address.status != "1") return refuse(request, kBadField, "status", effects);
  std::optional<AddressRecord> saved = store_->saveAddress(address, stamp());
  if (!saved) return refuse(request, kSystemError, "cannot store the address: " + store_->lastError(), effects);
  effects.log.push_back(request.code + " 0000 " + user.mobileNo + " id " + std::to_string(saved->id));
  return writeReply(request.code, kOk, {{"id", std::to_string(saved->id)}, {"status", saved->status}});
}

std::string PaymentService::deleteAddress(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  const std::string id = request.field("id");
  if (!allDigits(id, 1, kMaxIdDigits)) return refuse(request, kBadField, "id " + id, effects);
  const int64_t number = std::stoll(id);
  if (!store_->address(number, user.customerId)) {
    return refuse(request, kAddressUnknown, "id " + id + " is no address of " + user.mobileNo, effects);
  }
  if (!store_->deleteAddress(number, user.customerId)) {
    return refuse(request, kSystemError, "cannot delete the address: " + store_->lastError(), effects);
  }
  effects.log.push_back("DeleteReceivAddress 0000 " + user.mobileNo + " id " + id);
  return writeReply(request.code, kOk, {{"id", id}});
}

}  // namespace sim::payment
