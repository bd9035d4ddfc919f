#include "net/Http.h"

#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "net/HttpsWebRequestCert.h"
#include "platform/async/scheduler.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/web/ping.h"
#include "platform/web/transport.h"

namespace {

enum class Kind { Post, Get, Upload };

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Post: return "POST";
    case Kind::Get: return "GET";
    case Kind::Upload: return "upload";
  }
  return "?";
}

// A value as plain text: strings as they are, null as nothing, the rest as JSON.
std::string TextForm(const nlohmann::ordered_json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return {};
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Percent-encoding of everything but the unreserved characters.
std::string Escape(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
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
  for (const auto& [name, value] : headers) request.headers.emplace_back(name, value);
}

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
  if (parameters.empty()) return true;
  try {
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    for (const auto& [key, value] : parameters) body[key] = value;
    request.body = body.dump();
    return true;
  } catch (const nlohmann::json::exception& e) {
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

int32_t GetTrytimes(int32_t trytimes) { return trytimes < 2 ? 1 : trytimes; }
float GetLoopDelay(float loopDelay) { return loopDelay > 0 ? loopDelay : 0; }
int32_t GetTimeout(int32_t timeout) { return timeout; }

bool IsError(const web::Response& response) { return response.outcome != web::Outcome::Success; }

HttpResult Return(web::Response response) {
  if (!IsError(response)) {
    std::vector<uint8_t> data(response.body.begin(), response.body.end());
    return HttpResult(std::move(response.body), std::move(data));
  }
  if (response.body.starts_with("<html>")) return HttpResult(true, std::move(response.body), 0);
  return HttpResult(true, std::move(response.error), response.status);
}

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

async::Task<HttpResult> Send(HttpRequest info, Kind kind) {
  if (!Http::ConnectNetwork()) co_return HttpResult(true, "网络未连接!", -5);
  const std::optional<web::Request> request = Build(info, kind);
  if (!request) co_return HttpResult(true, "Invalid request parameters", 0);
  const int32_t attempts = GetTrytimes(info.trytimes);
  const float pause = GetLoopDelay(info.loopDelay);
  web::Response response;
  for (int32_t i = 0; i < attempts; ++i) {
    if (i > 0 && pause > 0) co_await async::Delay(pause);
    response = co_await web::Fetch(*request);
    if (!IsError(response)) co_return Return(std::move(response));
  }
  // Address without its query, status and transport text only: never bodies or headers.
  engine::Log::Warning(std::string("Http ") + KindName(kind) + " " + web::RedactedUrl(info.url) + " failed (" +
                       std::to_string(attempts) + " attempts): " + std::to_string(response.status) + " " +
                       response.error);
  co_return Return(std::move(response));
}

// `num` / `den` rounded to the nearest integer, halves to even (both positive).
int64_t RoundHalfEven(int64_t num, int64_t den) {
  int64_t q = num / den;
  const int64_t twice = 2 * (num % den);
  if (twice > den || (twice == den && (q & 1))) ++q;
  return q;
}

// size / 2^shift with at most two decimals, then the separator and unit.
std::string Scaled(int64_t size, int shift, std::string_view space, std::string_view unit) {
  const int64_t hundredths = RoundHalfEven(size * 100, int64_t{1} << shift);
  std::string text = std::to_string(hundredths / 100);
  if (const int64_t cents = hundredths % 100; cents != 0) {
    text += '.';
    text += static_cast<char>('0' + cents / 10);
    if (cents % 10 != 0) text += static_cast<char>('0' + cents % 10);
  }
  text += space;
  text += unit;
  return text;
}

}  // namespace

async::Task<HttpResult> Http::Post(HttpRequest info) { return Send(std::move(info), Kind::Post); }
async::Task<HttpResult> Http::Get(HttpRequest info) { return Send(std::move(info), Kind::Get); }
async::Task<HttpResult> Http::Upload(HttpRequest info) { return Send(std::move(info), Kind::Upload); }

bool Http::ConnectNetwork() {
  return engine::Application::internetReachability() != engine::Reachability::NotReachable;
}
bool Http::ConnectDataNetwork() {
  return engine::Application::internetReachability() == engine::Reachability::ViaCarrierDataNetwork;
}
bool Http::ConnectWifiOrCable() {
  return engine::Application::internetReachability() == engine::Reachability::ViaLocalAreaNetwork;
}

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

int64_t Http::NormalizedNetSpeed(int64_t ms, int64_t size) {
  // Widened: size * 1000 overflows 64 bits for sizes above about 9.2e15.
  const __int128 speed = static_cast<__int128>(size) * 1000 / (ms < 2 ? 1 : ms);
  constexpr __int128 kMax = std::numeric_limits<int64_t>::max(), kMin = std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(speed > kMax ? kMax : speed < kMin ? kMin : speed);
}

std::string Http::GetFormatSize(int64_t size, std::string space) {
  if (size < 1024) return std::to_string(size) + space + "B";
  if (size <= 1048575) return Scaled(size, 10, space, "KB");
  if (size <= 1073741823) return Scaled(size, 20, space, "MB");
  if (size <= 1099511627775) return Scaled(size, 30, space, "GB");
  return std::to_string(size);
}

void Http::SetWWWForm(web::Form& form, const HttpParameters& parameters) {
  for (const auto& [key, value] : parameters)
    if (key != FILE && key != FILENAME) form.AddField(key, TextForm(value));
  const auto file = parameters.find(FILE);
  if (file == parameters.end()) return;
  if (!file->second.is_binary()) {
    engine::Log::Warning("Http: form parameter \"file\" is not a byte array");
    return;
  }
  const auto name = parameters.find(FILENAME);
  form.AddBinaryData(FILE, file->second.get_binary(), name != parameters.end() ? TextForm(name->second) : FILE);
}
