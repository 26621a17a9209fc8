#pragma once
// The order confirmations of the top-ups paid by card only: the gift-card and
// game-point denominations, and the older single-purpose top-up order screens. Each
// shows "订单号", "支付说明" (the product), the top-up target under its own caption and
// "支付账户", and "确认支付" opens the card payment with the screen's own link source,
// whatever pay tool the order names.
#include "tarnwel/screen/TWLBaseOrderViewController.h"

#include <string>

namespace tarnwel {

class TWLTopUpCardOrderViewController : public TWLBaseOrderViewController {
public:
  // Where the target and the account shown come from.
  enum class Source {
    Desc,       // the target is desc, the account the order's mobileNo
    OrderDesc,  // the target is the order's orderDesc, the account its mobileNo
    FuelDesc,   // the order's "mobile|amount|card|name": the card, and the mobile number
  };
  struct Form {
    std::string description;  // the "支付说明" value
    std::string receiverCaption = "充值账号";
    std::string linkSource;
    Source source = Source::Desc;
  };

  explicit TWLTopUpCardOrderViewController(Form form);

  // The top-up target as typed on the screen that ordered.
  const std::string& desc() const { return desc_; }
  void setDesc(std::string desc) { desc_ = std::move(desc); }
  const Form& form() const { return form_; }

  void confirmPay() override;

protected:
  void viewDidLoad() override;

private:
  Form form_;
  std::string desc_;
};

// The denomination members' order screens.
#define TWL_TOPUP_CARD_ORDER(Name, Description, LinkSource)                                        \
  class Name final : public TWLTopUpCardOrderViewController {                                      \
  public:                                                                                          \
    Name() : TWLTopUpCardOrderViewController({Description, "充值账号", LinkSource, Source::Desc}) {} \
  };
TWL_TOPUP_CARD_ORDER(TWLServiceJDRechargeOrderViewController, "京东充值卡", "JDRechargeOrder")
TWL_TOPUP_CARD_ORDER(TWLServiceNO1RechargeOrderViewController, "1号店礼品卡", "NO1RechargeOrder")
TWL_TOPUP_CARD_ORDER(TWLServiceSuningRechargeOrderViewController, "苏宁易购卡", "SuningRechargeOrder")
TWL_TOPUP_CARD_ORDER(TWLServiceYMXRechargeOrderViewController, "亚马逊礼品卡", "YMXRechargeOrder")
TWL_TOPUP_CARD_ORDER(TWLServiceWanMeiDianQuanRechargeOrderViewController, "完美点券", "WanMeiDianQuanRechargeOrder")
TWL_TOPUP_CARD_ORDER(TWLServiceShengDaDianQuanRechargeOrderViewController, "盛大点数", "ShengDaDianQuanRechargeOrder")
TWL_TOPUP_CARD_ORDER(TWLServiceGuangYuBiRechargeOrderViewController, "光宇币", "GuangYuBiRechargeOrder")
TWL_TOPUP_CARD_ORDER(TWLServiceBoKeBiRechargeOrderViewController, "波克币", "BoKeBiRechargeOrder")
TWL_TOPUP_CARD_ORDER(TWLServiceShiJiTianChengRechargeOrderViewController, "世纪天成点数",
                     "ShiJiTianChengRechargeOrder")
#undef TWL_TOPUP_CARD_ORDER

// The older order screens of the Alipay, Q-coin and fuel-card top-ups, and of the data
// and phone-credit top-ups; no screen opens them.
class TWLServiceAlipayRechargeOrderViewController final : public TWLTopUpCardOrderViewController {
public:
  TWLServiceAlipayRechargeOrderViewController()
      : TWLTopUpCardOrderViewController({"支付宝充值", "充值账号", "AlipayRechargeOrder", Source::Desc}) {}
};
class TWLServiceQcoinRechargeOrderViewController final : public TWLTopUpCardOrderViewController {
public:
  TWLServiceQcoinRechargeOrderViewController()
      : TWLTopUpCardOrderViewController({"Q币充值", "充值QQ账号", "QcoinRechargeOrder", Source::Desc}) {}
};
class TWLServiceRefuelRechargeOrderViewController final : public TWLTopUpCardOrderViewController {
public:
  TWLServiceRefuelRechargeOrderViewController()
      : TWLTopUpCardOrderViewController({"加油卡充值", "充值卡号", "refuelRechargeOrder", Source::FuelDesc}) {}
};
class TWLServiceFlowCardOrderViewController final : public TWLTopUpCardOrderViewController {
public:
  TWLServiceFlowCardOrderViewController()
      : TWLTopUpCardOrderViewController({"流量充值", "充值手机号", "FlowCardOrder", Source::Desc}) {}
  // Kept for the caller; the screen does not use it.
  const std::string& transLogNo() const { return transLogNo_; }
  void setTransLogNo(std::string value) { transLogNo_ = std::move(value); }

private:
  std::string transLogNo_;
};
class TWLServiceMobileRechargeOrderViewController final : public TWLTopUpCardOrderViewController {
public:
  TWLServiceMobileRechargeOrderViewController()
      : TWLTopUpCardOrderViewController({"手机充值", "充值手机号", "MobileRechargeOrder", Source::OrderDesc}) {}
  const std::string& transLogNo() const { return transLogNo_; }
  void setTransLogNo(std::string value) { transLogNo_ = std::move(value); }

private:
  std::string transLogNo_;
};

}  // namespace tarnwel
