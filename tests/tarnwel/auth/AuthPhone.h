#pragma once
// A phone for the authentication screens, end to end on the virtual clock: the
// application with its screens over a plain home, the payment simulator's service in
// this process on the same clock (so its review delay passes with the test's clock),
// and a newly registered user, signed in. It plays the person: signs, types, takes the
// photos (the camera answers with a picture of the slot's colour, the cropper takes
// its centred frame).
#include "../payment/CardPayPhone.h"
#include "kit/device/DeviceServices.h"
#include "kit/ui/Ui.h"
#include "tarnwel/auth/TWLUserIdentificationPhotoUploadViewController.h"

#include <gtest/gtest.h>

namespace tarnwel::testing {

class AuthPhone {
public:
  explicit AuthPhone(const std::string& mobileNo) : app(options()) {
    start();
    registerAndSignIn(mobileNo);
  }
  // A user the simulator already has (the demo user), signed in with the password.
  AuthPhone(const std::string& mobileNo, const std::string& password) : app(options()) {
    start();
    signIn(mobileNo, password);
  }

  void start() {
    app.screens().add<PlainHome>(kTWLScreenHome);
    sim::PaymentSimulatorOptions simulator = sim::PaymentSimulatorOptions::withFastPasswords();
    simulator.keyFolder = testKeys();
    simulator.clock = [] {
      return std::chrono::system_clock::time_point(kit::Runtime::current().now().time_since_epoch());
    };
    std::string error;
    auto service = sim::payment::PaymentService::create(simulator, error);
    EXPECT_TRUE(service) << error;
    transport = std::make_shared<SimulatorTransport>(std::move(service));
    app.app.context->service().setTransport(transport);
    EXPECT_TRUE(app.launch());
  }

  XRURLResponse ask(const std::function<void(TWLInterface&)>& send) {
    ReplyRecorder recorder;
    TWLInterface interface(&recorder);
    send(interface);
    for (int i = 0; i < 20 && recorder.replies.empty(); ++i) app.advance(0.1);
    EXPECT_EQ(recorder.replies.size(), 1u);
    return recorder.replies.empty() ? XRURLResponse{} : recorder.replies.front();
  }

  void registerAndSignIn(const std::string& mobileNo) {
    XRURLResponse code = ask([&](TWLInterface& i) {
      i.fetchMobileMac({{"application", "GetMobileMac"}, {"mobileNo", mobileNo}, {"appType", "UserRegister"},
                        {"token", "0002"}, {"phone", mobileNo}});
    });
    ASSERT_EQ(code.value("respCode"), "0000") << code.value("respDesc");
    const std::string sms = transport->service().smsCode(mobileNo, "UserRegister").value_or("");
    XRURLResponse made = ask([&](TWLInterface& i) {
      i.userRegister({{"application", "UserRegister"}, {"userName", mobileNo}, {"mobileNo", mobileNo},
                      {"password", "abc123"}, {"certType", "01"}, {"mobileMac", sms}, {"token", "0001"},
                      {"phone", mobileNo}, {"encodetype", "userpassword"}, {"referrerMobileNo", ""}});
    });
    ASSERT_EQ(made.value("respCode"), "0000") << made.value("respDesc");
    signIn(mobileNo, "abc123");
  }

  void signIn(const std::string& mobileNo, const std::string& password) {
    XRURLResponse login = ask([&](TWLInterface& i) { i.userLogin(mobileNo, password, mobileNo); });
    ASSERT_EQ(login.value("respCode"), "0000") << login.value("respDesc");
    TWLTool::hasLogin(true);
    TWLTool::userInfo(login.response);
  }

  std::string info(const char* key) const {
    const Dictionary* user = TWLTool::fetchUserInfo();
    auto it = user ? user->find(key) : Dictionary::const_iterator{};
    return user && it != user->end() ? it->second : std::string();
  }

  // Takes the photo of a slot: the sheet's "拍照", the camera (the framed one for slot 3)
  // and the cropper's centred frame.
  void takePhoto(TWLUserIdentificationPhotoUploadViewController& screen, int slot) {
    ASSERT_TRUE(app.driver.tap(*screen.slotButton(slot)));
    app.settle();
    ASSERT_TRUE(app.driver.pressSheetButton("拍照"));
    app.settle();
    auto& device = kit::DeviceServices::current();
    const kit::Image picture = kit::Image::solid({1200, 900}, kit::Color::rgb(40 * slot, 90, 160));
    ASSERT_TRUE(device.imagePicker().supply(picture));
    app.settle();
    ASSERT_TRUE(device.imageCropper().crop());
    app.settle();
  }

  ScreenApp app;
  std::shared_ptr<SimulatorTransport> transport;

private:
  static ScreenAppOptions options() {
    ScreenAppOptions o;
    o.installScreens = false;
    return o;
  }
};

}  // namespace tarnwel::testing
