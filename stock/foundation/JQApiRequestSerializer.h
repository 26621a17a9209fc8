#pragma once
// Turns an envelope into the HTTP request that carries it. GET and DELETE put the
// envelope's JSON text into the query (args, encrypted, envelope); POST and PUT send it
// as the body. "data" travels as Base64 of its UTF-8 text; the sign covers the plain text
// and the salt, which never travels. Every request gets the vendor headers.
#include "kit/net/HttpRequest.h"
#include "stock/foundation/JQApiRequest.h"

#include <optional>
#include <string>
#include <string_view>

namespace stock {

class JQApiRequestSerializer final {
public:
  static JQApiRequestSerializer serializerWithSalt(std::string salt) { return JQApiRequestSerializer(std::move(salt)); }

  const std::string& salt() const { return salt_; }

  // The request for "GET", "POST", "PUT" or "DELETE" and a full URL; nothing for any
  // other method or when the envelope cannot be written.
  std::optional<kit::HttpRequest> requestWithMethod(std::string_view method, std::string_view url,
                                                    const JQApiRequest& parameters) const;
  // Accept, Content-Type and Accept-Encoding of the partner API, after a comma when
  // the request already has one of them.
  static void addHeadersForRequest(kit::HttpRequest& request);

  // Standard Base64 with padding, no line breaks.
  static std::string base64(std::string_view bytes);

private:
  explicit JQApiRequestSerializer(std::string salt) : salt_(std::move(salt)) {}
  std::string salt_;
};

}  // namespace stock
