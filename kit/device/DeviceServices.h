#pragma once
// All the device's services in one object, reached by DeviceServices::current() the
// way the Runtime is. The application (or a test) creates one after its Runtime and
// ends it before; exactly one exists at a time, so nothing survives from one test to
// the next. Main thread only.
#include "kit/device/Analytics.h"
#include "kit/device/ApplicationFlags.h"
#include "kit/device/BackgroundTasks.h"
#include "kit/device/ContactsPicker.h"
#include "kit/device/DeviceInfo.h"
#include "kit/device/ImagePicker.h"
#include "kit/device/Location.h"
#include "kit/device/MailComposer.h"
#include "kit/device/MicrophonePermission.h"
#include "kit/device/PhotoAlbum.h"
#include "kit/device/Presentation.h"
#include "kit/device/ShareSheet.h"
#include "kit/device/Torch.h"
#include "kit/device/UrlOpener.h"

#include <vector>

namespace kit {

class DeviceServices final {
public:
  // Needs a Runtime, which must outlive this object.
  DeviceServices();
  ~DeviceServices();
  DeviceServices(const DeviceServices&) = delete;
  DeviceServices& operator=(const DeviceServices&) = delete;

  static DeviceServices& current();
  static bool exists();

  LocationService& location() { return location_; }
  MicrophonePermission& microphone() { return microphone_; }
  ContactsPicker& contactsPicker() { return contactsPicker_; }
  ImagePicker& imagePicker() { return imagePicker_; }
  ImageCropper& imageCropper() { return imageCropper_; }
  Torch& torch() { return torch_; }
  PhotoAlbum& photoAlbum() { return photoAlbum_; }
  ShareSheet& shareSheet() { return shareSheet_; }
  MailComposer& mailComposer() { return mailComposer_; }
  UrlOpener& urlOpener() { return urlOpener_; }
  Analytics& analytics() { return analytics_; }
  DeviceInfo& info() { return info_; }
  BackgroundTasks& backgroundTasks() { return backgroundTasks_; }
  ApplicationFlags& flags() { return flags_; }

  // Everything presented and waiting for an answer, service by service, oldest first.
  std::vector<PendingPresentation> pending() const;

private:
  LocationService location_;
  MicrophonePermission microphone_;
  ContactsPicker contactsPicker_;
  ImagePicker imagePicker_;
  ImageCropper imageCropper_;
  Torch torch_;
  PhotoAlbum photoAlbum_;
  ShareSheet shareSheet_;
  MailComposer mailComposer_;
  UrlOpener urlOpener_;
  Analytics analytics_;
  DeviceInfo info_;
  BackgroundTasks backgroundTasks_;
  ApplicationFlags flags_;
};

// The application's switches on the system around it, set when the device's services
// exist; without them (a screen tested on its own) nothing changes.
inline void setNetworkActivityVisible(bool visible) {
  if (DeviceServices::exists()) DeviceServices::current().flags().setNetworkActivityVisible(visible);
}
inline void setKeyboardManagerEnabled(bool enabled) {
  if (DeviceServices::exists()) DeviceServices::current().flags().setKeyboardManagerEnabled(enabled);
}
inline void setKeyboardToolbarEnabled(bool enabled) {
  if (DeviceServices::exists()) DeviceServices::current().flags().setKeyboardToolbarEnabled(enabled);
}

}  // namespace kit
