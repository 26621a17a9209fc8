#pragma once
// "添加收款说明": the merchant writes one collection reason (a short note on what is
// collected) and saves it on the payment service, as a new reason or as a change of
// an existing one. After a successful save the delegate reloads its reasons and the
// screen closes.
#include "tarnwel/screen/TWLBaseViewController.h"

#include <memory>
#include <string>
#include <string_view>

namespace kit {
class Button;
}

namespace tarnwel {

class UIPlaceHolderTextView;

class TWLCollectionDescriptionViewControllerDelegate {
public:
  virtual ~TWLCollectionDescriptionViewControllerDelegate() = default;
  // A reason was saved: the reasons are to be asked for again.
  virtual void queryCollectionDescription() = 0;
};

class TWLCollectionDescriptionViewController final : public TWLBaseViewController {
public:
  static constexpr const char* kAddCode = "VxCollecReasonAdd";
  static constexpr const char* kUpdateCode = "VxCollecReasonUpd";
  // A save whose answer was lost: back to the list, asked afresh.
  static constexpr const char* kSaveUnknownText = "收款说明保存结果未知，请在列表中查看";

  TWLCollectionDescriptionViewController();

  // Held weakly.
  void setDelegate(std::weak_ptr<TWLCollectionDescriptionViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  std::shared_ptr<TWLCollectionDescriptionViewControllerDelegate> delegate() const { return delegate_.lock(); }
  // The reason's text, shown for editing.
  const std::string& customDescription() const { return customDescription_; }
  void setCustomDescription(std::string text) { customDescription_ = std::move(text); }
  // The reason's id on the service; empty for a new reason.
  const std::string& resonId() const { return resonId_; }
  void setResonId(std::string id) { resonId_ = std::move(id); }

  const std::shared_ptr<UIPlaceHolderTextView>& tvContent() const { return tvContent_; }
  const std::shared_ptr<kit::Button>& doneButton() const { return doneButton_; }

  // The text without any space (U+0020), wherever it stands; other characters stay.
  static std::string reasonWithoutSpaces(std::string_view text);

  // "完成": saves the reason.
  void saveDescription();

  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

protected:
  void viewDidLoad() override;
  // The keyboard manager is off while the screen shows: the editor stands above the
  // keyboard by itself.
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

private:
  std::weak_ptr<TWLCollectionDescriptionViewControllerDelegate> delegate_;
  std::string customDescription_;
  std::string resonId_;
  std::shared_ptr<UIPlaceHolderTextView> tvContent_;
  std::shared_ptr<kit::Button> doneButton_;
  // A save is on its way: a second tap on "完成" sends nothing.
  bool saving_ = false;
};

}  // namespace tarnwel
