/*
 * Keeps the process-wide list of data models and writes pointers to them, or JSON values, into the
 * fields of reflected objects. Init fills the list; after that Find serves both Get and
 * SetFieldInfo, which walks an object's class levels. Before the first Init every look-up fails
 * with a logged error, so Init has to run before objects are bound.
 */
#include "core/GameModel.h"

#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/BaseModel.h"
#include "core/ReflectFields.h"
#include "data/ADModel.h"
#include "data/ConfigModel.h"
#include "data/EmailModel.h"
#include "data/RedPointModel.h"
#include "data/RoleModel.h"
#include "data/UserModel.h"
#include "platform/engine/json.h"
#include "platform/engine/log.h"

namespace {

struct Entry {
  std::string name;
  // The registry owns the model; look-ups and bound fields hold plain pointers into it.
  std::unique_ptr<BaseModel> model;
};

// The registry in registration order; absent until the first Init.
std::optional<std::vector<Entry>> g_dict;

BaseModel* Lookup(std::string_view shortName) {
  if (!g_dict) return nullptr;
  for (const Entry& e : *g_dict)
    if (e.name == shortName) return e.model.get();
  return nullptr;
}

bool IsBlank(const std::string& text) {
  return text.find_first_not_of(" \t\n\v\f\r") == std::string::npos;
}

}  // namespace

// Needs g_dict to be present, which Init ensures by calling emplace first. A name already
// registered keeps its first model.
template <class T>
void GameModel::Add() {
  const std::string_view name = T::ReflectClass().name;
  if (Lookup(name) != nullptr) return;
  g_dict->push_back({std::string(name), std::make_unique<T>()});
}

void GameModel::Init() {
  if (!g_dict) {
    g_dict.emplace();
    Add<UserModel>();
    Add<ConfigModel>();
    Add<RoleModel>();
    Add<ADModel>();
    Add<EmailModel>();
    Add<RedPointModel>();
  }
  // Runs only after all models exist, so a model's Init can already fetch one that stands later in
  // the list.
  for (const Entry& e : *g_dict) e.model->Init();
}

BaseModel* GameModel::Find(std::string_view shortName) {
  BaseModel* model = Lookup(shortName);
  if (model == nullptr) {
    std::string text = "请先注册数据模型:GameModel.Init 中\nAdd<";
    text += shortName;
    text += ">();";
    engine::Log::Error(text);
  }
  return model;
}

// The Class() test matters because SetFieldInfo reads the name through that pointer.
bool GameModel::IsModel(const reflect::TypeInfo& type) {
  return type.kind == reflect::Kind::Pointer && type.PointsInto<BaseModel>() && type.Class() != nullptr;
}

// Each class level sees its own fields and its bases' non-private ones, so an inherited
// protected model field is set once per level, always to the same model.
void GameModel::SetFieldInfo(reflect::Ref target) {
  for (reflect::Ref level = target; level; level = level.Base()) {
    reflect::ForEachVisibleField(level, [](const reflect::FieldInfo& field, void* at) {
      if (!IsModel(*field.type)) return;
      if (BaseModel* model = Find(field.type->Class()->name))
        field.type->Store<BaseModel>(at, model);  // a same-named class of another type stays unset
    });
  }
}

void GameModel::AutoBindModel(reflect::Ref target) { SetFieldInfo(target); }

// Members only in source survive, and a null member in target overwrites: {"a":{"x":1},"b":2}
// merged with {"a":{"y":3},"b":null} gives {"a":{"x":1,"y":3},"b":null}.
GameModel::Json GameModel::MergeData(Json source, const Json& target) {
  if (source.is_null()) return target;
  // Only objects merge; any other value replaces.
  if (!source.is_object() || !target.is_object()) return target;
  for (auto it = target.begin(); it != target.end(); ++it) {
    if (it.value().is_object()) {
      // A missing key starts as null, so the recursive call returns target's object unchanged.
      Json current = source.contains(it.key()) ? std::move(source[it.key()]) : Json();
      source[it.key()] = MergeData(std::move(current), it.value());
    } else {
      source[it.key()] = it.value();
    }
  }
  return source;
}

void GameModel::AutoOverried(reflect::Ref target, const Json& data) {
  if (data.is_null() || data.is_discarded()) {
    engine::Log::Error("数据为空");
    return;
  }
  if (!data.is_object()) {
    engine::Log::Error("只能重写对象");
    return;
  }
  if (!target) {
    engine::Log::Error("对象未实例化");
    return;
  }
  reflect::FillObject(target, data);
}

// Blank text is passed on as null, so it is logged as empty data and not as a parse error.
void GameModel::AutoOverried(reflect::Ref target, const std::string& json) {
  if (IsBlank(json)) {
    AutoOverried(target, Json());
    return;
  }
  Json data = engine::ParseJson<Json>(json);
  if (data.is_discarded()) {
    engine::Log::Error("Json解析异常");
    return;
  }
  AutoOverried(target, data);
}

// Destroys the models, so pointers handed out or bound earlier must not be used afterwards.
void GameModel::ResetForTests() { g_dict.reset(); }
