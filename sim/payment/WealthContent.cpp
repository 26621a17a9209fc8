// The help pages of the wealth products: the investment notice and its six agreements.
#include "sim/payment/PaymentStore.h"

namespace sim::payment {

namespace {
constexpr const char* kWealthHelpPages = R"sql(
INSERT OR IGNORE INTO help_pages(param_id, title, body) VALUES
  ('confirmationInvestment.info', '用户须知', '投资金额不低于产品起投金额，不超过可投额度；投资次日起息，到期当日本金和收益回到账户余额。'),
  ('confirmation.info', '确认函', '投资人确认已阅读并同意本产品的全部协议，自愿以本人名义投资。'),
  ('buyback.info', '回购通知', '产品到期时由融资方按约定回购，本金和收益于到期日回到投资人账户余额。'),
  ('advisoryServices.info', '投资人咨询服务协议', '平台为投资人提供产品信息咨询服务，不承诺保本保收益以外的任何回报。'),
  ('customerPrompt.info', '客户提示', '理财非存款，产品有风险，投资须谨慎。'),
  ('loanContract.info', '债券转让及服务协议', '投资人受让融资方的债权，享有到期收回本金和约定收益的权利。'),
  ('guaranteeContract.info', '风险揭示书', '本产品可能面临信用风险、流动性风险等，请投资人充分了解后再做决定。');
)sql";
}  // namespace

bool PaymentStore::createWealthContent() {
  return execAtomically(kWealthHelpPages);
}

}  // namespace sim::payment
