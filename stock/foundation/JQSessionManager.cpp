/*
 * Builds the partner requests of the member's login and profile and sends them through the one
 * jqApi_, whose answers go to the caller's completion. Requests for a signed-in member take the
 * token from JQSession; the two that obtain a login carry their credentials as data instead.
 * loginMember ties both classes together: it clears another member's login, sends the refresh,
 * stores the answer in the session and only then calls the completion.
 */
#include "stock/foundation/JQSessionManager.h"

#include "stock/foundation/JQContext.h"
#include "stock/foundation/JQSession.h"
#include "stock/foundation/JQUser.h"
#include "stock/foundation/JQValue.h"

namespace stock {

JQSessionManager& JQSessionManager::sharedInstance() { return JQContext::current().sessionManager(); }

void JQSessionManager::refreshRemoteSessionWithMemberId(int32_t memberId, const std::string& token,
                                                        const std::string& channel, JQApiCallback completion) {
  auto request = JQApiRequest::newBuilder()
                     .defaultEnv()
                     .data({{"memberId", memberId}, {"token", token}, {"channel", channel}})
                     .build();
  jqApi_.post("/refresh/session", request, std::move(completion));
}

void JQSessionManager::refreshUserProfile(JQApiCallback completion) {
  // The token is read while the request is built, so a login stored later does not change a
  // request already made.
  auto request = JQApiRequest::newBuilder().defaultEnv().tokenEnv(JQSession::sharedInstance().currentToken()).build();
  jqApi_.get("/user/profile", request, std::move(completion));
}

void JQSessionManager::setNickName(const std::string& nickName, JQApiCallback completion) {
  auto request = JQApiRequest::newBuilder()
                     .defaultEnv()
                     .data({{"newNickName", nickName}})
                     .tokenEnv(JQSession::sharedInstance().currentToken())
                     .build();
  jqApi_.put("/member/nickName/modification", request, std::move(completion), JQLostReply::CallerTells);
}

void JQSessionManager::loginWithLoginName(const std::string& loginName, const std::string& password,
                                          JQApiCallback completion) {
  auto request =
      JQApiRequest::newBuilder().defaultEnv().data({{"loginName", loginName}, {"password", password}}).build();
  jqApi_.post("/token", request, std::move(completion));
}

void JQSessionManager::loginMember(int32_t memberId, const std::string& token, const std::string& channel,
                                   JQApiCallback completion) {
  JQContext& context = JQContext::current();
  context.session().prepareLoginForMember(memberId);
  // Held weakly because the answer may come after the session is gone; then nothing is stored, but
  // the completion still runs.
  std::weak_ptr<JQSession> weakSession = context.sessionPointer();
  refreshRemoteSessionWithMemberId(
      memberId, token, channel, [weakSession, completion = std::move(completion)](const JQApiResponse& response) {
        if (auto session = weakSession.lock()) {
          if (response.succeeded()) {
            const nlohmann::json& newToken = jqvalue::field(response.response, "token");
            // Token and profile are judged apart: an answer with a "user" object but no text under
            // "token" passes on the profile alone.
            session->loginWithToken(newToken.is_string() ? std::optional(newToken.get<std::string>()) : std::nullopt,
                                    JQSession::profileOf(response.response));
            // Comes after loginWithToken, so a token in the answer is stored before the favourites
            // are asked for.
            JQApi api;
            JQUser::downloadFavedStockListWithJQApi(api);
          }
          // A failed login leaves the stored one: the facade shuts the client down after it,
          // so nothing goes out with it until the next login replaces it.
        }
        // Runs on success and failure alike, and last, so that on success the completion finds the
        // new login already stored.
        if (completion) completion(response);
      });
}

}  // namespace stock
