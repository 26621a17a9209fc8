/*
 * Turns method calls into the payment service's named requests and hands them to startPostRequest.
 * A request method finds its catalogue entry by a selector-style name and then usually goes one of
 * two ways: send has build fill the fields from the entry's own list, while sendFields posts
 * fields that the caller has filled already. On the first way the catalogue decides what goes into
 * the request, and the methods here supply only positional arguments, whose order must match the
 * indexes in the entry. The state shared between calls is the user defaults and the login
 * information; build reads both and can also change the defaults.
 */
#include "tarnwel/service/TWLInterface.h"

#include "kit/core/Defaults.h"
#include "kit/core/Runtime.h"
#include "tarnwel/service/RequestCatalogue.h"
#include "tarnwel/service/ServiceContext.h"

#include <vector>

namespace tarnwel {

// Fills a request from its catalogue entry in two passes over the same field list: the first only
// removes stored values, the second only adds request fields. In an entry, `key` is the name the
// field gets in the request, while `value` depends on the source: literal text for Fixed, a name
// in the user information for UserInfo, a user-defaults key for the Stored kinds and Forget. A
// source that has nothing to give leaves its field out, except where a fallback applies.
Fields TWLInterface::build(const catalogue::Request& request, std::initializer_list<std::string_view> arguments) {
  using catalogue::Source;
  kit::Defaults& defaults = kit::Runtime::current().defaults();
  // Copied into a vector because an initializer list cannot be indexed. Only the views are copied,
  // so the caller's strings must live until build returns; the request itself gets its own copies
  // of the text.
  const std::vector<std::string_view> given(arguments);
  Fields fields;
  // Removal has a pass of its own so that the order of the entry's fields does not matter. If a
  // Stored field came before a Forget field naming the same defaults key, a single pass would
  // still send the old value; this way the key is gone before anything is read.
  for (const catalogue::Field& field : request.fields) {
    if (field.source == Source::Forget) defaults.remove(std::string(field.value));
  }
  for (const catalogue::Field& field : request.fields) {
    std::string key(field.key);
    switch (field.source) {
      // Neither source adds a request field. Forget did its work in the first pass, and its
      // `value` names a defaults key, not text to send.
      case Source::None:
      case Source::Forget:
        break;
      // The code goes under whatever key the entry names, so an entry without a Code field gets no
      // code from here, even though send still passes the code on as the purpose.
      case Source::Code:
        fields.set(key, std::string(request.code));
        break;
      case Source::Fixed:
        fields.set(key, std::string(field.value));
        break;
      case Source::Argument:
        // Indexes count from 0. With three arguments given, index 2 takes the last one, while
        // index 3 fails the test 3 < 3 and the field is left out without any error. An argument
        // that is present but empty is still set, as an empty field.
        if (field.argument >= 0 && static_cast<size_t>(field.argument) < given.size())
          fields.set(key, std::string(given[static_cast<size_t>(field.argument)]));
        break;
      case Source::UserInfo:
        // A null dictionary, or one without the wanted name, leaves the field out altogether; it
        // is not sent empty. The login information is looked up afresh for each such field, so
        // nothing is kept from an earlier request.
        if (const Dictionary* info = ServiceContext::current().login().info()) {
          auto it = info->find(field.value);
          if (it != info->end()) fields.set(key, it->second);
        }
        break;
      case Source::Stored:
        // Tests for the key, not for its text: a missing key leaves the field out, but a key that
        // holds an empty string gives an empty field.
        if (defaults.has(std::string(field.value))) fields.set(key, defaults.string(std::string(field.value)));
        break;
      case Source::StoredOr: {
        // Here the text itself is tested, so a stored empty string is replaced by the fallback
        // too. The fallback is only sent; the defaults stay as they were, and the next request
        // makes the same choice again.
        std::string value = defaults.string(std::string(field.value));
        fields.set(key, value.empty() ? std::string(field.fallback) : value);
        break;
      }
      case Source::StoredOrSaved:
        // The fallback is written to the defaults first and then read back, so later readers of
        // the key find the same value that was sent. Only a missing key triggers this: a key
        // present with an empty string is sent empty, unlike StoredOr.
        if (!defaults.has(std::string(field.value)))
          defaults.setString(std::string(field.value), std::string(field.fallback));
        fields.set(key, defaults.string(std::string(field.value)));
        break;
    }
  }
  return fields;
}

// The code serves as the purpose passed to startPostRequest. The fields are built before the
// request starts, so defaults that build removed or saved stay changed even when this returns
// false.
bool TWLInterface::send(const catalogue::Request& request, std::initializer_list<std::string_view> arguments) {
  return startPostRequest(build(request, arguments), std::string(request.code));
}

// Posts fields made by the caller. The entry's field list is not used here, so no argument, login
// or defaults value is added and no stored key is removed; only the entry's `form` and `code`
// count.
bool TWLInterface::sendFields(const catalogue::Request& request, const Fields& fields, std::string_view purpose) {
  // For this form the catalogue's code goes into `application`, set on a copy because the caller's
  // fields are const. The request is then posted under the code, and a purpose given by the caller
  // has no effect in this branch.
  if (request.form == catalogue::Form::ScreenFieldsCode) {
    Fields copy = fields;
    copy.set("application", std::string(request.code));
    return startPostRequest(std::move(copy), std::string(request.code));
  }
  // In the other forms the fields go out as they came, so the caller must have put `application`
  // in them; without it the envelope is written with the bare ".Req". An empty purpose falls back
  // to the code.
  return startPostRequest(fields, std::string(purpose.empty() ? request.code : purpose));
}

// The three strings become arguments 0, 1 and 2. They all have the same type, so the compiler will
// not notice a swap here or in the other positional methods; the order has to be checked against
// the catalogue entry.
bool TWLInterface::userLogin(S userName, S password, S phone) {
  return send(catalogue::find("userLogin:password:phone:"), {userName, password, phone});
}
bool TWLInterface::userLogout() { return send(catalogue::find("userLogout")); }
// The lookup name is spelled apart from the method name: this one starts with a capital, as do
// "DeleteBindCard:", "BindCreditCard:", "CashRedPack:" and others below. Renaming a method must
// leave its string alone.
bool TWLInterface::userRegister(const Fields& fields) { return sendFields(catalogue::find("UserRegister:"), fields); }
bool TWLInterface::fetchMobileMac(const Fields& fields) { return sendFields(catalogue::find("fetchMobileMac:"), fields); }
bool TWLInterface::getMobileMacWithType(S appType, S mobileNo) {
  return send(catalogue::find("getMobileMacWithType:andMobileNo:"), {appType, mobileNo});
}
bool TWLInterface::updateUserPassword(const Fields& fields) {
  return sendFields(catalogue::find("updateUserPassword:"), fields);
}
bool TWLInterface::retrievePassword(const Fields& fields) { return sendFields(catalogue::find("retrievePassword:"), fields); }
// The overloads use two catalogue names that differ only in the final colon. This one passes no
// arguments; the next passes the mobile number as argument 0.
bool TWLInterface::userInfoQuery() { return send(catalogue::find("userInfoQuery")); }
bool TWLInterface::userInfoQuery(S mobileNo) { return send(catalogue::find("userInfoQuery:"), {mobileNo}); }
bool TWLInterface::updateUserInfo(const Fields& fields) { return sendFields(catalogue::find("updateUserInfo:"), fields); }
bool TWLInterface::getUserMugshot() { return send(catalogue::find("getUserMugshot")); }
bool TWLInterface::getPowerMessage() { return send(catalogue::find("getPowerMessage")); }
bool TWLInterface::whetherCertification() { return send(catalogue::find("whetherCertification")); }
bool TWLInterface::whetherAccessToFunction() { return send(catalogue::find("whetherAccessToFunction")); }
bool TWLInterface::authorizeOpenAccount() { return send(catalogue::find("authorizeOpenAccount")); }
bool TWLInterface::clientUpdate() { return send(catalogue::find("clientUpdate")); }
bool TWLInterface::getUserNote() { return send(catalogue::find("getUserNote")); }
bool TWLInterface::updateHelpInfo() { return send(catalogue::find("updateHelpInfo")); }
bool TWLInterface::fetchPublicNoticeWithCode() { return send(catalogue::find("fetchPublicNoticeWithCode")); }
bool TWLInterface::selectPublicPic(S flag) { return send(catalogue::find("selectPublicPic:"), {flag}); }
bool TWLInterface::getActivePictures(const Fields& fields) {
  return sendFields(catalogue::find("GetActivePictures:"), fields);
}
bool TWLInterface::querySwiper(const Fields& fields) { return sendFields(catalogue::find("querySwiper:"), fields); }
bool TWLInterface::requestSwiperParameters() { return send(catalogue::find("requestSwiperParameters")); }
bool TWLInterface::updateSwipeParamStatus() { return send(catalogue::find("updateSwipeParamStatus")); }
bool TWLInterface::getReceivAddress(const Fields& fields) { return sendFields(catalogue::find("getReceivAddress:"), fields); }
bool TWLInterface::saveReceivAddress(const Fields& fields) {
  return sendFields(catalogue::find("saveReceivAddress:"), fields);
}
bool TWLInterface::updateReceivAddress(const Fields& fields) {
  return sendFields(catalogue::find("updateReceivAddress:"), fields);
}
bool TWLInterface::deleteReceivAddress(const Fields& fields) {
  return sendFields(catalogue::find("deleteReceivAddress:"), fields);
}
// In the five WithFlag methods from here on, the flag is argument 0, the date 1 and the time 2.
// They differ only in the catalogue entry they name.
bool TWLInterface::fetchTransactionInWithFlag(S flag, S recodeDate, S recodeTime) {
  return send(catalogue::find("fetchTransactionInWithFlag:recodeDate:recodeTime:"), {flag, recodeDate, recodeTime});
}
bool TWLInterface::fetchTransactionOutWithFlag(S flag, S recodeDate, S recodeTime) {
  return send(catalogue::find("fetchTransactionOutWithFlag:recodeDate:recodeTime:"), {flag, recodeDate, recodeTime});
}
bool TWLInterface::fetchTransactionDrawalWithFlag(S flag, S recodeDate, S recodeTime) {
  return send(catalogue::find("fetchTransactionDrawalWithFlag:recodeDate:recodeTime:"), {flag, recodeDate, recodeTime});
}
bool TWLInterface::fetchTransactionServiceWithFlag(S flag, S recodeDate, S recodeTime) {
  return send(catalogue::find("fetchTransactionServiceWithFlag:recodeDate:recodeTime:"), {flag, recodeDate, recodeTime});
}
bool TWLInterface::fetchTransactionWithFlag(S flag, S recodeDate, S recodeTime) {
  return send(catalogue::find("fetchTransactionWithFlag:recodeDate:recodeTime:"), {flag, recodeDate, recodeTime});
}
// The four Record methods take no flag, so the date moves to argument 0 and the time to 1. An
// entry copied from the WithFlag group needs its indexes lowered by one, or the date field would
// receive the time and the time field, at index 2, would be left out.
bool TWLInterface::fetchTransactionRecordInWithRecodeDate(S recodeDate, S recodeTime) {
  return send(catalogue::find("fetchTransactionRecordInWithRecodeDate:recodeTime:"), {recodeDate, recodeTime});
}
bool TWLInterface::fetchTransactionRecordOutWithRecodeDate(S recodeDate, S recodeTime) {
  return send(catalogue::find("fetchTransactionRecordOutWithRecodeDate:recodeTime:"), {recodeDate, recodeTime});
}
bool TWLInterface::fetchTransactionRecordConvenienceWithRecodeDate(S recodeDate, S recodeTime) {
  return send(catalogue::find("fetchTransactionRecordConvenienceWithRecodeDate:recodeTime:"), {recodeDate, recodeTime});
}
bool TWLInterface::fetchTransactionRecordDrawalWithRecodeDate(S recodeDate, S recodeTime) {
  return send(catalogue::find("fetchTransactionRecordDrawalWithRecodeDate:recodeTime:"), {recodeDate, recodeTime});
}
bool TWLInterface::fetchTransactionOutDetail(S offset) {
  return send(catalogue::find("fetchTransactionOutDetail:"), {offset});
}
bool TWLInterface::fetchTransactionInDetail(S offset) { return send(catalogue::find("fetchTransactionInDetail:"), {offset}); }
bool TWLInterface::fetchSignatureInfoWith(S orderId, S flag) {
  return send(catalogue::find("fetchSignatureInfoWith:flag:"), {orderId, flag});
}
bool TWLInterface::getCardPassword(S orderId) { return send(catalogue::find("getCardPassword:"), {orderId}); }
bool TWLInterface::uploadUserSignature(const Fields& fields) {
  return sendFields(catalogue::find("uploadUserSignature:"), fields);
}
// Calls build directly because send would post under the entry's code, while here the caller
// chooses the purpose. `application` travels as argument 3; `purpose` is not among the arguments,
// so no catalogue field can pick it up. Unlike in sendFields, an empty purpose is passed on as it
// is, with no fallback to the code.
bool TWLInterface::uploadUserIdentityPicWithImageString(S imageString, S imgApplyType, S imgSign, S application, S purpose) {
  return startPostRequest(build(catalogue::find("uploadUserIdentityPicWithImageString:imgApplyType:imgSign:application:purpose:"),
                         {imageString, imgApplyType, imgSign, application}),
                   purpose);
}
bool TWLInterface::getAdvancedVipList(S offset, S flag) {
  return send(catalogue::find("getAdvancedVipList:andFlag:"), {offset, flag});
}
bool TWLInterface::uploadAdvancedVip(const Fields& fields) {
  return sendFields(catalogue::find("uploadAdvancedVip:"), fields);
}
// The flag is argument 0 here but argument 1 in getAdvancedVipList, where the offset comes first.
bool TWLInterface::checkAdvancedVip(S flag, S accoutNo) {
  return send(catalogue::find("checkAdvancedVip:andAccoutNo:"), {flag, accoutNo});
}
bool TWLInterface::deleteCreditCard(S creditCardId) { return send(catalogue::find("deleteCreditCard:"), {creditCardId}); }
bool TWLInterface::fetchMemberShipFee() { return send(catalogue::find("fetchMemberShipFee")); }
bool TWLInterface::fetchKalvoAcct(S acctType) { return send(catalogue::find("fetchKalvoAcct:"), {acctType}); }
bool TWLInterface::enquiryAccount() { return send(catalogue::find("enquiryAccount")); }
bool TWLInterface::accountPay(const Fields& fields) { return sendFields(catalogue::find("accountPay:"), fields); }
bool TWLInterface::sendCardPay(const Fields& fields) { return sendFields(catalogue::find("sendCardPay:"), fields); }
bool TWLInterface::queryCardBalance(const Fields& fields) { return sendFields(catalogue::find("queryCardBalance:"), fields); }
bool TWLInterface::withDrawal(const Fields& fields) { return sendFields(catalogue::find("withDrawal:"), fields); }
bool TWLInterface::requestOrder(const Fields& fields) { return sendFields(catalogue::find("requestOrder:"), fields); }
bool TWLInterface::getBankHeadQuarter() { return send(catalogue::find("getBankHeadQuarter")); }
bool TWLInterface::fetchBankList(S bindType, S cardNum) {
  return send(catalogue::find("fetchBankList:cardNum:"), {bindType, cardNum});
}
bool TWLInterface::unbindBankCard(S cardIdx) { return send(catalogue::find("unbindBankCard:"), {cardIdx}); }
bool TWLInterface::deleteBindCard(const Fields& fields) { return sendFields(catalogue::find("DeleteBindCard:"), fields); }
bool TWLInterface::fetchCreditInfoWithAccountNo(S accountNo, S realName, S mobileNo) {
  return send(catalogue::find("fetchCreditInfoWithAccountNo:realName:mobileNo:"), {accountNo, realName, mobileNo});
}
bool TWLInterface::bindBankCardTXWithAccountNo(S accountNo, S customerId, S mobileNo) {
  return send(catalogue::find("bindBankCardTXWithAccountNo:customerId:mobileNo:"), {accountNo, customerId, mobileNo});
}
// Four arguments, with the account number at index 2. In the two methods above it is at index 0,
// so the indexes of those entries cannot be reused for this one.
bool TWLInterface::bindBankCardWithBankType(S bankType, S bankId, S accountNo, S userType) {
  return send(catalogue::find("bindBankCardWithBankType:bankId:accountNo:userType:"), {bankType, bankId, accountNo, userType});
}
bool TWLInterface::fetchBankBranch(const Fields& fields) { return sendFields(catalogue::find("fetchBankBranch:"), fields); }
bool TWLInterface::bindCreditCard(const Fields& fields) { return sendFields(catalogue::find("BindCreditCard:"), fields); }
bool TWLInterface::getBindCardList(const Fields& fields) { return sendFields(catalogue::find("GetBindCardList:"), fields); }
bool TWLInterface::checkVerificationCode(const Fields& fields) {
  return sendFields(catalogue::find("CheckVerificationCode:"), fields);
}
bool TWLInterface::getRepaymentFees(const Fields& fields) { return sendFields(catalogue::find("GetRepaymentFees:"), fields); }
// Names a different entry from getRepaymentFees: the two lookup strings differ only in the case of
// their first letter. Making the spelling uniform would turn both methods into the same request.
bool TWLInterface::getRepaymentFeesLowerCaseCode(const Fields& fields) {
  return sendFields(catalogue::find("getRepaymentFees:"), fields);
}
bool TWLInterface::checkCreditAndUser(const Fields& fields) {
  return sendFields(catalogue::find("checkCreditAndUser:"), fields);
}
bool TWLInterface::selectCreditDelayWithCreditCardNo(S accountNo) {
  return send(catalogue::find("selectCreditDelayWithCreditCardNo:"), {accountNo});
}
bool TWLInterface::sendCreditManagerOrderId(const Fields& fields) {
  return sendFields(catalogue::find("sendCreditManagerOrderId:"), fields);
}
bool TWLInterface::fetchCollecMerchantTypeList() { return send(catalogue::find("fetchCollecMerchantTypeList")); }
bool TWLInterface::fetchCollecReasonList() { return send(catalogue::find("fetchCollecReasonList")); }
bool TWLInterface::fetchCollecMerchantInfoList(S merchantTypeId) {
  return send(catalogue::find("fetchCollecMerchantInfoList:"), {merchantTypeId});
}
// Passes a purpose of the caller's through sendFields. It takes effect only when it is not empty
// and the entry's form is not ScreenFieldsCode; otherwise the request is posted under the code.
bool TWLInterface::saveCustomerCollectionReason(const Fields& fields, S purpose) {
  return sendFields(catalogue::find("saveCustomerCollectionReason:purpose:"), fields, purpose);
}
// The first parameter holds position 0, which makes the offset argument 1 and `synFlag` argument
// 2. Dropping it from the list would shift both, and a field at index 2 would vanish from the
// request.
bool TWLInterface::getProductList(S unused, S offset, S synFlag) {
  return send(catalogue::find("getProductList:offset:synFlag:"), {unused, offset, synFlag});
}
// As in getProductList, `unusedGoodStatus` keeps its place in the list so that the offset stays
// argument 2.
bool TWLInterface::fetchProductListByName(S name, S unusedGoodStatus, S offset) {
  return send(catalogue::find("fetchProductListByName:goodStatus:offset:"), {name, unusedGoodStatus, offset});
}
bool TWLInterface::selectShopInfoShopName(S shopName, S goodName, S offset) {
  return send(catalogue::find("SelectShopInfoShopName:goodName:offset:"), {shopName, goodName, offset});
}
bool TWLInterface::updateGood(const Fields& fields) { return sendFields(catalogue::find("updateGood:"), fields); }
bool TWLInterface::addGood(const Fields& fields) { return sendFields(catalogue::find("addGood:"), fields); }
bool TWLInterface::deleteGood(S goodId) { return send(catalogue::find("deleteGood:"), {goodId}); }
bool TWLInterface::getQcoinList(const Fields& fields) { return sendFields(catalogue::find("getQcoinList:"), fields); }
bool TWLInterface::getFlowCardList(const Fields& fields) { return sendFields(catalogue::find("getFlowCardList:"), fields); }
bool TWLInterface::getShoppingCardType(S flag) { return send(catalogue::find("getShoppingCardType:"), {flag}); }
bool TWLInterface::fetchProvince() { return send(catalogue::find("fetchProvince")); }
bool TWLInterface::fetchCityWithProvinceId(S provinceId) {
  return send(catalogue::find("fetchCityWithProvinceId:"), {provinceId});
}
bool TWLInterface::queryPayProjectWithProvinceId(S provinceId, S cityId) {
  return send(catalogue::find("queryPayProjectWithProvinceId:andCityId:"), {provinceId, cityId});
}
bool TWLInterface::queryPayUnitWithProvinceId(S provinceId, S cityId, S type) {
  return send(catalogue::find("queryPayUnitWithProvinceId:cityId:type:"), {provinceId, cityId, type});
}
// The type is argument 2 and the company code argument 3. queryBalanceWithProviceName takes these
// two the other way round, with the code at 3 and the type at 4.
bool TWLInterface::queryClassIdWithProvinceId(S provinceId, S cityId, S type, S chargeCompanyCode) {
  return send(catalogue::find("queryClassIdWithProvinceId:cityId:type:chargeCompanyCode:"), {provinceId, cityId, type, chargeCompanyCode});
}
// Seven arguments, from the province name at 0 to the account at 6. This request takes the names
// of the province and city, where the three query methods above take their ids.
bool TWLInterface::queryBalanceWithProviceName(S provinceName, S cityName, S chargeCompanyName, S chargeCompanyCode, S type, S cardId, S account) {
  return send(catalogue::find("queryBalanceWithProviceName:cityName:chargeCompanyName:chargeCompanyCode:type:cardId:account:"), {provinceName, cityName, chargeCompanyName, chargeCompanyCode, type, cardId, account});
}
bool TWLInterface::getCreditManagerToken(const Fields& fields) {
  return sendFields(catalogue::find("getCreditManagerToken:"), fields);
}
bool TWLInterface::getCreditCardInfo(const Fields& fields) {
  return sendFields(catalogue::find("getCreditCardInfo:"), fields);
}
bool TWLInterface::getMovieOrderMess(const Fields& fields) {
  return sendFields(catalogue::find("GetMovieOrderMess:"), fields);
}
bool TWLInterface::getFarmerOrder(const Fields& fields) { return sendFields(catalogue::find("getFarmerOrder:"), fields); }
bool TWLInterface::getRedPackCheckCode(const Fields& fields) {
  return sendFields(catalogue::find("GetRedPackCheckCode:"), fields);
}
bool TWLInterface::cashRedPack(const Fields& fields) { return sendFields(catalogue::find("CashRedPack:"), fields); }
bool TWLInterface::getRedPackRecordIn(const Fields& fields) {
  return sendFields(catalogue::find("GetRedPackRecordIn:"), fields);
}
bool TWLInterface::getRedPackRecordOut(const Fields& fields) {
  return sendFields(catalogue::find("GetRedPackRecordOut:"), fields);
}
bool TWLInterface::getLotteryCurrentPeriod(const Fields& fields) {
  return sendFields(catalogue::find("getLotteryCurrentPeriod:"), fields);
}
bool TWLInterface::getLotteryAwardNumber(const Fields& fields) {
  return sendFields(catalogue::find("getLotteryAwardNumber:"), fields);
}
bool TWLInterface::saveLotteryBetOrder(const Fields& fields) {
  return sendFields(catalogue::find("saveLotteryBetOrder:"), fields);
}
bool TWLInterface::getUserLotteryBetRecord(const Fields& fields) {
  return sendFields(catalogue::find("getUserLotteryBetRecord:"), fields);
}
bool TWLInterface::getUserLotteryInfo(const Fields& fields) {
  return sendFields(catalogue::find("getUserLotteryInfo:"), fields);
}
bool TWLInterface::getAwardRecord(const Fields& fields) { return sendFields(catalogue::find("getAwardRecord:"), fields); }
bool TWLInterface::getFinancingList(S curePage, S countData) {
  return send(catalogue::find("getFinancingList:withCountData:"), {curePage, countData});
}
bool TWLInterface::getApplyFinancing() { return send(catalogue::find("getApplyFinancing")); }
bool TWLInterface::getCertificationWithMerchantId(S merchantId, S productId) {
  return send(catalogue::find("getCertificationWithMerchantId:productId:"), {merchantId, productId});
}
bool TWLInterface::getQueryWhetherBuy(S productId) { return send(catalogue::find("getQueryWhetherBuy:"), {productId}); }
// The form without parameters has its fields built from the catalogue, while the overload below
// sends the caller's fields. Their entries differ by the final colon, so each string must stay
// with its own helper.
bool TWLInterface::getPersonalMoney() { return send(catalogue::find("getPersonalMoney")); }
bool TWLInterface::getPersonalMoney(const Fields& fields) { return sendFields(catalogue::find("getPersonalMoney:"), fields); }
bool TWLInterface::getInvestmentRecord(const Fields& fields) {
  return sendFields(catalogue::find("getInvestmentRecord:"), fields);
}
bool TWLInterface::getPaymentRecord(const Fields& fields) { return sendFields(catalogue::find("getPaymentRecord:"), fields); }
bool TWLInterface::getMoneyRecord(const Fields& fields) { return sendFields(catalogue::find("getMoneyRecord:"), fields); }
bool TWLInterface::getFinancingCardList(const Fields& fields) {
  return sendFields(catalogue::find("getFinancingCardList:"), fields);
}
// Six arguments in the order of the lookup name: the trade code is 0, the account number 4 and the
// card index 5. A parameter added anywhere but at the end would renumber those after it, and the
// entry's indexes would have to change with them.
bool TWLInterface::getBindFinancingCard(S tradeCode, S userNameStr, S bankIdStr, S bindTypeStr, S accountNoStr, S cardIdx) {
  return send(catalogue::find("getBindFinancingCard:userNameStr:bankIdStr:bindTypeStr:accountNoStr:cardIdx:"), {tradeCode, userNameStr, bankIdStr, bindTypeStr, accountNoStr, cardIdx});
}
bool TWLInterface::uplodFinancingPic(const Fields& fields) {
  return sendFields(catalogue::find("uplodFinancingPic:"), fields);
}
bool TWLInterface::getRedPacket(const Fields& fields) { return sendFields(catalogue::find("getRedPacket:"), fields); }

}  // namespace tarnwel
