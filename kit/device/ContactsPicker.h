#pragma once
// The contacts picker. The application presents it with a completion; a test or the
// terminal front end picks one property of a person (a phone number, an e-mail
// address) or cancels. The completion hears the selection, or nothing for a cancel,
// on the main queue at a later turn of the run loop. The application closes the
// picker itself with dismiss(), which delivers nothing.
#include "kit/device/Presentation.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kit {

struct LabelledValue {
  std::string label{};  // "mobile", "home", "work", ...
  std::string value{};
  bool operator==(const LabelledValue&) const = default;
};

struct Person {
  std::string firstName{};
  std::string lastName{};
  std::string organisation{};
  std::vector<LabelledValue> phones{};
  std::vector<LabelledValue> emails{};
  bool operator==(const Person&) const = default;
};

enum class ContactProperty { Phone, Email };

struct ContactSelection {
  Person person{};
  ContactProperty property = ContactProperty::Phone;
  size_t index = 0;   // which of the person's values of that property
  std::string value{};  // that value, as stored in the contact
};

class ContactsPicker final : public Anchored {
public:
  using Completion = std::function<void(std::optional<ContactSelection>)>;  // nothing: cancelled

  ContactsPicker() = default;
  ContactsPicker(const ContactsPicker&) = delete;
  ContactsPicker& operator=(const ContactsPicker&) = delete;

  // The application's side.
  PresentationId present(Completion completion);
  void dismiss(PresentationId id) { pending_.remove(id); }

  // The driver's side: answers go to the picker on top.
  std::vector<PendingPresentation> pending() const;
  // False when no picker waits, or the person has no value at that index.
  bool choose(const Person& person, ContactProperty property, size_t index = 0);
  bool cancel() { return pending_.answer(*this, std::nullopt); }

private:
  detail::PendingList<int, std::optional<ContactSelection>> pending_;
};

}  // namespace kit
