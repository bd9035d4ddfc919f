#pragma once
// One call under construction for the request pipeline. Every setter returns the same Request.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/Item.h"
#include "net/HttpRequest.h"

class Request {
 public:
  // Run before the change entries of a successful answer are broadcast.
  using BeforeBroadcast = std::function<void()>;
  // Run after them; the list becomes Result::items.
  using AfterBroadcast = std::function<std::vector<Item>()>;

  // Time-out 15 s, one attempt, the loading lock after 0.5 s, the answer parsed, header
  // "Content-Type" set, and the default hooks of this moment copied.
  explicit Request(std::string url);

  // The hooks that requests made from now on copy (the player model installs its item
  // snapshot and item-change report here).
  static void SetDefaultBroadcast(BeforeBroadcast before, AfterBroadcast after);

  // "Authorization" = "Bearer " + token (nothing after the blank for an empty token).
  Request& AddHeaderToken(const std::string& token);
  // Adds the header, or replaces the value of an existing one in its place.
  Request& AddHeader(const std::string& key, std::string value);
  Request& SetDefaultHeaderContentType();
  Request& SetHeaders(HttpHeaders headers, bool addContentType = true);
  // Adds the member at the end, or replaces the value of an existing one in its place.
  Request& AddParameters(const std::string& key, nlohmann::ordered_json value);
  Request& SetParameters(HttpParameters parameters);
  Request& SetForm(web::Form form);
  Request& SetShowLock(bool showLock);
  Request& SetLockDelay(float seconds);
  Request& SetParseJson(bool parseJson);
  Request& SetTimeout(int32_t seconds);
  Request& SetTrytimes(int32_t trytimes);
  Request& SetLoopDelay(float seconds);
  Request& SetCertificateCallback(CertificateCallback callback);
  Request& SetDownloadHandler(web::DownloadHandler handler);
  // An empty hook switches the step off.
  Request& SetBeforeBroadcast(BeforeBroadcast hook);
  Request& SetAfterBroadcast(AfterBroadcast hook);
  // Appends an action run, in order, after the after hook of a successful answer.
  Request& AddBroadcast(std::function<void()> action);

  HttpRequest& GetHttpRequest() { return httpRequest_; }
  const HttpRequest& GetHttpRequest() const { return httpRequest_; }

  float lockDelay() const { return lockDelay_; }
  bool isShowLock() const { return isShowLock_; }
  bool isParseJson() const { return isParseJson_; }
  const BeforeBroadcast& beforeBroadcast() const { return beforeBroadcast_; }
  const AfterBroadcast& afterBroadcast() const { return afterBroadcast_; }
  const std::vector<std::function<void()>>& broadcastList() const { return broadcastList_; }

  // Forgets the default hooks (test fixtures).
  static void ResetDefaults();

 private:
  static inline BeforeBroadcast defaultBeforeBroadcast;
  static inline AfterBroadcast defaultAfterBroadcast;

  HttpRequest httpRequest_;
  float lockDelay_ = 0.5f;
  bool isShowLock_ = true;
  bool isParseJson_ = true;
  BeforeBroadcast beforeBroadcast_;
  AfterBroadcast afterBroadcast_;
  std::vector<std::function<void()>> broadcastList_;
};
