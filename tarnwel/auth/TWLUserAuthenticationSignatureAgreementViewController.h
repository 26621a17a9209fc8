#pragma once
// The hand signature under the authentication agreement: "签字同意" uploads the drawing
// as a PNG with "UserSignatureUpload" for the order "IDSIGN" (its bytes in
// hexadecimal and their MD5, the stored position or "0"); once the service has it, the
// information form of the authentication type follows. An empty pad sends nothing;
// a refusal says "保存签名失败！" with the service's reason and keeps the drawing.
#include "kit/core/Time.h"
#include "tarnwel/screen/TWLAuthenticationEntry.h"
#include "tarnwel/screen/TWLBaseSignatureViewController.h"

#include <string>

namespace tarnwel {

class TWLUserAuthenticationSignatureAgreementViewController final : public TWLBaseSignatureViewController,
                                                                    public TWLAuthenticationReturnRoute {
public:
  TWLUserAuthenticationSignatureAgreementViewController();

  unsigned authenticationType() const { return authenticationType_; }
  void setAuthenticationType(unsigned type) { authenticationType_ = type; }
  const std::string& authenticationFlag() const { return authenticationFlag_; }
  void setAuthenticationFlag(std::string flag) override { authenticationFlag_ = std::move(flag); }
  // An upload is on its way; a second confirm waits for its reply.
  bool isUploading() const { return uploading_; }

  void sign() override;
  void willReceivedData(const std::optional<std::string>& respCode, const std::optional<std::string>& respDesc,
                        const std::string& purpose) override;
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

private:
  unsigned authenticationType_ = 0;
  std::string authenticationFlag_;
  bool uploading_ = false;
  // When the last upload left: a lost reply tells until when it may still be stored.
  kit::TimePoint uploadSentAt_{};
};

}  // namespace tarnwel
