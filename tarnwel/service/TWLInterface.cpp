#include "tarnwel/service/TWLInterface.h"

#include "kit/core/Defaults.h"
#include "kit/core/Runtime.h"
#include "tarnwel/service/RequestCatalogue.h"
#include "tarnwel/service/ServiceContext.h"

#include <vector>

namespace tarnwel {

Fields TWLInterface::build(const catalogue::Request& request, std::initializer_list<std::string_view> arguments) {
  using catalogue::Source;
  kit::Defaults& defaults = kit::Runtime::current().defaults();
  const std::vector<std::string_view> given(arguments);
  Fields fields;
  for (const catalogue::Field& field : request.fields) {
    if (field.source == Source::Forget) defaults.remove(std::string(field.value));
  }
  for (const catalogue::Field& field : request.fields) {
    std::string key(field.key);
    switch (field.source) {
      case Source::None:
      case Source::Forget:
        break;
      case Source::Code:
        fields.set(key, std::string(request.code));
        break;
      case Source::Fixed:
        fields.set(key, std::string(field.value));
        break;
      case Source::Argument:
        if (field.argument >= 0 && static_cast<size_t>(field.argument) < given.size())
          fields.set(key, std::string(given[static_cast<size_t>(field.argument)]));
        break;
      case Source::UserInfo:
        if (const Dictionary* info = ServiceContext::current().login().info()) {
          auto it = info->find(field.value);
          if (it != info->end()) fields.set(key, it->second);
        }
        break;
      case Source::Stored:
        if (defaults.has(std::string(field.value))) fields.set(key, defaults.string(std::string(field.value)));
        break;
      case Source::StoredOr: {
        std::string value = defaults.string(std::string(field.value));
        fields.set(key, value.empty() ? std::string(field.fallback) : value);
        break;
      }
      case Source::StoredOrSaved:
        if (!defaults.has(std::string(field.value)))
          defaults.setString(std::string(field.value), std::string(field.fallback));
        fields.set(key, defaults.string(std::string(field.value)));
        break;
    }
  }
  return fields;
}

void TWLInterface::send(const catalogue::Request& request, std::initializer_list<std::string_view> arguments) {
  startPostRequest(build(request, arguments), std::string(request.code));
}

void TWLInterface::sendFields(const catalogue::Request& request, const Fields& fields, std::string_view purpose) {
  if (request.form == catalogue::Form::ScreenFieldsCode) {
    Fields copy = fields;
    copy.set("application", std::string(request.code));
    startPostRequest(std::move(copy), std::string(request.code));
    return;
  }
  startPostRequest(fields, std::string(purpose.empty() ? request.code : purpose));
}

void TWLInterface::userLogin(S userName, S password, S phone) {
  send(catalogue::find("userLogin:password:phone:"), {userName, password, phone});
}
void TWLInterface::userLogout() { send(catalogue::find("userLogout")); }
void TWLInterface::userRegister(const Fields& fields) { sendFields(catalogue::find("UserRegister:"), fields); }
void TWLInterface::fetchMobileMac(const Fields& fields) { sendFields(catalogue::find("fetchMobileMac:"), fields); }
void TWLInterface::getMobileMacWithType(S appType, S mobileNo) {
  send(catalogue::find("getMobileMacWithType:andMobileNo:"), {appType, mobileNo});
}
void TWLInterface::updateUserPassword(const Fields& fields) {
  sendFields(catalogue::find("updateUserPassword:"), fields);
}
void TWLInterface::retrievePassword(const Fields& fields) { sendFields(catalogue::find("retrievePassword:"), fields); }
void TWLInterface::userInfoQuery() { send(catalogue::find("userInfoQuery")); }
void TWLInterface::userInfoQuery(S mobileNo) { send(catalogue::find("userInfoQuery:"), {mobileNo}); }
void TWLInterface::updateUserInfo(const Fields& fields) { sendFields(catalogue::find("updateUserInfo:"), fields); }
void TWLInterface::getUserMugshot() { send(catalogue::find("getUserMugshot")); }
void TWLInterface::getPowerMessage() { send(catalogue::find("getPowerMessage")); }
void TWLInterface::whetherCertification() { send(catalogue::find("whetherCertification")); }
void TWLInterface::whetherAccessToFunction() { send(catalogue::find("whetherAccessToFunction")); }
void TWLInterface::authorizeOpenAccount() { send(catalogue::find("authorizeOpenAccount")); }
void TWLInterface::clientUpdate() { send(catalogue::find("clientUpdate")); }
void TWLInterface::getUserNote() { send(catalogue::find("getUserNote")); }
void TWLInterface::updateHelpInfo() { send(catalogue::find("updateHelpInfo")); }
void TWLInterface::fetchPublicNoticeWithCode() { send(catalogue::find("fetchPublicNoticeWithCode")); }
void TWLInterface::selectPublicPic(S flag) { send(catalogue::find("selectPublicPic:"), {flag}); }
void TWLInterface::getActivePictures(const Fields& fields) {
  sendFields(catalogue::find("GetActivePictures:"), fields);
}
void TWLInterface::querySwiper(const Fields& fields) { sendFields(catalogue::find("querySwiper:"), fields); }
void TWLInterface::requestSwiperParameters() { send(catalogue::find("requestSwiperParameters")); }
void TWLInterface::updateSwipeParamStatus() { send(catalogue::find("updateSwipeParamStatus")); }
void TWLInterface::getReceivAddress(const Fields& fields) { sendFields(catalogue::find("getReceivAddress:"), fields); }
void TWLInterface::saveReceivAddress(const Fields& fields) {
  sendFields(catalogue::find("saveReceivAddress:"), fields);
}
void TWLInterface::updateReceivAddress(const Fields& fields) {
  sendFields(catalogue::find("updateReceivAddress:"), fields);
}
void TWLInterface::deleteReceivAddress(const Fields& fields) {
  sendFields(catalogue::find("deleteReceivAddress:"), fields);
}
void TWLInterface::fetchTransactionInWithFlag(S flag, S recodeDate, S recodeTime) {
  send(catalogue::find("fetchTransactionInWithFlag:recodeDate:recodeTime:"), {flag, recodeDate, recodeTime});
}
void TWLInterface::fetchTransactionOutWithFlag(S flag, S recodeDate, S recodeTime) {
  send(catalogue::find("fetchTransactionOutWithFlag:recodeDate:recodeTime:"), {flag, recodeDate, recodeTime});
}
void TWLInterface::fetchTransactionDrawalWithFlag(S flag, S recodeDate, S recodeTime) {
  send(catalogue::find("fetchTransactionDrawalWithFlag:recodeDate:recodeTime:"), {flag, recodeDate, recodeTime});
}
void TWLInterface::fetchTransactionServiceWithFlag(S flag, S recodeDate, S recodeTime) {
  send(catalogue::find("fetchTransactionServiceWithFlag:recodeDate:recodeTime:"), {flag, recodeDate, recodeTime});
}
void TWLInterface::fetchTransactionWithFlag(S flag, S recodeDate, S recodeTime) {
  send(catalogue::find("fetchTransactionWithFlag:recodeDate:recodeTime:"), {flag, recodeDate, recodeTime});
}
void TWLInterface::fetchTransactionRecordInWithRecodeDate(S recodeDate, S recodeTime) {
  send(catalogue::find("fetchTransactionRecordInWithRecodeDate:recodeTime:"), {recodeDate, recodeTime});
}
void TWLInterface::fetchTransactionRecordOutWithRecodeDate(S recodeDate, S recodeTime) {
  send(catalogue::find("fetchTransactionRecordOutWithRecodeDate:recodeTime:"), {recodeDate, recodeTime});
}
void TWLInterface::fetchTransactionRecordConvenienceWithRecodeDate(S recodeDate, S recodeTime) {
  send(catalogue::find("fetchTransactionRecordConvenienceWithRecodeDate:recodeTime:"), {recodeDate, recodeTime});
}
void TWLInterface::fetchTransactionRecordDrawalWithRecodeDate(S recodeDate, S recodeTime) {
  send(catalogue::find("fetchTransactionRecordDrawalWithRecodeDate:recodeTime:"), {recodeDate, recodeTime});
}
void TWLInterface::fetchTransactionOutDetail(S offset) {
  send(catalogue::find("fetchTransactionOutDetail:"), {offset});
}
void TWLInterface::fetchTransactionInDetail(S offset) { send(catalogue::find("fetchTransactionInDetail:"), {offset}); }
void TWLInterface::fetchSignatureInfoWith(S orderId, S flag) {
  send(catalogue::find("fetchSignatureInfoWith:flag:"), {orderId, flag});
}
void TWLInterface::getCardPassword(S orderId) { send(catalogue::find("getCardPassword:"), {orderId}); }
void TWLInterface::uploadUserSignature(const Fields& fields) {
  sendFields(catalogue::find("uploadUserSignature:"), fields);
}
void TWLInterface::uploadUserIdentityPicWithImageString(S imageString, S imgApplyType, S imgSign, S application, S purpose) {
  startPostRequest(build(catalogue::find("uploadUserIdentityPicWithImageString:imgApplyType:imgSign:application:purpose:"),
                         {imageString, imgApplyType, imgSign, application}),
                   purpose);
}
void TWLInterface::getAdvancedVipList(S offset, S flag) {
  send(catalogue::find("getAdvancedVipList:andFlag:"), {offset, flag});
}
void TWLInterface::uploadAdvancedVip(const Fields& fields) {
  sendFields(catalogue::find("uploadAdvancedVip:"), fields);
}
void TWLInterface::checkAdvancedVip(S flag, S accoutNo) {
  send(catalogue::find("checkAdvancedVip:andAccoutNo:"), {flag, accoutNo});
}
void TWLInterface::deleteCreditCard(S creditCardId) { send(catalogue::find("deleteCreditCard:"), {creditCardId}); }
void TWLInterface::fetchMemberShipFee() { send(catalogue::find("fetchMemberShipFee")); }
void TWLInterface::fetchKalvoAcct(S acctType) { send(catalogue::find("fetchKalvoAcct:"), {acctType}); }
void TWLInterface::enquiryAccount() { send(catalogue::find("enquiryAccount")); }
void TWLInterface::accountPay(const Fields& fields) { sendFields(catalogue::find("accountPay:"), fields); }
void TWLInterface::sendCardPay(const Fields& fields) { sendFields(catalogue::find("sendCardPay:"), fields); }
void TWLInterface::queryCardBalance(const Fields& fields) { sendFields(catalogue::find("queryCardBalance:"), fields); }
void TWLInterface::withDrawal(const Fields& fields) { sendFields(catalogue::find("withDrawal:"), fields); }
void TWLInterface::requestOrder(const Fields& fields) { sendFields(catalogue::find("requestOrder:"), fields); }
void TWLInterface::getBankHeadQuarter() { send(catalogue::find("getBankHeadQuarter")); }
void TWLInterface::fetchBankList(S bindType, S cardNum) {
  send(catalogue::find("fetchBankList:cardNum:"), {bindType, cardNum});
}
void TWLInterface::unbindBankCard(S cardIdx) { send(catalogue::find("unbindBankCard:"), {cardIdx}); }
void TWLInterface::deleteBindCard(const Fields& fields) { sendFields(catalogue::find("DeleteBindCard:"), fields); }
void TWLInterface::fetchCreditInfoWithAccountNo(S accountNo, S realName, S mobileNo) {
  send(catalogue::find("fetchCreditInfoWithAccountNo:realName:mobileNo:"), {accountNo, realName, mobileNo});
}
void TWLInterface::bindBankCardTXWithAccountNo(S accountNo, S customerId, S mobileNo) {
  send(catalogue::find("bindBankCardTXWithAccountNo:customerId:mobileNo:"), {accountNo, customerId, mobileNo});
}
void TWLInterface::bindBankCardWithBankType(S bankType, S bankId, S accountNo, S userType) {
  send(catalogue::find("bindBankCardWithBankType:bankId:accountNo:userType:"), {bankType, bankId, accountNo, userType});
}
void TWLInterface::fetchBankBranch(const Fields& fields) { sendFields(catalogue::find("fetchBankBranch:"), fields); }
void TWLInterface::bindCreditCard(const Fields& fields) { sendFields(catalogue::find("BindCreditCard:"), fields); }
void TWLInterface::getBindCardList(const Fields& fields) { sendFields(catalogue::find("GetBindCardList:"), fields); }
void TWLInterface::checkVerificationCode(const Fields& fields) {
  sendFields(catalogue::find("CheckVerificationCode:"), fields);
}
void TWLInterface::getRepaymentFees(const Fields& fields) { sendFields(catalogue::find("GetRepaymentFees:"), fields); }
void TWLInterface::getRepaymentFeesLowerCaseCode(const Fields& fields) {
  sendFields(catalogue::find("getRepaymentFees:"), fields);
}
void TWLInterface::checkCreditAndUser(const Fields& fields) {
  sendFields(catalogue::find("checkCreditAndUser:"), fields);
}
void TWLInterface::selectCreditDelayWithCreditCardNo(S accountNo) {
  send(catalogue::find("selectCreditDelayWithCreditCardNo:"), {accountNo});
}
void TWLInterface::sendCreditManagerOrderId(const Fields& fields) {
  sendFields(catalogue::find("sendCreditManagerOrderId:"), fields);
}
void TWLInterface::fetchCollecMerchantTypeList() { send(catalogue::find("fetchCollecMerchantTypeList")); }
void TWLInterface::fetchCollecReasonList() { send(catalogue::find("fetchCollecReasonList")); }
void TWLInterface::fetchCollecMerchantInfoList(S merchantTypeId) {
  send(catalogue::find("fetchCollecMerchantInfoList:"), {merchantTypeId});
}
void TWLInterface::saveCustomerCollectionReason(const Fields& fields, S purpose) {
  sendFields(catalogue::find("saveCustomerCollectionReason:purpose:"), fields, purpose);
}
void TWLInterface::getProductList(S unused, S offset, S synFlag) {
  send(catalogue::find("getProductList:offset:synFlag:"), {unused, offset, synFlag});
}
void TWLInterface::fetchProductListByName(S name, S unusedGoodStatus, S offset) {
  send(catalogue::find("fetchProductListByName:goodStatus:offset:"), {name, unusedGoodStatus, offset});
}
void TWLInterface::selectShopInfoShopName(S shopName, S goodName, S offset) {
  send(catalogue::find("SelectShopInfoShopName:goodName:offset:"), {shopName, goodName, offset});
}
void TWLInterface::updateGood(const Fields& fields) { sendFields(catalogue::find("updateGood:"), fields); }
void TWLInterface::addGood(const Fields& fields) { sendFields(catalogue::find("addGood:"), fields); }
void TWLInterface::deleteGood(S goodId) { send(catalogue::find("deleteGood:"), {goodId}); }
void TWLInterface::getQcoinList(const Fields& fields) { sendFields(catalogue::find("getQcoinList:"), fields); }
void TWLInterface::getFlowCardList(const Fields& fields) { sendFields(catalogue::find("getFlowCardList:"), fields); }
void TWLInterface::getShoppingCardType(S flag) { send(catalogue::find("getShoppingCardType:"), {flag}); }
void TWLInterface::fetchProvince() { send(catalogue::find("fetchProvince")); }
void TWLInterface::fetchCityWithProvinceId(S provinceId) {
  send(catalogue::find("fetchCityWithProvinceId:"), {provinceId});
}
void TWLInterface::queryPayProjectWithProvinceId(S provinceId, S cityId) {
  send(catalogue::find("queryPayProjectWithProvinceId:andCityId:"), {provinceId, cityId});
}
void TWLInterface::queryPayUnitWithProvinceId(S provinceId, S cityId, S type) {
  send(catalogue::find("queryPayUnitWithProvinceId:cityId:type:"), {provinceId, cityId, type});
}
void TWLInterface::queryClassIdWithProvinceId(S provinceId, S cityId, S type, S chargeCompanyCode) {
  send(catalogue::find("queryClassIdWithProvinceId:cityId:type:chargeCompanyCode:"), {provinceId, cityId, type, chargeCompanyCode});
}
void TWLInterface::queryBalanceWithProviceName(S provinceName, S cityName, S chargeCompanyName, S chargeCompanyCode, S type, S cardId, S account) {
  send(catalogue::find("queryBalanceWithProviceName:cityName:chargeCompanyName:chargeCompanyCode:type:cardId:account:"), {provinceName, cityName, chargeCompanyName, chargeCompanyCode, type, cardId, account});
}
void TWLInterface::getCreditManagerToken(const Fields& fields) {
  sendFields(catalogue::find("getCreditManagerToken:"), fields);
}
void TWLInterface::getCreditCardInfo(const Fields& fields) {
  sendFields(catalogue::find("getCreditCardInfo:"), fields);
}
void TWLInterface::getMovieOrderMess(const Fields& fields) {
  sendFields(catalogue::find("GetMovieOrderMess:"), fields);
}
void TWLInterface::getFarmerOrder(const Fields& fields) { sendFields(catalogue::find("getFarmerOrder:"), fields); }
void TWLInterface::getRedPackCheckCode(const Fields& fields) {
  sendFields(catalogue::find("GetRedPackCheckCode:"), fields);
}
void TWLInterface::cashRedPack(const Fields& fields) { sendFields(catalogue::find("CashRedPack:"), fields); }
void TWLInterface::getRedPackRecordIn(const Fields& fields) {
  sendFields(catalogue::find("GetRedPackRecordIn:"), fields);
}
void TWLInterface::getRedPackRecordOut(const Fields& fields) {
  sendFields(catalogue::find("GetRedPackRecordOut:"), fields);
}
void TWLInterface::getLotteryCurrentPeriod(const Fields& fields) {
  sendFields(catalogue::find("getLotteryCurrentPeriod:"), fields);
}
void TWLInterface::getLotteryAwardNumber(const Fields& fields) {
  sendFields(catalogue::find("getLotteryAwardNumber:"), fields);
}
void TWLInterface::saveLotteryBetOrder(const Fields& fields) {
  sendFields(catalogue::find("saveLotteryBetOrder:"), fields);
}
void TWLInterface::getUserLotteryBetRecord(const Fields& fields) {
  sendFields(catalogue::find("getUserLotteryBetRecord:"), fields);
}
void TWLInterface::getUserLotteryInfo(const Fields& fields) {
  sendFields(catalogue::find("getUserLotteryInfo:"), fields);
}
void TWLInterface::getAwardRecord(const Fields& fields) { sendFields(catalogue::find("getAwardRecord:"), fields); }
void TWLInterface::getFinancingList(S curePage, S countData) {
  send(catalogue::find("getFinancingList:withCountData:"), {curePage, countData});
}
void TWLInterface::getApplyFinancing() { send(catalogue::find("getApplyFinancing")); }
void TWLInterface::getCertificationWithMerchantId(S merchantId, S productId) {
  send(catalogue::find("getCertificationWithMerchantId:productId:"), {merchantId, productId});
}
void TWLInterface::getQueryWhetherBuy(S productId) { send(catalogue::find("getQueryWhetherBuy:"), {productId}); }
void TWLInterface::getPersonalMoney() { send(catalogue::find("getPersonalMoney")); }
void TWLInterface::getPersonalMoney(const Fields& fields) { sendFields(catalogue::find("getPersonalMoney:"), fields); }
void TWLInterface::getInvestmentRecord(const Fields& fields) {
  sendFields(catalogue::find("getInvestmentRecord:"), fields);
}
void TWLInterface::getPaymentRecord(const Fields& fields) { sendFields(catalogue::find("getPaymentRecord:"), fields); }
void TWLInterface::getMoneyRecord(const Fields& fields) { sendFields(catalogue::find("getMoneyRecord:"), fields); }
void TWLInterface::getFinancingCardList(const Fields& fields) {
  sendFields(catalogue::find("getFinancingCardList:"), fields);
}
void TWLInterface::getBindFinancingCard(S tradeCode, S userNameStr, S bankIdStr, S bindTypeStr, S accountNoStr, S cardIdx) {
  send(catalogue::find("getBindFinancingCard:userNameStr:bankIdStr:bindTypeStr:accountNoStr:cardIdx:"), {tradeCode, userNameStr, bankIdStr, bindTypeStr, accountNoStr, cardIdx});
}
void TWLInterface::uplodFinancingPic(const Fields& fields) {
  sendFields(catalogue::find("uplodFinancingPic:"), fields);
}
void TWLInterface::getRedPacket(const Fields& fields) { sendFields(catalogue::find("getRedPacket:"), fields); }

}  // namespace tarnwel
