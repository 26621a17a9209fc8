#pragma once
// The payable order handed from a service screen to the payment screens. Amounts are
// integer fen; `realAmt` includes any fee.
#include "kit/core/Time.h"
#include "tarnwel/service/Fields.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwel {

inline constexpr const char* kTWLOrderPayToolCard = "01";
inline constexpr const char* kTWLOrderPayToolAccount = "02";

class TWLModelOrder final {
public:
  // A new order made now, with no partner.
  TWLModelOrder();

  // The order a "RequestOrder" reply describes; absent texts read as "", absent
  // amounts as 0. The signature flag and the allowed pay tools are not in the reply.
  static TWLModelOrder orderWithDictionary(const Dictionary& reply);

  // The value under the key, `fallback` when absent.
  static std::string getStringValueFromDictonary(const Dictionary& dictionary, std::string_view key,
                                                 std::string_view fallback);
  // The leading decimal integer of the value (blanks skipped, "12.5" gives 12, no
  // digits give 0); 0 when absent. Replies hold only texts, so there is no null value
  // for `fallback` to stand in for.
  static int64_t getIntValueFromDictonary(const Dictionary& dictionary, std::string_view key, int64_t fallback);

  bool needHandsign() const { return needHandsign_; }
  void setNeedHandsign(bool value) { needHandsign_ = value; }
  const std::string& payTool() const { return payTool_; }
  void setPayTool(std::string value) { payTool_ = std::move(value); }
  // Amounts in fen are held in 64 bits: 32 would wrap past 21,474,836.47 yuan and turn
  // an amount negative.
  int64_t realAmt() const { return realAmt_; }
  void setRealAmt(int64_t fen) { realAmt_ = fen; }
  int64_t orderAmt() const { return orderAmt_; }
  void setOrderAmt(int64_t fen) { orderAmt_ = fen; }
  const std::string& merchantId() const { return merchantId_; }
  void setMerchantId(std::string value) { merchantId_ = std::move(value); }
  const std::string& merchantName() const { return merchantName_; }
  void setMerchantName(std::string value) { merchantName_ = std::move(value); }
  const std::string& orderDesc() const { return orderDesc_; }
  // None stores "".
  void setOrderDesc(std::optional<std::string> value) { orderDesc_ = std::move(value).value_or(""); }
  const std::string& mobileNo() const { return mobileNo_; }
  void setMobileNo(std::string value) { mobileNo_ = std::move(value); }
  const std::string& orderRemark() const { return orderRemark_; }
  // None stores "".
  void setOrderRemark(std::optional<std::string> value) { orderRemark_ = std::move(value).value_or(""); }
  const std::string& orderId() const { return orderId_; }
  void setOrderId(std::string value) { orderId_ = std::move(value); }
  const std::string& productId() const { return productId_; }
  // None stores "0000000000".
  void setProductId(std::optional<std::string> value) { productId_ = std::move(value).value_or("0000000000"); }
  const std::vector<std::string>& allowPayTools() const { return allowPayTools_; }
  void setAllowPayTools(std::vector<std::string> tools) { allowPayTools_ = std::move(tools); }
  const std::string& partner() const { return partner_; }
  void setPartner(std::string value) { partner_ = std::move(value); }
  const std::string& feeCode() const { return feeCode_; }
  // None stores "0".
  void setFeeCode(std::optional<std::string> value) { feeCode_ = std::move(value).value_or("0"); }
  kit::TimePoint payDate() const { return payDate_; }
  void setPayDate(kit::TimePoint when) { payDate_ = when; }

  // True when the order has a partner.
  bool is_vendor() const { return !partner_.empty(); }

private:
  bool needHandsign_ = false;
  std::string payTool_;
  int64_t realAmt_ = 0;
  int64_t orderAmt_ = 0;
  std::string merchantId_;
  std::string merchantName_;
  std::string orderDesc_;
  std::string mobileNo_;
  std::string orderRemark_;
  std::string orderId_;
  std::string productId_;
  std::vector<std::string> allowPayTools_;
  std::string partner_;
  std::string feeCode_;
  kit::TimePoint payDate_;
};

}  // namespace tarnwel
