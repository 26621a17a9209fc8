#include "stock/standins/JQTabStandIns.h"

#include "kit/core/Defaults.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/Runtime.h"
#include "kit/ui/Label.h"

namespace stock {

void JQStandInTabScreen::viewDidLoad() {
  JQMainViewController::viewDidLoad();
  auto label = kit::Label::make({0, 0, view()->bounds().width(), 30}, title());
  label->setTextAlignment(kit::TextAlignment::Center);
  label->setTextColor(kit::Color::white(0.6));
  label->setCenter({view()->bounds().width() / 2, view()->bounds().height() / 2});
  label->setAutoresizingMask(kit::FlexibleLeftMargin | kit::FlexibleRightMargin | kit::FlexibleTopMargin |
                             kit::FlexibleBottomMargin);
  view()->insertSubview(label, 0);
}

void jqCountSettledOrders(const JQPage& pager) {
  kit::Runtime& runtime = kit::Runtime::current();
  kit::Defaults& defaults = runtime.defaults();
  const int64_t seen = defaults.integer(kJQSettlementCount);
  if (seen >= pager.totalCount) return;
  const int64_t unread = pager.totalCount - seen;
  defaults.setInteger(kJQSettlementUnReadedCount, unread);
  defaults.setBool(kJQSettlementHasUnReaded, true);
  runtime.notifications().post(JQNoti_SettlementChanged, nullptr, {{"unReadCount", unread}});
}

}  // namespace stock
