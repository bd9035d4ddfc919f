/*
 * Reads JSON request texts into checked values and builds the answer texts. Body::Parse hands the
 * text to ReadJson, which drives the library's event parser into a Builder that limits the
 * nesting. The typed getters check a member only when it is asked for, and report a bad one
 * through Refuse, whose exception ends the call's work. In the other direction, Change makes the
 * entries that go into an Answer, and Envelope writes that as text.
 */
#include "server/Protocol.h"

#include <limits>
#include <utility>

namespace server {

namespace {

// Builds the value of a text as the parser reads it. An object's members wait in a vector of
// movable pairs until the object ends and are then moved into its map, reserved at their count:
// growing an object's own map would copy every nested member already read.
class Builder : public Json::json_sax_t {
 public:
  // A callback that returns false stops the parser. Add returns true in each case, so a plain
  // value does not stop it.
  bool null() override { return Add(nullptr); }
  bool boolean(bool value) override { return Add(value); }
  bool number_integer(number_integer_t value) override { return Add(value); }
  bool number_unsigned(number_unsigned_t value) override { return Add(value); }
  bool number_float(number_float_t value, const string_t&) override { return Add(value); }
  bool string(string_t& value) override { return Add(std::move(value)); }
  bool binary(binary_t& value) override { return Add(Json::binary(std::move(value))); }
  bool start_object(std::size_t) override { return Open(true); }
  // The name waits in the frame until its value is complete, which may be a whole nested
  // container.
  bool key(string_t& key) override {
    open_.back().key = std::move(key);
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(false); }
  bool end_array() override { return Close(); }
  // Returning false makes sax_parse report failure instead of throwing.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

  Json Take() { return std::move(root_); }
  bool tooDeep = false;

 private:
  // A container whose end has not been read yet. Objects use `members` and `key`, arrays use
  // `items`.
  struct Frame {
    bool object;
    std::vector<std::pair<std::string, Json>> members;
    Json items = Json::array();
    std::string key;
  };

  bool Open(bool object) {
    // Tested before the push: 32 containers may be open at once, and the 33rd opening bracket ends
    // the read.
    if (open_.size() >= static_cast<size_t>(kMaxJsonDepth)) {
      tooDeep = true;
      return false;
    }
    open_.push_back(Frame{object, {}, Json::array(), {}});
    return true;
  }

  bool Close() {
    // The frame must leave the stack before Add runs, so that Add sees the parent as the top and
    // not the container being closed.
    Frame frame = std::move(open_.back());
    open_.pop_back();
    if (!frame.object) return Add(std::move(frame.items));
    Json value = Json::object();
    auto& members = value.get_ref<Json::object_t&>();
    members.reserve(frame.members.size());
    // A repeated key keeps its first place and its last value, as the library's own reader does.
    for (auto& [key, member] : frame.members) members[std::move(key)] = std::move(member);
    return Add(std::move(value));
  }

  // Puts a finished value where it belongs: the root, the open object or the open array. For
  // {"a":[1]}, 1 joins the array's items, the closed array becomes member "a" of the object's
  // frame, and the closed object, with no frame left, becomes the root.
  bool Add(Json value) {
    if (open_.empty()) {
      root_ = std::move(value);
    } else if (Frame& top = open_.back(); top.object) {
      top.members.emplace_back(std::move(top.key), std::move(value));
    } else {
      top.items.push_back(std::move(value));
    }
    return true;
  }

  std::vector<Frame> open_;
  Json root_;
};

}  // namespace

Json ReadJson(std::string_view text, bool* tooDeep) {
  Builder builder;
  // The library's reader ends the text at a NUL byte, which no JSON text holds.
  const bool read = text.find('\0') == std::string_view::npos &&
                    Json::sax_parse(text.data(), text.data() + text.size(), &builder);
  if (tooDeep) *tooDeep = builder.tooDeep;
  // Failure is a discarded value and not null, because the text "null" is valid JSON and reads as
  // null.
  return read ? builder.Take() : Json(Json::value_t::discarded);
}

void Refuse(int32_t status, std::string message) { throw Refusal(status, std::move(message)); }

std::string Envelope(const Answer& answer, int64_t nowMs) {
  Json out = Json::object();
  out["statusCode"] = answer.status;
  out["code"] = answer.status;
  out["message"] = answer.message;
  // Only a null `data` as a whole is left out; a change entry whose own data is null is still
  // written.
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
  // An empty text leaves the empty object, so the getters then refuse as for missing members.
  if (text.empty()) return body;
  bool tooDeep = false;
  Json parsed = ReadJson(text, &tooDeep);
  // Comes before the general check, since a text nested too deep is discarded too and would get
  // the wrong message.
  if (tooDeep) Refuse(code::kBadRequest, "请求嵌套过深");
  if (parsed.is_discarded() || !parsed.is_object()) Refuse(code::kBadRequest, "请求格式错误");
  body.json_ = std::move(parsed);
  return body;
}

// A member holding null counts as present.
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
  // Unsigned values go first because is_number_integer() is true for them as well. Read as
  // int64_t, 18446744073709551615 would turn into -1 and pass the range check; here it is refused,
  // as is 3000000000. Fractions such as 1.0 fail the integer test below.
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

// The limit counts bytes and not characters: 256 bytes hold 85 Chinese characters of three bytes
// each in UTF-8.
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
    // Each text has its own fixed limit of 64 bytes, apart from `maxCount`, which limits how many
    // there are.
    if (!e.is_string() || e.get_ref<const std::string&>().size() > 64) Mistyped(key);
    out.push_back(e.get<std::string>());
  }
  return out;
}

}  // namespace server
