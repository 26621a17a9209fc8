#pragma once
// The reply codes and descriptions the simulated payment service answers with.
// "0000" is success; "0001" tells the client that its session has timed out.
// The others are the simulator's own choice of refusal codes.

namespace sim::payment {

struct ReplyCode {
  const char* code;
  const char* desc;
};

inline constexpr ReplyCode kOk{"0000", "交易成功"};
inline constexpr ReplyCode kSessionTimedOut{"0001", "会话超时，请重新登录"};
inline constexpr ReplyCode kWrongLogin{"1001", "用户名或密码错误"};
inline constexpr ReplyCode kMobileRegistered{"1002", "该手机号已注册"};
inline constexpr ReplyCode kWrongSmsCode{"1003", "短信验证码错误或已过期"};
inline constexpr ReplyCode kBadMobile{"1004", "手机号码格式错误"};
inline constexpr ReplyCode kBadField{"1005", "请求参数错误"};
inline constexpr ReplyCode kMobileUnknown{"1006", "该手机号未注册"};
inline constexpr ReplyCode kBadPassword{"1007", "密码须为6到16位字符"};
// Password change and retrieval, delivery addresses.
inline constexpr ReplyCode kWrongOldPassword{"1008", "原密码错误"};
inline constexpr ReplyCode kIdentityMismatch{"1009", "姓名或身份证号码与账户信息不符"};
inline constexpr ReplyCode kBadContact{"1010", "收货人姓名或手机号码无效"};
inline constexpr ReplyCode kBadPostalCode{"1011", "邮政编码须为6位数字"};
inline constexpr ReplyCode kBadAddress{"1012", "收货地址须含省、市和5到50个字的详细地址"};
inline constexpr ReplyCode kAddressUnknown{"1013", "收货地址不存在"};
// Guessing limits: too many wrong passwords lock the login for a while; SMS codes for
// one number and purpose are spaced.
inline constexpr ReplyCode kLoginLocked{"1014", "密码错误次数过多，账户已锁定，请30分钟后再试"};
inline constexpr ReplyCode kSmsTooSoon{"1015", "短信验证码发送过于频繁，请稍后再试"};
// A field longer than the service keeps (a name, an address, an order's description).
inline constexpr ReplyCode kFieldTooLong{"1016", "输入内容过长，请删减后重试"};
// The client empties its address list on this code.
inline constexpr ReplyCode kNoAddress{"8895", "您还没有添加收货地址"};
inline constexpr ReplyCode kSystemError{"9990", "系统繁忙，请稍后再试"};
// An envelope dated too far from the service's clock, or a device's trace number
// used again on the same date (a captured request sent once more).
inline constexpr ReplyCode kEnvelopeOutOfTime{"9993", "交易时间与系统时间不符，请校准手机时间后重试"};
inline constexpr ReplyCode kRepeatedEnvelope{"9994", "重复的交易请求"};
inline constexpr ReplyCode kBadSecretBlock{"9995", "密码密文错误"};
inline constexpr ReplyCode kUnknownRequest{"9996", "暂不支持该交易"};
inline constexpr ReplyCode kMalformed{"9997", "请求报文格式错误"};
inline constexpr ReplyCode kBadSign{"9998", "签名错误"};

// Orders, payments, records and collection.
inline constexpr ReplyCode kOrderUnknown{"2001", "订单不存在"};
inline constexpr ReplyCode kOrderPaid{"2002", "订单已支付，请勿重复支付"};
inline constexpr ReplyCode kOrderMismatch{"2003", "交易信息与订单不符"};
inline constexpr ReplyCode kAmountMismatch{"2004", "交易金额与订单金额不符"};
inline constexpr ReplyCode kUnknownCard{"2005", "无法识别的银行卡"};
inline constexpr ReplyCode kWrongPin{"2006", "银行卡密码错误"};
inline constexpr ReplyCode kCardNoFunds{"2007", "银行卡余额不足"};
inline constexpr ReplyCode kBalanceNoFunds{"2008", "账户余额不足"};
inline constexpr ReplyCode kWrongPayPassword{"2009", "账户登录密码错误"};
inline constexpr ReplyCode kBadSignaturePicture{"2010", "签名图片校验失败"};
inline constexpr ReplyCode kOrderUnpaid{"2011", "订单尚未支付"};
inline constexpr ReplyCode kUnknownMerchantType{"2012", "商户类型不存在"};
inline constexpr ReplyCode kReasonUnknown{"2013", "收款说明不存在"};
inline constexpr ReplyCode kBadCardData{"2014", "卡片数据错误"};
// Three wrong PINs block the card until the next day.
inline constexpr ReplyCode kCardLocked{"2015", "银行卡密码错误次数超限，该卡今日已锁定"};
// An order paid by card that its product takes only from the balance, or the other way.
inline constexpr ReplyCode kWrongPayMeans{"2016", "该订单不支持此支付方式"};

// Real-name authentication.
inline constexpr ReplyCode kNoIdentitySignature{"3001", "请先签署实名认证协议"};
inline constexpr ReplyCode kAuthenticationLocked{"3002", "实名认证审核中或已通过，不能修改"};
inline constexpr ReplyCode kBadRealName{"3003", "姓名须为2到16个汉字"};
inline constexpr ReplyCode kBadCertPid{"3004", "身份证号码格式错误"};
inline constexpr ReplyCode kBadMerchantName{"3005", "商户名称不能为空"};
inline constexpr ReplyCode kBadLicence{"3006", "营业执照号须为15位"};
inline constexpr ReplyCode kBadMerchantAddress{"3007", "营业地址须为8到30个字"};
inline constexpr ReplyCode kBadIdentityPicture{"3008", "证件照片校验失败"};
inline constexpr ReplyCode kIdentityOutOfTurn{"3009", "请先登记身份信息"};
inline constexpr ReplyCode kWrongAuthenticationType{"3010", "认证类型与用户类型不符"};

}  // namespace sim::payment
