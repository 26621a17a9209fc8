/*
 * Takes the user from a tap on the stock entry to the stock module. whetherCertification sends the
 * question, and the owning screen passes the answer to handleCertification, which picks one of
 * three ways on by the flag in the reply. Only the "3" way reaches showPXHVPageWithToken, which
 * configures the module asynchronously and presents it from the callback. The entry keeps the
 * module's wait view between these steps. Callbacks hold the screen weakly and lock it before they
 * touch the entry, because the entry belongs to that screen.
 */
#include "tarnwel/main/TWLPartnerStockEntry.h"

#include "kit/core/Runtime.h"
#include "kit/ui/Ui.h"
#include "stock/facade/JQSdkFacade.h"
#include "stock/foundation/JQContext.h"
#include "stock/views/JQWaitView.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/main/TWLHomeServerData.h"
#include "tarnwel/screen/TWLInterfaceViewController.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/service/ServiceContext.h"

namespace tarnwel {

namespace {

// Pushes a new screen of the role over the screen.
void open(TWLInterfaceViewController& screen, TWLScreenRole<> role, bool animated) {
  if (auto stack = screen.navigationStack()) TWLScreenRegistry::current().open(*stack, animated, role);
}

}  // namespace

void TWLPartnerStockEntry::whetherCertification(TWLInterfaceViewController& screen) {
  screen.showWaitView();
  screen.interface().whetherCertification();
}

// A reply without data, or with a flag other than "1", "2" or "3", ends here with nothing opened
// and no message.
void TWLPartnerStockEntry::handleCertification(TWLInterfaceViewController& screen, const XRURLResponse& reply) {
  if (screen.respCode() != "0000") {
    showToast(screen.respDesc());
    return;
  }
  auto data = home::replyData(reply);
  if (!data) return;
  const nlohmann::json bean = home::objectMember(*data, "resultBean");
  const std::string flag = home::text(bean, "certificationFlag");
  if (flag == "1") {
    alertViewCreate(screen, "抱歉，您尚未实名认证，请认证后再操作。", "去认证", alertTag_);
  } else if (flag == "2") {
    open(screen, kTWLScreenPartnerStockStart, true);
  } else if (flag == "3") {
    // The token and member id come from the same resultBean as the flag, so the module is
    // configured with the pair of this one reply.
    showPXHVPageWithToken(screen, home::text(bean, "token"), memberIdOf(home::text(bean, "memberId")));
  }
}

int TWLPartnerStockEntry::memberIdOf(const std::string& text) { return home::leadingInteger(text); }

void TWLPartnerStockEntry::alertViewCreate(TWLInterfaceViewController& screen, const std::string& title,
                                           const std::string& doString, int tag) {
  auto alert = kit::Alert::make(title, "");
  alert->addButton("算了，下次在说");
  std::weak_ptr<TWLInterfaceViewController> weak = screen.weakAs<TWLInterfaceViewController>();
  // The weak pointer keeps the alert from prolonging the screen's life; once the screen has gone,
  // the button opens nothing.
  alert->addButton(doString, kit::DialogButtonStyle::Default, [weak] {
    if (auto owner = weak.lock()) open(*owner, kTWLScreenAuthenticationType, false);
  });
  home::forEachLabel(*alert, [&alert](kit::Label& label) {
    if (label.text() != alert->message()) return;
    label.setFont(kit::Font::named("ArialMT", 14));
    label.setTextAlignment(kit::TextAlignment::Left);
  });
  alert->setTag(tag);
  // The entry lives as long as its screen.
  alert->onDismiss = [weak, this](int) {
    if (weak.lock() && onAlertDismissed) onAlertDismissed();
  };
  alert->show();
}

// Resetting the pointer makes a repeated call harmless, so every path can call this without asking
// whether a wait view is up.
void TWLPartnerStockEntry::closeWait() {
  if (wait_) wait_->close();
  wait_.reset();
}

void TWLPartnerStockEntry::showPXHVPageWithToken(TWLInterfaceViewController& screen, const std::string& token,
                                                 int memberId) {
  // A wait view left from an earlier call must go first, since the assignment below would drop the
  // only pointer kept here to it.
  closeWait();
  // Without a window there is no wait view, but the configuration still runs.
  if (auto window = screen.view()->window()) wait_ = stock::JQWaitView::showInView(*window, true);
  if (!stock::JQContext::exists() || !stock::JQSdkFacade::exists()) {
    ServiceContext::current().log("the stock module is not available");
    closeWait();
    return;
  }
  std::weak_ptr<TWLInterfaceViewController> weak = screen.weakAs<TWLInterfaceViewController>();
  // The short form: the module keeps the exchange's real trading hours.
  stock::JQSdkFacade::sharedInstance().configSdkWithMemberId(
      memberId, token, [] { ServiceContext::current().log("正在配置SDK"); },
      // The module answers on a queue of its own; the screen is touched on the main one.
      [weak, this](bool succeeded, const std::string& code, const std::string& message) {
        // The code and message arrive as references, so they are copied into the task, which may
        // run after the module's callback has returned.
        kit::dispatchToMain([weak, this, succeeded, code, message] {
          // The lock comes before any use of the entry's members, and the owner then keeps the
          // screen alive to the end of the task.
          auto owner = weak.lock();
          if (!owner) return;
          ServiceContext::current().log("配置完成,succeeded=" + std::to_string(succeeded ? 1 : 0) + ", code=" + code +
                                    ", message=" + message);
          closeWait();
          // A refusal is told by the module's own failure toast, which every failed answer
          // of the module passes through; the host adds nothing.
          if (succeeded && stock::JQSdkFacade::exists())
            stock::JQSdkFacade::sharedInstance().presentInViewController(owner, true);
        });
      });
}

}  // namespace tarnwel
