/*
 * Serves the screens that show the signed-in user's data and lead to the user's pages. Pages open
 * through the screen registry, except authentication, which has its own entry that decides by the
 * power flag. The texts and the picture's file name are built from the stored user info through
 * userInfoValue. Changing the picture takes two steps: the chooser's sheet starts a picker that
 * reports to the delegate, and keepUserPicture then scales and stores a picture.
 */
#include "tarnwel/screen/TWLUserPages.h"

#include "kit/core/Json.h"
#include "kit/core/JsonValue.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/NavigationStack.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/screen/TWLAuthenticationEntry.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/service/TextNumbers.h"
#include "tarnwel/tools/TWLTool.h"

namespace tarnwel {

// The result of open is ignored, so a page whose role has no screen registered leaves the stack as
// it is. Only Authentication uses powerFlag.
void openUserPage(kit::NavigationStack& stack, TWLUserPage page, const std::string& powerFlag) {
  const TWLScreenRegistry& screens = TWLScreenRegistry::current();
  switch (page) {
    case TWLUserPage::Transactions: screens.open(stack, false, kTWLScreenTransactions); break;
    case TWLUserPage::Withdrawal: screens.open(stack, false, kTWLScreenWithdrawal, kTWLWithdrawalTypeNormal); break;
    case TWLUserPage::Messages: screens.open(stack, false, kTWLScreenUserMessages); break;
    case TWLUserPage::PasswordType: screens.open(stack, false, kTWLScreenPasswordType); break;
    case TWLUserPage::Authentication: openAuthenticationEntry(stack, powerFlag); break;
    case TWLUserPage::PaymentDevices: screens.open(stack, false, kTWLScreenPaymentDevices); break;
    case TWLUserPage::Addresses: screens.open(stack, true, kTWLScreenAddresses); break;
    case TWLUserPage::MyWealth: screens.open(stack, true, kTWLScreenMyWealth); break;
  }
}

// Empty for no stored user info, for a missing key and for an empty value alike; callers can't
// tell these apart.
std::string userInfoValue(const char* key) {
  const Dictionary* info = TWLTool::fetchUserInfo();
  if (!info) return {};
  auto it = info->find(key);
  return it == info->end() ? std::string() : it->second;
}

std::string userDisplayName() {
  const std::string realName = userInfoValue("realName");
  return realName.empty() ? TWLTool::whiteLabelText(kTWLIPAppName) + "用户" : realName;
}

kit::AttributedText balanceText(const std::string& fen, const std::string& caption) {
  kit::AttributedText out;
  // The leading number of the text, as a number reader takes it ("12abc" is 12 fen,
  // "12.5" is 12.5 fen, shown rounded to the fen: 0.13); no number at all is 0.00.
  const DecimalReading reading = readDecimal(fen, 0, ExtraDigits::RoundHalfAway);
  // A number too large to read shows as zero. "12345" gives 123.45 on the first line and the
  // caption on the second.
  out.append(formatFenAsYuan(reading.overflow ? 0 : reading.value) + "\r\n" + caption);
  out.lineSpacing = 3;
  return out;
}

// Two kinds of nothing: nullopt means the service refused and its message was already shown, an
// empty string means success without a readable FLAG.
std::optional<std::string> readPowerFlag(const XRURLResponse& reply) {
  if (reply.value("respCode") != "0000") {
    showToast(reply.value("respDesc"));
    return std::nullopt;
  }
  // The data field is itself JSON text, so it needs its own parse.
  auto data = kit::parseJson(reply.value("data"));
  if (!data || !data->is_object() || !data->contains("FLAG")) return std::string();
  return kit::jsonvalue::anyText(kit::jsonvalue::field(*data, "FLAG"));
}

// `confirmed` runs only from the "确定" button; cancelling calls nothing.
void showLogoutSheet(std::function<void()> confirmed) {
  auto sheet = kit::ActionSheet::make("安全退出");
  sheet->setTag(1000000);
  sheet->addButton("确定", kit::DialogButtonStyle::Default, std::move(confirmed));
  const int cancel = sheet->addButton("取消", kit::DialogButtonStyle::Cancel);
  sheet->setDestructiveButtonIndex(cancel);
  sheet->show();
}

// The customer id keeps users' pictures apart: id 42 gives userPicture42.png.
std::string userPictureFileName() { return "userPicture" + userInfoValue("customerId") + ".png"; }

void TWLUserPictureChooser::changeUserPicture(std::weak_ptr<LumettaDelegate> delegate) {
  auto sheet = kit::ActionSheet::make("选取照片来源");
  sheet->setTag(1000001);
  // Both captures are weak, so an open sheet keeps neither the picker's slot nor the delegate
  // alive; once either is gone, a tap does nothing. The new picker is stored in the slot because
  // it must outlive the button handler, and it replaces the one before.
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

// Returns the scaled copy, so the caller can show the same picture that was saved.
kit::Image TWLUserPictureChooser::keepUserPicture(const kit::Image& picture) {
  kit::Image scaled = TWLTool::resizeImage(picture, 200);
  TWLTool::saveImageToTempDirectory(scaled, userPictureFileName());
  return scaled;
}

}  // namespace tarnwel
