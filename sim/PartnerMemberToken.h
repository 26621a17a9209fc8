#pragma once
// The token that binds a person to a partner member. The payment service hands it out
// when it opens (or reopens) the partner's stock service for its user; the partner
// grants a session only for a token it can verify. The two services share a key and
// nothing else: the token is a fresh nonce and the HMAC-SHA256 of the member id and
// that nonce under the key, so it names one member and cannot be made without the key.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

// The key both simulators use unless their configuration names another.
inline constexpr const char* kDefaultPartnerMemberKey = "tarnwelpartnermemberkey000000000";

// A fresh token for the member: 64 lower-case hex digits (a 16-byte nonce, then the
// first 16 bytes of the MAC). Nothing when no random bytes can be had.
std::optional<std::string> issuePartnerMemberToken(int32_t memberId, std::string_view key);
// Whether the token was issued for this member under the key (compared in constant time).
bool partnerMemberTokenValid(int32_t memberId, std::string_view token, std::string_view key);

}  // namespace sim
