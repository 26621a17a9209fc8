#pragma once
// A phone number taken from the contacts: presents the contacts picker and hands the
// number of the phone entry the user chooses, cleaned of brackets, blanks, hyphens and
// the "+86" and "17951" prefixes, to the caller. Choosing anything else, or cancelling,
// only closes the picker. One picker at a time: a new presentation replaces the last.
#include "kit/device/Presentation.h"

#include <functional>
#include <memory>
#include <string>

namespace tarnwel {

class TWLContactsIntake final {
public:
  TWLContactsIntake() = default;
  TWLContactsIntake(const TWLContactsIntake&) = delete;
  TWLContactsIntake& operator=(const TWLContactsIntake&) = delete;

  // Nothing without the device's services.
  void present(std::function<void(const std::string& number)> onNumber);

private:
  // Shared with the picker's completion, which may run after the owner has gone.
  std::shared_ptr<kit::PresentationId> presentation_ = std::make_shared<kit::PresentationId>(0);
};

}  // namespace tarnwel
