#pragma once
// A scripted HTTP(S) server on 127.0.0.1 with a random port, for end-to-end tests of the real
// transport. It records every request and answers each path from its script. It runs its own
// threads (test-only).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/web/request.h"

namespace testsupport {

struct RecordedPart {
  std::string name, content, fileName, contentType;
};

struct RecordedRequest {
  std::string method;
  std::string path;
  std::string body;
  // By name, case-insensitive (the order on the wire is not kept; see RawServer).
  std::multimap<std::string, std::string> headers;
  std::multimap<std::string, std::string> query;  // decoded
  std::vector<RecordedPart> parts;                 // multipart bodies

  bool HasHeader(const std::string& name) const;
  std::string Header(const std::string& name) const;  // "" when absent
};

struct ServerAnswer {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  int delayMs = 0;             // wait before answering
  bool closeEarly = false;     // send the head, then cut the connection before the body
  std::vector<std::pair<std::string, std::string>> headers = {};  // further answer headers
};

// A key and a self-signed certificate for 127.0.0.1.
struct TlsIdentity {
  static std::shared_ptr<const TlsIdentity> Create();
  ~TlsIdentity();
  void* cert = nullptr;  // X509*
  void* key = nullptr;   // EVP_PKEY*
  std::string pem;       // the certificate, PEM
  web::Bytes der;        // the certificate, DER
};

class ScriptedServer {
 public:
  // Without keep-alive every answer closes its connection, so stopping never waits for idle ones.
  explicit ScriptedServer(std::shared_ptr<const TlsIdentity> tls = nullptr, bool keepAlive = false);
  ~ScriptedServer();
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  int port() const;
  // "http://127.0.0.1:<port>" (or https) followed by `path`.
  std::string Url(std::string_view path) const;

  // Queues an answer for `path`; answers are used once, in order, then 404 "no script".
  void Script(std::string path, ServerAnswer answer);
  std::vector<RecordedRequest> requests() const;
  size_t Count(std::string_view path) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A bare TCP server that records each request exactly as it arrived (head bytes in order,
// then the body) and answers "200 ok" on a closed connection, or the given answers' bytes
// as they stand, one per connection in order.
class RawServer {
 public:
  struct Answer {
    std::string bytes;  // head and body as sent
    int holdMs = 0;     // keep the connection open this long after sending, then close it
  };
  RawServer();
  explicit RawServer(std::vector<Answer> answers);
  ~RawServer();
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;

  std::string Url(std::string_view path) const;
  // The raw head (request line and header lines, CRLF-separated) of each request.
  std::vector<std::string> heads() const;
  std::vector<std::string> bodies() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A port on 127.0.0.1 that refuses connections: bound while alive, never listening.
class ClosedPort {
 public:
  ClosedPort();
  ~ClosedPort();
  ClosedPort(const ClosedPort&) = delete;
  ClosedPort& operator=(const ClosedPort&) = delete;
  std::string Url(std::string_view path) const;

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace testsupport
