#pragma once
// The partner requests about the member's login and profile. The manager builds and
// sends; callers read the answers, which arrive on the API client's background queue
// (loginMember alone reads its answer, to store the login).
#include "stock/foundation/JQApi.h"

#include <cstdint>
#include <string>

namespace stock {

class JQSessionManager final {
public:
  JQSessionManager() = default;

  static JQSessionManager& sharedInstance();

  // POST /refresh/session with memberId (a number), token and channel; no token in the env.
  void refreshRemoteSessionWithMemberId(int32_t memberId, const std::string& token, const std::string& channel,
                                        JQApiCallback completion);
  // GET /user/profile for the member.
  void refreshUserProfile(JQApiCallback completion);
  // PUT /member/nickName/modification with newNickName.
  void setNickName(const std::string& nickName, JQApiCallback completion);
  // POST /token with loginName and password as typed.
  void loginWithLoginName(const std::string& loginName, const std::string& password, JQApiCallback completion);

  // Logs a member in with the host's token: clears a stored login of another member,
  // sends POST /refresh/session, and on success stores "token" and "user" of the answer
  // and downloads the member's favourites; a failure leaves the stored login. Then calls
  // the completion with the answer. The facade's login steps live here, beside the
  // request they follow, so that every caller that logs a member in (the facade, tests
  // of the whole module) stores the answer the same way; the other operations only
  // build and send.
  void loginMember(int32_t memberId, const std::string& token, const std::string& channel, JQApiCallback completion);

  JQApi& jqApi() { return jqApi_; }

private:
  JQApi jqApi_;
};

}  // namespace stock
