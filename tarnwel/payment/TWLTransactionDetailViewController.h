#pragma once
// One transaction record, "交易详情": a column of caption and value rows whose fields,
// order and value forms depend on the service the record belongs to (its merchant
// id). Under the rows, by record kind and merchant: "查看电子收据" opens the electronic
// receipt of the payment, "查看资金动态" the progress of a withdrawal, and "查看卡密"
// shows the number and password of a bought prepaid card over the screen until the
// next tap.
#include "tarnwel/models/TWLModelTransaction.h"
#include "tarnwel/screen/TWLBaseViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {
class ScrollView;
class TapGesture;
class View;
}  // namespace kit

namespace tarnwel {

class TWLCompletionButton;

struct TWLTransactionDetailRow {
  std::string caption;
  std::string value;
  bool operator==(const TWLTransactionDetailRow&) const = default;
};

class TWLTransactionDetailViewController final : public TWLBaseViewController {
public:
  static constexpr double kRowHeight = 45.5;

  TWLTransactionDetailViewController();

  // The rows of a record (field key to "caption|value"), by its merchant id and pay
  // type: fixed rows of the signed-in user's account and pay type where the service's
  // list names them; a field that is missing or has no value part gives no row.
  static std::vector<TWLTransactionDetailRow> detailRows(const Dictionary& cellData, const std::string& merchantId,
                                                         const std::string& payType);

  // Input, set before the push.
  unsigned transactionType() const { return transactionType_; }
  void setTransactionType(unsigned type) { transactionType_ = type; }
  const TWLModelTransaction& transactionData() const { return transactionData_; }
  void setTransactionData(TWLModelTransaction data) { transactionData_ = std::move(data); }
  const Dictionary& cellData() const { return cellData_; }
  void setCellData(Dictionary data) { cellData_ = std::move(data); }

  // Taken from the record on load.
  const std::string& merchantId() const { return merchantId_; }
  const std::string& payType() const { return payType_; }
  const std::vector<TWLTransactionDetailRow>& rows() const { return rows_; }
  const std::shared_ptr<kit::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<kit::View>& lineView() const { return lineView_; }
  // The card-password overlay while it shows.
  const std::shared_ptr<kit::View>& coverView() const { return coverView_; }
  // The buttons under the rows, in the order placed.
  const std::vector<std::shared_ptr<TWLCompletionButton>>& buttons() const { return buttons_; }

  void showTransactionDetail();
  // Asks for the sales slip of the record's order ("GetSignSalesSlipInfo").
  void fetchSignatureInfo();
  void navigateToWithdrawalProgress();
  // Asks for the bought prepaid card's number and password ("GetCardPassword").
  void showShoppingCardAccount();
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;
  void showCardNo(const std::string& cardNo, const std::string& cardPassword);
  void removeCoverView();
  // Opens the electronic receipt of the slip, with the record's signature picture.
  void navigateToSignedPage(const TWLModelTransaction& transaction);

protected:
  void viewDidLoad() override;

private:
  std::shared_ptr<TWLCompletionButton> addButton(const std::string& title, void (TWLTransactionDetailViewController::*action)());

  unsigned transactionType_ = 0;
  TWLModelTransaction transactionData_;
  Dictionary cellData_;
  std::string merchantId_;
  std::string payType_;
  std::vector<TWLTransactionDetailRow> rows_;
  std::shared_ptr<kit::ScrollView> scrollView_;
  std::shared_ptr<kit::View> lineView_;
  std::shared_ptr<kit::View> coverView_;
  std::shared_ptr<kit::TapGesture> coverTap_;
  std::vector<std::shared_ptr<TWLCompletionButton>> buttons_;
};

}  // namespace tarnwel
