/*
 * Names presentation kinds and gives the device services their one route for delayed callbacks.
 */
#include "kit/device/Presentation.h"

#include "kit/core/Runtime.h"

namespace kit {

const char* toString(PresentationKind kind) {
  switch (kind) {
    case PresentationKind::LocationPermission: return "location permission";
    case PresentationKind::MicrophonePermission: return "microphone permission";
    case PresentationKind::ContactsPicker: return "contacts picker";
    case PresentationKind::ImagePicker: return "image picker";
    case PresentationKind::ImageCropper: return "image cropper";
    case PresentationKind::ShareSheet: return "share sheet";
    case PresentationKind::MailComposer: return "mail composer";
  }
  return "unknown";
}

namespace detail {

void deliverLater(const Anchored& service, std::function<void()> call) {
  // whileAlive() ties the call to the service's lifetime, so a lambda that captures the service's
  // this pointer doesn't run after it is destroyed.
  Runtime::current().mainQueue().async(service.whileAlive(std::move(call)));
}

}  // namespace detail
}  // namespace kit
