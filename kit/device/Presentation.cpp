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

void deliverLater(const AliveToken& alive, std::function<void()> call) {
  Runtime::current().mainQueue().async([weak = std::weak_ptr<int>(alive), call = std::move(call)] {
    if (weak.lock()) call();
  });
}

}  // namespace detail
}  // namespace kit
