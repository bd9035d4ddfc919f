// The library is built with TLS and compression support; its declarations must match.
#define CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#include "tests/support/scripted_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace testsupport {

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string LocalUrl(bool tls, int port, std::string_view path) {
  return std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port) + std::string(path);
}

// A listening TCP socket on 127.0.0.1 with a random port (or bound only).
int BindLocal(int& port, bool listening) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays zero, which lets the system pick a free one; getsockname then reads back which
  // it was.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof addr;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      (listening && listen(fd, 16) != 0) || getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) != 0)
    throw std::runtime_error("cannot bind a local test socket");
  port = ntohs(addr.sin_port);
  return fd;
}

}  // namespace

bool RecordedRequest::HasHeader(const std::string& name) const { return headers.count(Lower(name)) > 0; }

std::string RecordedRequest::Header(const std::string& name) const {
  // Handle stores the names in lower case, so the lookup must lower its key too.
  auto it = headers.find(Lower(name));
  return it == headers.end() ? std::string() : it->second;
}

// Builds a P-256 key and a certificate signed with that same key, then keeps the certificate in
// PEM and DER form for clients that have to trust it.
std::shared_ptr<const TlsIdentity> TlsIdentity::Create() {
  auto id = std::make_shared<TlsIdentity>();
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  // Handed over before the check, so the destructor frees whichever of the two exists if this
  // throws.
  id->key = key;
  id->cert = cert;
  if (!key || !cert) throw std::runtime_error("cannot create a test key");
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  // Valid from an hour ago until a day ahead, so a clock slightly behind still accepts it.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  // Issuer and subject are the same name, as a self-signed certificate needs.
  X509_set_issuer_name(cert, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  // Clients match a numeric host against the IP entry of the alternative names; CA:TRUE lets the
  // certificate serve as its own trust root.
  for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    // X509_add_ext stores a copy, so the extension is still ours to free.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
  }
  // The signature covers all the fields above, so nothing in the certificate may change after
  // this.
  if (X509_sign(cert, key, EVP_sha256()) == 0) throw std::runtime_error("cannot sign a test certificate");
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  char* data = nullptr;
  // The data still belongs to the BIO and has to be copied before BIO_free.
  const long length = BIO_get_mem_data(bio, &data);
  id->pem.assign(data, static_cast<size_t>(length));
  BIO_free(bio);
  // The first call only measures. The second writes and moves its pointer past the end, so it gets
  // a separate variable.
  const int derLength = i2d_X509(cert, nullptr);
  id->der.resize(static_cast<size_t>(derLength));
  unsigned char* out = id->der.data();
  i2d_X509(cert, &out);
  return id;
}

// The certificate holds its own reference to the key, so both are released here; either may be
// null after a failed Create.
TlsIdentity::~TlsIdentity() {
  X509_free(static_cast<X509*>(cert));
  EVP_PKEY_free(static_cast<EVP_PKEY*>(key));
}

// State shared by the test's thread and the server's threads, which run Handle. The mutex guards
// script, requests and stopped.
struct ScriptedServer::Impl {
  std::shared_ptr<const TlsIdentity> tls;
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  int port = 0;

  mutable std::mutex mutex;
  std::condition_variable stopping;
  bool stopped = false;
  std::vector<std::pair<std::string, ServerAnswer>> script;
  std::vector<RecordedRequest> requests;

  // Records the request before any delay, so a test can see it through Count while its answer is
  // still held back.
  void Handle(const httplib::Request& req, httplib::Response& res) {
    RecordedRequest rec{req.method, req.path, req.body, {}, {}, {}};
    for (const auto& [name, value] : req.headers) rec.headers.emplace(Lower(name), value);
    for (const auto& [name, value] : req.params) rec.query.emplace(name, value);
    for (const auto& [name, part] : req.files) rec.parts.push_back({part.name, part.content, part.filename, part.content_type});
    ServerAnswer answer{404, "no script", "text/plain", 0, false};
    std::unique_lock lock(mutex);
    requests.push_back(std::move(rec));
    // Takes the first entry for the path and removes it. With 500 and then 200 queued for one
    // path, the first request gets 500, the second 200 and a third the 404 above.
    auto it = std::find_if(script.begin(), script.end(), [&](const auto& s) { return s.first == req.path; });
    if (it != script.end()) {
      answer = std::move(it->second);
      script.erase(it);
    }
    // Waiting releases the mutex, so other requests and the test's calls go on meanwhile. Setting
    // stopped ends the wait early, which keeps the destructor from sitting out a long delay.
    if (answer.delayMs > 0) stopping.wait_for(lock, std::chrono::milliseconds(answer.delayMs), [this] { return stopped; });
    lock.unlock();
    res.status = answer.status;
    for (const auto& [name, value] : answer.headers) res.set_header(name.c_str(), value);
    // A body of 10 bytes is announced as 74; the provider sends the 10 and returns false, which
    // makes the library give up the answer and close the connection.
    if (answer.closeEarly) {
      // The head promises more than is ever sent.
      res.set_content_provider(answer.body.size() + 64, answer.contentType,
                               [body = answer.body](size_t offset, size_t, httplib::DataSink& sink) {
                                 // The body is captured by value because the provider runs after
                                 // Handle has returned and its answer is gone.
                                 if (offset == 0 && !body.empty()) sink.write(body.data(), body.size());
                                 return false;
                               });
    } else {
      res.set_content(answer.body, answer.contentType.c_str());
    }
  }
};

ScriptedServer::ScriptedServer(std::shared_ptr<const TlsIdentity> tls, bool keepAlive)
    : impl_(std::make_unique<Impl>()) {
  Impl& d = *impl_;
  d.tls = std::move(tls);
  if (d.tls)
    d.server = std::make_unique<httplib::SSLServer>(static_cast<X509*>(d.tls->cert), static_cast<EVP_PKEY*>(d.tls->key));
  else
    d.server = std::make_unique<httplib::Server>();
  // The handler refers to the heap-allocated Impl, which outlives the server thread because the
  // destructor joins it first.
  auto handler = [&d](const httplib::Request& req, httplib::Response& res) { d.Handle(req, res); };
  d.server->Get(".*", handler);
  d.server->Post(".*", handler);
  d.server->set_keep_alive_timeout(1);
  // One request per connection, so no idle connection holds up stopping.
  if (!keepAlive) d.server->set_keep_alive_max_count(1);
  // Bound before the thread starts: the port is known when the constructor returns, and a failure
  // throws while there is no thread to join.
  d.port = d.server->bind_to_any_port("127.0.0.1");
  if (d.port <= 0) throw std::runtime_error("cannot start the scripted server");
  d.thread = std::thread([&d] { d.server->listen_after_bind(); });
  // Waits up to 5 seconds for the accept loop to run, because a stop() that comes before it would
  // have nothing to stop and the join could hang.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!d.server->is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
}

ScriptedServer::~ScriptedServer() {
  {
    // Set under the mutex so that a handler about to wait cannot miss the notification. Waiting
    // handlers are woken before the server stops, since the join needs them finished.
    std::lock_guard lock(impl_->mutex);
    impl_->stopped = true;
  }
  impl_->stopping.notify_all();
  impl_->server->stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

int ScriptedServer::port() const { return impl_->port; }
std::string ScriptedServer::Url(std::string_view path) const { return LocalUrl(impl_->tls != nullptr, impl_->port, path); }

void ScriptedServer::Script(std::string path, ServerAnswer answer) {
  std::lock_guard lock(impl_->mutex);
  impl_->script.emplace_back(std::move(path), std::move(answer));
}

std::vector<RecordedRequest> ScriptedServer::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

size_t ScriptedServer::Count(std::string_view path) const {
  std::lock_guard lock(impl_->mutex);
  return static_cast<size_t>(std::count_if(impl_->requests.begin(), impl_->requests.end(),
                                           [&](const RecordedRequest& r) { return r.path == path; }));
}

// One thread accepts and serves connections one after another. It alone uses answers and served
// once started; heads and bodies are shared with the test under the mutex.
struct RawServer::Impl {
  int fd = -1;
  int port = 0;
  std::atomic<bool> stop{false};
  std::thread thread;
  mutable std::mutex mutex;
  std::vector<std::string> heads, bodies;
  std::vector<Answer> answers;
  size_t served = 0;

  void Serve(int client) {
    std::string data;
    char buffer[4096];
    size_t headEnd = std::string::npos;
    size_t wanted = 0;
    while (!stop) {
      // Polls in steps of 50 ms so that a silent client cannot keep the thread from noticing stop.
      pollfd p{client, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      const ssize_t n = recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      data.append(buffer, static_cast<size_t>(n));
      // Searches everything received so far, because the blank line may be split between two
      // reads.
      if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
        const std::string lower = Lower(data.substr(0, headEnd));
        // The leading CRLF ties the match to the start of a line, and 17 is the length of the
        // searched text. std::stoul skips the space before the number; without the header no body
        // is awaited.
        const size_t at = lower.find("\r\ncontent-length:");
        wanted = at == std::string::npos ? 0 : std::stoul(lower.substr(at + 17));
      }
      // With the head ending at 100 and a length of 12, reading stops at 116 bytes; the 4 are the
      // blank line.
      if (headEnd != std::string::npos && data.size() >= headEnd + 4 + wanted) break;
    }
    // A connection that ends before its head is complete is not recorded, yet it still uses up an
    // answer below.
    if (headEnd != std::string::npos) {
      std::lock_guard lock(mutex);
      heads.push_back(data.substr(0, headEnd));
      bodies.push_back(data.substr(headEnd + 4));
    }
    Answer answer{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok", 0};
    if (served < answers.size()) answer = answers[served];
    ++served;
    // MSG_NOSIGNAL keeps a client that has already hung up from killing the process with SIGPIPE.
    send(client, answer.bytes.data(), answer.bytes.size(), MSG_NOSIGNAL);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(answer.holdMs);
    while (!stop && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    close(client);
  }
};

RawServer::RawServer() : RawServer(std::vector<Answer>{}) {}

RawServer::RawServer(std::vector<Answer> answers) : impl_(std::make_unique<Impl>()) {
  Impl& d = *impl_;
  d.answers = std::move(answers);
  // Already listening before the thread starts, so a client that connects at once waits in the
  // backlog.
  d.fd = BindLocal(d.port, true);
  d.thread = std::thread([&d] {
    while (!d.stop) {
      pollfd p{d.fd, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      const int client = accept4(d.fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (client >= 0) d.Serve(client);
    }
  });
}

RawServer::~RawServer() {
  impl_->stop = true;
  // The thread polls the listening socket until it ends, so the socket is closed only after the
  // join.
  impl_->thread.join();
  close(impl_->fd);
}

std::string RawServer::Url(std::string_view path) const { return LocalUrl(false, impl_->port, path); }

std::vector<std::string> RawServer::heads() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->heads;
}

std::vector<std::string> RawServer::bodies() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->bodies;
}

ClosedPort::ClosedPort() : fd_(BindLocal(port_, false)) {}
ClosedPort::~ClosedPort() { close(fd_); }
std::string ClosedPort::Url(std::string_view path) const { return LocalUrl(false, port_, path); }

}  // namespace testsupport
