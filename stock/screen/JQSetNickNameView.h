#pragma once
// The prompt that asks a member without a nickname for one: a text field, a confirm
// button and an error line, over a dimmed screen. Loaded as view 0 of the interface
// file "JQSetNickNameView" (its texts come from there).
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace stock {

class JQSetNickNameView;

class JQSetNickNameViewDelegate {
public:
  virtual ~JQSetNickNameViewDelegate() = default;
  virtual void setNickNameView(JQSetNickNameView& view, const std::string& nickName) = 0;
};

class JQSetNickNameView final : public kit::View, public kit::TextFieldDelegate {
public:
  // The interface: "title", "placeholder", "okTitle".
  explicit JQSetNickNameView(const nlohmann::json& interface = nlohmann::json::object());
  // Made as the interface file makes it: a tap anywhere on the prompt calls bgTapped,
  // the prompt is its text field's delegate.
  static std::shared_ptr<JQSetNickNameView> make(const nlohmann::json& interface = nlohmann::json::object());
  std::string_view kind() const override { return "JQSetNickNameView"; }

  std::shared_ptr<JQSetNickNameViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<JQSetNickNameViewDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<kit::Label>& errorMessage() const { return errorMessage_; }
  const std::shared_ptr<kit::TextField>& nickName() const { return nickName_; }
  const std::shared_ptr<kit::Button>& okButton() const { return okButton_; }

  // Sends the text as it stands, also when empty.
  void okAction();
  // A tap outside the field: shows the error line and ends editing.
  void bgTapped();
  // The message on the error line; the code is not shown.
  void showErrorCode(const std::string& code, const std::string& message);

  // The return key sends a non-empty text only.
  bool textFieldShouldReturn(kit::TextField& field) override;

  void layoutSubviews() override;

private:
  std::weak_ptr<JQSetNickNameViewDelegate> delegate_;
  std::shared_ptr<kit::View> box_;
  std::shared_ptr<kit::Label> title_;
  std::shared_ptr<kit::Label> errorMessage_;
  std::shared_ptr<kit::TextField> nickName_;
  std::shared_ptr<kit::Button> okButton_;
};

}  // namespace stock
