#pragma once
// The result of one request to the payment service.
#include "tarnwel/service/Fields.h"

#include <string>
#include <string_view>

namespace tarnwel {

struct XRURLResponse {
  // True when a reply arrived and was read; false on any failure (no connection, an
  // HTTP error status, a reply that is not a reply document, a request that could not
  // be written).
  bool status = false;
  // The reply dictionary; on failure only a respDesc (kTWLTransportFailureDesc, empty;
  // for an order, kTWLOrderReplyLostDesc), never a respCode. (A request held for a login
  // and never sent again reaches its screen as a refusal of the request front's own:
  // status true, code kTWLRequestNotSentCode.)
  Dictionary response;
  // The raw reply; "" on failure.
  std::string text;
  // The request never left the phone (no connection was made): the service cannot have
  // carried it out.
  bool notSent = false;
  // The request as its sender made it (before the envelope added to it), so that a
  // request refused for an expired session can be sent again.
  Fields request;

  static XRURLResponse responseWithStatus(bool status, Dictionary response) {
    XRURLResponse result;
    result.status = status;
    result.response = std::move(response);
    return result;
  }

  // The reply's value under the key, "" when absent.
  std::string value(std::string_view key) const {
    auto it = response.find(key);
    return it == response.end() ? std::string() : it->second;
  }
};

}  // namespace tarnwel
