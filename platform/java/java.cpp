/*
 * Answers the bridge's calls from one process-wide, mutex-guarded state of scripted handlers,
 * field values, recent calls and proxies. Calls and field reads come in through Invoke, ReadField
 * and NewObject, which look up a target and member pair and fall back to a named object or null.
 * Handlers are copied under the lock and run after its release, so they may use Device themselves.
 * The second half fills the same tables with a default Android layer, whose handlers answer
 * through proxies or messages posted to the engine. UseDefaultAndroid begins with a Reset, so a
 * caller's own scripts have to follow it.
 */
#include "platform/java/java.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <utility>

#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/scene.h"

namespace java {
namespace {

using Key = std::pair<std::string, std::string>;  // target, member

struct State {
  std::mutex mutex;
  std::map<Key, Device::Handler> handlers;
  std::map<Key, Value> fields;
  std::deque<Call> calls;
  // Shared ownership keeps a proxy alive until Reset, even when the caller has dropped it. A proxy
  // passed twice is listed twice.
  std::vector<ProxyPtr> proxies;
  // One counter for all classes, so a constructed object's handle stays unique until Reset starts
  // again at 1.
  int64_t nextObject = 1;
};

State& S() {
  // Never deleted, so a call arriving during static destruction or from a late thread still finds
  // a live mutex.
  static auto* s = new State();
  return *s;
}

std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    // Only quotes and backslashes are escaped: a"b becomes "a\"b", while a line break stays as it
    // is.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The caller holds the lock. Past kMaxCalls the oldest calls drop out first.
void Record(State& s, Call call) {
  s.calls.push_back(std::move(call));
  while (s.calls.size() > Device::kMaxCalls) s.calls.pop_front();
}

// The caller holds the lock. Null proxies are left out, so LastProxy can dereference every entry.
void KeepProxies(State& s, const std::vector<Value>& args) {
  for (const Value& arg : args)
    if (auto* proxy = std::get_if<ProxyPtr>(&arg); proxy && *proxy) s.proxies.push_back(*proxy);
}

}  // namespace

std::string Describe(const Value& value) {
  struct Visitor {
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(int32_t i) const { return std::to_string(i); }
    std::string operator()(const std::string& s) const { return Quote(s); }
    std::string operator()(const Object& o) const { return o.isNull() ? "null" : o.handle(); }
    std::string operator()(const ProxyPtr& p) const { return p ? "proxy " + p->interfaceName() : "null"; }
  };
  return std::visit(Visitor{}, value);
}

std::string Call::Describe() const {
  std::string out = method + "(";
  // The namespace prefix is needed because the member Describe hides the free function.
  for (size_t i = 0; i < args.size(); ++i) out += (i ? ", " : "") + java::Describe(args[i]);
  return out + ")";
}

void Device::Answer(std::string target, std::string method, Value result) {
  // Stored in the same table as Handle's entries, so the later of the two for a pair wins. The
  // handler returns a copy each time.
  Handle(std::move(target), std::move(method), [result = std::move(result)](const Call&) { return result; });
}

void Device::Handle(std::string target, std::string method, Handler handler) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.handlers[{std::move(target), std::move(method)}] = std::move(handler);
}

void Device::SetField(std::string target, std::string field, Value value) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.fields[{std::move(target), std::move(field)}] = std::move(value);
}

std::vector<Call> Device::calls() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  return {s.calls.begin(), s.calls.end()};
}

std::vector<std::string> Device::Calls(std::string_view target) {
  std::vector<std::string> out;
  // Works on the copy from calls(), so the lock is already free while the lines are built.
  for (const Call& c : calls())
    if (c.target == target) out.push_back(c.Describe());
  return out;
}

void Device::ClearCalls() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.calls.clear();
}

std::vector<ProxyPtr> Device::proxies() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  return s.proxies;
}

ProxyPtr Device::LastProxy(std::string_view interfaceName) {
  auto all = proxies();
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if ((*it)->interfaceName() == interfaceName) return *it;
  return nullptr;
}

void Device::SendMessage(std::string objectName, std::string method, std::string argument) {
  // The closure owns its strings because it runs after this function has returned. The object is
  // looked up only then, so it may appear or vanish in between.
  engine::Engine::Post([objectName = std::move(objectName), method = std::move(method),
                        argument = std::move(argument)] {
    engine::SceneObject* target = engine::SceneObject::Find(objectName);
    if (target == nullptr) {
      engine::Log::Warning("java: no scene object " + objectName + " for the message " + method);
      return;
    }
    if (!target->SendMessage(method, argument))
      engine::Log::Warning("java: " + objectName + " does not handle the message " + method);
  });
}

void Device::Reset() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.handlers.clear();
  s.fields.clear();
  s.calls.clear();
  s.proxies.clear();
  s.nextObject = 1;
}

Value Device::Invoke(Call call, bool objectResult) {
  State& s = S();
  Handler handler;
  {
    std::lock_guard lock(s.mutex);
    KeepProxies(s, call.args);
    Record(s, call);
    // Copied, not referenced: another thread may replace or clear the entry once the lock is
    // released, and the mutex is not recursive, so the handler must run without it.
    if (auto it = s.handlers.find({call.target, call.method}); it != s.handlers.end()) handler = it->second;
  }
  // A handler's answer is final even when it is null; the named object below is only for calls
  // without a handler.
  if (handler) return handler(call);
  if (objectResult) return Object(call.target + "." + call.method + "()");
  return {};
}

Value Device::ReadField(const std::string& target, std::string_view field, bool objectResult) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  // A stored null is found and returned as null, unlike a field that was never set.
  if (auto it = s.fields.find({target, std::string(field)}); it != s.fields.end()) return it->second;
  if (objectResult) return Object(target + "." + std::string(field));
  return {};
}

Object Device::NewObject(const std::string& className, std::vector<Value> args) {
  State& s = S();
  Handler handler;
  Object made;
  Call call{className, "<init>", std::move(args), true};
  {
    std::lock_guard lock(s.mutex);
    KeepProxies(s, call.args);
    // Numbered under the lock, so two threads never get the same handle. The first object after a
    // Reset might be "com.example.Foo#1".
    made = Object(className + "#" + std::to_string(s.nextObject++));
    Record(s, call);
    if (auto it = s.handlers.find({className, call.method}); it != s.handlers.end()) handler = it->second;
  }
  // The handler runs for its side effects alone; its result is dropped and the numbered object is
  // returned.
  if (handler) handler(call);
  return made;
}

namespace detail {

Value OnNull(std::string_view member) {
  engine::Log::Error("java: " + std::string(member) + " on a null object");
  return {};
}

}  // namespace detail

// ---- the default Android layer ----

namespace {

constexpr const char* kAdSdk = "com.qarvo.sdks.SdkManager.adSdkManager";
constexpr const char* kReceiver = "SdkManager";
constexpr const char* kKwintu = "com.kwintu.sdk.KwintuSDK";
constexpr const char* kFcmSdk = "com.drux.union.fcm.UnionFcmSDK";
constexpr const char* kDruxContext = "com.qarvo.drux.DruxGlue.context";
constexpr const char* kDeviceSdks[] = {"com.qarvo.velmik.Velmik", "com.qarvo.gorvel.Gorvel"};

// Has to cover every StandIn enumerator, since their values index the array unchecked.
constexpr size_t kStandIns = 5;
// Atomic because handlers read the answers on whatever thread makes the call, without the device's
// lock.
std::array<std::atomic<Device::StandInAnswer>, kStandIns> answers{};

Device::StandInAnswer AnswerOf(Device::StandIn standIn) { return answers[static_cast<size_t>(standIn)].load(); }

// Calls the callback object among a call's arguments.
void CallBack(const Call& call, std::string_view method, std::vector<Value> args) {
  // Runs on the calling thread before the Java call returns, and reaches every non-null proxy
  // among the arguments.
  for (const Value& arg : call.args)
    if (auto* proxy = std::get_if<ProxyPtr>(&arg); proxy && *proxy) (*proxy)->Invoke(method, args);
}

// A Kwintu request's callback as the stand-in is scripted.
void KwintuAnswer(const Call& call, Device::StandIn standIn, const std::string& unionId, const std::string& openId) {
  switch (AnswerOf(standIn)) {
    case Device::StandInAnswer::Answer:
      CallBack(call, "onSuccess", {unionId, openId});
      break;
    case Device::StandInAnswer::Fail:
      CallBack(call, "onFailure", {-1, std::string("failed")});
      break;
    case Device::StandInAnswer::Silent:
      break;
  }
}

// Fail stores an empty text and Silent a null. A caller reading the field as std::string gets an
// empty text from both.
void SetDeviceId(const char* sdk, Device::StandInAnswer answer) {
  switch (answer) {
    case Device::StandInAnswer::Answer:
      Device::SetField(sdk, "deviceID", Device::DefaultDeviceId());
      break;
    case Device::StandInAnswer::Fail:
      Device::SetField(sdk, "deviceID", std::string());
      break;
    case Device::StandInAnswer::Silent:
      Device::SetField(sdk, "deviceID", Value{});
      break;
  }
}

void AdEvent(int flag) {
  Device::SendMessage(kReceiver, "OnEventMsg",
                      R"({"eventType":3,"eventFlag":)" + std::to_string(flag) + R"(,"extend":""})");
}

}  // namespace

std::string Device::DefaultDeviceId() {
  std::error_code ec;
  // The error_code overload yields an empty path on failure instead of throwing. Normalising lets
  // "data/./x" and "data/x" hash alike.
  std::string folder = std::filesystem::absolute(engine::Application::dataPath(), ec).lexically_normal().string();
  // FNV-1a over the machine id and the data folder.
  uint64_t hash = 1469598103934665603ull;
  for (char c : engine::Application::deviceUniqueIdentifier() + "\n" + folder) {
    // Without the cast, bytes above 0x7F would be sign-extended where char is signed and change
    // the upper hash bits.
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  // Sixteen hex digits and the terminator; the zero padding keeps the length fixed.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

void Device::ScriptStandIn(StandIn standIn, StandInAnswer answer) {
  answers[static_cast<size_t>(standIn)] = answer;
  // Device ids are read as fields, with no handler to consult the answers, so the field itself is
  // rewritten.
  if (standIn == StandIn::VelmikDevice) SetDeviceId(kDeviceSdks[0], answer);
  if (standIn == StandIn::GorvelDevice) SetDeviceId(kDeviceSdks[1], answer);
}

void Device::UseDefaultAndroid() {
  Reset();
  for (auto& answer : answers) answer = StandInAnswer::Answer;
  Handle(kAdSdk, "init", [](const Call&) {
    AdEvent(1);  // InitSucc
    return Value{};
  });
  Handle(kAdSdk, "initVideo", [](const Call&) {
    AdEvent(11);  // InitVideoSucc
    return Value{};
  });
  Handle(kAdSdk, "showVideo", [](const Call&) {
    AdEvent(13);  // VideoLoading
    AdEvent(16);  // VideoShowFail
    Device::SendMessage(kReceiver, "OnFailEventMsg",
                        R"({"eventType":3,"eventFlag":16,"code":20001,"message":"no fill"})");
    return Value{};
  });
  // The store logs in with this device's account and starts for any account.
  const std::string device = DefaultDeviceId();
  // The id is computed once and captured by value, so a later change of the data folder does not
  // alter it.
  Handle(kKwintu, "login", [device](const Call& call) {
    KwintuAnswer(call, StandIn::KwintuLogin, "kwintu-union-" + device, "kwintu-open-" + device);
    return Value{};
  });
  Handle(kKwintu, "startup", [](const Call& call) {
    // The second argument, or an empty text when it is missing or not a string.
    std::string openId = ArgAt<std::string>(call.args, 1);
    KwintuAnswer(call, StandIn::KwintuStartup, openId, openId);
    return Value{};
  });
  // The anti-addiction SDK has a user as soon as it starts.
  Handle(kFcmSdk, "initSDK", [](const Call& call) {
    // Fail is still reported as a success here; it shows only in the empty id that getUserId
    // returns.
    if (AnswerOf(StandIn::DruxUser) != StandInAnswer::Silent) CallBack(call, "onFcm", {100, std::string("ok")});
    return Value{};
  });
  Handle(kFcmSdk, "getUser", [](const Call&) { return Value(Object("drux-user")); });
  Handle(kDruxContext, "getUserId", [device](const Call&) {
    return Value(AnswerOf(StandIn::DruxUser) == StandInAnswer::Answer ? "drux-" + device : std::string());
  });
  for (const char* sdk : kDeviceSdks) SetDeviceId(sdk, StandInAnswer::Answer);
}

}  // namespace java
