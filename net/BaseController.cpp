/*
 * Sends HTTP requests and turns their answers into a Result, game events and player tips. The
 * convenience forms build a Request, and all sending meets in Send, which opens the lock, awaits
 * the transport, closes the lock and drops answers from an earlier session. JSON answers go
 * through Answer, where the status code leads either to Announce, which broadcasts the changes, or
 * to an error tip; other answers go through Normal. Failures are also broadcast as errorEvent.
 * Overlapping requests share the callbacks, the session number and the lock count.
 */
#include "net/BaseController.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "core/AppSettings.h"
#include "core/EventCenter.h"
#include "core/JsonDataExtension.h"
#include "core/ReflectFields.h"
#include "core/StringExtension.h"
#include "net/AnswerNumber.h"
#include "net/Http.h"
#include "platform/engine/engine.h"
#include "platform/engine/json.h"
#include "platform/engine/log.h"
#include "platform/ui/widgets.h"
#include "platform/web/request.h"

namespace {

constexpr const char* kJsonError = "Json解析异常";
constexpr const char* kAuthExpired = "授权已过期，请重新登录";
constexpr const char* kCannotConnect = "无法连接服务器，请检查网络或联系管理员";
constexpr const char* kSessionEnded = "已退出登录";
// Longest tip made from outside text, in UTF-16 code units.
constexpr size_t kTipLength = 200;

std::string_view Shortened(std::string_view text) { return StringExtension::Utf16Prefix(text, kTipLength); }

// Gives a fragment with a leading space to splice into log lines, or nothing without a request.
// The address passes through RedactedUrl before it reaches the log.
std::string Where(const Request* request) {
  return request ? " from " + web::RedactedUrl(request->GetHttpRequest().url) : std::string();
}

}  // namespace

// ---- sending ----

async::Task<Result> BaseController::Post(Request request) { return Send(std::move(request), &Http::Post); }
async::Task<Result> BaseController::Get(Request request) { return Send(std::move(request), &Http::Get); }
async::Task<Result> BaseController::Upload(Request request) { return Send(std::move(request), &Http::Upload); }

// The request is taken by value so that it lives in the coroutine's frame; a reference could
// dangle once the caller moves on during the wait.
async::Task<Result> BaseController::Send(Request request, Transport transport) {
  // Noted before the wait, so the comparison after it can tell that the session changed while the
  // request was under way.
  const uint64_t sentIn = session;
  OnOpen(request);
  // Stays empty when the transport throws. The exception is caught here so that OnClose runs in
  // that case too.
  std::optional<HttpResult> httpResult;
  try {
    httpResult = co_await transport(request.GetHttpRequest());
  } catch (...) {
    engine::LogCaught("request transport");
  }
  // Comes before the session check: a dropped answer must also give back its lock, or the count
  // would stay raised and closeCb would not run.
  OnClose(request);
  if (sentIn != session) co_return Dropped(request);
  if (!httpResult) {
    // There is no transport outcome to take a code or text from, so the Result keeps its defaults
    // and only errorEvent goes out, without a tip.
    Result failed;
    BroadcastError(failed, nullptr, false);
    co_return failed;
  }
  co_return request.isParseJson() ? OnBroadcast(std::move(*httpResult), request) : Normal(std::move(*httpResult));
}

// Pairs with OnClose. Two overlapping locked requests take the count to 1, 2, 1, 0: openCb runs
// twice, closeCb once, at the end. Both methods test the same flag, so it must not change between
// them.
void BaseController::OnOpen(const Request& request) {
  if (!request.isShowLock()) return;
  ++useOpenHttpNum;
  CallBack(openCb, request.lockDelay());
}

void BaseController::OnClose(const Request& request) {
  if (!request.isShowLock()) return;
  if (--useOpenHttpNum <= 0) CallBack(closeCb);
}

Result BaseController::OnBroadcast(HttpResult httpResult, const Request& request) {
  // The transport outcome moves into the Result, so the caller can still read the raw text and
  // error afterwards.
  Result result(std::move(httpResult));
  if (!result.GetHttpResult()->IsOk()) {
    TransportFailed(result);
    return result;
  }
  // The answer steps leave the transport's outcome alone, so its text stays valid throughout.
  const std::string& text = result.GetHttpResult()->text;
  Answer(result, text, &request);
  return result;
}

// For requests that opt out of JSON parsing: a good transport outcome alone means success, the
// text is not examined and no game events are raised.
Result BaseController::Normal(HttpResult httpResult) {
  Result result(std::move(httpResult));
  if (result.GetHttpResult()->IsOk()) {
    result.SetOk();
    result.code = StatusCode::Success;
  } else {
    TransportFailed(result);
  }
  return result;
}

// The answer of a call sent before a log-out: nothing of it reaches the next player.
Result BaseController::Dropped(const Request& request) {
  engine::Log::Info("Request: the answer" + Where(&request) + " came after a log-out and is dropped");
  // No event, tip or timestamp callback is raised here; the caller learns of it only through the
  // SessionEnded code.
  Result result;
  result.code = StatusCode::SessionEnded;
  result.message = kSessionEnded;
  return result;
}

// The order is fixed: the code selects the message inside BroadcastError, and the tip then shows
// that message.
void BaseController::TransportFailed(Result& result) {
  SetResultCode(result, *result.GetHttpResult());
  BroadcastError(result, &*result.GetHttpResult(), true);
  CallBack(msgCb, result.message);
}

// Apart from a failed connection, the HTTP status number itself becomes the code, so a 404
// response yields static_cast<StatusCode>(404).
void BaseController::SetResultCode(Result& result, const HttpResult& httpResult) {
  result.code = httpResult.error == web::kCannotConnect ? StatusCode::CannotConnectToDestinationHost
                                                        : static_cast<StatusCode>(httpResult.responseCode);
}

void BaseController::BroadcastError(Result& result, const HttpResult* httpResult, bool isChangeMsg) {
  // Lets Answer call this at its end for every outcome; a success passes through without an event.
  if (result.IsOk()) return;
  // With isChangeMsg the message is rebuilt from the code. Without it the text already in the
  // Result is kept, such as the server's own message.
  if (isChangeMsg) {
    switch (result.code) {
      case StatusCode::Unauthorized:
      case StatusCode::Forbidden: result.message = kAuthExpired; break;
      case StatusCode::JSONParsingExceptions: result.message = kJsonError; break;
      case StatusCode::CannotConnectToDestinationHost: result.message = kCannotConnect; break;
      default: result.message = httpResult ? httpResult->error : std::string(); break;
    }
  }
  EventCenter::Broadcast(GameEvent::errorEvent, result.code, result.message);
}

// ---- the answer ----

Result BaseController::Broadcast(std::string_view text, Result result, const Request* request) {
  Answer(result, text, request);
  return result;
}

void BaseController::Answer(Result& result, std::string_view text, const Request* request) {
  std::optional<Json> parsed;
  std::string refusal = "not JSON";
  // A quick shape test comes before the real parse; text that fails it is refused with the default
  // reason.
  if (IsJson(text)) {
    Json answer = engine::ParseJson<Json>(text, &refusal);
    if (!answer.is_discarded()) parsed = std::move(answer);
  }
  if (!parsed) {
    engine::Log::Warning("Request: the answer" + Where(request) + " is " + refusal);
    result.code = StatusCode::JSONParsingExceptions;
    result.message = kJsonError;
    CallBack(msgCb, result.message);
  } else {
    // Stored before it is read: the data and timestamp pointers below refer into result.jsonData,
    // which must not be replaced while they are in use.
    result.jsonData = std::move(*parsed);
    result.code = GetCode(result.jsonData);
    if (result.code == StatusCode::Success) {
      // Set before Announce, which takes the success back if a hook throws.
      result.SetOk();
      const Json* data = JsonDataExtension::GetValue(result.jsonData, "data");
      // With data missing or null the call still succeeds, but neither the events nor the
      // request's hooks run.
      if (data && !data->is_null()) Announce(*data, request, result);
    } else {
      result.message = GetMessage(result.jsonData);
      CallBack(msgCb, result.message);
    }
    // Read for error codes as well, so a refused call still delivers the server's time value to
    // timestampCb.
    if (const Json* timestamp = JsonDataExtension::GetValue(result.jsonData, "timestamp")) {
      if (const std::optional<int64_t> ms = answer::ReadInt64(*timestamp))
        CallBack(timestampCb, *ms);
      else
        engine::Log::Warning("Request: \"timestamp\"" + Where(request) + " is not a whole number");
    }
  }
  // All branches end here. The message set above is kept, and a success that Announce turned into
  // a failure is reported too.
  BroadcastError(result, nullptr, false);
}

// Runs in a fixed order: the before hook, the changes, the after hook that supplies the items,
// then the request's own broadcast list.
void BaseController::Announce(const Json& data, const Request* request, Result& result) {
  try {
    if (request && request->beforeBroadcast()) request->beforeBroadcast()();
    if (data.is_array()) {
      // Pairs each sort key with a pointer to its entry, so no JSON is copied; data must stay
      // unchanged until the loop below ends.
      std::vector<std::pair<int64_t, const Json*>> entries;
      entries.reserve(data.size());
      for (const Json& entry : data) entries.emplace_back(GetChange(entry), &entry);
      // Lower change numbers go out first and equal ones keep the server's order: 5, 2, 5 is
      // broadcast as 2, 5, 5.
      std::stable_sort(entries.begin(), entries.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      for (const auto& [change, entry] : entries) TryBroadcast(*entry);
    } else if (data.is_object()) {
      TryBroadcast(data);
    }
    if (request) {
      // Called only after the changes are broadcast, so the hook can work with what the listeners
      // have already done.
      if (request->afterBroadcast()) result.items = request->afterBroadcast()();
      for (const auto& action : request->broadcastList())
        if (action) action();
    }
  } catch (...) {
    engine::LogCaught("request broadcast hook");
    // An exception turns the whole call into a failure and drops its items, but events already
    // broadcast are not undone.
    result.SetOk(false);
    result.code = StatusCode::UnknownError;
    result.items.clear();
  }
}

// Looks only at the first and last characters. A bare number or text with blanks around it fails,
// while "{x}" passes and is left to the parser. The size test also keeps front and back off an
// empty text.
bool BaseController::IsJson(std::string_view text) {
  if (text.size() < 2) return false;
  return (text.front() == '[' && text.back() == ']') || (text.front() == '{' && text.back() == '}');
}

// "statusCode" takes precedence over "code". A member that is present but unreadable ends the
// search with UnknownError; the other name is tried only when the first is absent. Numbers written
// as text count, so "200" reads as 200.
StatusCode BaseController::GetCode(const Json& answer) {
  for (const char* name : {"statusCode", "code"}) {
    const Json* member = JsonDataExtension::GetValue(answer, name);
    if (!member) continue;
    if (const std::optional<int32_t> code = answer::ReadInt32(*member)) return static_cast<StatusCode>(*code);
    engine::Log::Warning(std::string("Request: \"") + name + "\" of the answer is not a whole number");
    return StatusCode::UnknownError;
  }
  return StatusCode::UnknownError;
}

std::string BaseController::GetMessage(const Json& answer) {
  const Json* message = JsonDataExtension::GetValue(answer, "message");
  if (!message) return {};
  if (!message->is_array()) return reflect::TextForm(*message);
  std::string joined;
  // A separate flag, and not joined.empty(), decides on the separator, so an empty first part
  // still gets its semicolon.
  bool first = true;
  for (const Json& part : *message) {
    if (!first) joined += ';';
    first = false;
    joined += reflect::TextForm(part);
  }
  return joined;
}

// Used only as the sort key: an entry without a readable number sorts as 0, and TryBroadcast makes
// its own check before sending it.
int64_t BaseController::GetChange(const Json& entry) {
  const Json* change = JsonDataExtension::GetValue(entry, "change");
  return change ? answer::ReadInt64(*change).value_or(0) : 0;
}

void BaseController::TryBroadcast(const Json& entry) {
  const Json* change = JsonDataExtension::GetValue(entry, "change");
  const Json* data = JsonDataExtension::GetValue(entry, "data");
  // An entry needs both members to become an event; an incomplete one is skipped without a log
  // line.
  if (!change || !data) return;
  // Narrower than the 64-bit sort key, so a change of 3000000000 takes part in the sort but is not
  // broadcast.
  const std::optional<int32_t> n = answer::ReadInt32(*change);
  if (!n) {
    engine::Log::Warning("Request: a change number is not a 32-bit whole number");
    return;
  }
  // Only a warning: an undeclared number is still broadcast. Negative numbers go out without one.
  if (*n >= 0 && !IsDeclaredGameEvent(*n)) engine::Log::Warning("未定义的事件:" + std::to_string(*n));
  EventCenter::BroadcastAs<Json>(static_cast<GameEvent>(*n), *data);
}

// ---- convenience forms ----

std::string BaseController::GetUrl(const std::string& url, const std::string& action, const std::string& method) {
  // Empty parts also leave out their slash: the url "base" with action "arena" and no method gives
  // "base/arena".
  std::string out = url;
  if (!action.empty()) out += "/" + action;
  if (!method.empty()) out += "/" + method;
  return out;
}

// Applies the settings that Get, Post and Upload have in common; each caller then adds its own
// parameters or form.
Request BaseController::Convenience(std::string url, HttpHeaders headers, bool parseJson, bool showLock,
                                    int32_t timeout, int32_t trytimes, CertificateCallback certificateCallback) {
  Request request(std::move(url));
  request.SetHeaders(std::move(headers), true)
      .SetParseJson(parseJson)
      .SetShowLock(showLock)
      .SetTimeout(timeout)
      .SetTrytimes(trytimes)
      .SetCertificateCallback(std::move(certificateCallback));
  return request;
}

async::Task<Result> BaseController::Get(const std::string& action, const std::string& method,
                                        HttpParameters parames, HttpHeaders headers, bool parseJson, bool showLock,
                                        int32_t timeout, int32_t trytimes, CertificateCallback certificateCallback,
                                        web::DownloadHandler handler) {
  // The game server's address comes first, so three strings lead the arguments and select the
  // overload with a url.
  return Get(AppSettings::gameServer(), action, method, std::move(parames), std::move(headers), parseJson, showLock,
             timeout, trytimes, std::move(certificateCallback), std::move(handler));
}

async::Task<Result> BaseController::Get(const std::string& url, const std::string& action, const std::string& method,
                                        HttpParameters parames, HttpHeaders headers, bool parseJson, bool showLock,
                                        int32_t timeout, int32_t trytimes, CertificateCallback certificateCallback,
                                        web::DownloadHandler handler) {
  Request request = Convenience(GetUrl(url, action, method), std::move(headers), parseJson, showLock, timeout,
                                trytimes, std::move(certificateCallback));
  // The download handler is set only here; the Post and Upload forms take none.
  request.SetParameters(std::move(parames)).SetDownloadHandler(std::move(handler));
  return Get(std::move(request));
}

async::Task<Result> BaseController::Post(const std::string& action, const std::string& method,
                                         HttpParameters parames, HttpHeaders headers, bool parseJson, bool showLock,
                                         int32_t timeout, int32_t trytimes, CertificateCallback certificateCallback) {
  return Post(AppSettings::gameServer(), action, method, std::move(parames), std::move(headers), parseJson, showLock,
              timeout, trytimes, std::move(certificateCallback));
}

async::Task<Result> BaseController::Post(const std::string& url, const std::string& action, const std::string& method,
                                         HttpParameters parames, HttpHeaders headers, bool parseJson, bool showLock,
                                         int32_t timeout, int32_t trytimes, CertificateCallback certificateCallback) {
  Request request = Convenience(GetUrl(url, action, method), std::move(headers), parseJson, showLock, timeout,
                                trytimes, std::move(certificateCallback));
  request.SetParameters(std::move(parames));
  return Post(std::move(request));
}

async::Task<Result> BaseController::Upload(const std::string& action, const std::string& method, web::Form form,
                                           HttpHeaders headers, bool parseJson, bool showLock, int32_t timeout,
                                           int32_t trytimes, CertificateCallback certificateCallback) {
  return Upload(AppSettings::gameServer(), action, method, std::move(form), std::move(headers), parseJson, showLock,
                timeout, trytimes, std::move(certificateCallback));
}

async::Task<Result> BaseController::Upload(const std::string& url, const std::string& action,
                                           const std::string& method, web::Form form, HttpHeaders headers,
                                           bool parseJson, bool showLock, int32_t timeout, int32_t trytimes,
                                           CertificateCallback certificateCallback) {
  Request request = Convenience(GetUrl(url, action, method), std::move(headers), parseJson, showLock, timeout,
                                trytimes, std::move(certificateCallback));
  // An upload carries a form in place of the parameters that Get and Post set.
  request.SetForm(std::move(form));
  return Upload(std::move(request));
}

// ---- callbacks ----

void BaseController::CallBack(const std::function<void()>& cb) {
  // An unset callback is simply skipped, so the game can run without a lock display or tips.
  if (cb) engine::Guarded("request callback", cb);
}

void BaseController::CallBack(const std::function<void(float)>& cb, float value) {
  if (cb) engine::Guarded("request callback", [&] { cb(value); });
}

void BaseController::CallBack(const std::function<void(const std::string&)>& cb, const std::string& text) {
  // An empty message shows no tip, which covers an error answer without a "message" member.
  if (!cb || text.empty()) return;
  // The order matters: shortening first makes the limit count the original text and cannot cut an
  // escape sequence in half. Escaping comes before the colour markup, so markup in a server's text
  // is shown as text while the added colour still works.
  const std::string tip = StringExtension::Red(ui::RichText::Escape(Shortened(text)));
  engine::Guarded("request tip", [&] { cb(tip); });
}

void BaseController::CallBack(const std::function<void(int64_t)>& cb, int64_t value) {
  if (cb) engine::Guarded("request callback", [&] { cb(value); });
}

// Clears what requests share, so that one test does not affect the next. A lock count left over
// from an unfinished request would otherwise hold back closeCb.
void BaseController::ResetForTests() {
  openCb = nullptr;
  closeCb = nullptr;
  msgCb = nullptr;
  timestampCb = nullptr;
  accessToken.clear();
  useOpenHttpNum = 0;
  Request::ResetDefaults();
}
