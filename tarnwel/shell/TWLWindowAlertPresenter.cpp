/*
 * Builds a new kit alert for each call, with one button that has no handler, so the caller is not
 * told when it is closed.
 */
#include "tarnwel/shell/TWLWindowAlertPresenter.h"

#include "kit/ui/Alert.h"
#include "kit/ui/UiContext.h"
#include "kit/ui/Window.h"
#include "tarnwel/service/ServiceContext.h"

namespace tarnwel {

void TWLWindowAlertPresenter::showAlert(const std::string& title, const std::string& message,
                                        const std::string& button) {
  // The existence test comes first, so current() is not reached without a context.
  if (!kit::UiContext::exists() || !kit::UiContext::current().keyWindow()) {
    if (ServiceContext::exists()) ServiceContext::current().log("alert without a window: " + title + " " + message);
    return;
  }
  auto alert = kit::Alert::make(title, message);
  alert->addButton(button, kit::DialogButtonStyle::Cancel);
  alert->show();
}

}  // namespace tarnwel
