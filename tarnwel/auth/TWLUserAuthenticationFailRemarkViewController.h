/*
 * Keeps the remark text and hands out the label of the screen that viewDidLoad sets up; setRemark
 * replaces the stored string alone and does not touch the label, which is reached through
 * remarkLabel().
 */
#pragma once
// Why a real-name authentication was refused ("实名认证失败原因"): the service's remark.
#include "tarnwel/screen/TWLBaseViewController.h"

#include <memory>
#include <string>

namespace kit {
class Label;
}

namespace tarnwel {

class TWLUserAuthenticationFailRemarkViewController final : public TWLBaseViewController {
public:
  TWLUserAuthenticationFailRemarkViewController();

  const std::string& remark() const { return remark_; }
  void setRemark(std::string remark) { remark_ = std::move(remark); }
  const std::shared_ptr<kit::Label>& remarkLabel() const { return remarkLabel_; }

protected:
  void viewDidLoad() override;

private:
  std::string remark_;
  std::shared_ptr<kit::Label> remarkLabel_;
};

}  // namespace tarnwel
