#pragma once
// Field descriptors: the one table of instance fields that every bound, injected or
// JSON-filled class declares, and the walks over it.
//
// Declaring a class
// -----------------
// In the class body, in a public section (the macro adds no access specifier):
//
//     class RoleModel : public BaseModel {
//      public:
//       TORVESSA_REFLECT(RoleModel, BaseModel)      // Base: nearest reflected base, or void
//       ...
//     };
//
// In the class's .cpp, after including "core/ReflectFields.h" and the headers that
// define every class a listed pointer field points to:
//
//     TORVESSA_FIELDS(RoleModel, main, itemDict, TORVESSA_PRIVATE(secret))
//
// Each name is a non-static data member declared by the class itself (inherited ones
// belong to the base's list). The descriptor name is the member's name exactly. Members
// declared `private` are wrapped in TORVESSA_PRIVATE(...): a derived class's JSON fill
// does not see them (binders that walk every class still do). An empty list is
// `TORVESSA_FIELDS(Class)`.
//
// Polymorphic hierarchies whose objects are handled through a base pointer (models,
// views, entities) derive from reflect::Reflected somewhere at the root; then
// ReflectSelf() is virtual and every walk starts at the object's run-time class, as
// long as that class declares TORVESSA_REFLECT.
//
// Writing a binder
// ----------------
//     reflect::Ref obj = reflect::RefOf(target);            // run-time class + address
//     reflect::ForEachField(obj, [](const reflect::FieldInfo& f, void* at) {...});
//     reflect::FieldRef f = reflect::FindField(obj, "title"); // first declaring class
//     f.type().PointsTo<ui::Controller>()                    // exact pointee type
//     f.type().PointsInto<engine::Behaviour>()               // pointee derives from a root
//     f.type().Store<engine::Behaviour>(f.address, b)         // checked cast, false if no fit
//     f.type().Object(f.address)                              // nested reflected object
// When PointsTo<X>() holds the field is an X* and may be written as
// *static_cast<X**>(f.address). f.type().kind and f.type().element describe containers.
// Containers of raw pointers are built slot by slot: clear(), then add() (a new list element,
// or a new map value under a text key) or at() (array element below extent); each slot is
// written with the element type's Store. New per-type operations go in TypeInfo and are
// filled in one place, detail::MakeType in ReflectFields.h.
// A binder stores objects of one polymorphic root hierarchy. A root is declared once with
// TORVESSA_BIND_ROOT(Type) at global scope, in a header that every .cpp listing fields
// of that hierarchy includes (engine roots are declared below; add new ones here, next
// to a forward declaration). Roots are polymorphic and must not derive from one another.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <typeinfo>
#include <unordered_map>

#include <nlohmann/json_fwd.hpp>

namespace reflect {

using Json = nlohmann::ordered_json;

struct ClassInfo;
struct TypeInfo;

// A reflected object: its address as its own class, and that class's table.
struct Ref {
  void* self = nullptr;
  const ClassInfo* cls = nullptr;
  explicit operator bool() const { return self != nullptr && cls != nullptr; }
  // The same object seen as its nearest reflected base; empty at the root.
  Ref Base() const;
};

// Root of hierarchies that are handled through base pointers: makes ReflectSelf virtual.
class Reflected {
 public:
  virtual ~Reflected() = default;
  virtual Ref ReflectSelf() = 0;
};

enum class Kind : uint8_t {
  Int32, Int64, Float, Double, Bool, Text, Enum,  // scalars of the conversion table
  Map, List, Array,                                // replaced whole when filled
  Pointer, SharedPointer, UniquePointer,           // raw pointers never own
  Object,                                          // a reflected class held by value
  Other,
};

// The declared type of a field: what it is, plus the type-erased operations on a field
// of that type (`field` is the field's address).
struct TypeInfo {
  Kind kind;
  const std::type_info* type;
  const std::type_info* pointee;  // pointer kinds: the pointed-to type
  const std::type_info* root;     // raw pointers: the bind root the pointee derives from
  const ClassInfo* (*cls)();      // Object and pointers to reflected classes: their table
  const TypeInfo* element;        // List, Array: element type; Map: value type
  void (*fill)(void* field, const Json& value);  // JSON fill of a non-null member value
  void (*clear)(void* field);                     // the empty value (JSON null)
  bool (*store)(void* field, void* rootObject);   // raw pointers with a root
  void* (*load)(void* field);                      // raw pointers with a root
  Ref (*object)(void* field);                      // the reflected object held, if any
  // Containers of raw pointers, built slot by slot after clear() (null for other types):
  std::size_t extent;                                // Array: element count
  void* (*at)(void* field, std::size_t index);       // Array: element index (< extent)
  void* (*add)(void* field, std::string_view key);   // List: a new last element (key unused);
                                                     // Map with std::string keys: a new value
                                                     // under key, null when the key is there
  // Lists of any element but bool: appends a value-initialised element, returns its address.
  void* (*emplace)(void* field);
  // Lists that can: room for `count` elements in all (null for other types).
  void (*reserve)(void* field, std::size_t count);

  template <class X>
  bool PointsTo() const { return pointee != nullptr && *pointee == typeid(X); }
  template <class R>
  bool PointsInto() const { return root != nullptr && *root == typeid(R); }
  // Stores value (null allowed) when the field points into R's hierarchy and value's
  // run-time class fits the field; false (field unchanged) otherwise.
  template <class R>
  bool Store(void* field, R* value) const { return PointsInto<R>() && store(field, value); }
  template <class R>
  R* Load(void* field) const { return PointsInto<R>() ? static_cast<R*>(load(field)) : nullptr; }
  Ref Object(void* field) const { return object(field); }
  const ClassInfo* Class() const { return cls != nullptr ? cls() : nullptr; }
};

struct FieldInfo {
  std::string_view name;
  const TypeInfo* type;
  bool isPrivate;
  void* (*address)(void* self);  // self: the declaring class's object
};

// A field found on an object.
struct FieldRef {
  const FieldInfo* info = nullptr;
  void* address = nullptr;
  explicit operator bool() const { return info != nullptr; }
  const TypeInfo& type() const { return *info->type; }
};

struct ClassInfo {
  ClassInfo(std::string_view qualifiedName, const ClassInfo* base, void* (*toBase)(void*),
            std::span<const FieldInfo> fields);
  ClassInfo(const ClassInfo&) = delete;
  ClassInfo& operator=(const ClassInfo&) = delete;

  std::string_view name;  // short name: the class name without namespace
  const ClassInfo* base;
  void* (*toBase)(void* self);
  std::span<const FieldInfo> fields;  // declared by this class, in list order

  // A field seen by the class: declared by it, or by a base and not private.
  struct Visible {
    const FieldInfo* field;
    int depth;  // base steps from this class up to the declaring one
  };

  // A field this class declares itself.
  const FieldInfo* FindOwn(std::string_view fieldName) const;
  const Visible* FindVisible(std::string_view fieldName) const;

 private:
  std::unordered_map<std::string_view, const FieldInfo*> own_;
  std::unordered_map<std::string_view, Visible> visible_;
};

inline Ref Ref::Base() const {
  if (!*this || cls->base == nullptr) return {};
  return {cls->toBase(self), cls->base};
}

template <class T>
concept ReflectedClass = requires(T& t) {
  { T::ReflectClass() } -> std::same_as<const ClassInfo&>;
  { t.ReflectSelf() } -> std::same_as<Ref>;
};

// The object at its run-time class (empty for null).
template <ReflectedClass T>
Ref RefOf(T* object) {
  return object != nullptr ? object->ReflectSelf() : Ref{};
}

// First field of that name declared by the class or, failing that, the nearest base that
// declares one; any access.
FieldRef FindField(Ref object, std::string_view name);
// The field of that name as the class itself sees it: its own fields of any access and
// its bases' fields that are not private; a derived field hides a base field.
FieldRef FindVisibleField(Ref object, std::string_view name);

// Every field once: the class's own, then each base class's, in list order.
template <class Fn>
void ForEachField(Ref object, Fn&& fn) {
  for (Ref level = object; level; level = level.Base())
    for (const FieldInfo& f : level.cls->fields) fn(f, f.address(level.self));
}

// The fields visible at one class level: its own, then its bases' non-private ones.
template <class Fn>
void ForEachVisibleField(Ref level, Fn&& fn) {
  for (const FieldInfo& f : level.cls->fields) fn(f, f.address(level.self));
  for (Ref up = level.Base(); up; up = up.Base())
    for (const FieldInfo& f : up.cls->fields)
      if (!f.isPrivate) fn(f, f.address(up.self));
}

// Fills the object's visible fields from the members of a JSON object by name, with the
// conversion rules of ReflectFields.h; members without a field are ignored.
void FillObject(Ref target, const Json& data);

// Bind roots: found for a pointee type by overload resolution on its pointer.
struct RootTag {};
std::nullptr_t BindRootOf(RootTag, const volatile void*);

}  // namespace reflect

// ReflectSelf overrides only in hierarchies rooted in a virtual one, so it can't say override.
#if defined(__clang__)
#define TORVESSA_REFLECT_SELF_BEGIN \
  _Pragma("clang diagnostic push") _Pragma("clang diagnostic ignored \"-Winconsistent-missing-override\"")
#define TORVESSA_REFLECT_SELF_END _Pragma("clang diagnostic pop")
#else
#define TORVESSA_REFLECT_SELF_BEGIN
#define TORVESSA_REFLECT_SELF_END
#endif

#define TORVESSA_REFLECT(Class, Base)                                                    \
  using ReflectBase = Base;                                                              \
  static const ::reflect::ClassInfo& ReflectClass();                                     \
  TORVESSA_REFLECT_SELF_BEGIN                                                            \
  ::reflect::Ref ReflectSelf() { return {static_cast<void*>(this), &ReflectClass()}; }   \
  TORVESSA_REFLECT_SELF_END

#define TORVESSA_BIND_ROOT(Type) \
  namespace reflect {            \
  Type* BindRootOf(RootTag, Type*); \
  }

namespace engine {
class Object;
class Behaviour;
}  // namespace engine
namespace ui {
class Object;
}  // namespace ui
TORVESSA_BIND_ROOT(engine::Object)
TORVESSA_BIND_ROOT(engine::Behaviour)
TORVESSA_BIND_ROOT(ui::Object)
