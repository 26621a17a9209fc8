// The account and funds paths of the simulated partner: avatar, feedback, bills,
// messages, the areas and banks lists, card binding by SMS code, charges and
// withdrawals. Every request is checked strictly; money moves in fen and only through
// the member's MemberFunds.
#include "sim/partner/PartnerFields.h"
#include "sim/partner/PartnerService.h"

#include "kit/gfx/ImageCodec.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace sim::partner {
namespace {

using nlohmann::json;

// Each refusal below pairs a code with the text that goes with it; the technical reason travels
// separately, through the handlers' problem argument.
constexpr AnswerCode kCardNotFound{"BANK_CARD_NOT_FOUND", "银行卡不存在"};
constexpr AnswerCode kCardChangeRefused{"BANK_CARD_CHANGE_REFUSED",
                                        "账户内尚有资金，请先提现至当前银行卡后再更换银行卡"};
constexpr AnswerCode kCardNoInvalid{"BANK_CARD_NO_INVALID", "请输入正确储蓄卡卡号"};
constexpr AnswerCode kMobileInvalid{"MOBILE_INVALID", "请输入11位手机号码"};
constexpr AnswerCode kBankNotServed{"BANK_NOT_SUPPORTED", "该地区暂不支持所选银行"};
// Shared by card binding and charges: an unknown, foreign, used or expired ticket gets this one
// answer.
constexpr AnswerCode kTicketInvalid{"TICKET_INVALID", "验证码已失效，请重新获取"};
constexpr AnswerCode kVCodeError{"VCODE_ERROR", "验证码错误"};
constexpr AnswerCode kChargeTooSmall{"CHARGE_AMOUNT_TOO_SMALL", "充值金额不能小于10元"};
constexpr AnswerCode kChargeOverOnce{"CHARGE_AMOUNT_OVER_LIMIT", "超过本次最大限额"};
constexpr AnswerCode kChargeOverDaily{"CHARGE_DAILY_OVER_LIMIT", "超过今日充值的最大限额"};
// A confirmation of an order that was voided before its code came: nothing is charged.
constexpr AnswerCode kChargeVoided{"CHARGE_ORDER_VOIDED", "该充值订单已作废，款项未扣除，请重新获取验证码"};
constexpr AnswerCode kAmountInvalid{"AMOUNT_INVALID", "请输入正确的金额"};
constexpr AnswerCode kWithdrawOverBalance{"BALANCE_NOT_ENOUGH", "可用余额不足"};
// The text names the limit in yuan, so it has to change together with kWithdrawMaxFen.
constexpr AnswerCode kWithdrawOverLimit{"WITHDRAW_OVER_LIMIT", "单笔提现限额为50000元，已超额"};
constexpr AnswerCode kFeedbackInvalid{"FEEDBACK_INVALID", "反馈内容须为1到500个字"};
constexpr AnswerCode kAvatarInvalid{"AVATAR_INVALID", "头像图片格式错误"};
// The refusals a test can inject into "/charge" and "/charge/advance".
constexpr AnswerCode kInjectable[] = {
    {"MOBILE_NOT_MATCH_ERROR", "预留手机号不一致"},
    {"CHARGE_TRADER_ERROR", "交易失败"},
    {"CARDHOLDER_MOBILE_ERROR", "持卡人信息有误"},
    {"BANK_NOT_SUPPORT_TRADER", "银行暂不支持"},
    {"NOT_SUPPORT_CARD", "不支持的卡类型"},
    {"BANK_CARD_NOT_OPEN_QPAY", "未开通快捷支付"},
};

// Counts decoded bytes; avatar() converts it to a Base64 length to refuse long text before
// decoding.
constexpr size_t kMaxAvatarBytes = 2 * 1024 * 1024;
// An avatar is shown 60 points wide: a picture beyond this on a side is no avatar.
constexpr int kMaxAvatarSide = 4096;
// Fixed for the bills list, whose request names only a page; messages and records let the request
// choose the size.
constexpr int kBillPageSize = 10;
// Holds for binding tickets and charge tickets alike, counted from the moment the ticket was
// issued.
constexpr auto kTicketLifetime = std::chrono::minutes(5);
// The bank's processing time of a confirmed charge: credited this long after the
// confirmation, on the service's clock, whether or not anyone asks.
constexpr auto kChargeProcessing = std::chrono::seconds(5);
// Bounds the memory held by bindings that were started and not confirmed; expired ones are dropped
// before the count is compared.
constexpr size_t kMaxPendingBindings = 10000;

// Empty text is not a number here, and signs, spaces and non-ASCII digits are refused, which lets
// matchFundsPath hand the text to stoll.
bool fdDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx: "银行" is 6
// bytes but 2 characters.
size_t fdCharacters(const std::string& text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The counterpart of paramError for a chosen code: sets the reason and builds the answer in one
// expression, so a handler can refuse with a single return.
Answer fdRefuse(std::string& problem, AnswerCode code, std::string why) {
  problem = std::move(why);
  return failureAnswer(code);
}

// Gives two characters a byte, so 16 bytes make 32. When the random source fails the result is
// empty, never shorter than asked, and callers have to test for that before using it as a name or
// ticket.
std::string fdRandomHex(size_t bytes) {
  std::string out;
  static constexpr char kHex[] = "0123456789abcdef";
  for (size_t i = 0; i < bytes; ++i) {
    unsigned char b = 0;
    if (RAND_bytes(&b, 1) != 1) return {};
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

// "yyyy", "M", "MM-dd HH:mm", "yyyy-MM-dd" and "HH:mm" of a moment, in China time.
struct FdClock {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  // Takes seconds since 1970 and splits them after the shift to China time, so a moment late in
  // the UTC day already shows the next date.
  static FdClock of(int64_t seconds) {
    ChinaTime time = ChinaTime::of(std::chrono::system_clock::time_point(std::chrono::seconds(seconds)));
    std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{time.day}}};
    return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day())), time.secondOfDay / 3600, time.secondOfDay / 60 % 60};
  }
  // The pattern may use two or three int conversions; snprintf ignores an argument the pattern
  // does not use, which is why c can default to 0. Text beyond 31 characters would be cut.
  std::string format(const char* pattern, int a, int b, int c = 0) const {
    char text[32];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
  }
};

// Works on a full number and on one already masked, since fdMasked leaves the last four characters
// as they are.
std::string fdMaskedTail(const std::string& cardNo) {
  return cardNo.size() <= 4 ? cardNo : cardNo.substr(cardNo.size() - 4);
}

// A card or identity number as the service keeps and shows it: its first six and last
// four characters, a star for each one between.
std::string fdMasked(const std::string& number) {
  // At ten characters or fewer the six and four shown would cover the whole number, and the star
  // count below would wrap around. A 16-digit card gets 6 digits, 6 stars and 4 digits.
  if (number.size() <= 10) return number;
  return number.substr(0, 6) + std::string(number.size() - 10, '*') + number.substr(number.size() - 4);
}

// The check character of an 18-character identity number (ISO 7064 MOD 11-2).
char fdIdCheck(const std::string& first17) {
  // Needs at least 17 digits. For "11010119900307001" the weighted sum is 154, and 154 % 11 = 0
  // picks '1', the first of the check characters.
  static constexpr int kWeights[] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
  static constexpr char kChecks[] = "10X98765432";
  int sum = 0;
  for (size_t i = 0; i < 17; ++i) sum += (first17[i] - '0') * kWeights[i];
  return kChecks[sum % 11];
}

}  // namespace

// Built once on first use and unchanged after that, so pointers to its entries, such as the one
// bindCard keeps to a bank, stay valid. Areas, banks and card binding all read this one table and
// therefore agree.
const std::vector<SimProvince>& simProvinces() {
  static const std::vector<SimProvince> provinces = {
      {"110000", "北京市",
       {{"110100", "北京市",
         {{"ICBC", "中国工商银行"}, {"ABC", "中国农业银行"}, {"BOC", "中国银行"}, {"CCB", "中国建设银行"}, {"CMB", "招商银行"}}}}},
      {"310000", "上海市",
       {{"310100", "上海市", {{"ICBC", "中国工商银行"}, {"CCB", "中国建设银行"}, {"BCOM", "交通银行"}, {"SPDB", "浦发银行"}}}}},
      {"440000", "广东省",
       {{"440100", "广州市", {{"ICBC", "中国工商银行"}, {"CMB", "招商银行"}, {"GDB", "广发银行"}}},
        {"440300", "深圳市", {{"ICBC", "中国工商银行"}, {"CMB", "招商银行"}, {"PAB", "平安银行"}}}}},
      {"330000", "浙江省", {{"330100", "杭州市", {{"ICBC", "中国工商银行"}, {"ABC", "中国农业银行"}, {"HZB", "杭州银行"}}}}},
  };
  return provinces;
}

// Zero passes, so a caller that needs a positive amount checks that itself. The upper bound keeps
// the product far inside int64_t, making the final cast well defined.
std::optional<int64_t> fundsFenOf(double yuan) {
  if (!std::isfinite(yuan) || yuan < 0 || yuan > 1e12) return std::nullopt;
  const double fen = yuan * 100.0;
  // Rounding comes before the cast because 19.99 * 100 lands a hair under 1999 in binary, and a
  // plain cast would give 1998.
  const double whole = std::round(fen);
  // A third decimal shows as a distance from the whole fen far beyond binary rounding.
  if (std::fabs(fen - whole) > 1e-6 * std::max(1.0, std::fabs(fen))) return std::nullopt;
  return static_cast<int64_t>(whole);
}

// Arms a single refusal: the next charge() that passes its own checks consumes it. A code not
// listed in kInjectable is answered as kSystemBusy, and an empty one disarms it.
void PartnerService::failNextCharge(std::string code) {
  std::lock_guard lock(mutex_);
  failNextCharge_ = std::move(code);
}

// The same switch for the confirming step, consumed only after ticket and code have been accepted.
void PartnerService::failNextChargeAdvance(std::string code) {
  std::lock_guard lock(mutex_);
  failNextChargeAdvance_ = std::move(code);
}

// Derives the profile from the member id alone, so the same member gets the same data on every
// run. Member 1 has mobile 13800000001 and identity number 110101********0011.
void PartnerService::startFunds(Member& member) {
  MemberFunds& funds = member.funds;
  char mobile[16];
  std::snprintf(mobile, sizeof mobile, "138%08d", member.memberId % 100000000);
  funds.mobile = mobile;
  char id[24];
  std::snprintf(id, sizeof id, "11010119900307%03d", member.memberId % 1000);
  // Only the masked form is stored; the full number exists just within this call.
  funds.idNo = fdMasked(std::string(id) + fdIdCheck(id));
  funds.realName = "测试会员";
}

// Finds the route without looking at the method, which fundsAllows judges. No match gives an empty
// result.
std::optional<PartnerService::FundsMatch> PartnerService::matchFundsPath(std::string_view path) {
  static const std::pair<std::string_view, FundsRoute> kFixed[] = {
      {"/avatar", FundsRoute::Avatar},       {"/feedback", FundsRoute::Feedback},
      {"/fund/trade/orders", FundsRoute::FundOrders}, {"/message/list", FundsRoute::Messages},
      {"/areas", FundsRoute::Areas},         {"/banks", FundsRoute::Banks},
      {"/bankcard", FundsRoute::BindCard},   {"/bankcard/advance", FundsRoute::BindCardAdvance},
      {"/charge", FundsRoute::Charge},       {"/charge/advance", FundsRoute::ChargeAdvance},
      {"/withdraw", FundsRoute::Withdraw},   {"/stock/trade/orders", FundsRoute::TradeOrders},
      {"/objections", FundsRoute::Objections},
  };
  // Fixed paths go first: "/charge/advance" also begins with "/charge/" and would otherwise be
  // refused as a bad id.
  for (const auto& [fixed, route] : kFixed)
    if (path == fixed) return FundsMatch{route};
  // "/chargeLimit/%ld" and "/charge/%ld": a decimal id.
  for (const auto& [prefix, route] : {std::pair<std::string_view, FundsRoute>{"/chargeLimit/", FundsRoute::ChargeLimit},
                                      std::pair<std::string_view, FundsRoute>{"/charge/", FundsRoute::ChargeStatus}}) {
    if (!path.starts_with(prefix)) continue;
    std::string digits(path.substr(prefix.size()));
    // Eighteen digits always fit int64_t, so stoll cannot throw for overflow; "/charge/" with
    // nothing after it fails as empty. "/charge/12" becomes ChargeStatus with id 12.
    if (digits.size() > 18 || !fdDigits(digits)) return std::nullopt;
    return FundsMatch{route, std::stoll(digits)};
  }
  return std::nullopt;
}

// Reading routes are listed as GET and the rest fall to POST, so a new reading route has to be
// added here.
bool PartnerService::fundsAllows(FundsRoute route, std::string_view method) {
  switch (route) {
    case FundsRoute::FundOrders:
    case FundsRoute::Messages:
    case FundsRoute::Areas:
    case FundsRoute::Banks:
    case FundsRoute::ChargeLimit:
    case FundsRoute::ChargeStatus:
    case FundsRoute::TradeOrders:
    case FundsRoute::Objections:
      return method == "GET";
    default:
      return method == "POST";
  }
}

Answer PartnerService::fundsAnswer(std::string_view method, std::string_view path, const FundsMatch& match,
                                   const QueryFields& query, std::string_view body, std::string_view contentType,
                                   std::string& problem) {
  Answer refusal;
  // When the envelope cannot be read, readEnvelope has left the answer in refusal and the reason
  // in problem.
  std::optional<ReceivedEnvelope> envelope = readEnvelope(method, query, body, contentType, problem, refusal);
  if (!envelope) return refusal;
  // Orders fill and settle and charges are credited as time passes: balances, bills and
  // records are brought up to now.
  advanceOrders();
  // Has to run before a handler looks at balances or charge states: the handlers read the stored
  // state and do not work out elapsed time for crediting themselves.
  advanceCharges();
  // Areas and banks are answered before the token is looked at, so they can be read without a
  // session.
  if (match.route == FundsRoute::Areas) return areas();
  if (match.route == FundsRoute::Banks) return banks(*envelope, problem);
  const std::string token = envelope->token();
  Member* member = memberOfToken(token);
  if (!member) {
    problem = token.empty() ? "no token in env" : "unknown or expired token";
    return failureAnswer(kTokenInvalid);
  }
  // Requests that start, confirm or take out money hand their work to moneyRequestOnce as a
  // lambda. It captures member, envelope and problem by reference, so it may run only while this
  // call is on the stack.
  if (match.route == FundsRoute::Withdraw || match.route == FundsRoute::Charge ||
      match.route == FundsRoute::ChargeAdvance) {
    return moneyRequestOnce(member->memberId, method, path, *envelope, problem, [&] {
      return match.route == FundsRoute::Withdraw ? withdraw(*member, *envelope, problem)
             : match.route == FundsRoute::Charge ? charge(*member, *envelope, problem)
                                                 : chargeAdvance(*member, *envelope, problem);
    });
  }
  switch (match.route) {
    case FundsRoute::Avatar: return avatar(*member, *envelope, problem);
    case FundsRoute::Feedback: return feedback(*member, *envelope, problem);
    case FundsRoute::FundOrders: return fundOrders(*member, *envelope, problem);
    case FundsRoute::Messages: return messages(*member, *envelope, problem);
    case FundsRoute::BindCard: return bindCard(*member, *envelope, problem);
    case FundsRoute::BindCardAdvance: return bindCardAdvance(*member, *envelope, problem);
    case FundsRoute::ChargeLimit: return chargeLimit(*member, match.id, problem);
    case FundsRoute::Charge: return charge(*member, *envelope, problem);
    case FundsRoute::ChargeAdvance: return chargeAdvance(*member, *envelope, problem);
    case FundsRoute::ChargeStatus: return chargeStatus(*member, match.id, problem);
    case FundsRoute::Withdraw: return withdraw(*member, *envelope, problem);
    case FundsRoute::TradeOrders: return tradeOrders(*member, *envelope, problem);
    case FundsRoute::Objections: return objectionRecords(*member, *envelope, problem);
    case FundsRoute::Areas:
    case FundsRoute::Banks: break;
  }
  return failureAnswer(kNotFound, 404);
}

// Appends the bill to the member and notes it in changes_. The time defaults to now;
// advanceCharges passes the moment of crediting instead. A withdrawal is stored with a positive
// amount as well, the type telling the direction.
void PartnerService::addBill(Member& member, BillType type, int fundCommand, const char* name, int64_t fen,
                             int status, std::optional<std::chrono::system_clock::time_point> when) {
  const int64_t at = std::chrono::duration_cast<std::chrono::seconds>(when.value_or(now()).time_since_epoch()).count();
  // Bills and messages draw on one counter, so their ids never coincide but have gaps within each
  // list. withdraw() relies on the bill taking the next value.
  member.funds.bills.push_back(FundBill{nextFundsId_++, type, fundCommand, name, fen, status, at});
  changes_.bills.emplace_back(member.memberId, member.funds.bills.back());
  touch(member);
}

// Appends at the end, so the list runs oldest first and messages() reads it backwards.
void PartnerService::addMessage(Member& member, std::string title, std::string summary,
                                std::optional<std::chrono::system_clock::time_point> when) {
  const int64_t at = std::chrono::duration_cast<std::chrono::seconds>(when.value_or(now()).time_since_epoch()).count();
  member.funds.messages.push_back(MemberMessage{nextFundsId_++, std::move(title), std::move(summary), at});
  changes_.messages.emplace_back(member.memberId, member.funds.messages.back());
  touch(member);
}

// A code set in the options wins and is returned as it stands, which gives tests a known value;
// otherwise six digits are drawn at random.
std::string PartnerService::smsCodeFor(const std::string& mobile) {
  if (!options_.smsCode.empty()) return options_.smsCode;
  unsigned char bytes[4] = {};
  if (RAND_bytes(bytes, sizeof bytes) != 1) return "000000";
  // Four bytes form one 32-bit number, cut to its last six decimal digits; the format pads it, so
  // 42 is sent as "000042".
  uint32_t value = (uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3]) % 1000000;
  char code[8];
  std::snprintf(code, sizeof code, "%06u", value);
  // Reached only for a drawn code, and the number is shortened: 13800000042 is logged as
  // 138****0042.
  if (onLog) onLog("sms: code " + std::string(code) + " to " + mobile.substr(0, 3) + "****" + fdMaskedTail(mobile));
  return code;
}

// ---- profile side ----------------------------------------------------------------

Answer PartnerService::avatar(Member& member, const ReceivedEnvelope& envelope, std::string& problem) {
  // Unwraps the text, decodes it, proves it to be a picture, and only then replaces the stored
  // one, so a refused upload leaves the current avatar as it was.
  auto text = textField(envelope.data, "avatarData");
  if (!text) return paramError(problem, "avatarData (text) is needed");
  // Lines of Base64 may be broken by CR LF (and only by that).
  std::string joined;
  joined.reserve(text->size());
  for (size_t i = 0; i < text->size(); ++i) {
    char c = (*text)[i];
    if (c == '\r') {
      if (i + 1 >= text->size() || (*text)[i + 1] != '\n') return fdRefuse(problem, kAvatarInvalid, "a lone CR");
      ++i;
      continue;
    }
    if (c == '\n') return fdRefuse(problem, kAvatarInvalid, "a line break without CR");
    joined += c;
  }
  // Base64 spends 4 characters on 3 bytes, rounded up: 2097152 bytes allow 2796204 characters.
  // Testing the joined text spares decoding an oversized one, and line breaks do not count.
  if (joined.size() > (kMaxAvatarBytes + 2) / 3 * 4) return fdRefuse(problem, kAvatarInvalid, "picture above 2 MB");
  auto bytes = decodeBase64(joined);
  if (!bytes) return fdRefuse(problem, kAvatarInvalid, "avatarData is not Base64");
  // A picture only when it decodes whole, at a size an avatar may have.
  const auto* b = reinterpret_cast<const unsigned char*>(bytes->data());
  std::optional<kit::Image> picture;
  // A JPEG begins with FF D8. Other data never reaches the decoder, leaves picture empty and gets
  // the same refusal as a JPEG that fails to decode. The bytes are viewed as unsigned because a
  // signed char would never equal 0xFF.
  if (bytes->size() >= 4 && b[0] == 0xFF && b[1] == 0xD8) picture = kit::decodeJpeg({b, bytes->size()});
  if (!picture) return fdRefuse(problem, kAvatarInvalid, "not a decodable JPEG picture");
  if (picture->width() > kMaxAvatarSide || picture->height() > kMaxAvatarSide)
    return fdRefuse(problem, kAvatarInvalid, "picture larger than 4096 pixels on a side");
  // A name nobody can guess: sixteen random bytes.
  const std::string random = fdRandomHex(16);
  // Stops before the old picture is removed, so a failure here costs the member nothing.
  if (random.empty()) return fdRefuse(problem, kSystemBusy, "no random bytes for a name");
  const std::string name = random + ".jpg";
  // Only the member's latest picture is kept.
  if (!member.funds.avatarName.empty()) {
    // The old name leaves the store, so addresses given out for it stop working.
    avatars_.erase(member.funds.avatarName);
    changes_.avatarsRemoved.push_back(member.funds.avatarName);
  }
  avatars_[name] = std::move(*bytes);
  member.funds.avatarName = name;
  changes_.avatarsAdded.emplace_back(name, member.memberId);
  touch(member);
  // The address is built from avatarName, so the new name has to be set by now. Its key derives
  // from this session's token.
  return successAnswer(json{{"avatar", avatarAddress(member, avatarViewKey(envelope.token()))}});
}

// Empty while the member has no picture. The key belongs to one session, so two sessions of a
// member get different addresses for the same picture if their keys differ.
std::string PartnerService::avatarAddress(const Member& member, const std::string& viewKey) const {
  if (member.funds.avatarName.empty()) return {};
  return publicBase_ + "/avatars/" + member.funds.avatarName + "?v=" + viewKey;
}

// Each failed check gives the same empty result, so the caller cannot tell a missing picture from
// one it may not see.
std::optional<Answer> PartnerService::serveAvatar(std::string_view path, const QueryFields& query) {
  constexpr std::string_view kAvatars = "/avatars/";
  if (!path.starts_with(kAvatars)) return std::nullopt;
  const std::string name(path.substr(kAvatars.size()));
  auto it = avatars_.find(name);
  auto key = query.find("v");
  // The key must appear exactly once; a repeated "v" is refused rather than one of them being
  // picked.
  if (it == avatars_.end() || key == query.end() || query.count("v") != 1) return std::nullopt;
  // Only to a live session of the member whose picture it is.
  const std::string viewDigest = sha256Hex(key->second);
  const auto time = now();
  const bool allowed = std::any_of(sessions_.begin(), sessions_.end(), [&](const auto& entry) {
    const Session& session = entry.second;
    // Sessions hold a digest of the view key, so the received key is hashed before comparing. A
    // session idle for the full token lifetime no longer counts.
    if (session.viewDigest != viewDigest || time - session.lastUsed >= options_.tokenLifetime) return false;
    auto owner = members_.find(session.memberId);
    // Compared with the member's current name, so a valid key of another member does not open this
    // picture.
    return owner != members_.end() && owner->second.funds.avatarName == name;
  });
  if (!allowed) return std::nullopt;
  Answer answer;
  answer.contentType = "image/jpeg";
  answer.content = it->second;
  return answer;
}

Answer PartnerService::feedback(Member& member, const ReceivedEnvelope& envelope, std::string& problem) {
  auto content = textField(envelope.data, "content");
  auto mobile = textField(envelope.data, "mobile");
  if (!content || !mobile) return paramError(problem, "mobile and content (texts) are needed");
  const size_t characters = fdCharacters(*content);
  // The limit counts characters, not bytes: 500 Chinese characters take 1500 bytes and still pass.
  if (characters < 1 || characters > 500) {
    return fdRefuse(problem, kFeedbackInvalid, "content of " + std::to_string(characters) + " characters");
  }
  if (mobile->size() > 32) return paramError(problem, "mobile longer than 32 bytes");
  // Keeps at most 1000 entries by dropping the oldest, the first one, since new ones are added at
  // the end. Each accepted text still goes into changes_.
  if (feedback_.size() >= 1000) feedback_.erase(feedback_.begin());
  feedback_.emplace_back(member.memberId, *content);
  changes_.feedback.emplace_back(member.memberId, *content);
  // Feedback alters no member record, so the change is flagged directly instead of through
  // touch().
  changes_.any = true;
  return successAnswer();
}

Answer PartnerService::fundOrders(Member& member, const ReceivedEnvelope& envelope, std::string& problem) {
  const json& data = envelope.data;
  // The full int64_t range is passed so that only the type is judged here; the range check that
  // follows shares its refusal with a missing field.
  auto index = integerField(data, "pageIndex", INT64_MIN, INT64_MAX);
  if (!index || *index < 1 || *index > 1000000) return paramError(problem, "pageIndex (from 1) is needed");
  int billType = 0;
  if (data.contains("billType")) {
    auto type = integerField(data, "billType", INT64_MIN, INT64_MAX);
    if (!type || *type < 1 || *type > 8) return paramError(problem, "billType is 1 to 8 when given");
    billType = static_cast<int>(*type);
  }
  // Holds pointers into the member's bills, valid only as long as no bill is added while the page
  // is written.
  std::vector<const FundBill*> rows;
  // Walks backwards so the last bill added comes first; a billType of 0 stands for no filter.
  for (auto it = member.funds.bills.rbegin(); it != member.funds.bills.rend(); ++it)
    if (billType == 0 || static_cast<int>(it->type) == billType) rows.push_back(&*it);
  const int total = static_cast<int>(rows.size());
  // Rounds up: 23 bills give 3 pages, none gives 0. The counts describe the filtered rows, not the
  // whole history.
  const int totalPage = (total + kBillPageSize - 1) / kBillPageSize;
  json items = json::array();
  // Page 3 starts at row 20. A page past the end skips the loop and answers with no items and true
  // counts.
  const size_t first = static_cast<size_t>(*index - 1) * kBillPageSize;
  for (size_t i = first; i < rows.size() && i < first + kBillPageSize; ++i) {
    const FundBill& bill = *rows[i];
    const FdClock clock = FdClock::of(bill.at);
    // orderMonth is unpadded and orderTime padded: a bill of 5 March, 14:07, has "3" and "03-05
    // 14:07". A status other than done or failed is named as under way.
    items.push_back(json{{"fundOrderId", bill.id},
                         {"billType", static_cast<int>(bill.type)},
                         {"fundCommand", bill.fundCommand},
                         {"fundCommandName", bill.name},
                         {"amount", static_cast<double>(bill.amountFen) / 100.0},
                         {"orderYear", std::to_string(clock.year)},
                         {"orderMonth", std::to_string(clock.month)},
                         {"orderTime", clock.format("%02d-%02d ", clock.month, clock.day) +
                                           clock.format("%02d:%02d", clock.hour, clock.minute)},
                         {"status", bill.status},
                         {"statusName", bill.status == kBillDone      ? "成功"
                                        : bill.status == kBillFailed ? "失败"
                                                                     : "处理中"}});
  }
  return successAnswer(json{{"items", std::move(items)},
                            {"pager",
                             {{"pageIndex", *index},
                              {"pageSize", kBillPageSize},
                              {"totalPage", totalPage},
                              {"totalCount", total}}}});
}

Answer PartnerService::messages(Member& member, const ReceivedEnvelope& envelope, std::string& problem) {
  auto index = integerField(envelope.data, "pageIndex", INT64_MIN, INT64_MAX);
  auto size = integerField(envelope.data, "pageSize", INT64_MIN, INT64_MAX);
  // Both fields are required here, and a size of 0 is refused, which also keeps the division below
  // defined.
  if (!index || !size || *index < 1 || *index > 1000000 || *size < 1 || *size > 100) {
    return paramError(problem, "pageIndex (from 1) and pageSize (1 to 100) are needed");
  }
  const auto& all = member.funds.messages;
  const int total = static_cast<int>(all.size());
  const int totalPage = static_cast<int>((total + *size - 1) / *size);
  json items = json::array();
  const size_t first = static_cast<size_t>((*index - 1) * *size);
  for (size_t i = first; i < all.size() && i < first + static_cast<size_t>(*size); ++i) {
    // Mirrors the index: with 25 messages, page 3 of 10 runs i from 20 to 24 and reads entries 4
    // down to 0. The loop bound keeps i below the size, so the unsigned subtraction cannot wrap.
    const MemberMessage& message = all[all.size() - 1 - i];  // newest first
    const FdClock clock = FdClock::of(message.at);
    items.push_back(json{{"id", message.id},
                         {"title", message.title},
                         {"summary", message.summary},
                         {"publishDate", clock.format("%04d-%02d-%02d", clock.year, clock.month, clock.day)},
                         {"publishTime", clock.format("%02d:%02d", clock.hour, clock.minute)}});
  }
  return successAnswer(json{
      {"items", std::move(items)},
      {"pager", {{"pageIndex", *index}, {"pageSize", *size}, {"totalPage", totalPage}, {"totalCount", total}}}});
}

// ---- cards -------------------------------------------------------------------------

Answer PartnerService::areas() {
  // Banks are left out of the cities; a client asks for them by cityCode through banks().
  json items = json::array();
  for (const SimProvince& province : simProvinces()) {
    json cities = json::array();
    for (const SimCity& city : province.cities) cities.push_back(json{{"cityCode", city.code}, {"cityName", city.name}});
    items.push_back(json{{"provinceCode", province.code}, {"provinceName", province.name}, {"cities", std::move(cities)}});
  }
  return successAnswer(json{{"items", std::move(items)}});
}

Answer PartnerService::banks(const ReceivedEnvelope& envelope, std::string& problem) {
  auto code = textField(envelope.data, "cityCode");
  if (!code) return paramError(problem, "cityCode (text) is needed");
  for (const SimProvince& province : simProvinces()) {
    for (const SimCity& city : province.cities) {
      // Cities are found by code here, while bindCard matches province and city by name, as its
      // request carries names.
      if (*code != city.code) continue;
      json items = json::array();
      for (const SimBank& bank : city.banks) items.push_back(json{{"bankCode", bank.code}, {"bankName", bank.name}});
      return successAnswer(json{{"items", std::move(items)}});
    }
  }
  return paramError(problem, "no city " + *code);
}

// First of two steps: checks the card and issues a ticket with a code. Nothing on the member
// changes until bindCardAdvance confirms it.
Answer PartnerService::bindCard(Member& member, const ReceivedEnvelope& envelope, std::string& problem) {
  const json& data = envelope.data;
  BoundCard card;
  // Pairs each key with the member it fills, so all six texts are required and the refusal names
  // the first one missing.
  for (auto [key, field] : {std::pair<const char*, std::string*>{"cardNo", &card.cardNo}, {"bankCode", &card.bankCode},
                            {"bankName", &card.bankName}, {"province", &card.province}, {"city", &card.city},
                            {"mobile", &card.mobile}}) {
    auto text = textField(data, key);
    if (!text) return paramError(problem, std::string(key) + " (text) is needed");
    *field = *text;
  }
  if (card.cardNo.size() < 16 || card.cardNo.size() > 19 || !fdDigits(card.cardNo)) {
    return fdRefuse(problem, kCardNoInvalid, "card number is not 16 to 19 digits");
  }
  if (card.mobile.size() != 11 || !fdDigits(card.mobile) || card.mobile[0] != '1') {
    return fdRefuse(problem, kMobileInvalid, "mobile is not 11 digits from 1");
  }
  // Province, city and bank must match as a chain, because the same bank is not served everywhere:
  // CMB is listed for 广州市, CCB is not.
  const SimBank* served = nullptr;
  for (const SimProvince& province : simProvinces()) {
    if (card.province != province.name) continue;
    for (const SimCity& city : province.cities) {
      if (card.city != city.name) continue;
      for (const SimBank& bank : city.banks)
        if (card.bankCode == bank.code) served = &bank;
    }
  }
  if (!served) return fdRefuse(problem, kBankNotServed, "no bank " + card.bankCode + " in " + card.city);
  // The name from the table replaces the one in the request, so the stored card and later messages
  // show the served name.
  card.bankName = served->name;
  // A first card can be bound at any balance; only replacing one requires that both available and
  // frozen money be gone.
  if (member.funds.card && (member.availableFen > 0 || member.frozenFen > 0)) {
    return fdRefuse(problem, kCardChangeRefused, "the account holds money");
  }
  const auto time = now();
  // Expired bindings go first, so they do not use up the limit tested next.
  std::erase_if(bindings_, [&](const auto& entry) { return time - entry.second.issued >= kTicketLifetime; });
  if (bindings_.size() >= kMaxPendingBindings) return fdRefuse(problem, kSystemBusy, "too many bindings under way");
  std::string ticket = fdRandomHex(16);
  if (ticket.empty()) return fdRefuse(problem, kSystemBusy, "no random bytes for a ticket");
  // The full card number waits here, with the member it belongs to; it is masked on confirmation.
  bindings_[ticket] = PendingBinding{member.memberId, card, smsCodeFor(card.mobile), time};
  return successAnswer(json{{"ticket", ticket}});
}

Answer PartnerService::bindCardAdvance(Member& member, const ReceivedEnvelope& envelope, std::string& problem) {
  auto ticket = textField(envelope.data, "ticket");
  auto code = textField(envelope.data, "vCode");
  if (!ticket || !code) return paramError(problem, "ticket and vCode (texts) are needed");
  auto it = bindings_.find(*ticket);
  // Another member's ticket gets the same answer as an unknown one.
  if (it == bindings_.end() || it->second.memberId != member.memberId) {
    return fdRefuse(problem, kTicketInvalid, "no such ticket of this member");
  }
  if (now() - it->second.issued >= kTicketLifetime) {
    bindings_.erase(it);
    return fdRefuse(problem, kTicketInvalid, "ticket older than 5 minutes");
  }
  // A wrong code leaves the binding in place, so the member can try again until the ticket
  // expires.
  if (*code != it->second.code) return fdRefuse(problem, kVCodeError, "wrong code");
  // Money may have come in since the code was sent.
  if (member.funds.card && (member.availableFen > 0 || member.frozenFen > 0)) {
    bindings_.erase(it);
    return fdRefuse(problem, kCardChangeRefused, "the account holds money");
  }
  // The card is moved out before the erase, which destroys the entry it points to.
  BoundCard card = std::move(it->second.card);
  bindings_.erase(it);  // a ticket confirms once
  // The id is given at confirmation, so abandoned bindings use none, and a replacement card has a
  // new id that makes requests naming the old one fail.
  card.cardId = nextCardId_++;
  // The service needs no more of the number than the member sees: it keeps it masked.
  card.cardNo = fdMasked(card.cardNo);
  member.funds.card = card;
  addMessage(member, "银行卡绑定成功",
             "您已成功绑定尾号" + fdMaskedTail(card.cardNo) + "的" + card.bankName + "储蓄卡。");
  return successAnswer(json{{"cardId", card.cardId},
                            {"cardNo", card.cardNo},
                            {"bankCode", card.bankCode},
                            {"bankName", card.bankName},
                            {"mobile", card.mobile}});
}

// ---- charges and withdrawals ------------------------------------------------------------

std::optional<int64_t> PartnerService::cardAmount(const Member& member, const ReceivedEnvelope& envelope,
                                                 std::string& problem, Answer& refusal) {
  // Common first part of charge and withdraw. An empty result means refusal holds the answer to
  // return; a value means the member has the named card, so callers may use funds.card without
  // testing it.
  auto cardId = integerField(envelope.data, "bankCardId", INT64_MIN, INT64_MAX);
  auto amount = numberField(envelope.data, "amount");
  if (!cardId || !amount) {
    refusal = paramError(problem, "bankCardId (integer) and amount (number) are needed");
    return std::nullopt;
  }
  if (!member.funds.card || member.funds.card->cardId != *cardId) {
    refusal = fdRefuse(problem, kCardNotFound, "card " + std::to_string(*cardId) + " is not the member's");
    return std::nullopt;
  }
  auto fen = fundsFenOf(*amount);
  // Only the format is judged here; the callers apply their own minimum and limits, zero included.
  if (!fen) refusal = fdRefuse(problem, kAmountInvalid, "amount is not yuan with two decimals");
  return fen;
}

// Adds up charges confirmed (state 1) or credited (state 2) on the current China day. Orders
// awaiting a code (0), failed (3) or voided (4) do not count.
int64_t PartnerService::chargedTodayFen(const Member& member) const {
  const int64_t today = ChinaTime::of(now()).day;
  int64_t total = 0;
  for (const auto& [id, order] : charges_) {
    if (order.memberId != member.memberId || (order.state != 1 && order.state != 2)) continue;
    // Confirmation resets order.at, so an order opened at 23:58 and confirmed at 00:01 counts
    // towards the new day.
    if (ChinaTime::of(order.at).day == today) total += order.amountFen;
  }
  return total;
}

Answer PartnerService::chargeLimit(Member& member, int64_t cardId, std::string& problem) {
  if (!member.funds.card || member.funds.card->cardId != cardId) {
    return fdRefuse(problem, kCardNotFound, "card " + std::to_string(cardId) + " is not the member's");
  }
  // firstDepositFlag stays true until a charge has been credited, the same condition by which
  // charge() picks its cap. Amounts are sent as text with two decimals.
  return successAnswer(json{{"bankCode", member.funds.card->bankCode},
                            {"firstDepositFlag", !member.funds.charged},
                            {"firstMax", fenText(kFirstChargeMaxFen)},
                            {"onceMax", fenText(kOnceChargeMaxFen)},
                            {"dailyMax", fenText(kDailyChargeMaxFen)},
                            {"todayTotal", fenText(chargedTodayFen(member))}});
}

// Opens an order and sends its code; no balance moves. chargeAdvance confirms it and
// advanceCharges credits it later.
Answer PartnerService::charge(Member& member, const ReceivedEnvelope& envelope, std::string& problem) {
  Answer refusal;
  auto fen = cardAmount(member, envelope, problem, refusal);
  if (!fen) return refusal;
  if (*fen < kMinChargeFen) return fdRefuse(problem, kChargeTooSmall, "below 10 yuan");
  // The first-charge cap applies until a charge has been credited; one that is merely confirmed
  // does not lift it.
  const int64_t cap = member.funds.charged ? kOnceChargeMaxFen : kFirstChargeMaxFen;
  if (*fen > cap) return fdRefuse(problem, kChargeOverOnce, "above the cap of " + fenText(cap));
  // Orders still awaiting their code are not in this sum, which is why chargeAdvance tests the day
  // again.
  if (chargedTodayFen(member) + *fen > kDailyChargeMaxFen) return fdRefuse(problem, kChargeOverDaily, "above the day");
  if (!failNextCharge_.empty()) {
    // The exchange clears the switch, so it refuses one request only. It comes after the checks,
    // so a bad request does not use it up, and before the voiding, so earlier orders stay open.
    std::string code = std::exchange(failNextCharge_, {});
    for (const AnswerCode& known : kInjectable)
      if (code == known.code) return fdRefuse(problem, known, "injected");
    return fdRefuse(problem, kSystemBusy, "injected");
  }
  // One order of the member's awaits a code at a time: a new order voids the ones still
  // unconfirmed, so that a confirmation of an older order arriving late (a slow network, a
  // held connection) finds it void and moves no money beside the new one. An order
  // already confirmed is the bank's and goes on.
  for (auto& [id, earlier] : charges_) {
    if (earlier.memberId != member.memberId || earlier.state != 0) continue;
    earlier.state = 4;
    touchCharge(earlier);
  }
  ChargeOrder order;
  order.orderId = nextChargeId_++;
  order.memberId = member.memberId;
  order.cardId = member.funds.card->cardId;
  order.amountFen = *fen;
  order.ticket = fdRandomHex(16);
  // The code goes to the mobile of the bound card, not the one in the member's profile.
  order.code = smsCodeFor(member.funds.card->mobile);
  order.at = now();
  if (order.ticket.empty()) return fdRefuse(problem, kSystemBusy, "no random bytes for a ticket");
  charges_[order.orderId] = order;
  touchCharge(order);
  return successAnswer(json{{"orderId", order.orderId}, {"ticket", order.ticket}});
}

// Confirms an order with its ticket and code. Success means the charge is under way, not credited:
// the balance grows once advanceCharges finds the processing time over.
Answer PartnerService::chargeAdvance(Member& member, const ReceivedEnvelope& envelope, std::string& problem) {
  auto orderId = integerField(envelope.data, "orderId", INT64_MIN, INT64_MAX);
  auto code = textField(envelope.data, "vCode");
  auto ticket = textField(envelope.data, "ticket");
  if (!orderId || !code || !ticket) return paramError(problem, "orderId, vCode and ticket are needed");
  auto it = charges_.find(*orderId);
  if (it == charges_.end() || it->second.memberId != member.memberId) {
    return fdRefuse(problem, kOrderNotFound, "no charge " + std::to_string(*orderId) + " of this member");
  }
  ChargeOrder& order = it->second;
  // Tested before the general ticket check so that the holder of the right ticket learns that no
  // money was taken. An order that expired gets this answer too once advanceCharges has set it to
  // state 4.
  if (order.state == 4 && !order.ticket.empty() && order.ticket == *ticket) {
    return fdRefuse(problem, kChargeVoided, "order " + std::to_string(order.orderId) + " was voided");
  }
  // A state other than 0 stops a second confirmation from restarting an order already confirmed,
  // credited or failed.
  if (order.ticket.empty() || order.ticket != *ticket || order.state != 0 || now() - order.at >= kTicketLifetime) {
    return fdRefuse(problem, kTicketInvalid, "ticket not of this order, used or expired");
  }
  // The order stays open after a wrong code and can be confirmed until its ticket expires.
  if (*code != order.code) return fdRefuse(problem, kVCodeError, "wrong code");
  if (!failNextChargeAdvance_.empty()) {
    // The injected refusal leaves the order in state 0, so the same ticket and code can be sent
    // again.
    std::string injected = std::exchange(failNextChargeAdvance_, {});
    for (const AnswerCode& known : kInjectable)
      if (injected == known.code) return fdRefuse(problem, known, "injected");
    return fdRefuse(problem, kSystemBusy, "injected");
  }
  // The day's cap is judged again: other orders may have been confirmed meanwhile.
  if (chargedTodayFen(member) + order.amountFen > kDailyChargeMaxFen) {
    // State 3 is final: the order cannot be confirmed again, even on the next day.
    order.state = 3;
    touchCharge(order);
    return fdRefuse(problem, kChargeOverDaily, "above the day");
  }
  order.state = 1;
  // Restarts the order's clock: the processing time and the day it counts towards both run from
  // the confirmation.
  order.at = now();
  touchCharge(order);
  return successAnswer();
}

// Brings charges up to now in two ways: unconfirmed orders past their ticket lifetime are voided,
// and confirmed ones past the processing time are credited. Running it again at the same moment
// changes nothing.
void PartnerService::advanceCharges() {
  const auto time = now();
  for (auto& [id, order] : charges_) {
    if (order.state == 0 && time - order.at >= kTicketLifetime) {
      // Its code can no longer confirm it: the order is final, and says so when asked.
      order.state = 4;
      touchCharge(order);
      continue;
    }
    // An order confirmed less than five seconds ago waits for a later call.
    if (order.state != 1 || time - order.at < kChargeProcessing) continue;
    auto member = members_.find(order.memberId);
    if (member == members_.end()) continue;
    // Credited once: the order leaves the under-way state here and only here.
    const auto credited = order.at + kChargeProcessing;
    // Bill and message below carry the credit time, not the time of this call: confirmed at
    // 12:00:00 and first looked at by 12:30, the charge is dated 12:00:05.
    order.state = 2;
    touchCharge(order);
    Member& owner = member->second;
    // Added before the message is written, since its text quotes the balance including this
    // charge.
    owner.availableFen += order.amountFen;
    // From here on the member has the regular cap instead of the first-charge one.
    owner.funds.charged = true;
    addBill(owner, BillType::Charge, kCommandCharge, "充值", order.amountFen, kBillDone, credited);
    addMessage(owner, "充值成功",
               "您已成功充值" + fenText(order.amountFen) + "元，当前可用余额" + fenText(owner.availableFen) + "元。",
               credited);
  }
}

Answer PartnerService::chargeStatus(Member& member, int64_t orderId, std::string& problem) {
  auto it = charges_.find(orderId);
  if (it == charges_.end() || it->second.memberId != member.memberId) {
    return fdRefuse(problem, kOrderNotFound, "no charge " + std::to_string(orderId) + " of this member");
  }
  const ChargeOrder& order = it->second;
  // A voided order ended without money moving, as a failed one did.
  const int status = order.state == 2 ? 1 : (order.state == 3 || order.state == 4) ? 2 : 0;
  // chargedAmount stays "0.00" until the credit, while availableAmount is the current balance
  // whatever the order's state.
  return successAnswer(json{{"orderId", order.orderId},
                            {"orderStatus", status},
                            {"chargedAmount", fenText(order.state == 2 ? order.amountFen : 0)},
                            {"availableAmount", fenText(member.availableFen)}});
}

// Settles in one step: the balance drops and a finished bill is written at once, with no order
// that later calls would advance.
Answer PartnerService::withdraw(Member& member, const ReceivedEnvelope& envelope, std::string& problem) {
  Answer refusal;
  auto fen = cardAmount(member, envelope, problem, refusal);
  if (!fen) return refusal;
  // Zero is a valid amount for fundsFenOf, so it has to be stopped here.
  if (*fen <= 0) return fdRefuse(problem, kAmountInvalid, "amount is not positive");
  // Comes before the balance test, so an amount above both is answered with the limit.
  if (*fen > kWithdrawMaxFen) return fdRefuse(problem, kWithdrawOverLimit, "above 50000");
  if (*fen > member.availableFen) return fdRefuse(problem, kWithdrawOverBalance, "above the balance");
  member.availableFen -= *fen;
  // Reads the id that addBill is about to take, so the answer names the bill. It has to stay
  // before addBill and addMessage, which both advance the counter.
  const int64_t orderId = nextFundsId_;
  addBill(member, BillType::Withdrawal, kCommandWithdrawal, "提现", *fen, kBillDone);
  addMessage(member, "提现申请已受理",
             "您申请提现" + fenText(*fen) + "元至尾号" + fdMaskedTail(member.funds.card->cardNo) +
                 "的银行卡，预计1-2个工作日到账。");
  return successAnswer(json{{"orderId", orderId},
                            {"withdrawAmount", fenText(*fen)},
                            {"availableAmount", fenText(member.availableFen)}});
}

// ---- trade and objection records --------------------------------------------------

Answer PartnerService::tradeOrders(Member& member, const ReceivedEnvelope& envelope, std::string& problem) {
  // Lists the member's scheme orders a page at a time; unlike what readPaging permits, leaving out
  // the paging or asking for size 0 is refused.
  const json& data = envelope.data;
  std::optional<Paging> paging = readPaging(data);
  auto status = integerField(data, "orderStatus", 1, 3);
  if (!paging || paging->whole || paging->pageSize < 1 || !status) {
    return paramError(problem, "pageIndex, pageSize (1 to 5000) and orderStatus (1 filled, 2 failed, 3 all) are needed");
  }
  // Taken once, so that all rows of the page are worked out for the same moment.
  const ChinaTime time = ChinaTime::of(now());
  std::vector<const Order*> rows;  // newest first
  for (auto it = orders_.rbegin(); it != orders_.rend(); ++it) {
    const Order& order = it->second;
    if (order.memberId != member.memberId) continue;
    const bool failed = order.status == kOrderBuyFailed;
    // Status 1 keeps filled orders that did not fail, 2 only failed ones, 3 everything. An order
    // still waiting to be filled therefore shows up under 3 alone.
    if ((*status == 1 && (failed || !order.buyFilled)) || (*status == 2 && !failed)) continue;
    rows.push_back(&order);
  }
  // The lambda runs just for the rows on the page, while the pager counts all that matched.
  return successAnswer(pagedAnswer(rows, *paging, [&](const Order* order) {
    json row = orderJson(*order, time);
    // The service's own spelling of the dividends key in these records.
    row["amountOfDividens"] = row.value("amountOfDividends", json(0));
    row["orderTime"] = tbDateTime(order->boughtAt);
    return row;
  }));
}

Answer PartnerService::objectionRecords(Member& member, const ReceivedEnvelope& envelope, std::string& problem) {
  std::optional<Paging> paging = readPaging(envelope.data);
  // As in tradeOrders, a request for the whole list or for counts only is refused.
  if (!paging || paging->whole || paging->pageSize < 1) return paramError(problem, "pageIndex and pageSize are needed");
  std::vector<const Objection*> rows;
  for (const auto& [id, objection] : objections_)
    if (objection.memberId == member.memberId) rows.push_back(&objection);
  // Newest first, with the higher id first among equal times. The tie rule fixes the order
  // completely, so a row does not move between pages from one request to the next.
  std::sort(rows.begin(), rows.end(), [](const Objection* a, const Objection* b) {
    return a->submittedAt != b->submittedAt ? a->submittedAt > b->submittedAt : a->objectionId > b->objectionId;
  });
  return successAnswer(pagedAnswer(rows, *paging, [&](const Objection* objection) {
    json row = objectionJson(*objection);
    auto order = orders_.find(objection->orderId);
    // An objection whose order is no longer found shows the bare order id instead of a number
    // built from the purchase date.
    row["mainOrderNo"] = order == orders_.end() ? std::to_string(objection->orderId)
                                                : tbOrderNo(ChinaTime::of(order->second.boughtAt), order->second.orderId);
    return row;
  }));
}

}  // namespace sim::partner
