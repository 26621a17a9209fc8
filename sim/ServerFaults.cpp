/*
 * Reads the files beside a service's outage file and tells a simulator which faults to play, and
 * cuts the connection of a request when asked. The switches named take are used up: removing the
 * file is the test, and the system lets one caller succeed. The others are read afresh at each
 * call and hold for as long as their file stays. An empty outage file name gives empty names for
 * all the files beside it, which leaves every switch off.
 */
#include "sim/ServerFaults.h"

#include "sim/ClockOffset.h"

#include <fstream>

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>

namespace sim {
namespace {

// The two ports of an IPv4 or IPv6 socket address.
int portOf(const sockaddr_storage& address) {
  // Ports lie in network byte order in the address and are turned to the host's before they are
  // compared with the request's. Other families, such as Unix sockets, give -1.
  if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
  if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
  return -1;
}

// How far the search for the connection's descriptor goes: far beyond what a
// simulator and its tests hold open.
constexpr int kHighestDescriptor = 4096;

// The file's non-empty lines; none when it is not there.
std::vector<std::string> linesOf(const std::string& file) {
  std::vector<std::string> lines;
  struct stat info {};
  if (file.empty() || stat(file.c_str(), &info) != 0) return lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

bool faultPathMatches(std::string_view pattern, std::string_view path) {
  if (pattern.empty()) return false;
  // Only the first "%ld" is a hole; a second would be part of the suffix and have to match letter
  // for letter.
  const size_t hole = pattern.find("%ld");
  if (hole == std::string_view::npos) return pattern == path;
  const std::string_view prefix = pattern.substr(0, hole);
  const std::string_view suffix = pattern.substr(hole + 3);
  // The path must be longer than prefix and suffix together, so the hole holds at least one digit
  // and the two ends cannot overlap. For "/mainOrder/%ld/sell" and "/mainOrder/12/sell" the ends
  // are "/mainOrder/" and "/sell", leaving "12"; "/mainOrder//sell" is refused.
  if (path.size() <= prefix.size() + suffix.size() || !path.starts_with(prefix) || !path.ends_with(suffix)) {
    return false;
  }
  const std::string_view digits = path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
  return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool closeConnectionOf(const httplib::Request& request) {
  // The server does not hand its handlers the socket: it is the one whose own port is
  // the server's and whose peer's port is the client's.
  for (int fd = 0; fd < kHighestDescriptor; ++fd) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    // Fails for numbers that are not open, for plain files and for listening sockets, which are
    // passed over.
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) continue;
    if (portOf(peer) != request.remote_port) continue;
    sockaddr_storage self{};
    // getpeername has overwritten length with the size of the address it found, so the full size
    // is set again.
    length = sizeof self;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&self), &length) != 0) continue;
    // Both ends are compared because a client in the same process holds a socket with the same two
    // ports the other way round.
    if (portOf(self) != request.local_port) continue;
    // The socket is shut down but not closed: the descriptor still belongs to the server, and
    // closing it here would let its number pass to another connection while the server still used
    // it.
    return shutdown(fd, SHUT_RDWR) == 0;
  }
  return false;
}

bool serviceDown(const std::string& outageFile) {
  if (outageFile.empty()) return false;
  struct stat info {};
  return stat(outageFile.c_str(), &info) == 0;
}

std::string lostReplyFile(const std::string& outageFile) {
  return outageFile.empty() ? std::string() : outageFile + ".lose";
}

std::string lostReplyPath(const std::string& outageFile) {
  const std::string file = lostReplyFile(outageFile);
  struct stat info {};
  if (file.empty() || stat(file.c_str(), &info) != 0) return {};
  std::ifstream in(file);
  std::string path;
  std::getline(in, path);
  return path;
}

std::vector<std::string> lostReplyCodes(const std::string& outageFile) { return linesOf(lostReplyFile(outageFile)); }

std::string heldRequestFile(const std::string& outageFile) {
  return outageFile.empty() ? std::string() : outageFile + ".hold";
}

bool takeHeldRequest(const std::string& outageFile, std::string_view path) {
  const std::string file = heldRequestFile(outageFile);
  struct stat info {};
  if (file.empty() || stat(file.c_str(), &info) != 0) return false;
  std::string pattern;
  {
    // The pattern is read before the file may be removed. A path that does not match leaves the
    // file in place for a later request.
    std::ifstream in(file);
    std::getline(in, pattern);
  }
  // Of several server threads only the one whose removal succeeds holds its request.
  return faultPathMatches(pattern, path) && ::unlink(file.c_str()) == 0;
}

std::vector<std::string> heldRequestCodes(const std::string& outageFile) {
  return linesOf(heldRequestFile(outageFile));
}

std::string releaseFile(const std::string& outageFile) {
  return outageFile.empty() ? std::string() : outageFile + ".release";
}

bool takeRelease(const std::string& outageFile) {
  const std::string file = releaseFile(outageFile);
  return !file.empty() && ::unlink(file.c_str()) == 0;
}

void ReleaseGate::pass(const std::string& outageFile, const std::function<void()>& release) {
  // The lock is kept while release runs, which is what makes the other threads wait. release must
  // therefore not call pass on the same gate, as the mutex cannot be locked twice by one thread.
  std::lock_guard lock(mutex_);
  if (takeRelease(outageFile)) release();
}

std::string clockShiftFile(const std::string& outageFile) {
  return outageFile.empty() ? std::string() : outageFile + ".clock";
}

std::chrono::seconds clockShift(const std::string& outageFile) {
  const std::string file = clockShiftFile(outageFile);
  struct stat info {};
  if (file.empty() || stat(file.c_str(), &info) != 0) return std::chrono::seconds::zero();
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  // An empty first line, a unit letter or a count beyond a week all read as no shift, so the clock
  // then keeps its usual time.
  return parseClockOffset(line).value_or(std::chrono::seconds::zero());
}

std::string sessionExpiryFile(const std::string& outageFile) {
  return outageFile.empty() ? std::string() : outageFile + ".expire";
}

bool takeSessionExpiry(const std::string& outageFile) {
  const std::string file = sessionExpiryFile(outageFile);
  // Of several server threads only the one whose removal succeeds takes it.
  return !file.empty() && ::unlink(file.c_str()) == 0;
}

}  // namespace sim
