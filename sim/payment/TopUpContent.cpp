// The help pages of the top-ups, the gift cards, the game points, face-to-face
// collection and the service's introduction: one page per help-page id the screens open.
#include "sim/payment/PaymentStore.h"

namespace sim::payment {

namespace {
// Fills help_pages with the fixed texts of the top-up, gift-card, game-point, collection and
// introduction pages, each under the id by which it is looked up. The whole set is one INSERT run
// by a single store method, so the table must exist beforehand. Rows that would break a uniqueness
// rule of the table are skipped while the others still go in; a page already stored under such a
// rule therefore keeps its text, and editing a body here does not change it.
constexpr const char* kTopUpHelpPages = R"sql(
INSERT OR IGNORE INTO help_pages(param_id, title, body) VALUES
  ('shopcardcharge.info', '购物卡充值说明', '选择购物卡类型和充值金额，输入卡号后刷卡或用账户余额支付；每笔收取1%手续费，充值成功后即时到账。'),
  ('alipayCharge.info', '支付宝充值说明', '输入支付宝账号和充值金额，支付成功后一般在10分钟内到账；账号须已实名认证。'),
  ('refuel.info', '加油卡充值说明', '输入加油卡卡号并选择面值，支付成功后卡内余额须到加油站圈存后方可使用。'),
  ('MobileRecharge.info', '手机充值说明', '输入手机号码并选择充值金额，支付成功后话费一般在10分钟内到账，高峰期可能延迟。'),
  ('flowCharge.info', '流量充值说明', '输入手机号码并选择流量包，支付成功后流量当月有效，以运营商短信通知为准。'),
  ('QcoinRecharge.info', 'Q币充值说明', '输入QQ号码并选择充值金额，支付成功后Q币即时到账。'),
  ('gameacountcharge.info', '游戏充值说明', '选择游戏并输入游戏账号和充值金额，支付成功后游戏币即时到账，请核对账号后再支付。'),
  ('JdCharge.info', '京东卡说明', '选择京东卡面值，刷卡支付成功后卡密以短信发送到本机号码，请妥善保管。'),
  ('yhdCharge.info', '1号店礼品卡说明', '选择礼品卡面值，刷卡支付成功后卡密以短信发送到本机号码。'),
  ('suningCharge.info', '苏宁易购卡说明', '选择易购卡面值，刷卡支付成功后卡密以短信发送到本机号码。'),
  ('amazonCharge.info', '亚马逊礼品卡说明', '选择礼品卡面值，刷卡支付成功后卡密以短信发送到本机号码。'),
  ('wanmei.info', '完美点券说明', '输入完美账号并选择点券面值，刷卡支付成功后点券即时到账。'),
  ('shiji.info', '世纪天成点数说明', '输入世纪天成账号并选择点数面值，刷卡支付成功后点数即时到账。'),
  ('shengda.info', '盛大点券说明', '输入盛大账号并选择点券面值，刷卡支付成功后点券即时到账。'),
  ('guangyu.info', '光宇币说明', '输入光宇账号并选择面值，刷卡支付成功后光宇币即时到账。'),
  ('boke.info', '波克币说明', '输入波克城市账号并选择面值，刷卡支付成功后波克币即时到账。'),
  ('shouKuan.info', '当面收款说明', '选择收款类型和商户，输入金额后由付款人刷卡并签名；每笔收取0.5%手续费，款项计入您的账户余额。'),
  ('korvessaIndex.info', '服务介绍', '本应用提供刷卡支付、账户余额、充值缴费、信用卡还款、转账汇款、红包、理财和彩票等服务。');
)sql";
}  // namespace

// Returns the result of the one statement; skipped rows do not count as a failure.
bool PaymentStore::createTopUpHelpPages() {
  return execAtomically(kTopUpHelpPages);
}

}  // namespace sim::payment
