#include "platform/web/curl_transport.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cctype>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace web {
namespace {

void GlobalInit() {
  static const bool done = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)done;
}

bool SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y)); });
}

// Header names and values that would split the request head are refused.
bool SafeHeader(std::string_view name, std::string_view value) {
  auto breaks = [](std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; };
  return !name.empty() && name.find(':') == std::string_view::npos && !breaks(name) && !breaks(value);
}

std::string_view ErrorText(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return kCannotConnect;
    case CURLE_OPERATION_TIMEDOUT: return kTimeout;
    case CURLE_PEER_FAILED_VERIFICATION: return "Server certificate rejected";
    default: return curl_easy_strerror(code);
  }
}

// Index of the certificate handler in the SSL_CTX of a connection.
int HandlerIndex() {
  static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return index;
}

// Runs after OpenSSL's own verdict on each certificate of the chain: a chain it refused stays
// refused, and the handler may still refuse the server's own certificate.
int VerifyWithHandler(int preverified, X509_STORE_CTX* store) {
  if (!preverified) return 0;
  if (X509_STORE_CTX_get_error_depth(store) != 0) return 1;
  auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
  auto* handler = ssl ? static_cast<CertificateHandler*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), HandlerIndex()))
                      : nullptr;
  X509* cert = X509_STORE_CTX_get_current_cert(store);
  bool accepted = false;
  if (handler && cert) {
    const int length = i2d_X509(cert, nullptr);
    if (length > 0) {
      Bytes der(static_cast<size_t>(length));
      unsigned char* out = der.data();
      i2d_X509(cert, &out);
      engine::Guarded("certificate handler", [&] { accepted = handler->ValidateCertificate(der); });
    }
  }
  if (!accepted) X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
  return accepted ? 1 : 0;
}

CURLcode InstallHandler(CURL*, void* sslContext, void* handler) {
  auto* ctx = static_cast<SSL_CTX*>(sslContext);
  if (HandlerIndex() < 0 || !SSL_CTX_set_ex_data(ctx, HandlerIndex(), handler)) return CURLE_SSL_CERTPROBLEM;
  SSL_CTX_set_verify(ctx, SSL_CTX_get_verify_mode(ctx) | SSL_VERIFY_PEER, VerifyWithHandler);
  return CURLE_OK;
}

struct Transfer {
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  curl_mime* mime = nullptr;
  std::string body;
  std::string received;
  std::string statusLine;
  Callback done;
  DownloadHandler download;
  std::shared_ptr<CertificateHandler> certificate;
  bool refused = false;

  Transfer() : easy(curl_easy_init()) {}
  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    curl_mime_free(mime);
    curl_slist_free_all(headers);
  }
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
};

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {  // each response's status line; redirects and 1xx come first
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    t->statusLine.assign(line);
  }
  return size * count;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t length = size * count;
  if (!t->download) {
    t->received.append(data, length);
    return length;
  }
  bool accepted = false;
  engine::Guarded("download handler", [&] { accepted = t->download(std::string_view(data, length)); });
  if (accepted) return length;
  t->refused = true;
  return 0;  // aborts the transfer
}

Response Failure(std::string error) {
  Response r;
  r.outcome = Outcome::ConnectionError;
  r.error = std::move(error);
  return r;
}

Response Finish(Transfer& t, CURLcode code) {
  Response r;
  long status = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  r.status = status;
  if (code == CURLE_OK && status >= 400) {
    r.outcome = Outcome::ProtocolError;
    r.error = t.statusLine.empty() ? "HTTP " + std::to_string(status) : t.statusLine;
  } else if (code == CURLE_OK) {
    r.outcome = Outcome::Success;
  } else if (t.refused) {
    r.outcome = Outcome::DataProcessingError;
    r.error = "Received data was refused";
  } else {
    r.outcome = Outcome::ConnectionError;
    r.error = ErrorText(code);
  }
  r.body = std::move(t.received);
  return r;
}

}  // namespace

struct CurlTransport::Impl {
  Options options;
  CURLM* multi = nullptr;
  std::unordered_map<CURL*, std::unique_ptr<Transfer>> transfers;
  std::vector<std::pair<Callback, Response>> refusedAtSend;  // answered in the next poll
  int serviceId = 0;

  void EnsurePolled(CurlTransport& owner) {
    if (serviceId == 0) serviceId = engine::Engine::AddService([&owner] { owner.Poll(); });
  }
  void StopPolling() {
    if (serviceId != 0) engine::Engine::RemoveService(serviceId);
    serviceId = 0;
  }

  // Sets up the easy handle; an empty text means ready to start.
  std::string Prepare(Transfer& t, Request& request) const;
};

std::string CurlTransport::Impl::Prepare(Transfer& t, Request& request) const {
  CURL* e = t.easy;
  if (!e) return "Cannot create request";
  curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 8L);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, options.caFile.c_str());
  curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  if (request.timeoutSeconds > 0)
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max(1.0, request.timeoutSeconds * 1000)));
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);

  const bool multipart = request.method == Method::Post && request.form;
  bool hasContentType = false, hasExpect = false;
  for (const auto& [name, value] : request.headers) {
    if (!SafeHeader(name, value)) return "Invalid request header";
    const bool contentType = SameName(name, "Content-Type");
    // A multipart body carries its own boundary in the content type.
    if (contentType && multipart) continue;
    hasContentType = hasContentType || contentType;
    hasExpect = hasExpect || SameName(name, "Expect");
    // "Name;" is libcurl's form of a header with an empty value.
    const std::string line = value.empty() ? name + ";" : name + ": " + value;
    t.headers = curl_slist_append(t.headers, line.c_str());
  }
  if (!hasExpect) t.headers = curl_slist_append(t.headers, "Expect:");  // no 100-continue round trip
  if (request.method == Method::Post && !multipart && !hasContentType)
    t.headers = curl_slist_append(t.headers, "Content-Type:");  // no form type for a raw body
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);

  if (multipart) {
    t.mime = curl_mime_init(e);
    for (const FormPart& p : request.form->parts()) {
      curl_mimepart* part = curl_mime_addpart(t.mime);
      curl_mime_name(part, p.name.c_str());
      curl_mime_data(part, p.data.data(), p.data.size());
      if (p.file) {
        curl_mime_filename(part, p.fileName.c_str());
        curl_mime_type(part, p.contentType.empty() ? "application/octet-stream" : p.contentType.c_str());
      }
    }
    curl_easy_setopt(e, CURLOPT_MIMEPOST, t.mime);
  } else if (request.method == Method::Post) {
    t.body = std::move(request.body);
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.body.size()));
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.body.data());
  } else {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  }

  t.download = std::move(request.downloadHandler);
  t.certificate = std::move(request.certificateHandler);
  if (t.certificate) {
    // A fresh connection and a full handshake, so the handler sees every certificate.
    curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    if (curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, InstallHandler) != CURLE_OK ||
        curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, t.certificate.get()) != CURLE_OK)
      return "Certificate checks are not supported";
  }
  return {};
}

CurlTransport::CurlTransport() : CurlTransport(Options{}) {}

CurlTransport::CurlTransport(Options options) : impl_(std::make_unique<Impl>()) {
  GlobalInit();
  impl_->options = std::move(options);
  impl_->multi = curl_multi_init();
}

CurlTransport::~CurlTransport() {
  Drop();
  if (impl_->multi) curl_multi_cleanup(impl_->multi);
}

void CurlTransport::Send(Request request, Callback done) {
  auto t = std::make_unique<Transfer>();
  std::string problem = impl_->multi ? impl_->Prepare(*t, request) : "Cannot create request";
  if (problem.empty() && curl_multi_add_handle(impl_->multi, t->easy) != CURLM_OK) problem = "Cannot start request";
  if (!problem.empty()) {
    engine::Log::Warning("web: " + problem + ": " + RedactedUrl(request.url));
    impl_->refusedAtSend.emplace_back(std::move(done), Failure(std::move(problem)));
  } else {
    t->done = std::move(done);
    CURL* key = t->easy;
    impl_->transfers.emplace(key, std::move(t));
  }
  impl_->EnsurePolled(*this);
}

void CurlTransport::Poll() {
  Impl& d = *impl_;
  std::vector<std::pair<Callback, Response>> ready = std::move(d.refusedAtSend);
  d.refusedAtSend.clear();
  if (!d.transfers.empty()) {
    int running = 0;
    curl_multi_perform(d.multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(d.multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      auto it = d.transfers.find(msg->easy_handle);
      if (it == d.transfers.end()) continue;
      Transfer& t = *it->second;
      Response response = Finish(t, msg->data.result);
      curl_multi_remove_handle(d.multi, t.easy);
      ready.emplace_back(std::move(t.done), std::move(response));
      d.transfers.erase(it);
    }
  }
  if (d.transfers.empty()) d.StopPolling();
  // Completions may send again; they run after the bookkeeping above.
  for (auto& [done, response] : ready)
    if (done) engine::Guarded("web completion", [&] { done(std::move(response)); });
}

void CurlTransport::Wait(int ms) {
  if (impl_->transfers.empty() || !impl_->multi) return;
  curl_multi_wait(impl_->multi, nullptr, 0, ms, nullptr);
}

size_t CurlTransport::inFlight() const { return impl_->transfers.size() + impl_->refusedAtSend.size(); }

void CurlTransport::Drop() {
  Impl& d = *impl_;
  for (auto& [easy, t] : d.transfers) curl_multi_remove_handle(d.multi, easy);
  d.transfers.clear();
  d.refusedAtSend.clear();
  d.StopPolling();
}

}  // namespace web
