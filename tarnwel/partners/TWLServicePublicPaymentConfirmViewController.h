#pragma once
// The last screens of the utility-bill chain. The confirmation ("账单金额") shows the bill
// the account entry found with the 1 % fee note and orders it ("RequestOrder" of the
// bill merchant) on "下一步"; the amount is the bill's balance read exactly as fen, and
// a bill whose balance or fields cannot make a sound order is refused before anything
// is sent. The order screen shows the order with its fee and pays it by card.
#include "tarnwel/screen/TWLBaseOrderViewController.h"
#include "tarnwel/screen/TWLBaseViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tarnwel {

class TWLCompletionButton;

class TWLServicePublicPaymentConfirmViewController final : public TWLBaseViewController {
public:
  static constexpr const char* kMerchantId = "0002000021";
  static constexpr const char* kProductId = "0000000000";
  static constexpr const char* kBadBill = "账单信息有误";

  TWLServicePublicPaymentConfirmViewController();

  // The bill record and the bill name; set before the screen loads.
  const Dictionary& orderInfo() const { return orderInfo_; }
  void setOrderInfo(Dictionary info) { orderInfo_ = std::move(info); }
  const std::string& paymentDesc() const { return paymentDesc_; }
  void setPaymentDesc(std::string desc) { paymentDesc_ = std::move(desc); }

  // The bill's balance as fen: a positive amount of at most two decimals; nothing
  // otherwise.
  static std::optional<int64_t> billAmountFen(const std::string& balance);
  // The order's description, its eight fields joined by "|"; nothing when the bill
  // cannot be ordered (a bad balance, a value holding "|").
  static std::optional<std::string> billOrderDesc(const Dictionary& bill);

  const std::shared_ptr<TWLCompletionButton>& nextButton() const { return nextButton_; }
  // "下一步".
  void createOrder();
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

protected:
  void viewDidLoad() override;

private:
  Dictionary orderInfo_;
  std::string paymentDesc_;
  std::shared_ptr<TWLCompletionButton> nextButton_;
};

class TWLServicePublicPaymentOrderViewController final : public TWLBaseOrderViewController {
public:
  TWLServicePublicPaymentOrderViewController();

  // The bill name, shown as the description; set before the screen loads.
  const std::string& desc() const { return desc_; }
  void setDesc(std::string desc) { desc_ = std::move(desc); }

  // Pays the order by card.
  void confirmPay() override;

protected:
  void viewDidLoad() override;

private:
  std::string desc_;
};

}  // namespace tarnwel
