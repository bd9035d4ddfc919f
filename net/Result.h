#pragma once
// The outcome of one call through the request pipeline, owned by the caller.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/GameEvent.h"
#include "data/Item.h"
#include "net/HttpResult.h"
#include "net/StatusCode.h"

class Result {
 public:
  using Json = nlohmann::ordered_json;

  Result() = default;
  explicit Result(HttpResult httpResult) : httpResult_(std::move(httpResult)) {}

  Json jsonData;                          // the whole parsed answer; null when none
  StatusCode code = StatusCode::UnknownError;
  std::string message;                    // the refusal or failure text; empty when none
  std::vector<Item> items;                // what the after hook returned

  // The transport succeeded (or was not involved) and the answer's status was 200.
  bool IsOk() const { return (!httpResult_ || httpResult_->IsOk()) && isOk_; }
  // The answer's "data" member; null when there is no parsed answer or no "data".
  const Json* GetData() const;
  // The change entry whose "change" is `gameEvent`: "data" itself when it is one, else the
  // first such element of a "data" array; null when there is none.
  const Json* GetChange(GameEvent gameEvent) const;
  // The "data" member of that change entry; null when there is none.
  const Json* GetData(GameEvent gameEvent) const;
  // The transport's outcome, when the result was made from one.
  const std::optional<HttpResult>& GetHttpResult() const { return httpResult_; }

 private:
  friend class BaseController;
  void SetOk(bool ok = true) { isOk_ = ok; }

  std::optional<HttpResult> httpResult_;
  bool isOk_ = false;
};
