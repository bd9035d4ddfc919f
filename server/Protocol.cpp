#include "server/Protocol.h"

#include <limits>

namespace server {

void Refuse(int32_t status, std::string message) { throw Refusal(status, std::move(message)); }

std::string Envelope(const Answer& answer, int64_t nowMs) {
  Json out = Json::object();
  out["statusCode"] = answer.status;
  out["code"] = answer.status;
  out["message"] = answer.message;
  if (!answer.data.is_null()) out["data"] = answer.data;
  out["timestamp"] = nowMs;
  // Texts from players (names, mail) may hold anything: never fail on bad UTF-8.
  return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Answer Failure(int32_t status, std::string message) {
  Answer a;
  a.status = status;
  a.message = std::move(message);
  return a;
}

Json Change(int32_t event, Json data) {
  Json entry = Json::object();
  entry["change"] = event;
  entry["data"] = std::move(data);
  return entry;
}

Body Body::Parse(const std::string& text) {
  Body body;
  if (text.empty()) return body;
  Json parsed = Json::parse(text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) Refuse(code::kBadRequest, "请求格式错误");
  body.json_ = std::move(parsed);
  return body;
}

bool Body::Has(const char* key) const { return json_.contains(key); }

const Json& Body::Member(const char* key) const {
  auto it = json_.find(key);
  if (it == json_.end()) Refuse(code::kBadRequest, std::string("缺少参数 ") + key);
  return *it;
}

const Json& Body::Raw(const char* key) const { return Member(key); }

namespace {
[[noreturn]] void Mistyped(const char* key) { Refuse(code::kBadRequest, std::string("参数类型错误 ") + key); }

int32_t ToInt(const Json& v, const char* key) {
  if (v.is_number_unsigned()) {
    if (v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) Mistyped(key);
    return static_cast<int32_t>(v.get<uint64_t>());
  }
  if (!v.is_number_integer()) Mistyped(key);
  const int64_t n = v.get<int64_t>();
  if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max()) Mistyped(key);
  return static_cast<int32_t>(n);
}
}  // namespace

int32_t Body::Int(const char* key) const { return ToInt(Member(key), key); }

bool Body::Bool(const char* key) const {
  const Json& v = Member(key);
  if (!v.is_boolean()) Mistyped(key);
  return v.get<bool>();
}

std::string Body::Text(const char* key, size_t maxSize) const {
  const Json& v = Member(key);
  if (!v.is_string() || v.get_ref<const std::string&>().size() > maxSize) Mistyped(key);
  return v.get<std::string>();
}

std::vector<int32_t> Body::Ints(const char* key, size_t maxCount) const {
  const Json& v = Member(key);
  if (!v.is_array() || v.size() > maxCount) Mistyped(key);
  std::vector<int32_t> out;
  for (const Json& e : v) out.push_back(ToInt(e, key));
  return out;
}

std::vector<std::string> Body::Texts(const char* key, size_t maxCount) const {
  const Json& v = Member(key);
  if (!v.is_array() || v.size() > maxCount) Mistyped(key);
  std::vector<std::string> out;
  for (const Json& e : v) {
    if (!e.is_string() || e.get_ref<const std::string&>().size() > 64) Mistyped(key);
    out.push_back(e.get<std::string>());
  }
  return out;
}

}  // namespace server
