/*
 * Holds what the account screens share: opening a user page, reading and wording the signed-in
 * user's data, the logout sheet and the choice of a user picture. Values about the user go through
 * userInfoValue, which looks them up afresh on each call, so the authentication page, the display
 * name and the picture's file name follow the information stored at that moment. The two sheets
 * only offer choices here; the work is done by the callbacks given to their buttons.
 */
#include "tarnwel/account/TWLUserPages.h"

#include "tarnwel/account/TWLAddressListViewController.h"
#include "tarnwel/account/TWLUserMesasgeViewController.h"
#include "tarnwel/account/TWLUserPasswordTypeViewController.h"
#include "tarnwel/account/TWLUserSwiperViewController.h"
#include "tarnwel/auth/TWLUserAuthenticationTypeViewController.h"
#include "tarnwel/auth/TWLUserIndividualAuthenticationDetailViewController.h"
#include "tarnwel/auth/TWLUserIndividualRegisterViewController.h"
#include "tarnwel/auth/TWLUserMerchantAuthenticationDetailViewController.h"
#include "tarnwel/auth/TWLUserMerchantRegisterViewController.h"
#include "tarnwel/cards/TWLWithdrawalViewController.h"
#include "tarnwel/payment/TWLTransactionViewController.h"
#include "tarnwel/wealth/TWLMyManageFinancialViewController.h"

#include "kit/core/Json.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/NavigationStack.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/service/TextNumbers.h"
#include "tarnwel/tools/TWLTool.h"

namespace tarnwel {

namespace {

// The flag decides the stage and the user type decides which variant of the screen opens.
// Unapproved users go to the type choice whatever their type; those with a completed profile or
// photos uploading return to registration; any other flag leads to the detail screen, the only one
// given powerFlag. Past the first stage, a type that is neither individual nor merchant opens
// nothing.
void openAuthentication(kit::NavigationStack& stack, const std::string& powerFlag) {
  const std::string flag = userInfoValue("authenFlag");
  const std::string type = userInfoValue("userType");
  const bool individual = type == kTWLUserTypeIndividual, merchant = type == kTWLUserTypeMerchant;
  if (flag == kTWLAuthenticateStatusUnapproved) {
    stack.push(std::make_shared<TWLUserAuthenticationTypeViewController>(), false);
  } else if (flag == kTWLAuthenticateStatusProfileCompleted || flag == kTWLAuthenticateStatusPhotoUploading) {
    if (individual) stack.push(std::make_shared<TWLUserIndividualRegisterViewController>(), true);
    if (merchant) stack.push(std::make_shared<TWLUserMerchantRegisterViewController>(), true);
  } else if (individual) {
    auto detail = std::make_shared<TWLUserIndividualAuthenticationDetailViewController>();
    detail->setPowerFlag(powerFlag);
    stack.push(detail, false);
  } else if (merchant) {
    auto detail = std::make_shared<TWLUserMerchantAuthenticationDetailViewController>();
    detail->setPowerFlag(powerFlag);
    stack.push(detail, false);
  }
}

}  // namespace

// powerFlag matters only for the Authentication page; the other pages ignore it.
void openUserPage(kit::NavigationStack& stack, TWLUserPage page, const std::string& powerFlag) {
  switch (page) {
    case TWLUserPage::Transactions: stack.push(std::make_shared<TWLTransactionViewController>(), false); break;
    case TWLUserPage::Withdrawal: {
      auto withdrawal = std::make_shared<TWLWithdrawalViewController>();
      // The type is set before the push so that the screen has it when it is first shown.
      withdrawal->setWithdrawalType(kTWLWithdrawalTypeNormal);
      stack.push(withdrawal, false);
      break;
    }
    case TWLUserPage::Messages: stack.push(std::make_shared<TWLUserMesasgeViewController>(), false); break;
    case TWLUserPage::PasswordType: stack.push(std::make_shared<TWLUserPasswordTypeViewController>(), false); break;
    case TWLUserPage::Authentication: openAuthentication(stack, powerFlag); break;
    case TWLUserPage::PaymentDevices: stack.push(std::make_shared<TWLUserSwiperViewController>(), false); break;
    case TWLUserPage::Addresses: stack.push(std::make_shared<TWLAddressListViewController>(), true); break;
    case TWLUserPage::MyWealth: stack.push(std::make_shared<TWLMyManageFinancialViewController>(), true); break;
  }
}

// Missing user information and a missing key both give an empty string, so callers can't tell
// either from a value stored empty.
std::string userInfoValue(const char* key) {
  const Dictionary* info = TWLTool::fetchUserInfo();
  if (!info) return {};
  auto it = info->find(key);
  return it == info->end() ? std::string() : it->second;
}

// Without a real name the user is shown as the app's white-label name followed by "用户" (user).
std::string userDisplayName() {
  const std::string realName = userInfoValue("realName");
  return realName.empty() ? TWLTool::whiteLabelText(kTWLIPAppName) + "用户" : realName;
}

kit::AttributedText balanceText(const std::string& fen, const std::string& caption) {
  kit::AttributedText out;
  // The amount is in fen, hundredths of a yuan, so "12345" stands for 123.45 yuan. Text that can't
  // be parsed is shown as a zero balance, with no sign of the failure.
  out.append(formatFenAsYuan(parseFen(fen).value_or(0)) + "\r\n" + caption);
  out.lineSpacing = 3;
  return out;
}

// Gives nullopt both for a refused request, which is told in a toast, and for data that isn't an
// object with a "FLAG", which is not told; callers can't tell the two apart.
std::optional<std::string> readPowerFlag(const XRURLResponse& reply) {
  if (reply.value("respCode") != "0000") {
    showToast(reply.value("respDesc"));
    return std::nullopt;
  }
  auto data = kit::parseJson(reply.value("data"));
  if (!data || !data->is_object() || !data->contains("FLAG")) return std::nullopt;
  const auto& flag = (*data)["FLAG"];
  // A flag sent as a JSON string is returned without quotes and other kinds as their JSON text, so
  // "1" and 1 both give "1", while null gives "null".
  return flag.is_string() ? flag.get<std::string>() : flag.dump();
}

void showLogoutSheet(kit::DialogButtonStyle confirmStyle, std::function<void()> confirmed) {
  auto sheet = kit::ActionSheet::make("安全退出");
  sheet->setTag(1000000);
  sheet->addButton("确定", confirmStyle, std::move(confirmed));
  sheet->addButton("取消", kit::DialogButtonStyle::Cancel);
  sheet->show();
}

// The customer id keeps the pictures of different users apart: id 42 gives "userPicture42.png".
// Saving and loading must both take the name from here.
std::string userPictureFileName() { return "userPicture" + userInfoValue("customerId") + ".png"; }

void TWLUserPictureChooser::changeUserPicture(std::weak_ptr<LumettaDelegate> delegate) {
  auto sheet = kit::ActionSheet::make("选取照片来源");
  sheet->setTag(1000001);
  // The buttons hold the picker's slot and the delegate weakly, so the sheet keeps neither alive;
  // if either is gone when a source is tapped, no picker is made. The new picker is stored in the
  // slot, replacing the previous one, so that it outlives the button's callback.
  std::weak_ptr<std::shared_ptr<Lumetta>> slot = picker_;
  auto pick = [slot, delegate](bool camera) {
    auto picker = slot.lock();
    if (!picker || !delegate.lock()) return;
    *picker = Lumetta::make();
    (*picker)->setDelegate(delegate);
    (*picker)->cropper().cropSize = {300, 300};
    if (camera)
      (*picker)->showCameraImagePicker();
    else
      (*picker)->showGalleryImagePicker();
  };
  sheet->addButton("拍照", kit::DialogButtonStyle::Default, [pick] { pick(true); });
  sheet->addButton("从手机相册选择", kit::DialogButtonStyle::Default, [pick] { pick(false); });
  sheet->addButton("取消", kit::DialogButtonStyle::Cancel);
  sheet->show();
}

// The scaled picture is both saved and returned, so what the caller shows is the same image that
// was handed over for saving. Saving again for the same customer uses the same file name.
kit::Image TWLUserPictureChooser::keepUserPicture(const kit::Image& picture) {
  kit::Image scaled = TWLTool::resizeImage(picture, 200);
  TWLTool::saveImageToTempDirectory(scaled, userPictureFileName());
  return scaled;
}

}  // namespace tarnwel
