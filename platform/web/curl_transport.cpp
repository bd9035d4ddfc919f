#include "platform/web/curl_transport.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string_view>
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

using Clock = std::chrono::steady_clock;
using HeaderPairs = std::vector<std::pair<std::string, std::string>>;

// How a request sends its body; part of what a header list depends on.
enum class BodyKind { None, Raw, Multipart };

// A built header list, shared by the transfers that send the same headers.
struct HeaderList {
  curl_slist* list = nullptr;
  HeaderList() = default;
  HeaderList(const HeaderList&) = delete;
  HeaderList& operator=(const HeaderList&) = delete;
  ~HeaderList() { curl_slist_free_all(list); }
};
using SharedHeaders = std::shared_ptr<const HeaderList>;

// The header asking for every content encoding this libcurl decodes, in its own order (what it
// sends itself for an empty CURLOPT_ACCEPT_ENCODING). Sent from the built list, so libcurl does
// not format it again for every request; it still decodes because that option stays set.
const std::string& AcceptEncodingHeader() {
  static const std::string header = [] {
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    const int features = info ? info->features : 0;
    std::string codings;
    auto add = [&](const char* name) {
      if (!codings.empty()) codings += ", ";
      codings += name;
    };
    if (features & CURL_VERSION_LIBZ) {
      add("deflate");
      add("gzip");
    }
    if (features & CURL_VERSION_BROTLI) add("br");
    if (features & CURL_VERSION_ZSTD) add("zstd");
    std::string line;
    if (!codings.empty()) {
      line = "Accept-Encoding: ";
      line += codings;
    }
    return line;
  }();
  return header;
}

// The list libcurl sends for these headers; nullptr when one would split the request head.
SharedHeaders BuildHeaders(const HeaderPairs& headers, BodyKind body) {
  auto built = std::make_shared<HeaderList>();
  bool hasContentType = false, hasExpect = false, hasAcceptEncoding = false;
  for (const auto& [name, value] : headers) {
    if (!SafeHeader(name, value)) return nullptr;
    const bool contentType = SameName(name, "Content-Type");
    // A multipart body carries its own boundary in the content type.
    if (contentType && body == BodyKind::Multipart) continue;
    hasContentType = hasContentType || contentType;
    hasExpect = hasExpect || SameName(name, "Expect");
    hasAcceptEncoding = hasAcceptEncoding || SameName(name, "Accept-Encoding");
    // "Name;" is libcurl's form of a header with an empty value.
    const std::string line = value.empty() ? name + ";" : name + ": " + value;
    built->list = curl_slist_append(built->list, line.c_str());
  }
  if (!hasAcceptEncoding && !AcceptEncodingHeader().empty())
    built->list = curl_slist_append(built->list, AcceptEncodingHeader().c_str());
  if (!hasExpect) built->list = curl_slist_append(built->list, "Expect:");  // no 100-continue round trip
  if (body == BodyKind::Raw && !hasContentType)
    built->list = curl_slist_append(built->list, "Content-Type:");  // no form type for a raw body
  return built;
}

// Scheme, host and port of an address (lower case, default port filled in).
struct Origin {
  std::string scheme, host, port;
  bool operator==(const Origin&) const = default;
};

std::optional<Origin> OriginOf(const char* url) {
  CURLU* u = curl_url();
  if (!u) return std::nullopt;
  std::optional<Origin> origin;
  if (curl_url_set(u, CURLUPART_URL, url, 0) == CURLUE_OK) {
    Origin o;
    bool ok = true;
    for (auto [part, out] : {std::pair{CURLUPART_SCHEME, &o.scheme}, std::pair{CURLUPART_HOST, &o.host},
                             std::pair{CURLUPART_PORT, &o.port}}) {
      char* text = nullptr;
      ok = ok && curl_url_get(u, part, &text, CURLU_DEFAULT_PORT) == CURLUE_OK && text;
      if (text) {
        out->assign(text);
        curl_free(text);
      }
      std::transform(out->begin(), out->end(), out->begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    }
    if (ok) origin = std::move(o);
  }
  curl_url_cleanup(u);
  return origin;
}

bool FollowedStatus(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

struct Transfer {
  CURL* easy = nullptr;
  Method method = Method::Get;
  HeaderPairs headerValues;  // as the caller gave them, for the headers of a redirect
  SharedHeaders headers;
  curl_mime* mime = nullptr;
  std::string url;
  std::string body;
  std::string received;
  std::string statusLine;
  Callback done;
  DownloadHandler download;
  std::shared_ptr<CertificateHandler> certificate;
  std::optional<Clock::time_point> deadline;
  size_t maxAnswer = 0, maxDecoded = 0;
  long hopStatus = 0;         // status of the answer now arriving
  bool hopLocation = false;   // it names a new location
  int redirects = 0;
  // Only the options every plain transfer sets were set on the handle (no form, certificate
  // check, download handler or redirect), so it can serve the next plain one without a reset.
  bool plain = false;
  bool refused = false;
  bool tooLarge = false;

  // The answer now arriving is a redirect that will be followed: its body is not kept.
  bool Redirecting() const { return hopLocation && FollowedStatus(hopStatus); }
};

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {  // each response's status line; redirects and 1xx come first
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    t->statusLine.assign(line);
    const size_t blank = line.find(' ');
    t->hopStatus = blank == std::string_view::npos ? 0 : std::strtol(t->statusLine.c_str() + blank + 1, nullptr, 10);
    t->hopLocation = false;
  } else if (line.size() > 9 && SameName(line.substr(0, 9), "location:")) {
    t->hopLocation = true;
  } else if ((line == "\r\n" || line == "\n") && !t->download && !t->Redirecting() && t->hopStatus >= 200) {
    // The head of the answer is complete: room for the body it announces, within the limit.
    curl_off_t length = -1;
    if (curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0)
      t->received.reserve(std::min(static_cast<size_t>(length), t->maxDecoded));
  }
  return size * count;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t length = size * count;
  if (t->Redirecting()) return length;
  if (!t->download) {
    if (length > t->maxDecoded - t->received.size()) {
      t->tooLarge = true;
      return 0;  // aborts the transfer
    }
    t->received.append(data, length);
    return length;
  }
  bool accepted = false;
  engine::Guarded("download handler", [&] { accepted = t->download(std::string_view(data, length)); });
  if (accepted) return length;
  t->refused = true;
  return 0;
}

// Bytes received before decoding, also without a length announced.
int OnProgress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (received < 0 || static_cast<uint64_t>(received) <= t->maxAnswer) return 0;
  t->tooLarge = true;
  return 1;  // aborts the transfer
}

Response Failure(Outcome outcome, std::string_view error) {
  Response r;
  r.outcome = outcome;
  r.error = error;
  return r;
}

Response Finish(Transfer& t, CURLcode code) {
  if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) return Failure(Outcome::DataProcessingError, kAnswerTooLarge);
  if (t.refused) return Failure(Outcome::DataProcessingError, "Received data was refused");
  // A status line followed by a time-out or a cut-off body is no answer.
  if (code != CURLE_OK) return Failure(Outcome::ConnectionError, ErrorText(code));
  Response r;
  long status = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  r.status = status;
  if (status >= 400) {
    r.outcome = Outcome::ProtocolError;
    r.error = t.statusLine.empty() ? "HTTP " + std::to_string(status) : t.statusLine;
  } else {
    r.outcome = Outcome::Success;
  }
  r.body = std::move(t.received);
  return r;
}

}  // namespace

struct CurlTransport::Impl {
  static constexpr size_t kIdleHandles = 4;
  static constexpr size_t kHeaderLists = 4;
  static constexpr int kMaxRedirects = 8;

  Options options;
  CURLM* multi = nullptr;
  std::vector<std::unique_ptr<Transfer>> transfers;  // in flight; a handful at most
  std::vector<std::pair<Callback, Response>> refusedAtSend;  // answered in the next poll
  // Kept between polls for their room: the answers a poll hands out and the handles it ends.
  std::vector<std::pair<Callback, Response>> ready;
  std::vector<CURL*> finished;
  struct Idle {
    CURL* easy;
    bool plain;  // holds the options of a plain transfer; any other was reset
  };
  std::vector<Idle> idle;  // handles for later transfers
  struct CachedHeaders {
    HeaderPairs headers;
    BodyKind body;
    SharedHeaders list;
  };
  std::vector<CachedHeaders> headerLists;  // most recently used first
  int serviceId = 0;

  void EnsurePolled(CurlTransport& owner) {
    if (serviceId == 0) serviceId = engine::Engine::AddService([&owner] { owner.Poll(); });
  }
  void StopPolling() {
    if (serviceId != 0) engine::Engine::RemoveService(serviceId);
    serviceId = 0;
  }

  Transfer* Find(CURL* easy) const {
    for (const auto& t : transfers)
      if (t->easy == easy) return t.get();
    return nullptr;
  }

  Idle Acquire() {
    if (idle.empty()) return {curl_easy_init(), false};
    const Idle e = idle.back();
    idle.pop_back();
    return e;
  }
  // Takes the transfer off the multi handle and keeps its easy handle for reuse.
  void Release(Transfer& t) {
    if (!t.easy) return;
    curl_multi_remove_handle(multi, t.easy);
    curl_mime_free(std::exchange(t.mime, nullptr));
    CURL* e = std::exchange(t.easy, nullptr);
    if (idle.size() < kIdleHandles) {
      if (!t.plain) curl_easy_reset(e);
      idle.push_back({e, t.plain});
    } else {
      curl_easy_cleanup(e);
    }
  }

  // The header list for these headers, built once while the same headers keep coming.
  SharedHeaders Headers(const HeaderPairs& headers, BodyKind body) {
    for (auto it = headerLists.begin(); it != headerLists.end(); ++it) {
      if (it->body != body || it->headers != headers) continue;
      if (it != headerLists.begin()) std::rotate(headerLists.begin(), it, it + 1);
      return headerLists.front().list;
    }
    SharedHeaders built = BuildHeaders(headers, body);
    if (!built) return nullptr;
    if (headerLists.size() == kHeaderLists) headerLists.pop_back();
    headerLists.insert(headerLists.begin(), {headers, body, built});
    return built;
  }

  void SetTimeout(Transfer& t) const {
    if (!t.deadline) return;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*t.deadline - Clock::now()).count();
    curl_easy_setopt(t.easy, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<int64_t>(1, left)));
  }

  // Sets up the easy handle (`warm`: it still holds a plain transfer's options); an empty text
  // means ready to start.
  std::string Prepare(Transfer& t, Request& request, bool warm);
  // Sends the request again to the redirect's location; a response when it must end instead.
  std::optional<Response> Redirect(Transfer& t);
};

std::string CurlTransport::Impl::Prepare(Transfer& t, Request& request, bool warm) {
  CURL* e = t.easy;
  if (!e) return "Cannot create request";
  t.method = request.method;
  t.url = std::move(request.url);
  t.download = std::move(request.downloadHandler);
  t.certificate = std::move(request.certificateHandler);
  const bool multipart = request.method == Method::Post && request.form;
  t.plain = !t.download && !t.certificate && !multipart;
  warm = warm && t.plain;
  curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
  if (!warm) {
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, options.caFile.c_str());
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
  }
  if (request.timeoutSeconds > 0) {
    t.deadline = Clock::now() + std::chrono::milliseconds(static_cast<int64_t>(std::max(1.0, request.timeoutSeconds * 1000)));
    SetTimeout(t);
  } else if (warm) {
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, 0L);
  }
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);

  if (!t.download) {
    t.maxAnswer = options.maxAnswerBytes;
    t.maxDecoded = options.maxDecodedBytes;
    if (!warm) {
      curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.maxAnswer));
      curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
      curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    }
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
  }

  const BodyKind body = multipart ? BodyKind::Multipart : request.method == Method::Post ? BodyKind::Raw : BodyKind::None;
  t.headers = Headers(request.headers, body);
  if (!t.headers) return "Invalid request header";
  t.headerValues = std::move(request.headers);
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers->list);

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

std::optional<Response> CurlTransport::Impl::Redirect(Transfer& t) {
  char* location = nullptr;
  curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &location);
  if (!location) return Finish(t, CURLE_OK);  // nowhere to go: the answer stands
  const std::string target = location;
  const long status = t.hopStatus;
  const std::optional<Origin> from = OriginOf(t.url.c_str()), to = OriginOf(target.c_str());
  auto refuse = [&](std::string_view why) -> Response {
    engine::Log::Warning("web: " + std::string(kRedirectRefused) + " (" + std::string(why) + "): " +
                         RedactedUrl(t.url) + " -> " + RedactedUrl(target));
    return Failure(Outcome::ConnectionError, kRedirectRefused);
  };
  if (++t.redirects > kMaxRedirects) return refuse("too many");
  if (!from || !to || (to->scheme != "http" && to->scheme != "https")) return refuse("not an http address");
  if (from->scheme == "https" && to->scheme != "https") return refuse("https to http");
  const bool sameOrigin = *from == *to;
  // 307 and 308 repeat the request as it was; the others fetch the new location with GET.
  const bool keepsMethod = status == 307 || status == 308;
  if (keepsMethod && t.method == Method::Post && !sameOrigin) return refuse("the body would go to another origin");
  if (t.deadline && Clock::now() >= *t.deadline) return Failure(Outcome::ConnectionError, kTimeout);

  curl_multi_remove_handle(multi, t.easy);
  t.plain = false;  // its headers, address and method changed: reset before the handle serves again
  const bool toGet = !keepsMethod && t.method == Method::Post;
  if (toGet || !sameOrigin) {
    // Credentials stay with their origin; a body's type goes with the body.
    HeaderPairs kept;
    for (const auto& header : t.headerValues) {
      const bool credential = SameName(header.first, "Authorization") || SameName(header.first, "Cookie");
      if ((credential && !sameOrigin) || (toGet && SameName(header.first, "Content-Type"))) continue;
      kept.push_back(header);
    }
    t.headerValues = std::move(kept);
    const BodyKind body = toGet || t.method == Method::Get ? BodyKind::None : t.mime ? BodyKind::Multipart : BodyKind::Raw;
    t.headers = BuildHeaders(t.headerValues, body);
    curl_easy_setopt(t.easy, CURLOPT_HTTPHEADER, t.headers->list);
  }
  if (toGet) {
    t.method = Method::Get;
    t.body.clear();
    curl_easy_setopt(t.easy, CURLOPT_HTTPGET, 1L);
  }
  t.url = target;
  curl_easy_setopt(t.easy, CURLOPT_URL, t.url.c_str());
  SetTimeout(t);
  t.received.clear();
  t.statusLine.clear();
  t.hopStatus = 0;
  t.hopLocation = false;
  if (curl_multi_add_handle(multi, t.easy) != CURLM_OK) return Failure(Outcome::ConnectionError, "Cannot start request");
  return std::nullopt;
}

CurlTransport::CurlTransport() : CurlTransport(Options{}) {}

CurlTransport::CurlTransport(Options options) : impl_(std::make_shared<Impl>()) {
  GlobalInit();
  impl_->options = std::move(options);
  impl_->multi = curl_multi_init();
}

CurlTransport::~CurlTransport() {
  Drop();
  for (const Impl::Idle& e : impl_->idle) curl_easy_cleanup(e.easy);
  if (impl_->multi) curl_multi_cleanup(impl_->multi);
}

void CurlTransport::Send(Request request, Callback done) {
  Impl& d = *impl_;
  auto t = std::make_unique<Transfer>();
  const Impl::Idle handle = d.multi ? d.Acquire() : Impl::Idle{nullptr, false};
  t->easy = handle.easy;
  std::string problem = d.multi ? d.Prepare(*t, request, handle.plain) : "Cannot create request";
  if (problem.empty() && curl_multi_add_handle(d.multi, t->easy) != CURLM_OK) problem = "Cannot start request";
  if (!problem.empty()) {
    t->plain = false;  // options half set: reset before the handle serves again
    engine::Log::Warning("web: " + problem + ": " + RedactedUrl(t->url.empty() ? request.url : t->url));
    d.Release(*t);
    d.refusedAtSend.emplace_back(std::move(done), Failure(Outcome::ConnectionError, problem));
  } else {
    t->done = std::move(done);
    d.transfers.push_back(std::move(t));
  }
  d.EnsurePolled(*this);
}

void CurlTransport::Poll() {
  const std::shared_ptr<Impl> keep = impl_;  // a completion may destroy this transport
  Impl& d = *keep;
  for (auto& refused : d.refusedAtSend) d.ready.push_back(std::move(refused));
  d.refusedAtSend.clear();
  if (!d.transfers.empty()) {
    int running = 0;
    curl_multi_perform(d.multi, &running);
    d.finished.clear();
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(d.multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Transfer* found = d.Find(msg->easy_handle);
      if (!found) continue;
      Transfer& t = *found;
      const CURLcode code = msg->data.result;
      std::optional<Response> response;
      if (code == CURLE_OK && !t.tooLarge && t.Redirecting())
        response = d.Redirect(t);  // re-added unless it ends here
      else
        response = Finish(t, code);
      if (response) {
        d.ready.emplace_back(std::move(t.done), std::move(*response));
        d.finished.push_back(msg->easy_handle);
      }
    }
    for (CURL* easy : d.finished) {
      auto it = std::find_if(d.transfers.begin(), d.transfers.end(), [easy](const auto& t) { return t->easy == easy; });
      d.Release(**it);
      if (it + 1 != d.transfers.end()) std::swap(*it, d.transfers.back());
      d.transfers.pop_back();
    }
    d.finished.clear();
  }
  if (d.transfers.empty()) d.StopPolling();
  // Completions may send again, even poll again; they run after the bookkeeping above, from
  // a list of their own.
  std::vector<std::pair<Callback, Response>> run;
  run.swap(d.ready);
  for (auto& [done, response] : run)
    if (done) engine::Guarded("web completion", [&] { done(std::move(response)); });
  run.clear();
  if (d.ready.empty()) d.ready.swap(run);
}

void CurlTransport::Wait(int ms) {
  if (impl_->transfers.empty() || !impl_->multi) return;
  curl_multi_wait(impl_->multi, nullptr, 0, ms, nullptr);
}

size_t CurlTransport::inFlight() const { return impl_->transfers.size() + impl_->refusedAtSend.size(); }

void CurlTransport::Drop() {
  Impl& d = *impl_;
  for (auto& t : d.transfers) d.Release(*t);
  d.transfers.clear();
  d.refusedAtSend.clear();
  d.StopPolling();
}

}  // namespace web
