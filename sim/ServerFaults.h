#pragma once
// The simulators' fault switches at the connection: a reply lost after the service
// carried the request out, a service that is down, and sessions ended at once. Tests and
// demonstrations use them to see what the application does when the network fails at
// the worst moment.
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace httplib {
struct Request;
}

namespace sim {

// True when the request path matches the pattern, "%ld" in it standing for a decimal
// id: "/mainOrder/%ld/sell" matches "/mainOrder/12/sell". An empty pattern matches nothing.
bool faultPathMatches(std::string_view pattern, std::string_view path);

// Closes the connection the request came on, both ways, at once: the client gets no
// byte of the answer the server goes on to write. False when the connection's socket
// was not found.
bool closeConnectionOf(const httplib::Request& request);

// True while the outage file names a file that exists: the service is down. An empty
// name is never down.
bool serviceDown(const std::string& outageFile);

// The file beside the outage file that names the requests whose successful answers are
// lost while it exists: a request path of the partner (the console's "service lose
// partner PATH"), a request code of the payment service ("service lose payment CODE").
std::string lostReplyFile(const std::string& outageFile);
// The path pattern or request code that file names (its first line), or "" when there
// is none.
std::string lostReplyPath(const std::string& outageFile);
// Every request code that file names, one a line (the payment service loses the answers
// of several codes at once, such as a payment's and its look-up's); none without it.
std::vector<std::string> lostReplyCodes(const std::string& outageFile);

// The file beside the outage file that names the requests held up on their way: the
// request is taken, the client's connection ends unanswered, and the request reaches the
// service only when it is released, as one held up on the way arrives late. The
// partner's names a request path whose next request is held (the console's "service
// hold partner PATH"); the payment service's names request codes, one a line, every
// request of which is held until the release ("service hold payment CODE").
std::string heldRequestFile(const std::string& outageFile);
// True once for each appearance of that file, when the path matches the pattern it names:
// the file is removed here, so that one request is held.
bool takeHeldRequest(const std::string& outageFile, std::string_view path);
// Every request code the payment service's file names; none without it.
std::vector<std::string> heldRequestCodes(const std::string& outageFile);
// The file beside the outage file whose appearance lets the held requests reach the
// service (the console's "service release partner|payment"), before the next request is
// served.
std::string releaseFile(const std::string& outageFile);
// True once for each appearance of that file (removed here).
bool takeRelease(const std::string& outageFile);

// Lets the held requests through before the request at hand is served, once the release
// file has appeared. Every request passes it: one that comes while another server thread
// is letting them through waits until they are done, so that whichever thread takes the
// file, no request that came after the release is served before the held ones.
class ReleaseGate {
 public:
  void pass(const std::string& outageFile, const std::function<void()>& release);

 private:
  std::mutex mutex_;
};

// The file beside the outage file that holds how far the service's clock runs from its
// usual time, in whole seconds, signed (the console's "service clock payment +3s"): a
// service apart from the phone's clock, as a real one may be.
std::string clockShiftFile(const std::string& outageFile);
// Those seconds; zero while the file is absent or holds no offset a clock takes
// (parseClockOffset).
std::chrono::seconds clockShift(const std::string& outageFile);

// The file beside the outage file whose appearance ends every session of the service
// (the console's "service expire payment").
std::string sessionExpiryFile(const std::string& outageFile);
// True once for each appearance of that file: it is removed here, so that the sessions
// end once, before the next request is answered, and new logins hold.
bool takeSessionExpiry(const std::string& outageFile);

}  // namespace sim
