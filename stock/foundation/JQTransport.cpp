/*
 * Reads the length a response announces and turns a body that came whole into a single progress
 * report, which the default receive() makes just before it runs the caller's completion.
 */
#include "stock/foundation/JQTransport.h"

#include <charconv>

namespace stock {

int64_t jqAnnouncedLength(const kit::HttpResponse& response) {
  auto header = response.headerValue("Content-Length");
  if (!header || header->empty()) return -1;
  int64_t length = -1;
  // The whole value has to read as a number: "512" gives 512, while "512 bytes" leaves characters
  // over and "-5" is below zero, so both give -1.
  auto [end, error] = std::from_chars(header->data(), header->data() + header->size(), length);
  if (error != std::errc() || end != header->data() + header->size() || length < 0) return -1;
  return length;
}

void jqReportWholeBody(const JQTransport::Progress& progress, const kit::HttpResponse& response) {
  if (!progress || !response.ok() || response.body.empty()) return;
  const auto size = static_cast<int64_t>(response.body.size());
  progress(size, size, jqAnnouncedLength(response));
}

void JQTransport::receive(kit::HttpRequest request, Progress progress, Completion completion) {
  send(std::move(request), [progress = std::move(progress), completion = std::move(completion)](kit::HttpResponse response) {
    jqReportWholeBody(progress, response);
    if (completion) completion(std::move(response));
  });
}

}  // namespace stock
