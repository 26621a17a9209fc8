// The two information forms: their rows, their own checks and what they send and keep.
#include "kit/ui/TextField.h"
#include "tarnwel/auth/TWLUserIndividualRegisterViewController.h"
#include "tarnwel/auth/TWLUserMerchantRegisterViewController.h"
#include "tarnwel/auth/TWLAuthenticationSupport.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/tools/TWLTool.h"

#include <algorithm>

namespace tarnwel {

namespace {

// The placeholder address sent in `email`: the form asks for none.
constexpr const char* kFormEmail = "auth@tarnwel.example";

// Drops only the ASCII space: std::remove moves the kept bytes forward and erase cuts the leftover
// tail. Tabs and full-width spaces stay. The text is taken by value, so the caller's own string is
// untouched.
std::string formWithoutSpaces(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text;
}

// Characters of UTF-8 text (bytes that do not continue a character).
size_t formCharacters(const std::string& text) {
  // A byte of the form 10xxxxxx continues a character, so masking with 0xC0 leaves 0x80 and it is
  // not counted: "营业" is six bytes but counts as 2.
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

// The order of the rows fixes the indices used below: text(0) is the name, text(1) the identity
// number.
TWLUserIndividualRegisterViewController::TWLUserIndividualRegisterViewController()
    : TWLUserAuthenticationFormViewController("登记个人信息",
                                              {{"姓名", "请输入真实姓名"}, {"身份证", "请输入身份证号码"}}, 116,
                                              kTWLAuthenticationTypeIndividual, "登记个人信息失败！") {}

// The merchant keys go out empty, so that both forms send the same eight keys and `userType` tells
// them apart.
Fields TWLUserIndividualRegisterViewController::requestFields() const {
  return {{"realName", text(0)},
          {"certPid", text(1)},
          {"certType", "01"},
          {"email", kFormEmail},
          {"userType", kTWLUserTypeIndividual},
          {"merchantName", ""},
          {"merchantAddres", ""},
          {"businessLicence", ""}};
}

// The name kept is the one in the reply, while the identity number comes from the form's own row.
void TWLUserIndividualRegisterViewController::storeAccepted(const XRURLResponse& reply) {
  auth::storeUserInfoValues({{"customerName", reply.value("realName")},
                 {"realName", reply.value("realName")},
                 {"userType", kTWLUserTypeIndividual},
                 {"certPid", text(1)},
                 {"authenFlag", reply.value("authenFlag")}});
}

// Row order matters here too: checkMore and requestFields read the licence number as text(3) and
// the address as text(4).
TWLUserMerchantRegisterViewController::TWLUserMerchantRegisterViewController()
    : TWLUserAuthenticationFormViewController("登记经营信息",
                                              {{"法人姓名", "请输入真实姓名"},
                                               {"法人身份证", "请输入身份证号码"},
                                               {"商户名称", "请输入商户名称"},
                                               {"营业执照号", "请输入营业执照号"},
                                               {"营业地址", "营业地址（包含省、市、区）"}},
                                              271, kTWLAuthenticationTypeMerchant, "登记经营信息失败！") {}

void TWLUserMerchantRegisterViewController::viewDidLoad() {
  TWLUserAuthenticationFormViewController::viewDidLoad();
  businessAddrTextField()->setReturnKeyKind(kit::ReturnKeyKind::Go);
  businessAddrTextField()->setDelegate(weakAs<kit::TextFieldDelegate>());
}

// Return on the keyboard acts as the form's next step; the keyboard is dismissed first.
bool TWLUserMerchantRegisterViewController::textFieldShouldReturn(kit::TextField& field) {
  field.resignFirstResponder();
  nextStep();
  return true;
}

bool TWLUserMerchantRegisterViewController::checkMore() {
  // Spaces used for grouping do not count: "1234 5678 9012 345" has 15 characters left and passes.
  // requestFields strips the same spaces, so what is sent is what was counted.
  if (formCharacters(formWithoutSpaces(text(3))) != 15) {
    showToast("营业执照号位数应为15！");
    return false;
  }
  // Both bounds are accepted, 8 and 30, counted in characters and not bytes, again without spaces.
  const size_t address = formCharacters(formWithoutSpaces(text(4)));
  if (address < 8 || address > 30) {
    showToast("请输入正确的地址！");
    return false;
  }
  return true;
}

// Only the licence number and the address lose their spaces; the other rows are sent as typed.
Fields TWLUserMerchantRegisterViewController::requestFields() const {
  return {{"realName", text(0)},
          {"certPid", text(1)},
          {"certType", "01"},
          {"email", kFormEmail},
          {"userType", kTWLUserTypeMerchant},
          {"merchantName", text(2)},
          {"merchantAddres", formWithoutSpaces(text(4))},
          {"businessLicence", formWithoutSpaces(text(3))}};
}

void TWLUserMerchantRegisterViewController::storeAccepted(const XRURLResponse& reply) {
  auth::storeUserInfoValues({{"customerName", text(0)},
                 {"realName", text(2)},
                 {"userType", kTWLUserTypeMerchant},
                 {"businessLicence", reply.value("businessLicence")},
                 {"authenFlag", reply.value("authenFlag")}});
}

}  // namespace tarnwel
