#pragma once
// The bet list of one double-colour-ball order: its groups newest first, one multiple
// for all of them, the count and price, and the commission agreement. Groups are added
// by hand or changed on the picker (handed back through DoubleColorBallBet_Delegate),
// added at random here (at most ten), or deleted. The confirm saves the bets
// ("SaveLotteryBetOrder"), asks for the lottery order ("RequestOrder", "0004000002")
// with the message id it answered, and pushes the order confirmation. One of these
// requests at a time.
//
// Neither request moves money. A saving whose reply is lost is kept as not known
// (TWLKeptWrites, list "lotteryBet", by the bets as sent) from before it leaves, beyond
// the screen and the run: it may still be carried out until the time told, and until
// then the same bets are not saved again (a second, unpaid bet record); the confirm says
// so and sends nothing. Other bets go. After a lost order reply the bets saved are
// ordered again as they are (one saving for one set of bets), unless they were changed
// meanwhile.
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "tarnwel/models/TWLModelOrder.h"
#include "tarnwel/screen/TWLBaseViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Button;
class Label;
}  // namespace kit

namespace tarnwel {

// How the bet list hands its groups back to the picker: the position of the group to
// change (-1 for a new one), the three lists and the multiple's text.
class DoubleColorBallBet_Delegate {
public:
  virtual ~DoubleColorBallBet_Delegate() = default;
  virtual void delegateMethods_editRecord(int64_t index, std::vector<std::string> betArray,
                                          std::vector<std::string> typeArray, std::vector<std::string> betcountArray,
                                          std::string multi) = 0;
};

// The kept item of a saving of bets: their issue, total and groups as sent
// ("issue|total|groups"), by digest.
std::string twlLotteryBetItem(const std::string& bets);

class TWL_Scene_DoubleColorBallBet final : public TWLBaseViewController,
                                           public kit::TableDataSource,
                                           public kit::TableDelegate,
                                           public kit::TextFieldDelegate {
public:
  TWL_Scene_DoubleColorBallBet();

  // Set by the picker before the push.
  std::weak_ptr<DoubleColorBallBet_Delegate> delegate;
  std::string issue;
  std::string lotteryId;
  std::vector<std::string> betArray, typeArray, betcountArray;
  std::string mulitCount;

  // The sum of the groups' counts.
  int64_t betcount() const { return betcount_; }
  // The multiple the field holds: its integer value, 0 while it is empty or "0" (leaving
  // the field, or confirming, makes that 1).
  int64_t multiple() const;
  int64_t totalFen() const;
  bool agreed() const { return agreed_; }
  const std::optional<TWLModelOrder>& order() const { return order_; }
  const std::shared_ptr<kit::TableView>& list() const { return list_; }
  const std::shared_ptr<kit::Label>& countLabel() const { return resultAmtInfo_lb_; }
  const std::shared_ptr<kit::TextField>& multipleField() const { return mulit_tf_; }
  const std::shared_ptr<kit::Button>& agreeButton() const { return agree_bt_; }

  void reflashResultInfo();
  void manualchoiceClicked();
  void autochoiceClicked();
  void deleteClicked(int row);
  void agreeClicked();
  void agreementTaped();
  void confirmClicked();

  bool textFieldShouldChange(kit::TextField& field, kit::TextRange range, const std::string& replacement) override;
  void textFieldDidEndEditing(kit::TextField& field) override;

  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;
  bool twlRequestNotSent(const std::string& purpose, const std::string& why) override;

  // What a lost reply of the saving or of the order is told.
  // "%s": the time after which the same bets may be saved again.
  static constexpr const char* kSaveUnknownText = "投注保存结果未知，未生成订单，未扣款；请勿重复投注，%s后可重新确认投注";
  static constexpr const char* kSaveHeldTitle = "上一次投注保存结果未知";
  static constexpr const char* kSaveHeldText = "这些投注此前已提交保存，结果未知，它仍可能被保存；请勿重复投注，%s后可重新确认投注。本次未提交。";
  // The same bets again once an earlier save's reply was lost and it can no longer arrive.
  static constexpr const char* kSaveAgainText =
      "这些投注此前已提交保存，未收到结果且无法查询。重新提交将再保存一次，可能多出一条未支付的投注记录（未支付不扣款）。";
  static constexpr const char* kSaveAgainButton = "重新提交";
  static constexpr const char* kBetList = "lotteryBet";
  static constexpr const char* kOrderUnknownText = "彩票订单生成结果未知，未扣款，请重新确认投注";

  int numberOfRows(kit::TableView&, int) override { return static_cast<int>(betArray.size()); }
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  double heightForRow(kit::TableView&, kit::IndexPath path) override;
  void didSelectRow(kit::TableView& table, kit::IndexPath path) override;

protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

private:
  void initView();
  void backToPicker(int64_t index);
  void saveLotteryBetOrder();
  void sendLotteryBetOrder(const std::string& bets, const std::string& item, const std::string& betData);
  void createOrder(const std::string& messageId);
  void normaliseMultiple();

  int64_t betcount_ = 0;
  std::optional<TWLModelOrder> order_;
  std::shared_ptr<kit::TableView> list_;
  std::shared_ptr<kit::Label> resultAmtInfo_lb_;
  std::shared_ptr<kit::Button> agree_bt_;
  std::shared_ptr<kit::TextField> mulit_tf_;
  bool agreed_ = true;
  bool ordering_ = false;
  bool isfirst_ = true;
  // The bets of the last saving (their groups, multiple and total as sent) and, while
  // their order is not made, the message id the service answered for them.
  std::string savedBets_;
  std::string savedMessageId_;
  // The kept item of the saving on its way.
  std::string savingItem_;
};

}  // namespace tarnwel
