#pragma once
// The catalogue of payment-service requests: one method per request, each building
// the request from the catalogue table (RequestCatalogue.h) and handing it to the
// request front with the request code as purpose. Methods that take `Fields` send the
// screen's own fields, which must hold `application`. The reply reaches the delegate's
// willReceivedData and twlNetworkResponse with the purpose. Each method answers whether
// the request went out: without a network it is not sent and no reply will come, so a
// caller that marked it as running clears the mark.
#include "tarnwel/service/TWLBaseInterface.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace tarnwel {

namespace catalogue {
struct Request;
}

class TWLInterface final : public TWLBaseInterface {
public:
  using TWLBaseInterface::TWLBaseInterface;
  using S = const std::string&;

  // Session and user
  bool userLogin(S userName, S password, S phone);
  bool userLogout();
  bool userRegister(const Fields& fields);
  bool fetchMobileMac(const Fields& fields);
  bool getMobileMacWithType(S appType, S mobileNo);
  bool updateUserPassword(const Fields& fields);
  bool retrievePassword(const Fields& fields);
  bool userInfoQuery();
  bool userInfoQuery(S mobileNo);
  bool updateUserInfo(const Fields& fields);
  bool getUserMugshot();
  bool getPowerMessage();
  bool whetherCertification();
  bool whetherAccessToFunction();
  bool authorizeOpenAccount();

  // Application content
  bool clientUpdate();
  bool getUserNote();
  bool updateHelpInfo();
  bool fetchPublicNoticeWithCode();
  bool selectPublicPic(S flag);
  bool getActivePictures(const Fields& fields);

  // Card readers and payment devices
  bool querySwiper(const Fields& fields);
  bool requestSwiperParameters();
  bool updateSwipeParamStatus();

  // Delivery addresses
  bool getReceivAddress(const Fields& fields);
  bool saveReceivAddress(const Fields& fields);
  bool updateReceivAddress(const Fields& fields);
  bool deleteReceivAddress(const Fields& fields);

  // Transaction records and slips
  bool fetchTransactionInWithFlag(S flag, S recodeDate, S recodeTime);
  bool fetchTransactionOutWithFlag(S flag, S recodeDate, S recodeTime);
  bool fetchTransactionDrawalWithFlag(S flag, S recodeDate, S recodeTime);
  bool fetchTransactionServiceWithFlag(S flag, S recodeDate, S recodeTime);
  bool fetchTransactionWithFlag(S flag, S recodeDate, S recodeTime);
  bool fetchTransactionRecordInWithRecodeDate(S recodeDate, S recodeTime);
  bool fetchTransactionRecordOutWithRecodeDate(S recodeDate, S recodeTime);
  bool fetchTransactionRecordConvenienceWithRecodeDate(S recodeDate, S recodeTime);
  bool fetchTransactionRecordDrawalWithRecodeDate(S recodeDate, S recodeTime);
  bool fetchTransactionOutDetail(S offset);
  bool fetchTransactionInDetail(S offset);
  bool fetchSignatureInfoWith(S orderId, S flag);
  bool getCardPassword(S orderId);

  // Identity and credit-card authentication
  bool uploadUserSignature(const Fields& fields);
  // The request code is `application` ("UserIdentityPicUpload2" or "...3"); the reply
  // comes back under `purpose`.
  bool uploadUserIdentityPicWithImageString(S imageString, S imgApplyType, S imgSign, S application, S purpose);
  bool getAdvancedVipList(S offset, S flag);
  bool uploadAdvancedVip(const Fields& fields);
  bool checkAdvancedVip(S flag, S accoutNo);
  bool deleteCreditCard(S creditCardId);
  bool fetchMemberShipFee();

  // Account balance and payments
  bool fetchKalvoAcct(S acctType);
  bool enquiryAccount();
  bool accountPay(const Fields& fields);
  bool sendCardPay(const Fields& fields);
  bool queryCardBalance(const Fields& fields);
  bool withDrawal(const Fields& fields);
  // Sends a copy of the fields with `application` "RequestOrder".
  bool requestOrder(const Fields& fields);

  // Bank cards, transfer and repayment
  bool getBankHeadQuarter();
  bool fetchBankList(S bindType, S cardNum);
  bool unbindBankCard(S cardIdx);
  bool deleteBindCard(const Fields& fields);
  bool fetchCreditInfoWithAccountNo(S accountNo, S realName, S mobileNo);
  // The customer id travels as the root attribute, in place of the signed-in user's.
  bool bindBankCardTXWithAccountNo(S accountNo, S customerId, S mobileNo);
  bool bindBankCardWithBankType(S bankType, S bankId, S accountNo, S userType);
  bool fetchBankBranch(const Fields& fields);
  bool bindCreditCard(const Fields& fields);
  bool getBindCardList(const Fields& fields);
  bool checkVerificationCode(const Fields& fields);
  bool getRepaymentFees(const Fields& fields);
  // The older request spelled "getRepaymentFees" (lower-case first letter).
  bool getRepaymentFeesLowerCaseCode(const Fields& fields);
  bool checkCreditAndUser(const Fields& fields);
  bool selectCreditDelayWithCreditCardNo(S accountNo);
  bool sendCreditManagerOrderId(const Fields& fields);

  // Face-to-face collection
  bool fetchCollecMerchantTypeList();
  bool fetchCollecReasonList();
  bool fetchCollecMerchantInfoList(S merchantTypeId);
  // `purpose` is "VxCollecReasonAdd" or "VxCollecReasonUpd".
  bool saveCustomerCollectionReason(const Fields& fields, S purpose);

  // Shop (the unused arguments are kept where the callers pass them)
  bool getProductList(S unused, S offset, S synFlag);
  bool fetchProductListByName(S name, S unusedGoodStatus, S offset);
  bool selectShopInfoShopName(S shopName, S goodName, S offset);
  bool updateGood(const Fields& fields);
  bool addGood(const Fields& fields);
  bool deleteGood(S goodId);

  // Top-ups
  bool getQcoinList(const Fields& fields);
  bool getFlowCardList(const Fields& fields);
  bool getShoppingCardType(S flag);

  // Utility bills
  bool fetchProvince();
  bool fetchCityWithProvinceId(S provinceId);
  bool queryPayProjectWithProvinceId(S provinceId, S cityId);
  bool queryPayUnitWithProvinceId(S provinceId, S cityId, S type);
  bool queryClassIdWithProvinceId(S provinceId, S cityId, S type, S chargeCompanyCode);
  bool queryBalanceWithProviceName(S provinceName, S cityName, S chargeCompanyName, S chargeCompanyCode, S type,
                                   S cardId, S account);

  // Partner services
  bool getCreditManagerToken(const Fields& fields);
  bool getCreditCardInfo(const Fields& fields);
  bool getMovieOrderMess(const Fields& fields);
  bool getFarmerOrder(const Fields& fields);

  // Red envelopes
  bool getRedPackCheckCode(const Fields& fields);
  bool cashRedPack(const Fields& fields);
  bool getRedPackRecordIn(const Fields& fields);
  bool getRedPackRecordOut(const Fields& fields);

  // Lottery
  bool getLotteryCurrentPeriod(const Fields& fields);
  bool getLotteryAwardNumber(const Fields& fields);
  bool saveLotteryBetOrder(const Fields& fields);
  bool getUserLotteryBetRecord(const Fields& fields);
  bool getUserLotteryInfo(const Fields& fields);
  bool getAwardRecord(const Fields& fields);

  // Wealth products
  bool getFinancingList(S curePage, S countData);
  bool getApplyFinancing();
  bool getCertificationWithMerchantId(S merchantId, S productId);
  bool getQueryWhetherBuy(S productId);
  bool getPersonalMoney();
  bool getPersonalMoney(const Fields& fields);
  bool getInvestmentRecord(const Fields& fields);
  bool getPaymentRecord(const Fields& fields);
  bool getMoneyRecord(const Fields& fields);
  bool getFinancingCardList(const Fields& fields);
  bool getBindFinancingCard(S tradeCode, S userNameStr, S bankIdStr, S bindTypeStr, S accountNoStr, S cardIdx);
  bool uplodFinancingPic(const Fields& fields);
  bool getRedPacket(const Fields& fields);

  // Builds a request from its catalogue row and arguments (what every method does).
  static Fields build(const catalogue::Request& request, std::initializer_list<std::string_view> arguments);

private:
  bool send(const catalogue::Request& request, std::initializer_list<std::string_view> arguments = {});
  bool sendFields(const catalogue::Request& request, const Fields& fields, std::string_view purpose = {});
};

}  // namespace tarnwel
