#pragma once
// Where the partner API's requests leave the module: the seam between the client and
// the network. The running module sends over kit's HTTP client; tests put a scripted
// transport in its place.
#include "kit/net/HttpClient.h"

#include <functional>

namespace stock {

class JQTransport {
public:
  using Completion = std::function<void(kit::HttpResponse)>;
  virtual ~JQTransport() = default;

  // Any thread. Calls the completion once with what came back, on any thread, later
  // or at once.
  virtual void send(kit::HttpRequest request, Completion completion) = 0;
};

// Requests over HTTP through kit's client; completions arrive on the main thread. Make
// and destroy it on the main thread.
class JQHttpTransport final : public JQTransport {
public:
  JQHttpTransport() = default;
  void send(kit::HttpRequest request, Completion completion) override {
    client_.send(std::move(request), std::move(completion));
  }

private:
  kit::HttpClient client_;
};

}  // namespace stock
