/*
 * Reads the user record out of a reply, writes chosen values back into the signed-in user's stored
 * information, and converts card amounts and compares masked numbers. A status reply goes through
 * userInfoResultBean, then beanValue for single fields, then storeUserInfoValues. The card helpers
 * keep no state and work on their arguments alone.
 */
#include "tarnwel/auth/TWLAuthenticationSupport.h"

#include "kit/core/Json.h"
#include "tarnwel/models/TWLReplyRows.h"
#include "tarnwel/tools/TWLTool.h"

namespace tarnwel::auth {

void storeUserInfoValues(const Dictionary& values) {
  Dictionary* info = TWLTool::fetchUserInfo();
  if (!info) return;
  // Changes go into a copy that is stored whole at the end; keys not named in values keep what
  // they had.
  Dictionary updated = *info;
  for (const auto& [key, value] : values) {
    // An answer that does not carry the authentication status leaves the one known: the
    // home's mark and the entry's routing never lose an approved status to a gap.
    if (key == "authenFlag" && value.empty()) continue;
    updated[key] = value;
  }
  TWLTool::userInfo(std::move(updated));
}

std::optional<Dictionary> userInfoResultBean(const XRURLResponse& reply) {
  if (!reply.status || reply.value("respCode") != "0000") return std::nullopt;
  auto data = kit::parseJson(reply.value("data"));
  if (!data || !data->is_object() || !data->contains("resultBean") || !(*data)["resultBean"].is_object())
    return std::nullopt;
  return textDictionary((*data)["resultBean"]);
}

std::string beanValue(const Dictionary& bean, const char* key) {
  auto it = bean.find(key);
  return it == bean.end() ? std::string() : it->second;
}

}  // namespace tarnwel::auth

#include "tarnwel/auth/TWLCreditCardSupport.h"

#include <cstdio>

namespace tarnwel::auth {

std::string creditCardFenText(int64_t fen) {
  const bool negative = fen < 0;
  // Negated as unsigned, since the lowest int64_t has no positive counterpart. For -5 the parts
  // are 0 and 05, giving "-0.05".
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(fen) : static_cast<uint64_t>(fen);
  char text[40];
  std::snprintf(text, sizeof text, "%s%llu.%02llu", negative ? "-" : "",
                static_cast<unsigned long long>(magnitude / 100), static_cast<unsigned long long>(magnitude % 100));
  return text;
}

bool maskedCardNumberOf(std::string_view masked, std::string_view number) {
  // An empty mask matches nothing; "62**5" matches "62345" but not "62346".
  if (masked.empty() || masked.size() != number.size()) return false;
  for (size_t i = 0; i < masked.size(); ++i)
    if (masked[i] != '*' && masked[i] != number[i]) return false;
  return true;
}

std::optional<int64_t> creditCardFenOf(std::string_view text) {
  // Fifteen digits stay far below the int64_t limit, so the loop cannot overflow. A sign or a
  // decimal point is refused.
  if (text.empty() || text.size() > 15) return std::nullopt;
  int64_t fen = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    fen = fen * 10 + (c - '0');
  }
  return fen;
}

}  // namespace tarnwel::auth
