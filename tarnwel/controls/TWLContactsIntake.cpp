/*
 * Presents the contacts picker and remembers it by an id that its completion shares, so that
 * either a new call or the completion can close it.
 */
#include "tarnwel/controls/TWLContactsIntake.h"

#include "kit/device/DeviceServices.h"
#include "tarnwel/tools/TWLTool.h"

#include <utility>

namespace tarnwel {

void TWLContactsIntake::present(std::function<void(const std::string& number)> onNumber) {
  if (!kit::DeviceServices::exists()) return;
  kit::ContactsPicker& picker = kit::DeviceServices::current().contactsPicker();
  // Closes a picker still up from an earlier call; the id is 0 when there is none.
  picker.dismiss(*presentation_);
  auto presentation = presentation_;
  *presentation_ = picker.present(
      [presentation, onNumber = std::move(onNumber)](std::optional<kit::ContactSelection> selection) {
        // Zeroed as it is read, so a later call does not dismiss this presentation again.
        const kit::PresentationId id = std::exchange(*presentation, 0);
        if (kit::DeviceServices::exists()) kit::DeviceServices::current().contactsPicker().dismiss(id);
        if (selection && selection->property == kit::ContactProperty::Phone)
          onNumber(TWLTool::stringByReplaceMobilePhone(selection->value));
      });
}

}  // namespace tarnwel
