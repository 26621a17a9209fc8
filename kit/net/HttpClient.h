#pragma once
// HTTP and HTTPS over libcurl. Every client of the process hands its transfers to one
// engine: one worker thread running them all at once on one multi handle, so there is
// one pool of connections (reused by whichever client asks next, to the same server
// with the same TLS settings), one cache of TLS sessions and resolved names, and the
// CA bundle is read once, not once a connection. Completions are handed to the main
// thread through the run loop and run only when it turns, never on the worker.
//
// Delivery rules:
//  - Every request sent gets exactly one completion, on the main thread, unless
//    the client is destroyed first; a request whose set-up is invalid (a header
//    with a line break, say) still completes later, never inside send().
//  - cancel(id) on a request not yet completed delivers one completion with
//    HttpError::Cancelled at the loop's next turn, and the transfer is dropped;
//    a reply that was already on its way is discarded. Cancelling an id that has
//    completed (or was never issued) does nothing.
//  - Destroying the client aborts what it has in flight and drops every completion
//    not yet run, cancelled ones included. The last client to go stops the worker.
// TLS peer and host name verification are always on.
// A request is never sent twice unless it is a GET: any other request goes on a fresh
// connection, and when that connection breaks it fails (the server may have received
// it), whatever it had sent.
// A request's "Accept-Encoding" header is sent as given, and a reply in one of those
// encodings that curl can decode (gzip, deflate) arrives decoded.
#include "kit/net/HttpResponse.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace kit {

struct HttpClientOptions {
  // Certificates of the authorities trusted for HTTPS, in PEM. When set, only these
  // are trusted; when empty, the system's store is used.
  std::filesystem::path caBundle;
  std::string userAgent;  // empty: no User-Agent header
  Duration defaultTimeout = std::chrono::seconds(30);
};

class HttpClient final {
public:
  using Options = HttpClientOptions;
  using RequestId = std::uint64_t;  // never 0
  using Completion = std::function<void(HttpResponse)>;

  // Needs the Runtime, which must outlive the client. Create and destroy it on the
  // main thread.
  explicit HttpClient(Options options = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Any thread. Starts the request at once, alongside any others in flight.
  RequestId send(HttpRequest request, Completion completion);
  // Any thread. See the delivery rules above.
  void cancel(RequestId id);
  void cancelAll();

private:
  struct State;
  struct Engine;
  struct Transfer;

  const std::shared_ptr<const Options> options_;
  std::shared_ptr<State> state_;
  std::shared_ptr<Engine> engine_;
};

}  // namespace kit
