#include "core/ReflectBulk.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/ReflectFields.h"
#include "platform/json/bulk.h"

namespace reflect {

namespace {

using bulkjson::Number;
using bulkjson::Type;
using bulkjson::Value;

// A number as the dynamic JSON value holds it: unsigned for non-negative integers that fit,
// signed for negative ones, a double otherwise.
Json NumberJson(const Number& n) {
  if (auto u = bulkjson::UnsignedValue(n)) return Json(*u);
  if (auto s = bulkjson::SignedValue(n)) return Json(*s);
  return Json(bulkjson::ToDouble(n));
}

// The whole value as a dynamic JSON value, for the field types bound by their generic fill.
Json ToJson(Value v, int depth) {
  switch (Type(v.type())) {
    case Type::object: {
      Json out = Json::object();
      bulkjson::ForEachMember(v, depth, [&](std::string_view key, Value m, int d) { out[std::string(key)] = ToJson(m, d); });
      return out;
    }
    case Type::array: {
      Json out = Json::array();
      bulkjson::ForEachElement(v, depth, [&](Value e, int d) { out.push_back(ToJson(e, d)); });
      return out;
    }
    case Type::number: return NumberJson(bulkjson::ReadNumber(v));
    case Type::string: return Json(std::string(bulkjson::ReadString(v)));
    case Type::boolean: return Json(bulkjson::ReadBool(v));
    case Type::null: bulkjson::ReadNull(v); return Json();
  }
  throw bulkjson::Error("not JSON");
}

// A float token whose nearest double keeps its value through the 15-digit text form: the text
// form of that double is the token's own value, so converting the token is converting the text
// form.
bool KeepsItsText(const Number& n, double d) {
  return n.significant <= 15 && std::isfinite(d) && (d == 0 || std::fabs(d) >= DBL_MIN);
}

// An integer token that the dynamic JSON value keeps as an integer (else it is a double).
inline bool KeptAsInteger(const Number& n) {
  return n.fits && (!n.negative || bulkjson::SignedValue(n).has_value());
}

template <class T>
T IntegerOf(Value& v, Type type, int depth) {
  switch (type) {
    case Type::number: {
      if (int64_t small = 0; bulkjson::ReadSmallInteger(v, small)) return static_cast<T>(small);
      const Number n = bulkjson::ReadNumber(v);
      if (KeptAsInteger(n)) {
        const auto s = bulkjson::SignedValue(n);  // none: beyond int64, out of range
        return s && *s >= std::numeric_limits<T>::min() && *s <= std::numeric_limits<T>::max() ? static_cast<T>(*s) : 0;
      }
      if constexpr (sizeof(T) == 4) return ToInt32(Json(bulkjson::ToDouble(n)));
      else return ToInt64(Json(bulkjson::ToDouble(n)));
    }
    case Type::string:
      if constexpr (sizeof(T) == 4) return TextToInt32(bulkjson::ReadString(v));
      else return TextToInt64(bulkjson::ReadString(v));
    case Type::boolean: bulkjson::ReadBool(v); return 0;  // "True" and "False" are not numbers
    default: bulkjson::Skip(v, depth); return 0;          // nor is the placeholder of an object or array
  }
}

template <class T>
T RealOf(Value& v, Type type, int depth) {
  switch (type) {
    case Type::number: {
      if (int64_t small = 0; bulkjson::ReadSmallInteger(v, small)) return static_cast<T>(small);
      const Number n = bulkjson::ReadNumber(v);
      // An integer: its decimal text form parses to the nearest T, which the conversion gives.
      if (KeptAsInteger(n)) return n.negative ? static_cast<T>(*bulkjson::SignedValue(n)) : static_cast<T>(n.magnitude);
      const double d = bulkjson::ToDouble(n);
      if (!KeepsItsText(n, d)) {
        if constexpr (std::is_same_v<T, float>) return ToFloat(Json(d));
        else return ToDouble(Json(d));
      }
      if constexpr (std::is_same_v<T, double>) {
        return d;
      } else {
        if (auto exact = bulkjson::ExactFloat(n)) return *exact;
        T out = 0;
        auto [end, ec] = std::from_chars(n.text.data(), n.text.data() + n.text.size(), out);
        return ec == std::errc() && end == n.text.data() + n.text.size() ? out : 0;
      }
    }
    case Type::string:
      if constexpr (std::is_same_v<T, float>) return TextToFloat(bulkjson::ReadString(v));
      else return TextToDouble(bulkjson::ReadString(v));
    case Type::boolean: bulkjson::ReadBool(v); return 0;
    default: bulkjson::Skip(v, depth); return 0;
  }
}

bool BoolOf(Value& v, Type type, int depth) {
  switch (type) {
    case Type::boolean: return bulkjson::ReadBool(v);
    case Type::string: return TextToBool(bulkjson::ReadString(v));
    default: bulkjson::Skip(v, depth); return false;
  }
}

std::string TextOf(Value& v, Type type, int depth) {
  switch (type) {
    case Type::string: return std::string(bulkjson::ReadString(v));
    case Type::number: {
      if (int64_t small = 0; bulkjson::ReadSmallInteger(v, small)) return std::to_string(small);
      const Number n = bulkjson::ReadNumber(v);
      if (KeptAsInteger(n)) return n.negative ? std::to_string(*bulkjson::SignedValue(n)) : std::to_string(n.magnitude);
      return TextForm(Json(bulkjson::ToDouble(n)));
    }
    case Type::boolean: return bulkjson::ReadBool(v) ? "True" : "False";
    case Type::object: bulkjson::Skip(v, depth); return TextForm(Json::object());
    case Type::array: bulkjson::Skip(v, depth); return TextForm(Json::array());
    default: bulkjson::Skip(v, depth); return {};
  }
}

// The fields of one class by member position, learnt from the first object of that class.
struct Shape {
  struct Slot {
    bulkjson::KeyText key;
    bool plain;              // no quote or backslash: compared as written
    const TypeInfo* type;    // the field's; null: no such field, the member is skipped
    int depth;               // base steps from the class to the declaring one
    // The field's place from the start of an object of the class: fixed, as no reflected class
    // has virtual bases. Learnt from the first object.
    ptrdiff_t offset = 0;
  };
  const ClassInfo* cls;
  std::vector<Slot> slots;
};

class Binder {
 public:
  void FillObject(Ref target, Value& object, int depth) {
    Shape& shape = ShapeOf(target.cls);
    size_t position = 0;
    bulkjson::ForEachField(object, depth, [&](bulkjson::Member& m, int d) {
      const size_t at = position++;
      if (at < shape.slots.size() && shape.slots[at].plain && m.KeyIs(shape.slots[at].key)) {
        const Shape::Slot& slot = shape.slots[at];
        if (slot.type == nullptr) bulkjson::Skip(m.value(), d);
        else FillValue(*slot.type, static_cast<char*>(target.self) + slot.offset, m.value(), d);
        return;
      }
      const std::string_view key = m.Key();
      const ClassInfo::Visible* seen = target.cls->FindVisible(key);
      const FieldInfo* field = seen ? seen->field : nullptr;
      const int up = seen ? seen->depth : 0;
      void* place = field ? FieldAddress(*field, up, target) : nullptr;
      if (at == shape.slots.size()) {
        const ptrdiff_t offset = field ? static_cast<char*>(place) - static_cast<char*>(target.self) : 0;
        shape.slots.push_back(
            {bulkjson::KeyText(key), key.find_first_of("\"\\") == std::string_view::npos, field ? field->type : nullptr,
             up, offset});
      }
      if (field == nullptr) bulkjson::Skip(m.value(), d);
      else FillValue(*field->type, place, m.value(), d);
    });
  }

 private:
  static void* FieldAddress(const FieldInfo& field, int up, Ref target) {
    Ref level = target;
    for (int i = 0; i < up; ++i) level = level.Base();
    return field.address(level.self);
  }

  // Short integers into number fields straight away, the rest by the rules below.
  void FillValue(const TypeInfo& t, void* at, Value& v, int depth) {
    int64_t small = 0;
    switch (t.kind) {
      case Kind::Int32:
        if (!bulkjson::ReadSmallInteger(v, small)) break;
        *static_cast<int32_t*>(at) = static_cast<int32_t>(small);
        return;
      case Kind::Int64:
        if (!bulkjson::ReadSmallInteger(v, small)) break;
        *static_cast<int64_t*>(at) = small;
        return;
      case Kind::Float:
        if (!bulkjson::ReadSmallInteger(v, small)) break;
        *static_cast<float*>(at) = static_cast<float>(small);
        return;
      case Kind::Double:
        if (!bulkjson::ReadSmallInteger(v, small)) break;
        *static_cast<double*>(at) = static_cast<double>(small);
        return;
      default: break;
    }
    FillField(t, at, v, depth);
  }

  // The rules of TypeInfo::fill (and clear for null), read straight from the text.
  void FillField(const TypeInfo& t, void* at, Value& v, int depth) {
    const Type type = v.type();
    if (type == Type::null) {
      bulkjson::ReadNull(v);
      t.clear(at);
      return;
    }
    switch (t.kind) {
      case Kind::Int32: *static_cast<int32_t*>(at) = IntegerOf<int32_t>(v, type, depth); return;
      case Kind::Int64: *static_cast<int64_t*>(at) = IntegerOf<int64_t>(v, type, depth); return;
      case Kind::Float: *static_cast<float*>(at) = RealOf<float>(v, type, depth); return;
      case Kind::Double: *static_cast<double*>(at) = RealOf<double>(v, type, depth); return;
      case Kind::Bool: *static_cast<bool*>(at) = BoolOf(v, type, depth); return;
      case Kind::Text: *static_cast<std::string*>(at) = TextOf(v, type, depth); return;
      case Kind::List:
        if (t.emplace == nullptr) break;
        if (type == Type::array) {
          t.clear(at);
          if (t.reserve != nullptr)
            if (const size_t count = bulkjson::ScalarCount(v); count > 1) t.reserve(at, count);
          bulkjson::ForEachElement(v, depth, [&](Value e, int d) { FillValue(*t.element, t.emplace(at), e, d); });
        } else if (type == Type::object) {  // the member values, in order
          t.clear(at);
          bulkjson::ForEachMember(v, depth, [&](std::string_view, Value e, int d) { FillField(*t.element, t.emplace(at), e, d); });
        } else {
          bulkjson::Skip(v, depth);  // other values leave a list alone
        }
        return;
      case Kind::Object:
      case Kind::Pointer:
        if (Ref object = t.Object(at); object && type == Type::object) {
          FillObject(object, v, depth);
        } else {
          bulkjson::Skip(v, depth);
        }
        return;
      default: break;
    }
    t.fill(at, ToJson(v, depth));  // the rarer types: through their generic fill
  }

  Shape& ShapeOf(const ClassInfo* cls) {
    for (auto& s : shapes_)
      if (s->cls == cls) return *s;
    shapes_.push_back(std::make_unique<Shape>(Shape{cls, {}}));
    return *shapes_.back();
  }

  std::vector<std::unique_ptr<Shape>> shapes_;
};

}  // namespace

void BindRecords(std::string_view text, bool single, const ClassInfo& cls, void* (*add)(void* list), void* list) {
  // A text of the wrong shape is read to its end all the same, so that a text that is not JSON
  // at all is reported as such.
  std::string shapeFault, parseFault;
  try {
    bulkjson::Reader reader(text);
    Value root;
    const bool structured = reader.Root(root);
    Binder binder;
    auto record = [&](Value& object, int depth) { binder.FillObject(Ref{add(list), &cls}, object, depth); };
    const Type rootType = structured ? Type(root.type()) : Type::null;
    if (single && rootType == Type::object) {
      record(root, 1);
    } else if (!single && rootType == Type::array) {
      size_t index = 0;
      bulkjson::ForEachElement(root, 1, [&](Value e, int d) {
        if (!shapeFault.empty()) {
          bulkjson::Skip(e, d);
        } else if (Type(e.type()) != Type::object) {
          shapeFault = "record " + std::to_string(index) + " is not an object";
          bulkjson::Skip(e, d);
        } else {
          record(e, d);
        }
        ++index;
      });
    } else {
      shapeFault = single ? "expected one record object" : "expected an array of records";
      if (structured) bulkjson::Skip(root, 1);
    }
    reader.Finish();
  } catch (const std::exception& e) {
    if (!bulkjson::IsParseError(e)) throw;
    parseFault = std::string("not JSON (") + e.what() + ")";
  }
  if (!parseFault.empty()) throw BulkError(parseFault);
  if (!shapeFault.empty()) throw BulkError(shapeFault);
}

}  // namespace reflect
