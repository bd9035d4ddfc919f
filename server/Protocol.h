#pragma once
// The answer protocol both servers speak: {"statusCode", "message", "data", "timestamp"}, where
// "data" holds the numbered change entries {"change", "data"} of a success, and the request body
// read as one JSON object with typed members.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace server {

using Json = nlohmann::ordered_json;

// Status codes the servers answer with (the client's numbering).
namespace code {
inline constexpr int32_t kSuccess = 200;
inline constexpr int32_t kBadRequest = 400;
inline constexpr int32_t kUnauthorized = 401;
inline constexpr int32_t kNotFound = 404;
inline constexpr int32_t kPayloadTooLarge = 413;
inline constexpr int32_t kUnsupportedMediaType = 415;
inline constexpr int32_t kInternalServerError = 500;
inline constexpr int32_t kNotImplemented = 501;
inline constexpr int32_t kServiceUnavailable = 503;
inline constexpr int32_t kNoResource = 4000;
inline constexpr int32_t kRoleAlreadyHasPlayerName = 4009;
inline constexpr int32_t kCodeNotExist = 5001;
inline constexpr int32_t kCodeGeted = 5002;
inline constexpr int32_t kVipGeted = 5003;
inline constexpr int32_t kHeroNotExist = 5004;
inline constexpr int32_t kHeroLock = 5005;
inline constexpr int32_t kHeroMaxStar = 5006;
inline constexpr int32_t kLuckyDrawNoExist = 5007;
inline constexpr int32_t kLuckyDrawFreeZore = 5010;
inline constexpr int32_t kLuckyDrawCD = 5011;
inline constexpr int32_t kUnReadyFresh = 5012;
inline constexpr int32_t kTaskNoExist = 5013;
inline constexpr int32_t kTaskDone = 5014;
inline constexpr int32_t kTaskNoCondition = 5015;
inline constexpr int32_t kFuBenNoExist = 5016;
inline constexpr int32_t kFuBenUnDone = 5022;
inline constexpr int32_t kAchiNoExist = 5027;
inline constexpr int32_t kAchiGeted = 5028;
inline constexpr int32_t kAchiNoDone = 5029;
inline constexpr int32_t kArenaNoFound = 5035;
inline constexpr int32_t kHeroRepeat = 5034;
inline constexpr int32_t kNoMakeUpNum = 5041;
inline constexpr int32_t kAccountRegistered = 40001;
inline constexpr int32_t kAccountNotRegistered = 40002;
inline constexpr int32_t kPasswordMistake = 40003;
inline constexpr int32_t kErrorCode = 40007;
}  // namespace code

// A refusal: thrown by a rule, answered as that status and message.
struct Refusal : std::runtime_error {
  Refusal(int32_t c, std::string message) : std::runtime_error(std::move(message)), status(c) {}
  int32_t status;
};
[[noreturn]] void Refuse(int32_t status, std::string message);

// One answer before it is written.
struct Answer {
  int32_t status = code::kSuccess;
  std::string message;
  Json data;  // null: no "data" member; else a change entry, an array of them or an object
};

// The answer text: "statusCode" and "code" both carry the status, "timestamp" the server time.
std::string Envelope(const Answer& answer, int64_t nowMs);
Answer Failure(int32_t status, std::string message);

// A change entry.
Json Change(int32_t event, Json data);

// Arrays and objects nest at most this deep in a text the servers read.
inline constexpr int kMaxJsonDepth = 32;

// One JSON value read from a text another program wrote: a discarded value when the text is not
// one JSON value or nests deeper than kMaxJsonDepth (then `tooDeep` is set).
Json ReadJson(std::string_view text, bool* tooDeep = nullptr);

// The body of a call: an empty body or one JSON object. Missing or mistyped members refuse
// the call with 400.
class Body {
 public:
  // Throws Refusal(400) when the text is neither empty nor a JSON object, or nests too deep.
  static Body Parse(const std::string& text);

  bool Has(const char* key) const;
  int32_t Int(const char* key) const;
  bool Bool(const char* key) const;
  // A text of at most `maxSize` bytes.
  std::string Text(const char* key, size_t maxSize = 256) const;
  std::vector<int32_t> Ints(const char* key, size_t maxCount = 64) const;
  std::vector<std::string> Texts(const char* key, size_t maxCount = 256) const;
  const Json& Raw(const char* key) const;

 private:
  const Json& Member(const char* key) const;
  Json json_ = Json::object();
};

}  // namespace server
