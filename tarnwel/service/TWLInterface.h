#pragma once
// The catalogue of payment-service requests: one method per request, each building
// the request from the catalogue table (RequestCatalogue.h) and handing it to the
// request front with the request code as purpose. Methods that take `Fields` send the
// screen's own fields, which must hold `application`. The reply reaches the delegate's
// willReceivedData and twlNetworkResponse with the purpose.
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
  void userLogin(S userName, S password, S phone);
  void userLogout();
  void userRegister(const Fields& fields);
  void fetchMobileMac(const Fields& fields);
  void getMobileMacWithType(S appType, S mobileNo);
  void updateUserPassword(const Fields& fields);
  void retrievePassword(const Fields& fields);
  void userInfoQuery();
  void userInfoQuery(S mobileNo);
  void updateUserInfo(const Fields& fields);
  void getUserMugshot();
  void getPowerMessage();
  void whetherCertification();
  void whetherAccessToFunction();
  void authorizeOpenAccount();

  // Application content
  void clientUpdate();
  void getUserNote();
  void updateHelpInfo();
  void fetchPublicNoticeWithCode();
  void selectPublicPic(S flag);
  void getActivePictures(const Fields& fields);

  // Card readers and payment devices
  void querySwiper(const Fields& fields);
  void requestSwiperParameters();
  void updateSwipeParamStatus();

  // Delivery addresses
  void getReceivAddress(const Fields& fields);
  void saveReceivAddress(const Fields& fields);
  void updateReceivAddress(const Fields& fields);
  void deleteReceivAddress(const Fields& fields);

  // Transaction records and slips
  void fetchTransactionInWithFlag(S flag, S recodeDate, S recodeTime);
  void fetchTransactionOutWithFlag(S flag, S recodeDate, S recodeTime);
  void fetchTransactionDrawalWithFlag(S flag, S recodeDate, S recodeTime);
  void fetchTransactionServiceWithFlag(S flag, S recodeDate, S recodeTime);
  void fetchTransactionWithFlag(S flag, S recodeDate, S recodeTime);
  void fetchTransactionRecordInWithRecodeDate(S recodeDate, S recodeTime);
  void fetchTransactionRecordOutWithRecodeDate(S recodeDate, S recodeTime);
  void fetchTransactionRecordConvenienceWithRecodeDate(S recodeDate, S recodeTime);
  void fetchTransactionRecordDrawalWithRecodeDate(S recodeDate, S recodeTime);
  void fetchTransactionOutDetail(S offset);
  void fetchTransactionInDetail(S offset);
  void fetchSignatureInfoWith(S orderId, S flag);
  void getCardPassword(S orderId);

  // Identity and credit-card authentication
  void uploadUserSignature(const Fields& fields);
  // The request code is `application` ("UserIdentityPicUpload2" or "...3"); the reply
  // comes back under `purpose`.
  void uploadUserIdentityPicWithImageString(S imageString, S imgApplyType, S imgSign, S application, S purpose);
  void getAdvancedVipList(S offset, S flag);
  void uploadAdvancedVip(const Fields& fields);
  void checkAdvancedVip(S flag, S accoutNo);
  void deleteCreditCard(S creditCardId);
  void fetchMemberShipFee();

  // Account balance and payments
  void fetchKalvoAcct(S acctType);
  void enquiryAccount();
  void accountPay(const Fields& fields);
  void sendCardPay(const Fields& fields);
  void queryCardBalance(const Fields& fields);
  void withDrawal(const Fields& fields);
  // Sends a copy of the fields with `application` "RequestOrder".
  void requestOrder(const Fields& fields);

  // Bank cards, transfer and repayment
  void getBankHeadQuarter();
  void fetchBankList(S bindType, S cardNum);
  void unbindBankCard(S cardIdx);
  void deleteBindCard(const Fields& fields);
  void fetchCreditInfoWithAccountNo(S accountNo, S realName, S mobileNo);
  // The customer id travels as the root attribute, in place of the signed-in user's.
  void bindBankCardTXWithAccountNo(S accountNo, S customerId, S mobileNo);
  void bindBankCardWithBankType(S bankType, S bankId, S accountNo, S userType);
  void fetchBankBranch(const Fields& fields);
  void bindCreditCard(const Fields& fields);
  void getBindCardList(const Fields& fields);
  void checkVerificationCode(const Fields& fields);
  void getRepaymentFees(const Fields& fields);
  // The older request spelled "getRepaymentFees" (lower-case first letter).
  void getRepaymentFeesLowerCaseCode(const Fields& fields);
  void checkCreditAndUser(const Fields& fields);
  void selectCreditDelayWithCreditCardNo(S accountNo);
  void sendCreditManagerOrderId(const Fields& fields);

  // Face-to-face collection
  void fetchCollecMerchantTypeList();
  void fetchCollecReasonList();
  void fetchCollecMerchantInfoList(S merchantTypeId);
  // `purpose` is "VxCollecReasonAdd" or "VxCollecReasonUpd".
  void saveCustomerCollectionReason(const Fields& fields, S purpose);

  // Shop (the unused arguments are kept where the callers pass them)
  void getProductList(S unused, S offset, S synFlag);
  void fetchProductListByName(S name, S unusedGoodStatus, S offset);
  void selectShopInfoShopName(S shopName, S goodName, S offset);
  void updateGood(const Fields& fields);
  void addGood(const Fields& fields);
  void deleteGood(S goodId);

  // Top-ups
  void getQcoinList(const Fields& fields);
  void getFlowCardList(const Fields& fields);
  void getShoppingCardType(S flag);

  // Utility bills
  void fetchProvince();
  void fetchCityWithProvinceId(S provinceId);
  void queryPayProjectWithProvinceId(S provinceId, S cityId);
  void queryPayUnitWithProvinceId(S provinceId, S cityId, S type);
  void queryClassIdWithProvinceId(S provinceId, S cityId, S type, S chargeCompanyCode);
  void queryBalanceWithProviceName(S provinceName, S cityName, S chargeCompanyName, S chargeCompanyCode, S type,
                                   S cardId, S account);

  // Partner services
  void getCreditManagerToken(const Fields& fields);
  void getCreditCardInfo(const Fields& fields);
  void getMovieOrderMess(const Fields& fields);
  void getFarmerOrder(const Fields& fields);

  // Red envelopes
  void getRedPackCheckCode(const Fields& fields);
  void cashRedPack(const Fields& fields);
  void getRedPackRecordIn(const Fields& fields);
  void getRedPackRecordOut(const Fields& fields);

  // Lottery
  void getLotteryCurrentPeriod(const Fields& fields);
  void getLotteryAwardNumber(const Fields& fields);
  void saveLotteryBetOrder(const Fields& fields);
  void getUserLotteryBetRecord(const Fields& fields);
  void getUserLotteryInfo(const Fields& fields);
  void getAwardRecord(const Fields& fields);

  // Wealth products
  void getFinancingList(S curePage, S countData);
  void getApplyFinancing();
  void getCertificationWithMerchantId(S merchantId, S productId);
  void getQueryWhetherBuy(S productId);
  void getPersonalMoney();
  void getPersonalMoney(const Fields& fields);
  void getInvestmentRecord(const Fields& fields);
  void getPaymentRecord(const Fields& fields);
  void getMoneyRecord(const Fields& fields);
  void getFinancingCardList(const Fields& fields);
  void getBindFinancingCard(S tradeCode, S userNameStr, S bankIdStr, S bindTypeStr, S accountNoStr, S cardIdx);
  void uplodFinancingPic(const Fields& fields);
  void getRedPacket(const Fields& fields);

  // Builds a request from its catalogue row and arguments (what every method does).
  static Fields build(const catalogue::Request& request, std::initializer_list<std::string_view> arguments);

private:
  void send(const catalogue::Request& request, std::initializer_list<std::string_view> arguments = {});
  void sendFields(const catalogue::Request& request, const Fields& fields, std::string_view purpose = {});
};

}  // namespace tarnwel
