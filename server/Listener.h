#pragma once
// One listener of the local server over the HTTP library, with the connection handling of its
// own: a thread per connection, connections and idle ones bounded per peer, each request read
// within a time and a size (its body also while it is inflated), TCP_NODELAY on every
// connection, and a stop that wakes idle connections instead of waiting out their time-outs.

// The library is built with TLS and compression support; its declarations must match.
#define CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#include <httplib.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "server/Server.h"

namespace server {

class Listener : public httplib::Server {
 public:
  // A call with its whole body.
  using Handler = std::function<void(const httplib::Request&, const std::string& body, httplib::Response&)>;
  // The answer text of a call refused with `status` before it reached the handler.
  using RefusalText = std::function<std::string(int status)>;

  Listener(ConnectionLimits limits, RefusalText refusal);
  ~Listener() override;
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // Listens on `port` of `host` (0: any free port); the port, or -1.
  int Bind(const std::string& host, int port);
  // Every POST goes to `handler` once its body is read within the limits.
  void Serve(Handler handler);
  // Stops listening and closes every connection at once.
  void Close();

 private:
  struct Peer {
    int open = 0;
    int idle = 0;
  };

  bool process_and_close_socket(socket_t sock) override;
  // Whether the peer may keep one more connection idle between calls.
  bool IdleRoom(const std::string& peer);
  // Counts a connection as idle between calls; false when the peer has its idle ones already.
  bool EnterIdle(const std::string& peer);
  void LeaveIdle(const std::string& peer);

  const ConnectionLimits limits_;
  const RefusalText refusal_;
  int wake_ = -1;  // an eventfd, readable once the listener stops
  std::mutex mutex_;
  std::map<std::string, Peer> peers_;
};

}  // namespace server
