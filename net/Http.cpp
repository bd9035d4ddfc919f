/*
 * Turns a caller's HttpRequest into a transport request, runs it for the wanted number of attempts
 * and folds the answer into an HttpResult. Post, Get and Upload all go through Send, which checks
 * reachability, lets Build lay out URL, headers and body for the Kind, and hands the finished
 * request to Attempt. A missing network or parameters that cannot be written end the call before
 * anything is sent, as an ordinary failed result. The rest stands apart from that path:
 * reachability queries, a ping, speed arithmetic and the filling of upload forms. No state is kept
 * between calls.
 */
#include "net/Http.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "core/ReflectFields.h"
#include "core/Utility.h"
#include "net/HttpsWebRequestCert.h"
#include "platform/async/scheduler.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/web/ping.h"
#include "platform/web/transport.h"

namespace {

// Decides the method, where the parameters go and the word in the failure line. Upload is sent
// with the POST method but takes its content from the form.
enum class Kind { Post, Get, Upload };

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Post: return "POST";
    case Kind::Get: return "GET";
    case Kind::Upload: return "upload";
  }
  return "?";
}

using reflect::TextForm;

// Percent-encoding of everything but the unreserved characters.
std::string Escape(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  // Unsigned matters: a negative char would make `c >> 4` a negative index into kHex. Text is
  // encoded byte by byte, so 0xC3 becomes "%C3" (12 is 'C', 3 is '3').
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

void SetRequestHeader(web::Request& request, const HttpHeaders& headers) {
  request.headers.reserve(headers.size());
  for (const auto& [name, value] : headers) request.headers.emplace_back(name, value);
}

// A member name that JSON writes as it stands: printable ASCII without quote or backslash.
bool PlainName(std::string_view name) {
  // Bytes of multi-byte UTF-8 characters fail the range test whether char is signed or not, so
  // such names take the writer's path, which also checks their encoding.
  return std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; });
}

// Extends a query the URL already has: "a?x=1" with key q and the text "b c" gives
// "a?x=1&q=b%20c", while plain "a" gives "a?q=b%20c".
std::string GetUrl(const std::string& url, const HttpParameters& parameters) {
  if (parameters.empty()) return url;
  std::string out = url;
  out += url.find('?') == std::string::npos ? '?' : '&';
  bool first = true;
  for (const auto& [key, value] : parameters) {
    if (!first) out += '&';
    first = false;
    out += Escape(key);
    out += '=';
    out += Escape(TextForm(value));
  }
  return out;
}

// The JSON text of the parameters as the body; false when a value cannot be written.
bool SetUploadBody(web::Request& request, const HttpParameters& parameters) {
  // Without parameters the body stays empty; it does not become "{}".
  if (parameters.empty()) return true;
  try {
    // The members written one by one by one writer: the same text as the object's dump,
    // without copying the values into an object first.
    using Json = nlohmann::ordered_json;
    std::string& body = request.body;
    body.reserve(2 + 24 * parameters.size());
    body = "{";
    // The writer appends to the same string as the direct appends below, so both must run in the
    // order of the final text.
    nlohmann::detail::serializer<Json> writer(nlohmann::detail::output_adapter<char>(body), ' ');
    for (const auto& [key, value] : parameters) {
      // Size 1 means that only the opening brace is there, so the first member gets no comma.
      if (body.size() > 1) body += ',';
      if (PlainName(key)) {
        body += '"';
        body += key;
        body += '"';
      } else {
        // Quotes and escapes the name. Here and for the values, invalid UTF-8 throws, which the
        // handler below turns into false.
        writer.dump(Json(key), false, false, 0);
      }
      body += ':';
      writer.dump(value, false, false, 0);
    }
    body += '}';
    return true;
  } catch (const nlohmann::json::exception& e) {
    // The body may be half written at this point; Build drops the whole request on false, so it is
    // never sent.
    engine::Log::Error(std::string("Http: request parameters cannot be written as JSON: ") + e.what());
    return false;
  }
}

void SetCertificateHandler(web::Request& request, const CertificateCallback& callback) {
  if (callback) request.certificateHandler = std::make_shared<HttpsWebRequestCert>(callback);
}

void SetDownloadHandler(web::Request& request, const web::DownloadHandler& handler) {
  if (handler) request.downloadHandler = handler;
}

// Zero and negative counts become 1. Attempt relies on this: its loop must run at least once to
// have a response to return.
int32_t GetTrytimes(int32_t trytimes) { return trytimes < 2 ? 1 : trytimes; }
float GetLoopDelay(float loopDelay) { return loopDelay > 0 ? loopDelay : 0; }
int32_t GetTimeout(int32_t timeout) { return timeout; }

bool IsError(const web::Response& response) { return response.outcome != web::Outcome::Success; }

// An error page is recognised only by a body starting with exactly "<html>"; it then becomes the
// error text with code 0. So a 502 with such a page reports 0, and a 502 with any other body
// reports the transport's error and 502.
HttpResult Return(web::Response response) {
  if (!IsError(response)) return HttpResult(std::move(response.body));
  if (response.body.starts_with("<html>")) return HttpResult(true, std::move(response.body), 0);
  return HttpResult(true, std::move(response.error), response.status);
}

// Only a POST can yield nullopt. The download handler is used for GET alone, and an upload ignores
// `parameters`, so its fields must already be in the form.
std::optional<web::Request> Build(const HttpRequest& info, Kind kind) {
  web::Request request;
  request.method = kind == Kind::Get ? web::Method::Get : web::Method::Post;
  request.url = kind == Kind::Get ? GetUrl(info.url, info.parameters) : info.url;
  SetRequestHeader(request, info.headers);
  SetCertificateHandler(request, info.certificateCallback);
  switch (kind) {
    case Kind::Post:
      if (!SetUploadBody(request, info.parameters)) return std::nullopt;
      break;
    case Kind::Get: SetDownloadHandler(request, info.handler); break;
    case Kind::Upload: request.form = std::make_shared<web::Form>(info.form); break;
  }
  request.timeoutSeconds = GetTimeout(info.timeout);
  return request;
}

// The attempts of one call. It owns everything it uses after its first wait, so the caller's
// HttpRequest need not outlive the call.
async::Task<HttpResult> Attempt(web::Request request, int32_t attempts, float pause, Kind kind) {
  web::Response response;
  std::string url;  // for the failure line, once the last attempt took the request
  for (int32_t i = 0; i < attempts; ++i) {
    // Pauses lie between attempts, not before the first or after the last: three attempts with a
    // pause of 2 wait 4 seconds in total.
    if (i > 0 && pause > 0) co_await async::Delay(pause);
    // The last attempt takes the request itself; earlier ones send a copy.
    if (i + 1 < attempts) {
      response = co_await web::Fetch(request);
    } else {
      // Must come before the move, after which the request's URL can no longer be relied on.
      url = web::RedactedUrl(request.url);
      response = co_await web::Fetch(std::move(request));
    }
    if (!IsError(response)) co_return Return(std::move(response));
  }
  // Address without its query, status and transport text only: never bodies or headers.
  engine::Log::Warning(std::string("Http ") + KindName(kind) + " " + url + " failed (" + std::to_string(attempts) +
                       " attempts): " + std::to_string(response.status) + " " + response.error);
  // Comes after the log line because Return moves the error text out of the response.
  co_return Return(std::move(response));
}

// Builds the request at once from the caller's description, then runs the attempts.
async::Task<HttpResult> Send(const HttpRequest& info, Kind kind) {
  // Send is a plain function, not a coroutine, so `info` is read before it returns. Reachability
  // is checked once here, not again before later attempts.
  if (!Http::ConnectNetwork()) return async::FromResult(HttpResult(true, "网络未连接!", -5));
  std::optional<web::Request> request = Build(info, kind);
  if (!request) return async::FromResult(HttpResult(true, "Invalid request parameters", 0));
  return Attempt(std::move(*request), GetTrytimes(info.trytimes), GetLoopDelay(info.loopDelay), kind);
}

}  // namespace

async::Task<HttpResult> Http::Post(const HttpRequest& info) { return Send(info, Kind::Post); }
async::Task<HttpResult> Http::Get(const HttpRequest& info) { return Send(info, Kind::Get); }
async::Task<HttpResult> Http::Upload(const HttpRequest& info) { return Send(info, Kind::Upload); }

bool Http::ConnectNetwork() {
  return engine::Application::internetReachability() != engine::Reachability::NotReachable;
}
bool Http::ConnectDataNetwork() {
  return engine::Application::internetReachability() == engine::Reachability::ViaCarrierDataNetwork;
}
bool Http::ConnectWifiOrCable() {
  return engine::Application::internetReachability() == engine::Reachability::ViaLocalAreaNetwork;
}

// Polls in steps of 0.1 and adds up the nominal steps, not measured time; a timeout of 0.25 ends
// after the third wait. `ip` is taken by value because the coroutine may outlive the caller's
// string.
async::Task<int32_t> Http::NetSpeedPing(std::string ip, float timeout) {
  web::Ping ping(ip);
  float elapsed = 0;
  while (!ping.isDone()) {
    elapsed += 0.1f;
    co_await async::Delay(0.1, true);
    if (elapsed >= timeout) break;
  }
  co_return ping.time();
}

// Scales bytes per `ms` milliseconds to one second: 2048 bytes in 500 ms give 4096. Times below 2
// count as 1 ms, which also rules out division by zero.
int64_t Http::NormalizedNetSpeed(int64_t ms, int64_t size) {
  // Widened: size * 1000 overflows 64 bits for sizes above about 9.2e15.
  const __int128 speed = static_cast<__int128>(size) * 1000 / (ms < 2 ? 1 : ms);
  constexpr __int128 kMax = std::numeric_limits<int64_t>::max(), kMin = std::numeric_limits<int64_t>::min();
  // Clamps before narrowing: the largest int64 size in 1 ms is 1000 times too big for the result
  // and yields the int64 maximum.
  return static_cast<int64_t>(speed > kMax ? kMax : speed < kMin ? kMin : speed);
}

std::string Http::GetFormatSize(int64_t size, std::string space) { return Utility::GetFormatSize(size, space); }

void Http::SetWWWForm(web::Form& form, const HttpParameters& parameters) {
  for (const auto& [key, value] : parameters)
    if (key != FILE && key != FILENAME) form.AddField(key, TextForm(value));
  // Without FILE the form holds text fields only, and a FILENAME given alone is dropped.
  const auto file = parameters.find(FILE);
  if (file == parameters.end()) return;
  // Checked first because get_binary throws on any other JSON type. The text fields added above
  // stay in the form.
  if (!file->second.is_binary()) {
    engine::Log::Warning("Http: form parameter \"file\" is not a byte array");
    return;
  }
  const auto name = parameters.find(FILENAME);
  // Without a FILENAME parameter the part is named "file".
  form.AddBinaryData(FILE, file->second.get_binary(), name != parameters.end() ? TextForm(name->second) : FILE);
}
