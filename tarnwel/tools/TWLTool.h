#pragma once
// Process-wide helpers of the application, as class methods over the application
// context (so each context starts fresh): the signed-in flag and user information,
// the menu tables, validators and formatters of what users type and servers send,
// the small files kept in the temporary folder, the one-time guide flags, help pages,
// the white-label settings, trace numbers, dialling and the "coming soon" notice.
// Main thread only.
#include "kit/gfx/Image.h"
#include "tarnwel/service/Fields.h"
#include "tarnwel/tools/TWLMenuTables.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwel {

inline constexpr const char* kTWLUserTypeIndividual = "00";
inline constexpr const char* kTWLUserTypeMerchant = "01";
inline constexpr const char* kTWLUserTypePublic = "02";
inline constexpr const char* kTWLUserTypeOther = "03";

inline constexpr const char* kTWLAuthenticateStatusUnapproved = "0";
inline constexpr const char* kTWLAuthenticateStatusProfileCompleted = "1";
inline constexpr const char* kTWLAuthenticateStatusUnderReview = "2";
inline constexpr const char* kTWLAuthenticateStatusApproved = "3";
inline constexpr const char* kTWLAuthenticateStatusFailed = "4";
inline constexpr const char* kTWLAuthenticateStatusPhotoUploading = "5";

inline constexpr int kTWLMinPasswordLength = 6;
inline constexpr int kTWLMaxPasswordLength = 16;

// Files in the temporary folder.
inline constexpr const char* kTWLMobileFile = "mobileHistory.plist";

// User-defaults keys.
inline constexpr const char* kTWLHelpInfoList = "kTWLHelpInfoList";
inline constexpr const char* kTWLServicePhone = "kTWLServicePhone";

// Guide-overlay names; the flag's key is the name followed by the user's mobile number.
inline constexpr const char* kTWLProductGuideMap = "ProductGuide";
inline constexpr const char* kTWLCardSwipingGuideMap = "CardSwipingGuide";
inline constexpr const char* kTWLAutoCardBindGuideMap = "AutoCardBindGuide";
inline constexpr const char* kTWLWithdrawalGuideMap = "WithdrawalGuide";
inline constexpr const char* kTWLTransferGuideMap = "TransferCardGuide";
inline constexpr const char* kTWLCreditCardGuideMap = "CreditCardGuide";

// Bank-card types.
inline constexpr const char* kTWLBankCardTypeWithDrawal = "01";
inline constexpr const char* kTWLBankCardTypeTransfer = "02";
inline constexpr const char* kTWLBankCardTypeCreditCard = "04";
// The flagInfo of the card bound as automatic-settlement account.
inline constexpr const char* kTWLBankCardBound = "01";
// Modes of the account-add steps: bind a withdrawal account, or hand a payee account on.
inline constexpr const char* kTWLAccountTypeWithdrawal = "0";
inline constexpr const char* kTWLAccountTypeTransfer = "1";

// Keys of the white-label settings (the bundle resource "OEM.plist").
inline constexpr const char* kTWLIPAppName = "kTWLIPAppName";
inline constexpr const char* kTWLWebsite = "kTWLWebsite";
inline constexpr const char* kTWLEnglish = "kTWLEnglish";
inline constexpr const char* kTWLDefaultServicePhone = "kTWLDefaultServicePhone";
inline constexpr const char* kTWLEmail = "kTWLEmail";

class TWLTool final {
public:
  // The one instance of the tool, made on first call under a lock; everything else is
  // used through the class's static functions.
  static TWLTool& sharedClient();

  // ---- Login state and user information (memory only).
  static bool hasLogin();
  static void hasLogin(bool signedIn);
  // The stored user information itself (changes made through it are seen by every
  // later reader), or nullptr after a sign-out. Empty before the first login.
  static Dictionary* fetchUserInfo();
  // Replaces the user information; none clears it (a sign-out, a login being sent).
  static void userInfo(std::optional<Dictionary> info);
  static bool firstStart();
  static void firstStart(bool value);
  // "个人经营者", "商户企业", "公共" or "其他" for the user type "00" to "03"; "" otherwise.
  static std::string fetchUserTypeName();
  // The current authentication step's text (`tagDesc`), "" when absent.
  static std::string fetchCurrentAuthenStepName();

  // ---- Menu tables. Built on first use: the home menu from the menu file when it
  // holds a well-formed list, else from the built-in items. The lists returned are the
  // stored ones.
  static const std::vector<TWLHomeMenuItem>& fetchMenuListSelected();
  static const std::vector<TWLHomeMenuItem>& fetchMenuListUnSelected();
  // Puts the item on the home grid just before "更 多" (or moves it there) and saves.
  static void addMenuListSelected(int tag);
  // Takes the item off the home grid and saves; the fixed items (collect, services,
  // farm shop, more) stay.
  static void removeMenuListSelected(int tag);
  // Rebuilds the selected (renumbered from "0", "更 多" last) and unselected lists.
  static void refreshMenuList();
  // The selected items sorted by their order.
  static std::vector<TWLHomeMenuItem> fetchMenuListSelectedBySort();
  // Reads the menu file into the home menu; false (logged, the list left empty) when
  // it is missing, unreadable or malformed.
  static bool fetchMenuListFromFile();
  // Writes the home menu to the menu file atomically; false when it could not.
  static bool saveMenuListToFile();
  static const std::vector<TWLMenuEntry>& fetchUserMenuList();
  static const std::vector<TWLBottomMenuEntry>& fetchBottomMenuList();
  static const std::vector<TWLMenuEntry>& fetchServiceMenuList();
  static const std::vector<TWLCardReaderType>& fetchCardReaderTypeList();
  static const std::vector<TWLHomeMenuItem>& fetchMenuList();
  static void menuList(std::vector<TWLHomeMenuItem> items);
  // Plain setters of the two derived lists; the next refreshMenuList rebuilds both from
  // the home menu.
  static void menuListSelected(std::vector<TWLHomeMenuItem> items);
  static void menuListUnSelected(std::vector<TWLHomeMenuItem> items);
  static size_t fetchCountListSelected();

  // ---- Validators.
  // Eleven ASCII digits, the first "1".
  static bool isValidateMobile(std::string_view text);
  // Seventeen ASCII digits and a digit or "x"/"X" (no check digit is verified).
  static bool isValidateIdentityCard(std::string_view text);
  // Six to sixteen characters, each an ASCII letter, a digit or one of `~!@#$%^&*_[]<>,
  static bool isValidatePassword(std::string_view text);
  // A personal name of 2 to 16 UTF-16 units: Chinese characters (U+4E00 to U+9FA5)
  // only, or any text that holds the middle dot "·" of a transliterated foreign name
  // (the other characters of such a name are not checked: "ab·cd" passes).
  static bool isValidateUserName(std::string_view text);
  // True when the regular expression (ECMAScript syntax, with look-ahead and \d as the
  // callers' patterns use them) is found anywhere in the text, ignoring case unless
  // `caseSensitive`; a pattern that does not compile counts as found.
  static bool validateString(std::string_view text, const std::string& pattern, bool caseSensitive);
  // 0 weak, 1 medium, 2 strong, by how many of letters, digits and the signs
  // "!@#$%&_" occur: one rates 0, two rate 1, three rate 2; none at all (a text of
  // other signs only) rates 2, and the empty text 0.
  static int checkPasswordStrength(std::string_view text);

  // ---- Formatters.
  // Fen text as yuan with grouping and two decimals ("12345" gives "123.45"); the
  // text's leading number is read, none reads as 0. A negative amount keeps its sign
  // ("-50" gives "-0.50"): taking the whole yuan apart from the sign would show minus
  // half a yuan as "0.50", an amount of the wrong sign (a refund shown as a charge).
  static std::string stringFenToYuanFormater(std::string_view fen);
  // Yuan text in the same form ("1234.5" gives "1,234.50").
  static std::string stringRangeFormater(std::string_view yuan);
  // Typed yuan (with or without "￥") to fen, exactly: the text's leading number, extra
  // decimals cut off, the sign kept; text without a number gives 0. For a checked
  // reading of the whole text use parseYuanToFen (TextNumbers.h).
  static int64_t convertMoney(std::string_view yuan);
  // "****" in place of characters 4 to 7 of a text longer than 7 characters. The masks
  // count whole characters (one outside the basic plane is one) and always mask.
  static std::string fetchFormattedMobileNo(std::string_view mobile);
  // The first character replaced by "*".
  static std::string fetchFormattedUserName(std::string_view name);
  // The 7th to the 5th-last characters replaced by "*" when the text has 11 or more.
  static std::string fetchFormattedCardNo(std::string_view cardNo);
  // The first character and "**" for a name of two characters or more.
  static std::optional<std::string> nameStringPassword(std::string_view name);
  // A number from the address book as bare digits: brackets, blanks, dashes and
  // no-break spaces removed, then a leading "+86" and a leading "17951".
  static std::string stringByReplaceMobilePhone(std::string_view phone);
  // "yyyyMMdd" as "yyyy-MM-dd" (anything after the eighth character stays at the end);
  // a shorter text comes back unchanged.
  static std::string switchDate(std::string_view date);
  // "common_bank_<code>" for the banks with an icon, else "common_bank_default".
  static std::string fetchBankIconName(std::string_view code);
  // The bank's short name for its code; "" for an unknown code.
  static std::string fetchBankAbbreviationName(std::string_view code);
  static std::string fetchUserVipLevel(int level);
  // The number in a number-format pattern such as "#,##0.00" or "0.0%": "0" a digit
  // always shown, "#" one shown only when needed, "," the grouping (its distance from
  // the end of the integer part), "." the decimal point; text around them stays as it
  // is, and a "%" among it shows the number as hundredths. Rounds half to even. A
  // negative number takes "-" before the pattern's text.
  static std::string decimalwithFormat(std::string_view format, float value);

  // ---- Files in the temporary folder.
  // The mobile numbers last used to log in, most recent first; empty when none were
  // kept or the file cannot be read (logged).
  static std::vector<std::string> fetchMobileHistory();
  static bool saveMobileHistory(const std::vector<std::string>& numbers);
  // JPEG at quality 0.4 under the file name; refused (false) for a name that is empty
  // or reaches out of the folder.
  static bool saveImageToTempDirectory(const kit::Image& image, std::string_view fileName);
  static std::optional<kit::Image> getImageFromTempDirectory(std::string_view fileName);
  // Scales the image so its shorter side is at most the width (300 for a negative
  // width); a smaller image stays as it is.
  static kit::Image resizeImage(const kit::Image& image, double width);
  // UTF-8 text files in the folder "app" of the temporary folder; "" when unreadable.
  static std::string fetchContentFromFile(std::string_view fileName);
  static bool writeTextFile(std::string_view text, std::string_view fileName);
  // The file's path in the documents folder.
  static std::string dataFilePath(std::string_view fileName);

  // ---- Guide-overlay flags of the signed-in user.
  static bool fetchProductGuideMapShown();
  static void saveProductGuideMapShown(bool shown);
  static bool fetchCardSwipingGuideMapShown();
  static void saveCardSwipingGuideMapShown(bool shown);
  static bool fetchAutoCardBindGuideMapShown();
  static void saveAutoCardBindGuideMapShown(bool shown);
  static bool fetchBankCardBindGuideMapShownWithType(std::string_view cardType);
  static void saveBankCardBindGuideMapShownWithType(std::string_view cardType, bool shown);

  // ---- Help pages, white-label settings, trace numbers.
  // The address of the help page, when the server sent one for the id.
  static std::optional<std::string> fetchUserInstruction(std::string_view id);
  // The white-label settings, read afresh at each call; nothing when missing.
  static std::optional<nlohmann::json> dicPlist();
  // One white-label text; "" when absent.
  static std::string whiteLabelText(const char* key);
  // The next trace number, from the counter shared with the request envelope.
  static std::string getTransLogNo();

  // ---- Telephone and notices.
  // Dials the stored service number; nothing without one.
  static bool callHotLine();
  // Hands "tel:<number>" to the system; nothing for an empty number.
  static bool sendCall(std::string_view number);
  // Covers the key window with the "coming soon" picture for one second.
  static void showTipDevelopingView();

  // ---- The shop's reload flags.
  static bool productListChanged();
  static void saveProductListChanged(bool changed);
  static bool productEditListChanged();
  static void saveProductEditListChanged(bool changed);

private:
  TWLTool() = default;
};

}  // namespace tarnwel
