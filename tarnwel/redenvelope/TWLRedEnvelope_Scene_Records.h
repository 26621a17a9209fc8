#pragma once
// The red-envelope record lists, each presented as the root of its own stack from the
// red-envelope home: "收到的红包" (received, "GetRedPackRecordIn") and "我发的红包" (sent,
// "GetRedPackRecordOut", with the tabs "全部" and "未领完"). Records come page by page
// (see TWLPagedList), one row each; a tapped row opens its detail. Back
// closes the whole presented stack.
#include "kit/ui/TableView.h"
#include "tarnwel/controls/TWLPagedList.h"
#include "tarnwel/redenvelope/TWLRedEnvelopeRecords.h"
#include "tarnwel/screen/TWLBottomMenuBaseViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {
class Button;
}

namespace tarnwel {

class TWLRedEnvelopeRecordList : public TWLBottomMenuBaseViewController,
                                 public kit::TableDataSource,
                                 public kit::TableDelegate {
public:
  static constexpr double kRowHeight = 60;

  const std::shared_ptr<kit::TableView>& list() const { return list_; }
  // The rows shown, in order.
  const std::vector<TWLRedEnvelopeRow>& contentArray() const { return contentArray_; }
  const TWLPagedList& pager() const { return pager_; }
  // The next page now (no-op while one runs or after the last page).
  void addMore();

  void backToParent() override;
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

  int numberOfRows(kit::TableView&, int) override { return static_cast<int>(contentArray_.size()); }
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  double heightForRow(kit::TableView&, kit::IndexPath) override { return kRowHeight; }
  void didSelectRow(kit::TableView& table, kit::IndexPath path) override;

protected:
  TWLRedEnvelopeRecordList(std::string code, std::string title);
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

  // The rows loaded so far, which the next page's offset counts.
  virtual int loadedRows() const { return static_cast<int>(contentArray_.size()); }
  virtual TWLRedEnvelopeRow rowOf(const nlohmann::json& record) = 0;
  virtual void appendRows(std::vector<TWLRedEnvelopeRow> rows) = 0;
  virtual TWLRedEnvelopeListTexts textsOf(const TWLRedEnvelopeRow& row) const = 0;
  virtual std::shared_ptr<kit::Screen> detailFor(const TWLRedEnvelopeRow& row) const = 0;
  void showRows();

  std::vector<TWLRedEnvelopeRow> contentArray_;

private:
  std::string code_;
  std::shared_ptr<kit::TableView> list_;
  TWLPagedList pager_;
  bool isfirst_ = true;
};

class TWLRedEnvelope_Scene_Receive final : public TWLRedEnvelopeRecordList {
public:
  TWLRedEnvelope_Scene_Receive();

protected:
  TWLRedEnvelopeRow rowOf(const nlohmann::json& record) override;
  void appendRows(std::vector<TWLRedEnvelopeRow> rows) override;
  TWLRedEnvelopeListTexts textsOf(const TWLRedEnvelopeRow& row) const override;
  std::shared_ptr<kit::Screen> detailFor(const TWLRedEnvelopeRow& row) const override;
};

class TWLRedEnvelope_Scene_Send final : public TWLRedEnvelopeRecordList {
public:
  static constexpr double kHeaderHeight = 60;

  TWLRedEnvelope_Scene_Send();

  const std::vector<TWLRedEnvelopeRow>& allArray() const { return allArray_; }
  const std::shared_ptr<kit::Button>& leftButton() const { return leftBt_; }
  const std::shared_ptr<kit::Button>& rightButton() const { return rightBt_; }
  bool showsUnfinished() const { return showsUnfinished_; }
  // The tabs: false "全部", true "未领完".
  void topClicked(bool unfinished);

  double heightForHeader(kit::TableView&, int) override { return kHeaderHeight; }
  std::shared_ptr<kit::View> viewForHeader(kit::TableView&, int section) override;

protected:
  int loadedRows() const override { return static_cast<int>(allArray_.size()); }
  TWLRedEnvelopeRow rowOf(const nlohmann::json& record) override;
  void appendRows(std::vector<TWLRedEnvelopeRow> rows) override;
  TWLRedEnvelopeListTexts textsOf(const TWLRedEnvelopeRow& row) const override;
  std::shared_ptr<kit::Screen> detailFor(const TWLRedEnvelopeRow& row) const override;

private:
  void selectTab(bool unfinished);

  std::vector<TWLRedEnvelopeRow> allArray_;
  std::vector<TWLRedEnvelopeRow> unfinishedArray_;
  std::shared_ptr<kit::Button> leftBt_, rightBt_;
  bool showsUnfinished_ = false;
};

}  // namespace tarnwel
