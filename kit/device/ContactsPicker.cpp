/*
 * Queues contact pickers and turns the driver's choice into the selection a completion receives. A
 * choice refused for its index returns before pending_ is answered, so the picker keeps waiting.
 */
#include "kit/device/ContactsPicker.h"

#include "kit/core/Log.h"

namespace kit {

PresentationId ContactsPicker::present(Completion completion) { return pending_.add(0, std::move(completion)); }

std::vector<PendingPresentation> ContactsPicker::pending() const {
  std::vector<PendingPresentation> out;
  for (auto& e : pending_.entries()) out.push_back({PresentationKind::ContactsPicker, e.id, "choose a contact"});
  return out;
}

bool ContactsPicker::choose(const Person& person, ContactProperty property, size_t index) {
  if (pending_.empty()) return false;
  const auto& values = property == ContactProperty::Phone ? person.phones : person.emails;
  // Indexes count from zero within the chosen property: with two phones, index 2 is refused.
  if (index >= values.size()) {
    logError("contacts", "the person has no value at the chosen index");
    return false;
  }
  return pending_.answer(*this, ContactSelection{person, property, index, values[index].value});
}

}  // namespace kit
