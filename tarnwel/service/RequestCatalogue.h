/*
 * Describes at compile time how requests are built, so that a new one is a new row and not new
 * code. A row (Request) joins a selector and a request code with a Form; for Form::Fields it also
 * carries a list of Field entries, whose Source tells where the value comes from. The constexpr
 * helpers build entries and rows and fill the members a row has no use for. find() resolves a
 * selector to its row while compiling, and argumentCount() reads the number of arguments off the
 * selector itself. Nothing here sends or stores anything; the entries only describe it.
 */
#pragma once
// The payment service's requests in one table: for each TWLInterface method (named by
// its selector) the request code and the fields it puts into the request, in the
// order they are sent. A method whose only argument is the screen's own fields sends
// those as they are (the screen puts `application` in); a request without it goes
// with a bare ".Req" application, and the service refuses it in its own words.
#include <array>
#include <cstdint>
#include <string_view>

namespace tarnwel {

// User-defaults keys the catalogue reads or writes.
inline constexpr const char* kTWLUpdateUrl = "kTWLUpdateUrl";
// Read by `updateHelpInfo`, which sends "0.0.0" in its place when it is missing or empty; no row
// writes it.
inline constexpr const char* kTWLHelpInfoVersion = "kTWLHelpInfoVersion";
// `fetchPublicNoticeWithCode` both reads and writes this one: with nothing stored, "0" goes into
// the defaults as well as into the request.
inline constexpr const char* kTWLPublicMaxNoticeCodeNew = "kTWLPublicMaxNoticeCodeNew";
// Two rows send it as `psamid`: `requestSwiperParameters` and `updateSwipeParamStatus`. With
// nothing stored, the field is missing from the request rather than empty.
inline constexpr const char* kTWLCurrentPsamID = "kTWLCurrentPsamID";

namespace catalogue {

enum class Source : uint8_t {
  // The default of Field, so the places a row leaves unfilled in its array end the list by
  // themselves.
  None,           // end of the list
  Code,           // `application` = the request code
  Fixed,          // key = value
  // Sending follows the list and not the order of the arguments:
  // `fetchTransactionInWithFlag:recodeDate:recodeTime:` sends arguments 1 and 2, then 0.
  Argument,       // key = the method's argument number `argument` (from 0)
  // Without a `customerId` in the user information, `getPowerMessage` goes out with that field
  // absent, not with an empty text.
  UserInfo,       // key = the user information's `value` key; left out when absent
  Stored,         // key = the user default `value`; left out when absent
  StoredOr,       // key = the user default `value`, `fallback` when absent or empty
  // Absence alone brings in the fallback, while StoredOr also replaces an empty text. Once the
  // fallback is stored, later requests read it back like any other value.
  StoredOrSaved,  // key = the user default `value`; when absent `fallback` is stored and sent
  // Works on the defaults and adds no field: `getUserNote` and `updateHelpInfo` use it to drop
  // kTWLUpdateUrl.
  Forget,         // before anything else, the user default `value` is removed
};

// The helpers fill this by position, and three neighbouring members have the same type: reordering
// `key`, `value` and `fallback` here would still compile and mix up their contents. The views own
// no text, so what they point at must live as long as the table, as string literals do.
struct Field {
  Source source = Source::None;
  std::string_view key;
  // The text itself for Fixed, a user-information key for UserInfo, and a user-defaults key for
  // Stored, StoredOr, StoredOrSaved and Forget; Code and Argument leave it empty.
  std::string_view value;
  std::string_view fallback;
  // -1 marks an entry that takes no argument, since 0 is already the first one.
  int argument = -1;
};

enum class Form : uint8_t {
  Fields,            // built from the field list
  // The row's code does not enter the request by itself; `application` is whatever the screen put
  // in.
  ScreenFields,      // the screen's fields, sent as they are
  // Working on a copy leaves the screen's own fields untouched. `requestOrder:` is the one row of
  // this form, written out as a plain Request because no helper makes it.
  ScreenFieldsCode,  // a copy of the screen's fields with `application` set to the code
};

struct Request {
  // Matched letter by letter, colons and case included: `userInfoQuery` and `userInfoQuery:` are
  // two rows, as are `GetRepaymentFees:` and `getRepaymentFees:`.
  std::string_view selector;  // the method, as "name:label:" with one colon per argument
  // The identity picture row has no code() in its list and sends `application` from argument 3
  // instead. Codes need not be unique: `userInfoQuery` and `userInfoQuery:` share one.
  std::string_view code;      // empty: the method takes the code as an argument
  Form form = Form::Fields;
  // The longest list, that of "QueryBalance", fills 8 of the 9 places. A tenth entry does not
  // compile, and a list of exactly nine has no None after it, so a reader must also stop at the
  // end of the array. To make room for more, raise this size and the one in fields() together.
  std::array<Field, 9> fields{};
};

// Holds no code itself: the text comes from the row's `code`. Its place in the list sets where
// `application` is sent; `clientUpdate` has it after `token`.
constexpr Field code() { return {Source::Code, "application", {}, {}, -1}; }
constexpr Field fixed(std::string_view key, std::string_view value) { return {Source::Fixed, key, value, {}, -1}; }
// `index` must be below argumentCount() of the row's selector: for `getCardPassword:` only 0 will
// do.
constexpr Field arg(std::string_view key, int index) { return {Source::Argument, key, {}, {}, index}; }
constexpr Field user(std::string_view key, std::string_view userKey) { return {Source::UserInfo, key, userKey, {}, -1}; }
// The name sent comes first and the defaults key second; both are string views, so the compiler
// does not notice a swap.
constexpr Field stored(std::string_view key, std::string_view defaultsKey) {
  return {Source::Stored, key, defaultsKey, {}, -1};
}
constexpr Field storedOr(std::string_view key, std::string_view defaultsKey, std::string_view fallback) {
  return {Source::StoredOr, key, defaultsKey, fallback, -1};
}
// Takes the same arguments as storedOr, so exchanging the two compiles but changes the effect:
// this one has the fallback written to the user defaults.
constexpr Field storedOrSaved(std::string_view key, std::string_view defaultsKey, std::string_view fallback) {
  return {Source::StoredOrSaved, key, defaultsKey, fallback, -1};
}
// The defaults key goes into `value`; `key` stays empty because there is no field to name.
constexpr Field forget(std::string_view defaultsKey) { return {Source::Forget, {}, defaultsKey, {}, -1}; }

// `list` may be shorter than nine, and the places left over become None: `{code()}` gives one
// entry and eight end marks.
constexpr Request fields(std::string_view selector, std::string_view code, std::array<Field, 9> list = {}) {
  return {selector, code, Form::Fields, list};
}
constexpr Request screen(std::string_view selector, std::string_view code) {
  return {selector, code, Form::ScreenFields, {}};
}

// clang-format off
inline constexpr Request kRequests[] = {
  // Session and user
  fields("userLogin:password:phone:", "UserLogin", {code(), arg("userName", 0), arg("password", 1),
         fixed("encodetype", "userpassword"), fixed("token", "0000"), arg("phone", 2)}),
  fields("userLogout", "UserLoginExit", {code()}),
  screen("UserRegister:", "UserRegister"),
  screen("fetchMobileMac:", "GetMobileMac"),
  fields("getMobileMacWithType:andMobileNo:", "GetMobileMac", {code(), arg("appType", 0), arg("mobileNo", 1)}),
  screen("updateUserPassword:", "UserUpdatePwd"),
  screen("retrievePassword:", "RetrievePassword"),
  fields("userInfoQuery", "UserInfoQuery", {code()}),
  fields("userInfoQuery:", "UserInfoQuery", {code(), arg("mobileNo", 0)}),
  screen("updateUserInfo:", "UserUpdateInfo"),
  fields("getUserMugshot", "GetUserMugshot", {code()}),
  fields("getPowerMessage", "GetPowerMessage", {code(), user("mobileNo", "mobileNo"), fixed("appUser", "dorvatelkimu"),
         user("customerId", "customerId")}),
  fields("whetherCertification", "WhetherCertification", {code()}),
  fields("whetherAccessToFunction", "WhetherAccessToFunction", {code()}),
  fields("authorizeOpenAccount", "AuthorizeOpenAccount", {code()}),
  // Application content
  fields("clientUpdate", "ClientUpdate2", {fixed("token", "0000"), code()}),
  fields("getUserNote", "GetUserNote", {forget(kTWLUpdateUrl), code(), fixed("instrVersion", "0.0.0")}),
  fields("updateHelpInfo", "GetUserInstruction", {forget(kTWLUpdateUrl), code(),
         storedOr("instrVersion", kTWLHelpInfoVersion, "0.0.0")}),
  fields("fetchPublicNoticeWithCode", "GetPublicNotice", {code(),
         storedOrSaved("noticeCode", kTWLPublicMaxNoticeCodeNew, "0")}),
  fields("selectPublicPic:", "SelectPublicPic", {code(), arg("flag", 0)}),
  screen("GetActivePictures:", "GetActivePictures"),
  // Card readers and payment devices
  screen("querySwiper:", "QueryBindTerminalAndCard"),
  fields("requestSwiperParameters", "GetPublicKey", {code(), stored("psamid", kTWLCurrentPsamID)}),
  fields("updateSwipeParamStatus", "UpdatePsamid", {code(), stored("psamid", kTWLCurrentPsamID)}),
  // Delivery addresses
  screen("getReceivAddress:", "GetReceivAddress"),
  screen("saveReceivAddress:", "SaveReceivAddress"),
  screen("updateReceivAddress:", "UpdateReceivAddress"),
  screen("deleteReceivAddress:", "DeleteReceivAddress"),
  // Transaction records and slips
  fields("fetchTransactionInWithFlag:recodeDate:recodeTime:", "GetTradeRecordIn2",
         {arg("tradeRecordDate", 1), arg("tradeRecordTime", 2), arg("flag", 0), code()}),
  fields("fetchTransactionOutWithFlag:recodeDate:recodeTime:", "GetTradeRecordOut2",
         {arg("tradeRecordDate", 1), arg("tradeRecordTime", 2), arg("flag", 0), code()}),
  fields("fetchTransactionDrawalWithFlag:recodeDate:recodeTime:", "GetTradeRecordDeaw2",
         {arg("tradeRecordDate", 1), arg("tradeRecordTime", 2), arg("flag", 0), code()}),
  fields("fetchTransactionServiceWithFlag:recodeDate:recodeTime:", "GetTradeRecordDetail2",
         {arg("tradeRecordDate", 1), arg("tradeRecordTime", 2), arg("flag", 0), code()}),
  fields("fetchTransactionWithFlag:recodeDate:recodeTime:", "GetTradeRecord",
         {arg("tradeRecordDate", 1), arg("tradeRecordTime", 2), arg("flag", 0), code()}),
  fields("fetchTransactionRecordInWithRecodeDate:recodeTime:", "GetTradeRecordIn",
         {arg("tradeRecordDate", 0), arg("tradeRecordTime", 1), code()}),
  fields("fetchTransactionRecordOutWithRecodeDate:recodeTime:", "GetTradeRecordOut",
         {arg("tradeRecordDate", 0), arg("tradeRecordTime", 1), code()}),
  fields("fetchTransactionRecordConvenienceWithRecodeDate:recodeTime:", "GetTradeRecordDetail",
         {arg("tradeRecordDate", 0), arg("tradeRecordTime", 1), code()}),
  fields("fetchTransactionRecordDrawalWithRecodeDate:recodeTime:", "GetTradeRecordDeaw",
         {arg("tradeRecordDate", 0), arg("tradeRecordTime", 1), code()}),
  fields("fetchTransactionOutDetail:", "GetKalvoDetail2Out", {fixed("detailSequence", "0"), arg("offset", 0), code()}),
  fields("fetchTransactionInDetail:", "GetKalvoDetail2In", {fixed("detailSequence", "0"), arg("offset", 0), code()}),
  fields("fetchSignatureInfoWith:flag:", "GetSignSalesSlipInfo", {code(), arg("orderId", 0), arg("flag", 1)}),
  fields("getCardPassword:", "GetCardPassword", {arg("orderId", 0), code()}),
  // Identity and credit-card authentication
  screen("uploadUserSignature:", "UserSignatureUpload"),
  fields("uploadUserIdentityPicWithImageString:imgApplyType:imgSign:application:purpose:", "",
         {arg("application", 3), arg("img", 0), arg("imgApplyType", 1), arg("imgSign", 2)}),
  fields("getAdvancedVipList:andFlag:", "GetAdvancedVipList", {code(), arg("offset", 0), arg("flag", 1)}),
  screen("uploadAdvancedVip:", "UploadAdvancedVip"),
  fields("checkAdvancedVip:andAccoutNo:", "CheckAdvancedVip", {code(), arg("accountNo", 1), arg("flag", 0)}),
  fields("deleteCreditCard:", "DeleteCreditCard", {code(), arg("id", 0)}),
  fields("fetchMemberShipFee", "GetMemberShipFee", {code()}),
  // Account balance and payments
  fields("fetchKalvoAcct:", "KalvoAcctEnquiry", {code(), arg("acctType", 0)}),
  fields("enquiryAccount", "KalvoAcctEnquiry", {code(), fixed("acctType", "00")}),
  screen("accountPay:", "KalvoAcctPay"),
  screen("sendCardPay:", "KalvoCardPay"),
  screen("queryCardBalance:", "BankCardBalance"),
  screen("withDrawal:", "KalvoCash"),
  {"requestOrder:", "RequestOrder", Form::ScreenFieldsCode, {}},
  // Bank cards, transfer and repayment
  fields("getBankHeadQuarter", "GetBankHeadQuarter", {code()}),
  fields("fetchBankList:cardNum:", "GetBankCardList2",
         {arg("bindType", 0), fixed("cardIdx", "0"), arg("cardNum", 1), code()}),
  fields("unbindBankCard:", "BankCardUnBind", {arg("cardIdx", 0), code()}),
  screen("DeleteBindCard:", "DeleteBindCard"),
  fields("fetchCreditInfoWithAccountNo:realName:mobileNo:", "QueryCreditInfo",
         {code(), arg("accountNo", 0), arg("realName", 1), arg("mobileNo", 2)}),
  fields("bindBankCardTXWithAccountNo:customerId:mobileNo:", "BankCardBindTX",
         {code(), arg("accountNo", 0), arg("customerId", 1), arg("mobileNo", 2)}),
  fields("bindBankCardWithBankType:bankId:accountNo:userType:", "BankCardBind",
         {code(), arg("bankType", 0), arg("bankId", 1), arg("accountNo", 2), arg("userType", 3)}),
  screen("fetchBankBranch:", "GetBankBranch"),
  screen("BindCreditCard:", "BindCreditCard"),
  screen("GetBindCardList:", "GetBindCardList"),
  screen("CheckVerificationCode:", "CheckVerificationCode"),
  screen("GetRepaymentFees:", "GetRepaymentFees"),
  screen("getRepaymentFees:", "getRepaymentFees"),
  screen("checkCreditAndUser:", "checkCreditAndUser"),
  fields("selectCreditDelayWithCreditCardNo:", "SelectCreditDelay", {code(), arg("accountNo", 0)}),
  screen("sendCreditManagerOrderId:", "SendCreditManagerOrderId"),
  // Face-to-face collection
  fields("fetchCollecMerchantTypeList", "GetMerchantType", {code()}),
  fields("fetchCollecReasonList", "GetMerchantType", {code()}),
  fields("fetchCollecMerchantInfoList:", "GetMerchantInfo", {code(), arg("merchantTypeId", 0)}),
  screen("saveCustomerCollectionReason:purpose:", ""),
  // Shop
  fields("getProductList:offset:synFlag:", "GetGoodsList",
         {code(), fixed("goodStatus", "1"), arg("offset", 1), arg("synFlag", 2)}),
  fields("fetchProductListByName:goodStatus:offset:", "SelectGoodLikeName",
         {code(), arg("simpName", 0), fixed("goodStatus", "1"), arg("offset", 2)}),
  fields("SelectShopInfoShopName:goodName:offset:", "SelectShopInfo",
         {code(), arg("shopName", 0), arg("simpName", 1), arg("offset", 2)}),
  screen("updateGood:", "UpdateGood"),
  screen("addGood:", "SaveGood"),
  fields("deleteGood:", "DeleteGood", {code(), arg("goodId", 0), fixed("goodStatus", "1")}),
  // Top-ups
  screen("getQcoinList:", "GetGameMoney"),
  screen("getFlowCardList:", "GetPrepaidPhoneInfo"),
  fields("getShoppingCardType:", "GetShoppingCardType", {code(), arg("flag", 0)}),
  // Utility bills
  fields("fetchProvince", "QueryProvince", {code()}),
  fields("fetchCityWithProvinceId:", "QueryCity", {code(), arg("provinceid", 0)}),
  fields("queryPayProjectWithProvinceId:andCityId:", "QueryPayProject",
         {code(), arg("provinceid", 0), arg("cityid", 1)}),
  fields("queryPayUnitWithProvinceId:cityId:type:", "QueryPayUnit",
         {code(), arg("provinceid", 0), arg("cityid", 1), arg("type", 2)}),
  fields("queryClassIdWithProvinceId:cityId:type:chargeCompanyCode:", "QueryClassId",
         {code(), arg("provinceid", 0), arg("cityid", 1), arg("type", 2), arg("chargecompanycode", 3)}),
  fields("queryBalanceWithProviceName:cityName:chargeCompanyName:chargeCompanyCode:type:cardId:account:",
         "QueryBalance", {code(), arg("provname", 0), arg("cityname", 1), arg("type", 4), arg("chargecompanyname", 2),
         arg("chargecompanycode", 3), arg("cardid", 5), arg("account", 6)}),
  // Partner services
  screen("getCreditManagerToken:", "GetCreditManagerToken"),
  screen("getCreditCardInfo:", "GetCreditCardInfo"),
  screen("GetMovieOrderMess:", "GetOrderMess"),
  screen("getFarmerOrder:", "GetFarmerOrder"),
  // Red envelopes
  screen("GetRedPackCheckCode:", "GetRedPackCheckCode"),
  screen("CashRedPack:", "CashRedPack"),
  screen("GetRedPackRecordIn:", "GetRedPackRecordIn"),
  screen("GetRedPackRecordOut:", "GetRedPackRecordOut"),
  // Lottery
  screen("getLotteryCurrentPeriod:", "GetLotteryCurrentPeriod"),
  screen("getLotteryAwardNumber:", "GetLotteryAwardNumber"),
  screen("saveLotteryBetOrder:", "SaveLotteryBetOrder"),
  screen("getUserLotteryBetRecord:", "GetUserLotteryBetRecord"),
  screen("getUserLotteryInfo:", "GetUserLotteryInfo"),
  screen("getAwardRecord:", "GetAwardRecord"),
  // Wealth products
  fields("getFinancingList:withCountData:", "GetFinancingList", {code(), arg("curePage", 0), arg("pageSize", 1)}),
  fields("getApplyFinancing", "ApplyFinancing", {code()}),
  fields("getCertificationWithMerchantId:productId:", "GetCertification",
         {code(), arg("merchantId", 0), arg("productId", 1)}),
  fields("getQueryWhetherBuy:", "QueryWhetherBuy", {code(), arg("productId", 0)}),
  fields("getPersonalMoney", "GetPersonalMoney", {code()}),
  screen("getPersonalMoney:", "GetPersonalMoney"),
  screen("getInvestmentRecord:", "GetInvestmentRecord"),
  screen("getPaymentRecord:", "GetPaymentRecord"),
  screen("getMoneyRecord:", "GetMoneyRecord"),
  screen("getFinancingCardList:", "GetFinancingCardList"),
  fields("getBindFinancingCard:userNameStr:bankIdStr:bindTypeStr:accountNoStr:cardIdx:", "BindFinancingCard",
         {code(), arg("tradeCode", 0), arg("userName", 1), arg("bankId", 2), arg("bindType", 3), arg("accountNo", 4),
         arg("cardIdx", 5)}),
  screen("uplodFinancingPic:", "UplodFinancingPic"),
  screen("getRedPacket:", "GetRedPacket"),
};
// clang-format on

// The row of a selector; a selector missing from the table does not compile.
consteval const Request& find(std::string_view selector) {
  // Goes from the top and returns the first match, so a second row with the same selector would
  // never be reached, and the compiler would not say so. The reference stays valid for the whole
  // run, since the table has static storage.
  for (const Request& request : kRequests)
    if (request.selector == selector) return request;
  // Never thrown at run time: reaching a throw during constant evaluation makes the call
  // ill-formed, and that is the compile error a mistyped selector gives.
  throw "no such request in the catalogue";
}

// The number of arguments a selector takes (one per colon).
constexpr int argumentCount(std::string_view selector) {
  int count = 0;
  // The comparison adds 1 or 0: `userLogout` gives 0 and `userLogin:password:phone:` gives 3.
  for (char c : selector) count += c == ':';
  return count;
}

}  // namespace catalogue
}  // namespace tarnwel
