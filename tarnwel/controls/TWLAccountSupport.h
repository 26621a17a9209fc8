#pragma once
// What the registration, password-retrieval, password and balance-payment forms share:
// their lines and bands, the purple-or-grey colouring of their main button, the input
// fields' look, the texts they show after a code request, their reply log lines and
// alerts.
#include "kit/gfx/Color.h"
#include "kit/gfx/Geometry.h"
#include "tarnwel/service/XRURLResponse.h"

#include <functional>
#include <memory>
#include <string>

namespace kit {
class Button;
class Label;
class TextField;
class View;
}  // namespace kit

namespace tarnwel {

namespace account {

inline constexpr kit::Color kLineColor = kit::Color::rgb(170, 170, 170);
inline constexpr kit::Color kBandColor = kit::Color::rgb(240, 240, 240);
// The platform's standard grey and blue.
inline constexpr kit::Color kGrey = kit::Color::white(0.5);
inline constexpr kit::Color kBlue = kit::Color::rgb(0, 0, 255);
inline constexpr kit::Color kButtonPurple = kit::Color::rgb(144, 100, 207);
inline constexpr kit::Color kButtonPurplePressed = kit::Color::rgb(131, 88, 193);

// The texts of a code request.
inline constexpr const char* kSendCodeText = "   发送手机验证码";
inline constexpr const char* kCodeFailedPrefix = "发送验证码失败！";
// A code request whose answer was lost: the code may have been sent (and counts for the
// service's spacing of codes), so it is not said to have failed.
inline constexpr const char* kCodeUnknownText = "验证码发送结果未知，如未收到短信，请稍后重新获取";
// A password change or reset whose answer was lost: it may have been made, or still be
// made until the time in "%s" (TWLKeptWrites::untilText).
inline constexpr const char* kPasswordChangeUnknownText =
    "密码修改结果未知，它仍可能在%s前完成；请用新密码重新登录，新密码不能登录时请用原密码";
inline constexpr const char* kPasswordResetUnknownText =
    "密码设置结果未知，它仍可能在%s前完成；请先用新密码登录，不能登录时请重新找回密码";
// The same, told by a refused login once the change or reset can no longer arrive: it
// was made or not, and only the passwords can tell which.
inline constexpr const char* kPasswordChangeMayBeMadeText = "密码修改结果未知；请用新密码重新登录，新密码不能登录时请用原密码";
inline constexpr const char* kPasswordResetMayBeMadeText = "密码设置结果未知；请先用新密码登录，不能登录时请重新找回密码";
// A registration whose answer was lost: the account may have been made, or still be.
inline constexpr const char* kRegistrationUnknownText =
    "注册结果未知，它仍可能在%s前完成；请先用该手机号和新密码登录，不能登录时请重新注册";
// The kept writes (TWLKeptWrites) of a user's password (changed or reset: one item) and
// of a registration (by the number), each under the number's owner.
inline constexpr const char* kPasswordWrites = "password";
inline constexpr const char* kRegistrationWrites = "register";
inline constexpr const char* kInvalidMobileText = "请输入有效的11位手机号！";
inline constexpr const char* kPasswordsDifferText = "两次输入的密码不相同!";

// A line or a band of the forms.
std::shared_ptr<kit::View> makeLine(kit::Rect frame);
std::shared_ptr<kit::View> makeBand(kit::Rect frame);

// The main button: purple (pressed: darker purple) once the required fields hold
// text, grey otherwise. It stays enabled either way: a tap always runs the checks.
void colourMainButton(kit::Button& button, bool filled);

// An input field of the forms: "ArialMT" 17, text vertically centred, a clear left
// spacer of the width that is always shown, a clear button while editing.
std::shared_ptr<kit::TextField> makeInputField(kit::Rect frame, std::string placeholder, double spacerWidth);

// The SMS-code row of a form, `height` high at y across `width`: the code field from x
// to 159.5 (number pad), a vertical line, the tappable blue "发送手机验证码" label and the
// line under the row, added to the panel.
struct CodeRow {
  std::shared_ptr<kit::TextField> field;
  std::shared_ptr<kit::Label> label;
};
CodeRow makeCodeRow(kit::View& panel, double x, double y, double height, double width, std::function<void()> onTap);

// "短信验证码已下发到至<number>，\r\n请注意查收".
std::string codeSentText(const std::string& mobileNo);
// What a code request's answer tells the person: sent to the number, not known (its
// answer lost), or refused (kCodeFailedPrefix and the service's reason).
std::string codeReplyText(const XRURLResponse& reply, const std::string& mobileNo);
// "请输入6到16位密码，密码为数字、字母、特殊符号字符!".
std::string invalidPasswordText();

// Logs "twlNetworkResponse respone" and "<name> dic:<the reply>".
void logReply(const std::string& name, const XRURLResponse& reply);
// An alert with one button and no callback, through the application's presenter.
void showAlert(const std::string& title, const std::string& message, const std::string& button = "确定");
// Shows a toast over the key window.
void showToast(const std::string& text);

}  // namespace account
}  // namespace tarnwel
