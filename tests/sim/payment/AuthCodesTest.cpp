// Real-name authentication at the simulated payment service: the agreement signature,
// the information form's checks, the identity photos by user type and slot, and the
// review decided on the service's clock.
#include "tests/sim/payment/SimulatorFixture.h"

#include "sim/payment/MoneyRules.h"

#include <cctype>

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

namespace testenv {
namespace {

// Encodes with no line breaks. The buffer is sized first: every three bytes, rounded up, become
// four characters, so the 46 bytes of jpegBytes give 4 * (48 / 3) = 64, and empty input gives an
// empty string. EVP_EncodeBlock also writes a closing NUL, which lands on the string's own
// terminator, and its return value leaves that NUL out.
std::string base64(const std::string& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

// Bytes the service takes for a JPEG: the start and end markers around some data.
std::string jpegBytes(char fill) { return std::string("\xFF\xD8\xFF\xE0", 4) + std::string(40, fill) + "\xFF\xD9"; }
// Returns the same 38 bytes on each call, so a digest taken from one call matches the picture made
// by another.
std::string pngBytes() { return std::string("\x89PNG\r\n\x1A\n", 8) + std::string(30, 'p'); }

// The helpers hand back the raw reply instead of judging it, so one helper serves both accepted
// and refused requests. CreditCardCodesTest derives from this class to reuse them.
class AuthCodesTest : public SimulatorFixture {
protected:
  // A new user, signed in; not authenticated yet.
  Reply newUser(const std::string& mobile) {
    Reply login = registerUser(mobile);
    // EXPECT and not ASSERT here and in the other value-returning helpers: a GoogleTest ASSERT
    // returns without a value, so it compiles only in a void function.
    EXPECT_EQ(login["authenFlag"], "0");
    return login;
  }
  // The digest is a separate argument so that a test can pair a good picture with a wrong digest,
  // or other bytes with their right one. IDSIGN stands where an order number would, and the reply
  // echoes it.
  Reply signAgreement(const Reply& user, const std::string& png, const std::string& md5) {
    Request r = asUser(user, "UserSignatureUpload");
    r.field("longitude", "0").field("latitude", "0").field("merchantId", "0").field("orderId", "IDSIGN");
    r.field("signPicAscii", sim::payment::hexUpper(png)).field("picSign", md5);
    return send(r);
  }
  // The three merchant fields are sent even when empty, as they are for type 00. Type 01 needs all
  // of them filled.
  Reply updateInfo(const Reply& user, const std::string& type, const std::string& name, const std::string& pid,
                   const std::string& merchant = "", const std::string& address = "",
                   const std::string& licence = "") {
    Request r = asUser(user, "UserUpdateInfo");
    r.field("realName", name).field("certPid", pid).field("certType", "01").field("email", "auth@tarnwel.example");
    r.field("userType", type).field("merchantName", merchant).field("merchantAddres", address);
    r.field("businessLicence", licence);
    return send(r);
  }
  // Without md5 the digest is computed from the bytes sent, so a refusal then comes from something
  // else in the request. A given md5 goes out untouched.
  Reply picture(const Reply& user, const std::string& code, const std::string& slot, const std::string& jpeg,
                std::optional<std::string> md5 = std::nullopt) {
    Request r = asUser(user, code);
    r.field("img", base64(jpeg)).field("imgApplyType", slot).field("imgSign", md5.value_or(md5Upper(jpeg)));
    return send(r);
  }
  // The data field is JSON held as text inside the reply, hence the second parse. Each call asks
  // the service again, so a change made by advancing the clock shows only in a bean fetched
  // afterwards.
  nlohmann::json resultBean(const Reply& user) {
    Reply info = send(asUser(user, "UserInfoQuery"));
    EXPECT_EQ(info["respCode"], "0000");
    return nlohmann::json::parse(info["data"])["resultBean"];
  }
};

// Follows authenFlag through 0 (new), 1 (form accepted), 5 (some photos), 2 (under review) and 3
// (approved). The steps build on one user, so their order matters.
TEST_F(AuthCodesTest, IndividualIsApprovedAfterTheReviewDelay) {
  Reply user = newUser("13911112222");
  // Seventeen digits and an X, which is accepted in the last place; FormChecksAsTheServiceWould
  // shows a Y there refused with 3004.
  const std::string pid = "11010119900307123X";

  // The form wants the agreement signed first; the signature is checked like an order's.
  EXPECT_EQ(updateInfo(user, "00", "张三", pid)["respCode"], "3001");
  // One fault per request: first a real PNG with a wrong digest, then text that is no PNG with its
  // correct digest. Both answer 2010.
  EXPECT_EQ(signAgreement(user, pngBytes(), std::string(32, '0'))["respCode"], "2010");
  EXPECT_EQ(signAgreement(user, "not a png", md5Upper("not a png"))["respCode"], "2010");
  Reply signedUp = signAgreement(user, pngBytes(), md5Upper(pngBytes()));
  ASSERT_EQ(signedUp["respCode"], "0000") << signedUp["respDesc"];
  EXPECT_EQ(signedUp["orderId"], "IDSIGN");

  // Photos before the form are out of turn.
  EXPECT_EQ(picture(user, "UserIdentityPicUpload2", "01", jpegBytes('a'))["respCode"], "3009");

  // The same form that got 3001 above now passes, so only the missing signature had stopped it.
  Reply accepted = updateInfo(user, "00", "张三", pid);
  ASSERT_EQ(accepted["respCode"], "0000") << accepted["respDesc"];
  EXPECT_EQ(accepted["authenFlag"], "1");
  EXPECT_EQ(accepted["realName"], "张三");

  // Checked as the service would: the request of the user's type, slots 01-03, a JPEG
  // in standard Base64 whose MD5 is imgSign in upper case.
  struct Refused {
    const char* code;
    const char* slot;
    std::string jpeg;
    std::optional<std::string> md5;
    const char* respCode;
  };
  const std::string good = jpegBytes('a');
  // Each row breaks one thing in an otherwise good upload. The PNG row leaves md5 empty, so its
  // digest is right and 3008 comes from the format; the last row has a good JPEG and a wrong
  // digest. Slot "1" is refused although "01" is taken, so slots compare as two-character text.
  for (const Refused& r : {Refused{"UserIdentityPicUpload3", "01", good, std::nullopt, "3010"},
                           Refused{"UserIdentityPicUpload2", "04", good, std::nullopt, "1005"},
                           Refused{"UserIdentityPicUpload2", "1", good, std::nullopt, "1005"},
                           Refused{"UserIdentityPicUpload2", "01", pngBytes(), std::nullopt, "3008"},
                           Refused{"UserIdentityPicUpload2", "01", good, std::string(32, 'A'), "3008"}}) {
    SCOPED_TRACE(std::string(r.code) + " " + r.slot);
    EXPECT_EQ(picture(user, r.code, r.slot, r.jpeg, r.md5)["respCode"], r.respCode);
  }
  // The right digest in the wrong case. This tests something only while the digest of this photo
  // contains a letter, since digits have no case. The cast to unsigned char keeps std::tolower
  // within its defined range.
  std::string lower = md5Upper(good);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(picture(user, "UserIdentityPicUpload2", "01", good, lower)["respCode"], "3008");
  // The first photo accepted moves the flag from 1 to 5; the refused uploads above did not fill
  // the slot or advance the flag.
  EXPECT_EQ(picture(user, "UserIdentityPicUpload2", "01", good)["authenFlag"], "5");

  Reply second = picture(user, "UserIdentityPicUpload2", "02", jpegBytes('b'));
  EXPECT_EQ(second["authenFlag"], "5");
  // An individual has three slots, so the third distinct one completes the set and starts the
  // review.
  Reply third = picture(user, "UserIdentityPicUpload2", "03", jpegBytes('c'));
  ASSERT_EQ(third["respCode"], "0000");
  EXPECT_EQ(third["authenFlag"], "2");

  // Under review: the form is locked, and the review takes five seconds of its clock.
  EXPECT_EQ(updateInfo(user, "00", "李四", pid)["respCode"], "3002");
  // Four seconds and then one more pin the limit from both sides: still 2 at four seconds, 3 at
  // exactly five.
  advance(std::chrono::seconds(4));
  EXPECT_EQ(resultBean(user)["authenFlag"], "2");
  advance(std::chrono::seconds(1));
  nlohmann::json bean = resultBean(user);
  EXPECT_EQ(bean["authenFlag"], "3");
  EXPECT_EQ(bean["checkrange"], "5");
  EXPECT_EQ(bean["vipLevelDescription"], "普通会员");
  // Still the first name: the form with another name, refused with 3002 during the review, changed
  // nothing.
  EXPECT_EQ(bean["realName"], "张三");
  EXPECT_EQ(bean["certPid"], pid);
  EXPECT_EQ(send(loginRequest("13911112222", "abc123"))["authenFlag"], "3");
  // Approval keeps the form locked, even for identical data. Only a refused review opens it again,
  // as the merchant test shows.
  EXPECT_EQ(updateInfo(user, "00", "张三", pid)["respCode"], "3002");
}

// All cases run on one signed user. This works because an accepted form may be sent again while no
// photos have come in, so a 0000 row in the middle does not turn later rows into 3002.
TEST_F(AuthCodesTest, FormChecksAsTheServiceWould) {
  Reply user = newUser("13911113333");
  ASSERT_EQ(signAgreement(user, pngBytes(), md5Upper(pngBytes()))["respCode"], "0000");
  const std::string pid = "110101199003071234";
  const std::string licence = "110105000123456";
  const std::string address = "北京市朝阳区建国路8号";
  struct Case {
    std::string type, name, pid, merchant, address, licence;
    const char* respCode;
  };
  // Sixteen characters, the longest name accepted. The limit counts characters and not bytes, as
  // these take 48 bytes in UTF-8. One more gives 3003, while this name with a 17-digit identity
  // number gives 3004, which shows the name itself passed.
  const std::string sixteen = "一二三四五六七八九十一二三四五六";
  // Rows sit on either side of each limit. A licence has 15 digits: 14, 16, and 15 characters with
  // a space among them all give 3006. An address has 8 to 30 characters: 8 pass and 7 fail, then 9
  // + 21 = 30 pass and 9 + 22 = 31 fail with 3007.
  for (const Case& c : {
           Case{"00", "张", pid, "", "", "", "3003"},
           Case{"00", sixteen + "七", pid, "", "", "", "3003"},
           Case{"00", "Zhang San", pid, "", "", "", "3003"},
           Case{"00", "阿卜杜·热合曼", pid, "", "", "", "0000"},
           Case{"00", sixteen, "11010119900307123", "", "", "", "3004"},
           Case{"00", "张三", "11010119900307123Y", "", "", "", "3004"},
           Case{"02", "张三", pid, "", "", "", "1005"},
           Case{"01", "张三", pid, "", address, licence, "3005"},
           Case{"01", "张三", pid, "小店", address, "11010500012345", "3006"},
           Case{"01", "张三", pid, "小店", address, "1101050001234567", "3006"},
           Case{"01", "张三", pid, "小店", address, "110105 00012345", "3006"},
           Case{"01", "张三", pid, "小店", "北京市朝阳区建国", licence, "0000"},
           Case{"01", "张三", pid, "小店", "北京市朝阳区建", licence, "3007"},
           Case{"01", "张三", pid, "小店", std::string("北京市朝阳区建国路") + "一二三四五六七八九十一二三四五六七八九十一", licence, "0000"},
           Case{"01", "张三", pid, "小店", std::string("北京市朝阳区建国路") + "一二三四五六七八九十一二三四五六七八九十一二", licence, "3007"},
       }) {
    SCOPED_TRACE(c.type + " " + c.name + " " + c.pid + " " + c.address + " " + c.licence);
    EXPECT_EQ(updateInfo(user, c.type, c.name, c.pid, c.merchant, c.address, c.licence)["respCode"], c.respCode);
  }
}

// Takes a merchant through four photos to a refused review (flag 4) and back to the photo stage.
// The two forms differ only in the identity number.
TEST_F(AuthCodesTest, MerchantWithARefusedIdentityMayStartAgain) {
  Reply user = newUser("13911114444");
  ASSERT_EQ(signAgreement(user, pngBytes(), md5Upper(pngBytes()))["respCode"], "0000");
  Reply accepted = updateInfo(user, "01", "王五", "110101199003070000", "王五小吃店", "北京市朝阳区建国路8号",
                              "110105000123456");
  ASSERT_EQ(accepted["respCode"], "0000") << accepted["respDesc"];
  EXPECT_EQ(accepted["businessLicence"], "110105000123456");

  // The mirror of the individual's case: type 01 must use UserIdentityPicUpload3, and the other
  // request answers 3010.
  EXPECT_EQ(picture(user, "UserIdentityPicUpload2", "01", jpegBytes('a'))["respCode"], "3010");
  // Three slots complete an individual's set but not a merchant's, so the flag stays at 5 until
  // slot 04 arrives.
  for (const char* slot : {"01", "02", "03"}) EXPECT_EQ(picture(user, "UserIdentityPicUpload3", slot, jpegBytes('a'))["authenFlag"], "5");
  // A slot sent again replaces its picture and completes nothing.
  EXPECT_EQ(picture(user, "UserIdentityPicUpload3", "03", jpegBytes('d'))["authenFlag"], "5");
  EXPECT_EQ(picture(user, "UserIdentityPicUpload3", "04", jpegBytes('e'))["authenFlag"], "2");

  nlohmann::json bean = resultBean(user);
  EXPECT_EQ(bean["userType"], "01");
  // For a merchant realName carries the shop's name, and the person's name from the form moves to
  // customerName.
  EXPECT_EQ(bean["realName"], "王五小吃店");
  EXPECT_EQ(bean["customerName"], "王五");
  EXPECT_EQ(bean["customerAddr"], "北京市朝阳区建国路8号");

  advance(std::chrono::seconds(5));
  bean = resultBean(user);
  EXPECT_EQ(bean["authenFlag"], "4");
  EXPECT_EQ(bean["remark"], "身份证照片不清晰");

  // Refused: the form may be sent again, which asks for a new set of photos.
  Reply again = updateInfo(user, "01", "王五", "110101199003071234", "王五小吃店", "北京市朝阳区建国路8号",
                           "110105000123456");
  ASSERT_EQ(again["respCode"], "0000");
  // The reason for the refusal is cleared as soon as the new form is accepted, before any new
  // photo.
  EXPECT_EQ(resultBean(user)["remark"], "");
  // Had the four earlier photos still counted, this one would have completed the set and given 2.
  // The answer 5 shows that the count started over.
  EXPECT_EQ(picture(user, "UserIdentityPicUpload3", "01", jpegBytes('a'))["authenFlag"], "5");
}

}  // namespace
}  // namespace testenv

namespace testenv {
namespace {

// Credit-card authentication: the checks of the card, its photo and its fee order, the
// review after the paid fee, the renewal eleven months on, and what may be deleted.
class CreditCardCodesTest : public AuthCodesTest {
protected:
  // Lists show this number as 625809******7893, the first six and last four digits, and orders
  // accept either spelling.
  static constexpr const char* kCredit = "6258091234567893";
  // Must come before upload for the same card, since upload takes only the number checked last. An
  // unsuitable card still answers 0000; the verdict is in payStatus, with the reason in oldText.
  Reply check(const Reply& user, const std::string& pan) {
    Request r = asUser(user, "CheckAdvancedVip");
    r.field("accountNo", pan).field("flag", "01");
    return send(r);
  }
  // A new card goes with addFlag "0" and id "0". Putting a refused card forward again takes
  // addFlag "1" and the id of its record.
  Reply upload(const Reply& user, const std::string& pan, const std::string& date, const std::string& addFlag = "0",
               const std::string& id = "0", std::optional<std::string> md5 = std::nullopt) {
    Request r = asUser(user, "UploadAdvancedVip");
    r.field("flag", "01").field("signPicAscii", sim::payment::hexUpper(pngBytes()));
    r.field("picSign", md5.value_or(md5Upper(pngBytes()))).field("accountNo", pan).field("CreditCardDate", date);
    r.field("addFlag", addFlag).field("id", id);
    return send(r);
  }
  // desc names the card the fee is for, and product tells the first fee (0000000000, 10000) from
  // the renewal (0000000001, 8000).
  Reply order(const Reply& user, const std::string& product, const std::string& amount, const std::string& desc,
              const std::string& payTool = "02") {
    Request r = asUser(user, "RequestOrder");
    r.field("merchantId", "0002000028").field("productId", product).field("orderAmt", amount);
    r.field("orderDesc", desc).field("orderRemark", user.at("mobileNo")).field("payTool", payTool);
    return send(r);
  }
  // The SMS code must be requested before it can be read back from the simulator, under the same
  // mobile number and the same KalvoCash type. If none was issued, an empty code is sent and the
  // failure shows in the payment's reply. The order's fields are copied from the reply that
  // created it, so they match.
  Reply pay(const Reply& user, const Reply& made) {
    Request code = asUser(user, "GetMobileMac");
    code.field("appType", "KalvoCash");
    EXPECT_EQ(send(code)["respCode"], "0000");
    Request r = asUser(user, "KalvoAcctPay");
    r.field("acctType", "00").field("password", r.passwordBlock("123456"));
    r.field("mobileMac", simulator->smsCode(user.at("mobileNo"), "KalvoCash").value_or(""));
    r.field("merchantId", made.at("merchantId")).field("productId", made.at("productId"));
    r.field("orderAmt", made.at("orderAmt")).field("orderId", made.at("orderId"));
    r.field("provname", "").field("cityname", "");
    return send(r);
  }
  // allcount, when asked for, receives the service's own count. That is not the length of the
  // returned list: a card in review is listed while the count is still "0", and it becomes "1" on
  // approval.
  nlohmann::json cards(const Reply& user, std::string* allcount = nullptr) {
    Request r = asUser(user, "GetAdvancedVipList");
    r.field("offset", "1").field("flag", "01");
    Reply list = send(r);
    EXPECT_EQ(list["respCode"], "0000");
    nlohmann::json data = nlohmann::json::parse(list["data"]);
    if (allcount) *allcount = data["allcount"].get<std::string>();
    return data["resultBean"];
  }
  // The amount is in the same unit as orderAmt, so a paid order of "10000" lowers this number by
  // 10000.
  int64_t balance(const Reply& user) {
    Request r = asUser(user, "KalvoAcctEnquiry");
    r.field("acctType", "00");
    return std::stoll(send(r)["availableAmt"]);
  }
  Reply remove(const Reply& user, const std::string& id) {
    Request r = asUser(user, "DeleteCreditCard");
    r.field("id", id);
    return send(r);
  }
};

TEST_F(CreditCardCodesTest, CardsAreCheckedAsTheHoldersOwnCreditCards) {
  Reply demo = loginDemo();
  struct Case {
    std::string pan;
    const char* payStatus;
    const char* oldText;
  };
  // The first two numbers are refused for not being credit cards, whoever asks; only the last
  // reaches the question of the holder.
  for (const Case& c : {Case{"6225880123456789012", "1", "该卡不是信用卡"}, Case{"6222000000000000", "1", "该卡不是信用卡"},
                        Case{kCredit, "0", ""}}) {
    SCOPED_TRACE(c.pan);
    Reply reply = check(demo, c.pan);
    EXPECT_EQ(reply["respCode"], "0000");
    EXPECT_EQ(reply["payStatus"], c.payStatus);
    EXPECT_EQ(reply["oldText"], c.oldText);
  }
  // A malformed number fails the request itself with 1005, unlike a well-formed card that is
  // merely unsuitable.
  EXPECT_EQ(check(demo, "12ab")["respCode"], "1005");
  // Someone else's credit card.
  Reply stranger = newUser("13911113333");
  EXPECT_EQ(check(stranger, kCredit)["oldText"], "非本人信用卡");
  // A namesake of the holder with another identity number is not the holder either.
  Reply namesake = newUser("13911114444");
  ASSERT_EQ(signAgreement(namesake, pngBytes(), md5Upper(pngBytes()))["respCode"], "0000");
  // The accepted form alone sets the name, without photos or review, so the next check compares a
  // user who really bears the holder's name.
  ASSERT_EQ(updateInfo(namesake, "00", "演示用户", "110101199001010022")["respCode"], "0000");
  EXPECT_EQ(resultBean(namesake)["realName"], "演示用户");
  EXPECT_EQ(check(namesake, kCredit)["oldText"], "非本人信用卡");
  EXPECT_EQ(check(demo, kCredit)["payStatus"], "0") << "the holder's own road stays open";

  // The photo names the card just checked, a MM/YY expiry and a PNG with its MD5.
  EXPECT_EQ(upload(demo, "6225880123456789012", "07/29")["respCode"], "1005");
  // A month out of range, then a date without its slash: the form of the date is checked at
  // upload. Whether it is the card's real expiry comes out only in the review.
  EXPECT_EQ(upload(demo, kCredit, "13/29")["respCode"], "1005");
  EXPECT_EQ(upload(demo, kCredit, "0729")["respCode"], "1005");
  EXPECT_EQ(upload(demo, kCredit, "07/29", "0", "0", std::string(32, 'A'))["respCode"], "3013");
  // Asking to replace a record that does not exist gives 3015, and no new record is made in its
  // place.
  EXPECT_EQ(upload(demo, kCredit, "07/29", "1", "9")["respCode"], "3015");
  // The first upload that is kept. The list below has one entry, so none of the refused attempts
  // left a record.
  ASSERT_EQ(upload(demo, kCredit, "07/29")["respCode"], "0000");
  EXPECT_EQ(upload(demo, kCredit, "07/29")["respCode"], "3014");
  EXPECT_EQ(check(demo, kCredit)["oldText"], "该卡已提交认证");
  const nlohmann::json list = cards(demo);
  ASSERT_EQ(list.size(), 1u);
  // Status -1 is a card waiting for its fee. It becomes 0 in review, then 1 when approved or 2
  // when refused.
  EXPECT_EQ(list[0]["status"], "-1");
  EXPECT_EQ(list[0]["account"], "625809******7893");
}

TEST_F(CreditCardCodesTest, FeePaidReviewedAndRenewed) {
  Reply demo = loginDemo();
  ASSERT_EQ(check(demo, kCredit)["payStatus"], "0");
  ASSERT_EQ(upload(demo, kCredit, "07/29")["respCode"], "0000");
  // Taken before any order, so both fees can be measured against it at the end.
  const int64_t before = balance(demo);

  // The fee order: the fee exactly, from the balance, for a card owing it.
  EXPECT_EQ(order(demo, "0000000000", "9999", kCredit)["respCode"], "2004");
  EXPECT_EQ(order(demo, "0000000000", "10000", kCredit, "01")["respCode"], "1005");
  EXPECT_EQ(order(demo, "0000000000", "10000", "6225880123456789012")["respCode"], "3012");
  // A renewal is refused with the same 3012 as an unknown card, because this card still owes its
  // first fee.
  EXPECT_EQ(order(demo, "0000000001", "8000", kCredit)["respCode"], "3012");
  Reply made = order(demo, "0000000000", "10000", "625809******7893");
  ASSERT_EQ(made["respCode"], "0000") << made["respDesc"];
  ASSERT_EQ(pay(demo, made)["respCode"], "0000");
  EXPECT_EQ(balance(demo), before - 10000);

  std::string allcount;
  // The list is read before the clock moves, so the five seconds are counted from a review already
  // under way.
  EXPECT_EQ(cards(demo, &allcount)[0]["status"], "0");
  EXPECT_EQ(allcount, "0");
  const std::string id = cards(demo)[0]["id"];
  EXPECT_EQ(remove(demo, id)["respCode"], "3011");  // in review
  advance(std::chrono::seconds(5));
  nlohmann::json list = cards(demo, &allcount);
  EXPECT_EQ(list[0]["status"], "1");
  EXPECT_EQ(list[0]["renewFee"], "0");
  EXPECT_EQ(allcount, "1");
  EXPECT_EQ(remove(demo, id)["respCode"], "3011");  // approved, not due

  // Eleven months on the renewal falls due; paid, it adds a year.
  advance(std::chrono::hours(24 * 336));
  // The new login reply replaces the old one because each request built by asUser takes its user
  // from it.
  demo = loginDemo();  // the session has long expired
  list = cards(demo);
  EXPECT_EQ(list[0]["renewFee"], "1");
  Reply renewal = order(demo, "0000000001", "8000", "625809******7893");
  ASSERT_EQ(renewal["respCode"], "0000") << renewal["respDesc"];
  ASSERT_EQ(pay(demo, renewal)["respCode"], "0000");
  // Read without moving the clock: a renewal takes effect at once and the card stays approved,
  // with no second review.
  list = cards(demo);
  EXPECT_EQ(list[0]["renewFee"], "0");
  EXPECT_EQ(list[0]["status"], "1");
  // Both fees together: 10000 + 8000 = 18000.
  EXPECT_EQ(balance(demo), before - 18000);
}

TEST_F(CreditCardCodesTest, WrongExpiryIsRefusedWithTheFeeBackAndPutForwardAgain) {
  Reply demo = loginDemo();
  ASSERT_EQ(check(demo, kCredit)["payStatus"], "0");
  // Well formed, so the upload passes, but not the expiry this card is approved with in the test
  // above, 07/29.
  ASSERT_EQ(upload(demo, kCredit, "12/30")["respCode"], "0000");
  const int64_t before = balance(demo);
  Reply made = order(demo, "0000000000", "10000", kCredit);
  ASSERT_EQ(pay(demo, made)["respCode"], "0000");
  cards(demo);  // the paid fee starts the review
  advance(std::chrono::seconds(5));
  nlohmann::json list = cards(demo);
  EXPECT_EQ(list[0]["status"], "2");
  EXPECT_EQ(list[0]["rejectReason"], "有效期与卡片不符");
  // The whole fee is returned: before - 10000 + 10000.
  EXPECT_EQ(balance(demo), before);
  const std::string id = list[0]["id"];

  // Again with its id: the same record waits for its fee; a paid order before it does
  // not count for it.
  ASSERT_EQ(check(demo, kCredit)["payStatus"], "0");
  // A refused record still blocks a fresh upload of the same card; it has to be replaced under its
  // own id.
  EXPECT_EQ(upload(demo, kCredit, "07/29", "0", "0")["respCode"], "3014");
  ASSERT_EQ(upload(demo, kCredit, "07/29", "1", id)["respCode"], "0000");
  list = cards(demo);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["id"], id);
  // Back to waiting for a fee although an order for this card was paid earlier, since that fee
  // went back with the refusal.
  EXPECT_EQ(list[0]["status"], "-1");
  EXPECT_EQ(remove(demo, "999")["respCode"], "3015");
  // A card waiting for its fee may be deleted, while one in review or approved and not due answers
  // 3011.
  EXPECT_EQ(remove(demo, id)["respCode"], "0000");
  EXPECT_TRUE(cards(demo).empty());
}

}  // namespace
}  // namespace testenv
