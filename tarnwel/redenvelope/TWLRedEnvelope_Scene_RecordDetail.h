#pragma once
// The detail of one record row of the red-envelope lists: the envelope, its greeting
// and who received how much, all from the row (no request). Normal and lucky, received
// and sent; the sent lucky envelope with shares still open offers "重发密码", which opens
// the passwords screen for it again.
#include "kit/ui/TableView.h"
#include "tarnwel/redenvelope/TWLRedEnvelopeRecords.h"
#include "tarnwel/screen/TWLBottomMenuBaseViewController.h"

#include <memory>
#include <optional>

namespace kit {
class Button;
class View;
}  // namespace kit

namespace tarnwel {

class TWLRedEnvelopeRecordDetail : public TWLBottomMenuBaseViewController,
                                   public kit::TableDataSource,
                                   public kit::TableDelegate {
public:
  static constexpr double kRowHeight = 60;

  const TWLRedEnvelopeRow& packageData() const { return packageData_; }
  void setPackageData(TWLRedEnvelopeRow row) { packageData_ = std::move(row); }
  // What the screen shows; built when first shown.
  const std::optional<TWLRedEnvelopeDetail>& content() const { return content_; }
  const std::shared_ptr<kit::TableView>& list() const { return list_; }
  // "重发密码", when offered.
  const std::shared_ptr<kit::Button>& passwordButton() const { return passwordButton_; }
  void getPassword();

  int numberOfSections(kit::TableView&) override { return 2; }
  int numberOfRows(kit::TableView&, int section) override;
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  double heightForRow(kit::TableView&, kit::IndexPath) override { return kRowHeight; }
  double heightForHeader(kit::TableView&, int section) override;
  std::shared_ptr<kit::View> viewForHeader(kit::TableView&, int section) override;
  void didSelectRow(kit::TableView& table, kit::IndexPath path) override { table.deselectRow(path, true); }

protected:
  TWLRedEnvelopeRecordDetail(bool sent, bool lucky);
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

private:
  double greetingHeight() const;

  bool sent_;
  bool lucky_;
  TWLRedEnvelopeRow packageData_ = nlohmann::json::object();
  std::optional<TWLRedEnvelopeDetail> content_;
  kit::Size labelSize_{0, 0};
  std::shared_ptr<kit::TableView> list_;
  std::shared_ptr<kit::Button> passwordButton_;
};

class TWLRedEnvelope_Scene_ReceiveNormalDetail final : public TWLRedEnvelopeRecordDetail {
public:
  TWLRedEnvelope_Scene_ReceiveNormalDetail() : TWLRedEnvelopeRecordDetail(false, false) {}
};
class TWLRedEnvelope_Scene_SendNormalDetail final : public TWLRedEnvelopeRecordDetail {
public:
  TWLRedEnvelope_Scene_SendNormalDetail() : TWLRedEnvelopeRecordDetail(true, false) {}
};
class TWLRedEnvelope_Scene_ReceiveLuckyDetail final : public TWLRedEnvelopeRecordDetail {
public:
  TWLRedEnvelope_Scene_ReceiveLuckyDetail() : TWLRedEnvelopeRecordDetail(false, true) {}
};
class TWLRedEnvelope_Scene_SendLuckyDetail final : public TWLRedEnvelopeRecordDetail {
public:
  TWLRedEnvelope_Scene_SendLuckyDetail() : TWLRedEnvelopeRecordDetail(true, true) {}
};

}  // namespace tarnwel
