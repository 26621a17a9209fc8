#pragma once
// Where the partner API's requests leave the module: the seam between the client and
// the network. The running module sends over kit's HTTP client; tests put a scripted
// transport in its place.
//
// Delivery rule for every transport: each request sent gets exactly one completion, on
// the main thread, never inside send() or receive() itself. Reports of the body's
// arrival come on the main thread too, before the completion.
#include "kit/net/HttpClient.h"

#include <cstdint>
#include <functional>

namespace stock {

class JQTransport {
public:
  using Completion = std::function<void(kit::HttpResponse)>;
  // The body as it arrives: bytes in the last chunk, bytes so far, bytes expected (-1
  // when the server gives no length).
  using Progress = std::function<void(int64_t bytesWritten, int64_t totalBytesWritten, int64_t totalBytesExpected)>;
  virtual ~JQTransport() = default;

  // Any thread. Calls the completion with what came back (see the delivery rule).
  virtual void send(kit::HttpRequest request, Completion completion) = 0;
  // Any thread. As send(), reporting the body's arrival before the completion. This one
  // reports a body that came as one chunk, expecting the length the server announced,
  // just before send()'s completion.
  virtual void receive(kit::HttpRequest request, Progress progress, Completion completion);
};

// The length a response announces in its "Content-Length" header, or -1 when it gives
// none that reads as a length.
int64_t jqAnnouncedLength(const kit::HttpResponse& response);
// Reports the body of a successful response as one chunk, expecting the announced
// length; reports nothing for a failure or an empty body, or without `progress`.
void jqReportWholeBody(const JQTransport::Progress& progress, const kit::HttpResponse& response);

// Requests over HTTP through kit's client, which keeps the delivery rule (a request
// still in flight when the transport is destroyed gets no completion). Make and destroy
// it on the main thread.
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
