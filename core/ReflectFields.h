#pragma once
// The field list of a reflected class (TORVESSA_FIELDS, used in the class's .cpp) and the
// per-type operations behind every descriptor, including the JSON fill rules:
//
//   int32_t, enum    text form of the value parsed as a decimal integer; 0 when that fails
//                    (an enum receives the number as it is)
//   int64_t          the same, 64-bit
//   float, double    text form parsed as a decimal number; 0 when that fails
//   bool             true only for the word true in any letter case
//   std::string      the text form
//   std::map, std::unordered_map<K, V>  replaced by the members of an object (keys are the
//                    member names, converted to K); other values leave the field alone
//   std::vector<E>   replaced by the elements of an array, or the member values of an object
//   std::array<E, N>, E[N]  likewise, first N elements; the rest value-initialised
//   reflected class  by value, shared_ptr or unique_ptr (created when empty) or a non-null
//                    raw pointer: merged member by member from an object
//   anything else    left alone
// JSON null sets any field to its empty value. Text form: strings as they are, integers
// in decimal, other numbers in general form with 15 significant digits, flags as "True"
// and "False", objects and arrays as a placeholder. Container elements are always new
// values converted by the same rules. Other integer widths count as "anything else".
#include <array>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Reflect.h"

namespace reflect {

// Conversions of one JSON value (not null) by the text-form rules.
std::string TextForm(const Json& value);
int32_t ToInt32(const Json& value);
int64_t ToInt64(const Json& value);
float ToFloat(const Json& value);
double ToDouble(const Json& value);
bool ToBool(const Json& value);
// The same conversions of a JSON string's content.
int32_t TextToInt32(std::string_view text);
int64_t TextToInt64(std::string_view text);
float TextToFloat(std::string_view text);
double TextToDouble(std::string_view text);
bool TextToBool(std::string_view text);

namespace detail {

template <class T> struct MapTraits : std::false_type {};
template <class K, class V, class C, class A>
struct MapTraits<std::map<K, V, C, A>> : std::true_type { using Key = K; using Value = V; };
template <class K, class V, class H, class E, class A>
struct MapTraits<std::unordered_map<K, V, H, E, A>> : std::true_type { using Key = K; using Value = V; };

template <class T> struct ListTraits : std::false_type {};
template <class E, class A>
struct ListTraits<std::vector<E, A>> : std::true_type { using Element = E; };

template <class T> struct ArrayTraits : std::false_type {};
template <class E, std::size_t N>
struct ArrayTraits<std::array<E, N>> : std::true_type {
  using Element = E;
  static constexpr std::size_t size = N;
};
template <class E, std::size_t N>
struct ArrayTraits<E[N]> : std::true_type {
  using Element = E;
  static constexpr std::size_t size = N;
};

template <class T> struct OwnerTraits : std::false_type {};
template <class P>
struct OwnerTraits<std::shared_ptr<P>> : std::true_type {
  static constexpr Kind kind = Kind::SharedPointer;
  using Pointee = P;
  static std::shared_ptr<P> Make() { return std::make_shared<P>(); }
};
template <class P, class D>
struct OwnerTraits<std::unique_ptr<P, D>> : std::true_type {
  static constexpr Kind kind = Kind::UniquePointer;
  using Pointee = P;
  static std::unique_ptr<P, D> Make() { return std::unique_ptr<P, D>(new P()); }
};

template <class T>
concept Int64 = std::signed_integral<T> && sizeof(T) == 8;
template <class T>
concept Scalar = std::same_as<T, int32_t> || Int64<T> || std::is_enum_v<T> ||
                 std::same_as<T, float> || std::same_as<T, double> || std::same_as<T, bool> ||
                 std::same_as<T, std::string>;
template <class T>
concept Owner = OwnerTraits<T>::value;
template <class T>
concept Creatable = std::is_default_constructible_v<T> && !std::is_abstract_v<T>;

template <class T> T Convert(const Json& v);

template <class T>
T ConvertScalar(const Json& v) {
  if constexpr (std::same_as<T, int32_t>) return ToInt32(v);
  else if constexpr (std::is_enum_v<T>) return static_cast<T>(ToInt32(v));
  else if constexpr (Int64<T>) return static_cast<T>(ToInt64(v));
  else if constexpr (std::same_as<T, float>) return ToFloat(v);
  else if constexpr (std::same_as<T, double>) return ToDouble(v);
  else if constexpr (std::same_as<T, bool>) return ToBool(v);
  else return TextForm(v);
}

template <class K>
K ConvertKey(const std::string& name) {
  if constexpr (std::same_as<K, std::string>) return name;
  else return Convert<K>(Json(name));
}

// Replaces out's contents from v; false (out untouched) when v does not suit the container.
template <class T>
bool FillContainer(T& out, const Json& v) {
  if constexpr (MapTraits<T>::value) {
    if (!v.is_object()) return false;
    T fresh;
    for (auto it = v.begin(); it != v.end(); ++it)
      fresh.insert_or_assign(ConvertKey<typename MapTraits<T>::Key>(it.key()),
                             Convert<typename MapTraits<T>::Value>(it.value()));
    out = std::move(fresh);
    return true;
  } else if constexpr (ListTraits<T>::value) {
    if (!v.is_array() && !v.is_object()) return false;
    T fresh;
    fresh.reserve(v.size());
    for (const Json& e : v) fresh.push_back(Convert<typename ListTraits<T>::Element>(e));
    out = std::move(fresh);
    return true;
  } else {
    using E = typename ArrayTraits<T>::Element;
    if (!v.is_array() && !v.is_object()) return false;
    auto it = v.begin();
    for (E& slot : out) {
      if (it != v.end()) {
        slot = Convert<E>(*it);
        ++it;
      } else {
        slot = E{};
      }
    }
    return true;
  }
}

template <class T>
concept Container = MapTraits<T>::value || ListTraits<T>::value || ArrayTraits<T>::value;

template <class P>
void MergeInto(P* object, const Json& v) {
  if constexpr (ReflectedClass<P>) {
    if (object != nullptr) FillObject(RefOf(object), v);
  }
}

// A new value of T from v (null allowed): the conversion of container elements.
template <class T>
T Convert(const Json& v) {
  if constexpr (Scalar<T>) {
    return v.is_null() ? T{} : ConvertScalar<T>(v);
  } else if constexpr (Container<T>) {
    T out{};
    FillContainer(out, v);
    return out;
  } else if constexpr (Owner<T>) {
    using P = typename OwnerTraits<T>::Pointee;
    if constexpr (ReflectedClass<P> && Creatable<P>) {
      if (v.is_object()) {
        T out = OwnerTraits<T>::Make();
        MergeInto(out.get(), v);
        return out;
      }
    }
    return T{};
  } else {
    T out{};
    if constexpr (ReflectedClass<T>)
      if (v.is_object()) FillObject(RefOf(&out), v);
    return out;
  }
}

// Fills a field from a non-null member value.
template <class T>
void Fill(T& field, const Json& v) {
  if constexpr (Scalar<T>) {
    field = ConvertScalar<T>(v);
  } else if constexpr (Container<T>) {
    FillContainer(field, v);
  } else if constexpr (Owner<T>) {
    using P = typename OwnerTraits<T>::Pointee;
    if constexpr (ReflectedClass<P>) {
      if (!v.is_object()) return;
      if constexpr (Creatable<P>)
        if (!field) field = OwnerTraits<T>::Make();
      MergeInto(field.get(), v);
    }
  } else if constexpr (std::is_pointer_v<T>) {
    if (v.is_object()) MergeInto(field, v);
  } else if constexpr (ReflectedClass<T>) {
    if (v.is_object()) FillObject(RefOf(&field), v);
  }
}

template <class T>
void Clear(T& field) {
  if constexpr (std::is_array_v<T>) {
    for (auto& e : field) Clear(e);
  } else if constexpr (std::is_assignable_v<T&, T>) {
    field = T{};
  }
}

template <class T>
using RootOf = std::remove_pointer_t<decltype(BindRootOf(RootTag{}, static_cast<T*>(nullptr)))>;

template <class T>
constexpr Kind KindOf() {
  if constexpr (std::same_as<T, int32_t>) return Kind::Int32;
  else if constexpr (Int64<T>) return Kind::Int64;
  else if constexpr (std::same_as<T, float>) return Kind::Float;
  else if constexpr (std::same_as<T, double>) return Kind::Double;
  else if constexpr (std::same_as<T, bool>) return Kind::Bool;
  else if constexpr (std::same_as<T, std::string>) return Kind::Text;
  else if constexpr (std::is_enum_v<T>) return Kind::Enum;
  else if constexpr (MapTraits<T>::value) return Kind::Map;
  else if constexpr (ListTraits<T>::value) return Kind::List;
  else if constexpr (ArrayTraits<T>::value) return Kind::Array;
  else if constexpr (std::is_pointer_v<T>) return Kind::Pointer;
  else if constexpr (Owner<T>) return OwnerTraits<T>::kind;
  else if constexpr (ReflectedClass<T>) return Kind::Object;
  else return Kind::Other;
}

template <class P>
constexpr const ClassInfo* (*ClassFn())() {
  if constexpr (ReflectedClass<P>) return [] { return &P::ReflectClass(); };
  else return nullptr;
}

template <class T> constexpr TypeInfo MakeType();

// The slot operations of containers of raw pointers.
template <class T>
constexpr void AddSlots(TypeInfo& t) {
  if constexpr (ListTraits<T>::value) {
    if constexpr (!std::is_same_v<typename ListTraits<T>::Element, bool> &&
                  std::is_default_constructible_v<typename ListTraits<T>::Element>)
      t.emplace = [](void* f) -> void* { return std::addressof(static_cast<T*>(f)->emplace_back()); };
    if constexpr (requires(T& list) { list.reserve(std::size_t{}); })
      t.reserve = [](void* f, std::size_t count) { static_cast<T*>(f)->reserve(count); };
    if constexpr (std::is_pointer_v<typename ListTraits<T>::Element>)
      t.add = [](void* f, std::string_view) -> void* {
        return std::addressof(static_cast<T*>(f)->emplace_back());
      };
  } else if constexpr (MapTraits<T>::value) {
    if constexpr (std::is_pointer_v<typename MapTraits<T>::Value> &&
                  std::is_same_v<typename MapTraits<T>::Key, std::string>)
      t.add = [](void* f, std::string_view key) -> void* {
        auto [it, inserted] = static_cast<T*>(f)->try_emplace(std::string(key));
        return inserted ? std::addressof(it->second) : nullptr;
      };
  } else if constexpr (ArrayTraits<T>::value) {
    if constexpr (std::is_pointer_v<typename ArrayTraits<T>::Element>) {
      t.extent = ArrayTraits<T>::size;
      t.at = [](void* f, std::size_t i) -> void* { return std::addressof((*static_cast<T*>(f))[i]); };
    }
  }
}

}  // namespace detail

template <class T>
inline constexpr TypeInfo kType = detail::MakeType<T>();

namespace detail {

template <class T>
constexpr TypeInfo MakeType() {
  static_assert(!std::is_const_v<T>, "a const member cannot be bound or filled");
  TypeInfo t{};
  t.kind = KindOf<T>();
  t.type = &typeid(T);
  t.fill = [](void* f, const Json& v) { Fill(*static_cast<T*>(f), v); };
  t.clear = [](void* f) { Clear(*static_cast<T*>(f)); };
  t.object = [](void*) { return Ref{}; };
  if constexpr (MapTraits<T>::value) t.element = &kType<typename MapTraits<T>::Value>;
  if constexpr (ListTraits<T>::value) t.element = &kType<typename ListTraits<T>::Element>;
  if constexpr (ArrayTraits<T>::value) t.element = &kType<typename ArrayTraits<T>::Element>;
  AddSlots<T>(t);
  if constexpr (ReflectedClass<T>) {
    t.cls = ClassFn<T>();
    t.object = [](void* f) { return RefOf(static_cast<T*>(f)); };
  }
  if constexpr (Owner<T>) {
    using P = typename OwnerTraits<T>::Pointee;
    t.pointee = &typeid(P);
    t.cls = ClassFn<P>();
    if constexpr (ReflectedClass<P>)
      t.object = [](void* f) { return RefOf(static_cast<T*>(f)->get()); };
  }
  if constexpr (std::is_pointer_v<T>) {
    using P = std::remove_pointer_t<T>;
    t.pointee = &typeid(P);
    if constexpr (std::is_class_v<P>) {
      static_assert(sizeof(P) > 0, "include the definition of every class a field points to");
      t.cls = ClassFn<P>();
      if constexpr (ReflectedClass<P>)
        t.object = [](void* f) { return RefOf(*static_cast<T*>(f)); };
      using R = RootOf<P>;
      if constexpr (!std::is_same_v<R, std::nullptr_t>) {
        static_assert(std::is_polymorphic_v<R>, "a bind root must be polymorphic");
        t.root = &typeid(R);
        t.store = [](void* f, void* r) {
          auto* source = static_cast<R*>(r);
          P* value = nullptr;
          if (source != nullptr) {
            if constexpr (std::is_same_v<P, R>) value = source;
            else value = dynamic_cast<P*>(source);
            if (value == nullptr) return false;
          }
          *static_cast<T*>(f) = value;
          return true;
        };
        t.load = [](void* f) -> void* { return static_cast<R*>(*static_cast<T*>(f)); };
      }
    }
  }
  return t;
}

template <class M> struct MemberTraits;
template <class C, class F>
struct MemberTraits<F C::*> {
  using Class = C;
  using Field = F;
};

template <class C, auto M>
void* MemberAddress(void* self) {
  return static_cast<void*>(std::addressof(static_cast<C*>(self)->*M));
}

template <class C, class B>
void* ToBase(void* self) {
  return static_cast<void*>(static_cast<B*>(static_cast<C*>(self)));
}

template <class C, auto M>
constexpr FieldInfo MakeField(std::string_view name, bool isPrivate) {
  static_assert(std::is_member_object_pointer_v<decltype(M)>, "list non-static data members only");
  using Traits = MemberTraits<decltype(M)>;
  static_assert(std::is_same_v<typename Traits::Class, C>,
                "list only the members the class declares itself; the base lists its own");
  return FieldInfo{name, &kType<typename Traits::Field>, isPrivate, &MemberAddress<C, M>};
}

template <class... F>
constexpr std::array<FieldInfo, sizeof...(F)> FieldList(F... fields) {
  return {fields...};
}

constexpr std::string_view ShortName(std::string_view qualified) {
  auto colon = qualified.rfind("::");
  return colon == std::string_view::npos ? qualified : qualified.substr(colon + 2);
}

template <class C>
const ClassInfo& MakeClass(std::string_view name, std::span<const FieldInfo> fields) {
  using B = typename C::ReflectBase;
  if constexpr (std::is_void_v<B>) {
    static const ClassInfo info(ShortName(name), nullptr, nullptr, fields);
    return info;
  } else {
    static_assert(std::is_base_of_v<B, C>, "the reflected base must be a base class");
    static_assert(!std::is_same_v<B, C>, "a class is not its own base");
    static const ClassInfo info(ShortName(name), &B::ReflectClass(), &ToBase<C, B>, fields);
    return info;
  }
}

}  // namespace detail
}  // namespace reflect

// Wraps the name of a member declared `private` in a TORVESSA_FIELDS list.
#define TORVESSA_PRIVATE(name) (name)

#define TORVESSA_FIELDS(Class, ...)                                                        \
  const ::reflect::ClassInfo& Class::ReflectClass() {                                    \
    using ReflectSelf_ = Class;                                                          \
    static constexpr auto fields =                                                       \
        ::reflect::detail::FieldList(TORVESSA_REFLECT_FOR_EACH_(__VA_ARGS__));           \
    return ::reflect::detail::MakeClass<ReflectSelf_>(#Class, fields);                   \
  }

// One list entry: `name` or `(name)` (from TORVESSA_PRIVATE).
#define TORVESSA_REFLECT_ENTRY_(x) \
  TORVESSA_REFLECT_CAT_(TORVESSA_REFLECT_FIELD_, TORVESSA_REFLECT_IS_PAREN_(x))(x)
#define TORVESSA_REFLECT_FIELD_0(x) \
  ::reflect::detail::MakeField<ReflectSelf_, &ReflectSelf_::x>(#x, false)
#define TORVESSA_REFLECT_FIELD_1(x) TORVESSA_REFLECT_PRIVATE_(TORVESSA_REFLECT_STRIP_ x)
#define TORVESSA_REFLECT_PRIVATE_(x) TORVESSA_REFLECT_PRIVATE2_(x)
#define TORVESSA_REFLECT_PRIVATE2_(x) \
  ::reflect::detail::MakeField<ReflectSelf_, &ReflectSelf_::x>(#x, true)
#define TORVESSA_REFLECT_STRIP_(x) x

#define TORVESSA_REFLECT_CAT_(a, b) TORVESSA_REFLECT_CAT2_(a, b)
#define TORVESSA_REFLECT_CAT2_(a, b) a##b
#define TORVESSA_REFLECT_PROBE_(...) ~, 1
#define TORVESSA_REFLECT_SECOND_(...) TORVESSA_REFLECT_SECOND2_(__VA_ARGS__)
#define TORVESSA_REFLECT_SECOND2_(a, b, ...) b
#define TORVESSA_REFLECT_IS_PAREN_(x) TORVESSA_REFLECT_SECOND_(TORVESSA_REFLECT_PROBE_ x, 0, )

// Comma-separated entries for up to 256 names.
#define TORVESSA_REFLECT_FOR_EACH_(...) \
  __VA_OPT__(TORVESSA_REFLECT_EXPAND_(TORVESSA_REFLECT_EACH_(__VA_ARGS__)))
#define TORVESSA_REFLECT_EACH_(x, ...) \
  TORVESSA_REFLECT_ENTRY_(x) __VA_OPT__(, TORVESSA_REFLECT_EACH_AGAIN_ TORVESSA_REFLECT_PARENS_(__VA_ARGS__))
#define TORVESSA_REFLECT_PARENS_ ()
#define TORVESSA_REFLECT_EACH_AGAIN_() TORVESSA_REFLECT_EACH_
#define TORVESSA_REFLECT_EXPAND_(...) TORVESSA_REFLECT_EXPAND4_(TORVESSA_REFLECT_EXPAND4_(TORVESSA_REFLECT_EXPAND4_(TORVESSA_REFLECT_EXPAND4_(__VA_ARGS__))))
#define TORVESSA_REFLECT_EXPAND4_(...) TORVESSA_REFLECT_EXPAND3_(TORVESSA_REFLECT_EXPAND3_(TORVESSA_REFLECT_EXPAND3_(TORVESSA_REFLECT_EXPAND3_(__VA_ARGS__))))
#define TORVESSA_REFLECT_EXPAND3_(...) TORVESSA_REFLECT_EXPAND2_(TORVESSA_REFLECT_EXPAND2_(TORVESSA_REFLECT_EXPAND2_(TORVESSA_REFLECT_EXPAND2_(__VA_ARGS__))))
#define TORVESSA_REFLECT_EXPAND2_(...) TORVESSA_REFLECT_EXPAND1_(TORVESSA_REFLECT_EXPAND1_(TORVESSA_REFLECT_EXPAND1_(TORVESSA_REFLECT_EXPAND1_(__VA_ARGS__))))
#define TORVESSA_REFLECT_EXPAND1_(...) __VA_ARGS__
