#pragma once
// A plain HTTP server for the simulators that slow clients cannot stall:
// - each connection is served on a worker of its own, up to a bound, so a client that
//   sends a header line now and then holds only its own worker;
// - a request's head and body must have come whole within the request time-out,
//   counted from the connection's opening or from the reply to its previous request,
//   or the connection is closed (the handler itself runs without a time-out);
// - beyond the bound a new connection is answered at once with the busy answer and
//   closed, rather than left waiting behind the connections being served.
// Routes, handlers and the other settings are those of httplib::Server.
#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <string>

namespace sim {

// Lets the system hold as many connections not yet accepted on a bound socket as it
// allows. The library listens with a backlog of 5, which turns a burst of clients
// connecting at once into one-second retries of their connects, or failed ones.
bool widenListenBacklog(socket_t listening);

class BoundedServer final : public httplib::Server {
public:
  struct Limits {
    // The most connections served at once, each on a worker of its own.
    size_t mostConnections = 1024;
    // How long a client may take to send one request's head and body.
    std::chrono::milliseconds requestTimeout{30000};
  };
  // busyAnswer: the media type and body of the answer (status 503) to a connection
  // beyond the bound.
  BoundedServer(Limits limits, std::string busyContentType, std::string busyBody);

  // After binding: see widenListenBacklog.
  bool widenBacklog() { return widenListenBacklog(svr_sock_); }

private:
  class Workers;
  class DeadlineStream;

  // Serves one connection on a worker (or refuses it, beyond the bound), then closes it.
  bool process_and_close_socket(socket_t sock) override;
  void serve(socket_t sock);
  void refuse(socket_t sock) const;

  const Limits limits_;
  const std::string busyResponse_;  // the whole HTTP answer to a connection beyond the bound
};

}  // namespace sim
