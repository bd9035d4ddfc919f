#pragma once
// The request pipeline: sends a Request through the transport under the loading lock, parses
// the answer envelope {"statusCode" or "code", "message", "data", "timestamp"}, broadcasts its
// change entries on the event bus, hands the server time on, and reports failures on the
// error event and as a red tip. Also the base class of every endpoint class.
//
// Every call completes with a Result; nothing a listener, hook, callback or the transport
// throws leaves a call, and the loading lock is released on every path.
//
// Calls belong to the session in which they were sent. An answer (or failure) of a call sent
// before NewSession() is dropped: no change, hook, error event, tip or server time; the call
// completes with SessionEnded.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "net/HttpResult.h"
#include "net/Request.h"
#include "net/Result.h"
#include "platform/async/task.h"

class BaseController {
 public:
  // Default time-out in seconds of the convenience overloads.
  static constexpr int32_t TimeOut = 10;

  static async::Task<Result> Post(Request request);
  static async::Task<Result> Get(Request request);
  static async::Task<Result> Upload(Request request);

  // Convenience forms: a Request on url + "/" + action + "/" + method (empty parts left out;
  // the forms without url use the game server), sent with the Request forms above.
  static async::Task<Result> Get(const std::string& action, const std::string& method, HttpParameters parames = {},
                                 HttpHeaders headers = {}, bool parseJson = true, bool showLock = true,
                                 int32_t timeout = TimeOut, int32_t trytimes = 1,
                                 CertificateCallback certificateCallback = nullptr,
                                 web::DownloadHandler handler = nullptr);
  static async::Task<Result> Get(const std::string& url, const std::string& action, const std::string& method,
                                 HttpParameters parames = {}, HttpHeaders headers = {}, bool parseJson = true,
                                 bool showLock = true, int32_t timeout = TimeOut, int32_t trytimes = 1,
                                 CertificateCallback certificateCallback = nullptr,
                                 web::DownloadHandler handler = nullptr);
  static async::Task<Result> Post(const std::string& action, const std::string& method, HttpParameters parames = {},
                                  HttpHeaders headers = {}, bool parseJson = true, bool showLock = true,
                                  int32_t timeout = TimeOut, int32_t trytimes = 1,
                                  CertificateCallback certificateCallback = nullptr);
  static async::Task<Result> Post(const std::string& url, const std::string& action, const std::string& method,
                                  HttpParameters parames = {}, HttpHeaders headers = {}, bool parseJson = true,
                                  bool showLock = true, int32_t timeout = TimeOut, int32_t trytimes = 1,
                                  CertificateCallback certificateCallback = nullptr);
  static async::Task<Result> Upload(const std::string& action, const std::string& method, web::Form form,
                                    HttpHeaders headers = {}, bool parseJson = true, bool showLock = true,
                                    int32_t timeout = TimeOut, int32_t trytimes = 1,
                                    CertificateCallback certificateCallback = nullptr);
  static async::Task<Result> Upload(const std::string& url, const std::string& action, const std::string& method,
                                    web::Form form, HttpHeaders headers = {}, bool parseJson = true,
                                    bool showLock = true, int32_t timeout = TimeOut, int32_t trytimes = 1,
                                    CertificateCallback certificateCallback = nullptr);

  // The answer algorithm on an answer text, filling `result`; `request` supplies the hooks.
  static Result Broadcast(std::string_view text, Result result = Result(), const Request* request = nullptr);

  static void SetAccessToken(std::string token) { accessToken = std::move(token); }
  static const std::string& GetAccessToken() { return accessToken; }

  // Starts a new session (the player model does on registration, so at start-up and log-out).
  static void NewSession() { ++session; }

  // Shows the loading overlay after the given delay in seconds.
  static void OnOpenUI(std::function<void(float)> cb) { openCb = std::move(cb); }
  // Hides the loading overlay.
  static void OnCloseUI(std::function<void()> cb) { closeCb = std::move(cb); }
  // Shows a tip; receives red markup around the (escaped, shortened) text.
  static void OnMsg(std::function<void(const std::string&)> cb) { msgCb = std::move(cb); }
  // Receives the server's time in Unix milliseconds.
  static void OnTime(std::function<void(int64_t)> cb) { timestampCb = std::move(cb); }

  // Callbacks, token, lock counter and the default hooks back to their first state.
  static void ResetForTests();

 protected:
  // The bearer token of game-server calls.
  static inline std::string accessToken;

 private:
  using Json = Result::Json;
  using Transport = async::Task<HttpResult> (*)(const HttpRequest&);

  static async::Task<Result> Send(Request request, Transport transport);
  static void OnOpen(const Request& request);
  static void OnClose(const Request& request);
  static Result OnBroadcast(HttpResult httpResult, const Request& request);
  static Result Normal(HttpResult httpResult);
  static Result Dropped(const Request& request);
  static void Answer(Result& result, std::string_view text, const Request* request);
  static void Announce(const Json& data, const Request* request, Result& result);
  static void TransportFailed(Result& result);
  static void SetResultCode(Result& result, const HttpResult& httpResult);
  static void BroadcastError(Result& result, const HttpResult* httpResult, bool isChangeMsg);
  static bool IsJson(std::string_view text);
  static StatusCode GetCode(const Json& answer);
  static std::string GetMessage(const Json& answer);
  static int64_t GetChange(const Json& entry);
  static void TryBroadcast(const Json& entry);
  static std::string GetUrl(const std::string& url, const std::string& action, const std::string& method);
  static Request Convenience(std::string url, HttpHeaders headers, bool parseJson, bool showLock, int32_t timeout,
                             int32_t trytimes, CertificateCallback certificateCallback);

  static void CallBack(const std::function<void()>& cb);
  static void CallBack(const std::function<void(float)>& cb, float value);
  static void CallBack(const std::function<void(const std::string&)>& cb, const std::string& text);
  static void CallBack(const std::function<void(int64_t)>& cb, int64_t value);

  static inline std::function<void(float)> openCb;
  static inline std::function<void()> closeCb;
  static inline std::function<void(const std::string&)> msgCb;
  static inline std::function<void(int64_t)> timestampCb;
  static inline int32_t useOpenHttpNum = 0;
  static inline uint64_t session = 0;
};
