#pragma once
// The seam between the request layer and the wire. The real transport posts the
// envelope as the form field "requestXml" over HTTPS to the payment service; tests put
// a scripted service in its place.
//
// Delivery rule for every transport: each post gets exactly one completion, on the
// main thread, never inside post() itself.
#include "kit/core/Runtime.h"

#include <functional>
#include <string>
#include <string_view>

namespace tarnwel {

struct TransportReply {
  // True when the server answered with a success status (2xx).
  bool ok = false;
  int status = 0;  // the HTTP status, 0 when no reply arrived
  std::string body;
  std::string error;  // what went wrong, empty when ok
  // True when nothing reached the server: no connection was made (refused, unreachable,
  // no such host, the secure handshake failed), so the service cannot have carried the
  // request out. A time-out or a broken reply leaves it false: the request may have
  // arrived.
  bool notSent = false;

  static TransportReply success(std::string body, int status = 200) { return {true, status, std::move(body), {}}; }
  static TransportReply failure(std::string error, int status = 0) { return {false, status, {}, std::move(error)}; }
  static TransportReply neverSent(std::string error) { return {false, 0, {}, std::move(error), true}; }
};

class PaymentTransport {
public:
  using Completion = std::function<void(TransportReply)>;
  virtual ~PaymentTransport() = default;

  // Sends one request envelope.
  virtual void post(std::string requestXml, Completion completion) = 0;

  // Fetches the URL with a GET (the request layer's variants that no screen calls).
  // A transport without one fails it.
  virtual void get(std::string url, Completion completion) {
    kit::dispatchToMain([completion = std::move(completion), url = std::move(url)] {
      if (completion) completion(TransportReply::failure("no GET on this transport: " + url));
    });
  }
  // Cancels every request in flight; each completes as a failure.
  virtual void cancelAll() {}
  // Cancels the requests in flight to that path (the envelope's posts go to the
  // endpoint's path); each completes as a failure.
  virtual void cancel(std::string_view /*path*/) {}
};

}  // namespace tarnwel
