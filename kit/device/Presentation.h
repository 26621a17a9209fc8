#pragma once
// What a device service has put in front of the user and waits to hear back on: a
// permission question, a picker, a composer, a share sheet. The application presents;
// a test or the terminal front end answers. An answer reaches the application on the
// main queue at a later turn of the run loop, never inside the call that gave it, and
// never once the service that took the request has gone. Main thread only.
#include "kit/core/WeakRef.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kit {

using PresentationId = uint64_t;  // never 0 for something presented

enum class PresentationKind {
  LocationPermission,
  MicrophonePermission,
  ContactsPicker,
  ImagePicker,
  ImageCropper,
  ShareSheet,
  MailComposer,
};

const char* toString(PresentationKind kind);

// One thing waiting for an answer, as a driver lists it.
struct PendingPresentation {
  PresentationKind kind;
  PresentationId id = 0;
  std::string summary{};  // a short line for people: what is asked
};

namespace detail {

// Queues the call on the main queue of the current Runtime; it runs at a later turn,
// and only if `service` (the one that delivers) still exists then.
void deliverLater(const Anchored& service, std::function<void()> call);

// The requests a service has presented, oldest first. Answers go to the newest (the
// one on top, as modal screens stack); the application may dismiss any of them, which
// delivers nothing.
template <class Request, class Result>
class PendingList final {
public:
  using Completion = std::function<void(Result)>;
  struct Entry {
    PresentationId id;
    Request request;
    Completion completion;
  };

  PresentationId add(Request request, Completion completion) {
    entries_.push_back({nextId_++, std::move(request), std::move(completion)});
    return entries_.back().id;
  }
  bool empty() const { return entries_.empty(); }
  const std::vector<Entry>& entries() const { return entries_; }
  Entry* top() { return entries_.empty() ? nullptr : &entries_.back(); }
  const Entry* top() const { return entries_.empty() ? nullptr : &entries_.back(); }
  Entry* find(PresentationId id) {
    for (auto& e : entries_)
      if (e.id == id) return &e;
    return nullptr;
  }
  const Entry* find(PresentationId id) const { return const_cast<PendingList*>(this)->find(id); }

  // Takes the top request off and hands its completion the result later.
  bool answer(const Anchored& service, Result result) {
    if (entries_.empty()) return false;
    deliver(service, entries_.end() - 1, std::move(result));
    return true;
  }
  // The same for the request with this id.
  bool answer(const Anchored& service, PresentationId id, Result result) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
    if (it == entries_.end()) return false;
    deliver(service, it, std::move(result));
    return true;
  }
  // Dismissed by the application: gone without an answer.
  bool remove(PresentationId id) {
    return std::erase_if(entries_, [id](const Entry& e) { return e.id == id; }) > 0;
  }

private:
  void deliver(const Anchored& service, typename std::vector<Entry>::iterator it, Result&& result) {
    Completion completion = std::move(it->completion);
    entries_.erase(it);
    if (completion)
      deliverLater(service, [completion = std::move(completion), result = std::move(result)] { completion(result); });
  }

  std::vector<Entry> entries_;
  PresentationId nextId_ = 1;
};

}  // namespace detail
}  // namespace kit
