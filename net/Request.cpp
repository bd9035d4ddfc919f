/*
 * Collects one call through chained setters. What the transport needs goes into the HttpRequest
 * member; the lock, parsing and broadcast settings stay beside it for the pipeline to read. The
 * setters store values as given, without range checks. The two static default hooks are the only
 * state shared between requests.
 */
#include "net/Request.h"

#include <utility>

namespace {
constexpr const char* kContentType = "Content-Type";
constexpr const char* kJsonContentType = "application/json;charset=utf-8";
}  // namespace

Request::Request(std::string url)
    : httpRequest_(std::move(url)), beforeBroadcast_(defaultBeforeBroadcast), afterBroadcast_(defaultAfterBroadcast) {
  SetDefaultHeaderContentType();
}

// Replaces both hooks at once; requests already constructed keep their own copies.
void Request::SetDefaultBroadcast(BeforeBroadcast before, AfterBroadcast after) {
  defaultBeforeBroadcast = std::move(before);
  defaultAfterBroadcast = std::move(after);
}

void Request::ResetDefaults() { SetDefaultBroadcast(nullptr, nullptr); }

Request& Request::AddHeaderToken(const std::string& token) { return AddHeader("Authorization", "Bearer " + token); }

Request& Request::AddHeader(const std::string& key, std::string value) {
  // Assigning through the map keeps a key's position, so a second token or content type replaces
  // the first and no duplicate header is sent.
  httpRequest_.headers[key] = std::move(value);
  return *this;
}

Request& Request::SetDefaultHeaderContentType() { return AddHeader(kContentType, kJsonContentType); }

Request& Request::SetHeaders(HttpHeaders headers, bool addContentType) {
  // Drops every earlier header, a token included, so AddHeaderToken must come after this call.
  httpRequest_.headers = std::move(headers);
  // Overrides a "Content-Type" among the given headers with the JSON one; pass false to keep
  // another type.
  if (addContentType) SetDefaultHeaderContentType();
  return *this;
}

Request& Request::AddParameters(const std::string& key, nlohmann::ordered_json value) {
  httpRequest_.parameters[key] = std::move(value);
  return *this;
}

Request& Request::SetParameters(HttpParameters parameters) {
  // Discards members added so far; later AddParameters calls extend the new set.
  httpRequest_.parameters = std::move(parameters);
  return *this;
}

Request& Request::SetForm(web::Form form) {
  httpRequest_.form = std::move(form);
  return *this;
}

Request& Request::SetShowLock(bool showLock) {
  isShowLock_ = showLock;
  return *this;
}

Request& Request::SetLockDelay(float seconds) {
  lockDelay_ = seconds;
  return *this;
}

Request& Request::SetParseJson(bool parseJson) {
  isParseJson_ = parseJson;
  return *this;
}

Request& Request::SetTimeout(int32_t seconds) {
  httpRequest_.timeout = seconds;
  return *this;
}

Request& Request::SetTrytimes(int32_t trytimes) {
  // Zero or less is stored as it is; Http runs it as one attempt.
  httpRequest_.trytimes = trytimes;
  return *this;
}

Request& Request::SetLoopDelay(float seconds) {
  httpRequest_.loopDelay = seconds;
  return *this;
}

Request& Request::SetCertificateCallback(CertificateCallback callback) {
  httpRequest_.certificateCallback = std::move(callback);
  return *this;
}

Request& Request::SetDownloadHandler(web::DownloadHandler handler) {
  httpRequest_.handler = std::move(handler);
  return *this;
}

Request& Request::SetBeforeBroadcast(BeforeBroadcast hook) {
  beforeBroadcast_ = std::move(hook);
  return *this;
}

Request& Request::SetAfterBroadcast(AfterBroadcast hook) {
  afterBroadcast_ = std::move(hook);
  return *this;
}

Request& Request::AddBroadcast(std::function<void()> action) {
  broadcastList_.push_back(std::move(action));
  return *this;
}
