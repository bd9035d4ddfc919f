#pragma once
// The Android Java bridge: Java classes, object references, static and instance fields,
// method and constructor calls, and callback proxies that Java calls back.
//
// Behind the bridge sits a fake Android layer, `java::Device`: it records the recent calls,
// answers with scripted values or handlers, keeps the proxies handed to it, and delivers
// messages to named scene objects on the main thread. Unscripted calls return null, false, 0
// or an empty text; an unscripted field of object type reads as an object named
// "<owner>.<field>", an unscripted method returning an object gives "<owner>.<method>()", so
// that chains of Java objects work without scripting. Every function here is safe to call
// from any thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace java {

class Proxy;
using ProxyPtr = std::shared_ptr<Proxy>;

// A reference to a Java object: a handle named by the device, or null.
class Object {
 public:
  Object() = default;
  explicit Object(std::string handle) : handle_(std::move(handle)) {}

  bool isNull() const { return handle_.empty(); }
  explicit operator bool() const { return !isNull(); }
  const std::string& handle() const { return handle_; }
  bool operator==(const Object&) const = default;

  // An instance method; R is void, bool, int32_t, std::string or Object. A call on null is
  // logged and gives the default value.
  template <class R = void, class... A>
  R Call(std::string_view method, A&&... args) const;
  // An instance field.
  template <class R>
  R Get(std::string_view field) const;

 private:
  std::string handle_;
};

// A value crossing the bridge; monostate is Java's null.
using Value = std::variant<std::monostate, bool, int32_t, std::string, Object, ProxyPtr>;

// The game's implementation of a Java interface. Java calls Invoke on whatever thread it
// likes; implementations hand their work to the main thread.
class Proxy {
 public:
  explicit Proxy(std::string interfaceName) : interfaceName_(std::move(interfaceName)) {}
  virtual ~Proxy() = default;
  Proxy(const Proxy&) = delete;
  Proxy& operator=(const Proxy&) = delete;

  const std::string& interfaceName() const { return interfaceName_; }
  // One call of an interface method; the result goes back to Java.
  virtual Value Invoke(std::string_view method, const std::vector<Value>& args) = 0;

 private:
  std::string interfaceName_;
};

// A Java class by its full name ("com.example.Foo", nested classes with "$").
class Class {
 public:
  explicit Class(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }

  template <class R = void, class... A>
  R CallStatic(std::string_view method, A&&... args) const;
  template <class R>
  R GetStatic(std::string_view field) const;
  // A new instance.
  template <class... A>
  Object New(A&&... args) const;

 private:
  std::string name_;
};

// One recorded call into Java.
struct Call {
  std::string target;  // the class of a static call or constructor, else the object's handle
  std::string method;  // "<init>" for a constructor
  std::vector<Value> args;
  bool isStatic = false;

  // "method(arg, ...)": texts quoted, null as null, objects by handle, proxies by interface.
  std::string Describe() const;
};

std::string Describe(const Value& value);

// The fake Android layer.
class Device {
 public:
  using Handler = std::function<Value(const Call&)>;

  // Answers every call of the method on the target (class name or object handle).
  static void Answer(std::string target, std::string method, Value result);
  // Computes the answer; the handler runs on the calling thread, outside the device's lock.
  static void Handle(std::string target, std::string method, Handler handler);
  // A field of a class or of an object; null makes an object field read as null.
  static void SetField(std::string target, std::string field, Value value);

  // The log keeps the newest calls only, so that a long session does not grow it without end.
  static constexpr size_t kMaxCalls = 10000;
  // The recorded calls (the newest kMaxCalls), oldest first.
  static std::vector<Call> calls();
  // The calls to one target as Describe lines.
  static std::vector<std::string> Calls(std::string_view target);
  static void ClearCalls();

  // The proxies handed to Java, oldest first; the newest of an interface, or nullptr.
  static std::vector<ProxyPtr> proxies();
  static ProxyPtr LastProxy(std::string_view interfaceName);

  // Java's message to a named scene object, delivered on the main thread in the next frame
  // (logged and dropped when no active object has that name or none handles it).
  static void SendMessage(std::string objectName, std::string method, std::string argument);

  // A blank device: no scripts, fields, calls or proxies.
  static void Reset();
  // Scripts the Android layer of a phone whose advert networks have nothing to show: the
  // advert SDK and its video module initialise, every video load fails with "no fill"
  // (code 20001); the channel SDKs answer as on a device (see StandIn). Call it after the
  // data folder is set: the device id is stable per data folder.
  static void UseDefaultAndroid();

  // The channel SDK stand-ins of the default Android layer.
  enum class StandIn {
    KwintuLogin,    // login: the store account of this device (union and open id)
    KwintuStartup,  // startup: starts for any account (its union id is the open id)
    DruxUser,       // initSDK: the anti-addiction SDK reports this device's user (onFcm 100)
    VelmikDevice,   // the static "deviceID" of the publisher SDK
    GorvelDevice,   // the static "deviceID" of the platform SDK
  };
  // Answer: as above. Fail: the callback's onFailure(-1, "failed") (Kwintu), a user with an
  // empty id (Drux), an empty id (device ids). Silent: no callback at all (device ids: null).
  enum class StandInAnswer { Answer, Fail, Silent };
  static void ScriptStandIn(StandIn standIn, StandInAnswer answer);
  // The default layer's device id: stable for the machine and data folder.
  static std::string DefaultDeviceId();

  // The bridge's entry points (used by Class and Object); objectResult: the caller wants an
  // object, which an unscripted call or field supplies by name.
  static Value Invoke(Call call, bool objectResult);
  static Value ReadField(const std::string& target, std::string_view field, bool objectResult);
  static Object NewObject(const std::string& className, std::vector<Value> args);
};

// Argument i of a call as T; T's default when it is missing, null or of another type.
template <class T>
T ArgAt(const std::vector<Value>& args, size_t i) {
  if (i < args.size())
    if (auto* v = std::get_if<T>(&args[i])) return *v;
  return T{};
}

namespace detail {

template <class T>
Value ToValue(T&& arg) {
  using D = std::decay_t<T>;
  if constexpr (std::is_same_v<D, std::nullptr_t>) {
    return Value{};
  } else if constexpr (std::is_same_v<D, bool>) {
    return arg;
  } else if constexpr (std::is_integral_v<D>) {
    return static_cast<int32_t>(arg);
  } else if constexpr (std::is_convertible_v<T, std::string_view>) {
    return std::string(std::string_view(arg));
  } else if constexpr (std::is_same_v<D, Object> || std::is_same_v<D, Value>) {
    return Value(std::forward<T>(arg));
  } else {
    static_assert(std::is_convertible_v<T, ProxyPtr>, "not a type the bridge carries");
    return ProxyPtr(std::forward<T>(arg));
  }
}

// The answer as R; a null or mismatched answer gives R's default.
template <class R>
R FromValue(Value value) {
  if constexpr (std::is_void_v<R>) {
    return;
  } else {
    if (auto* v = std::get_if<R>(&value)) return std::move(*v);
    return R{};
  }
}

template <class... A>
std::vector<Value> Args(A&&... args) {
  std::vector<Value> out;
  out.reserve(sizeof...(A));
  (out.push_back(ToValue(std::forward<A>(args))), ...);
  return out;
}

// Logs a call or field read on a null object; gives null.
Value OnNull(std::string_view member);

}  // namespace detail

template <class R, class... A>
R Object::Call(std::string_view method, A&&... args) const {
  if (isNull()) return detail::FromValue<R>(detail::OnNull(method));
  return detail::FromValue<R>(Device::Invoke({handle_, std::string(method), detail::Args(std::forward<A>(args)...), false},
                                             std::is_same_v<R, Object>));
}

template <class R>
R Object::Get(std::string_view field) const {
  if (isNull()) return detail::FromValue<R>(detail::OnNull(field));
  return detail::FromValue<R>(Device::ReadField(handle_, field, std::is_same_v<R, Object>));
}

template <class R, class... A>
R Class::CallStatic(std::string_view method, A&&... args) const {
  return detail::FromValue<R>(Device::Invoke({name_, std::string(method), detail::Args(std::forward<A>(args)...), true},
                                             std::is_same_v<R, Object>));
}

template <class R>
R Class::GetStatic(std::string_view field) const {
  return detail::FromValue<R>(Device::ReadField(name_, field, std::is_same_v<R, Object>));
}

template <class... A>
Object Class::New(A&&... args) const {
  return Device::NewObject(name_, detail::Args(std::forward<A>(args)...));
}

}  // namespace java
