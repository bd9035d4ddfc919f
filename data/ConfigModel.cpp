/*
 * Installs in the configuration tables a loader that fetches a table's text asset by name; the
 * tables call it when first queried.
 */
#include "data/ConfigModel.h"

#include "core/Loader.h"
#include "core/ReflectFields.h"
#include "data/ConfigTables.h"
#include "platform/engine/object.h"

TORVESSA_FIELDS(ConfigModel)

namespace {

std::string LoadTableText(std::string_view tableName) {
  auto asset = Loader::LoadAsset<engine::TextAsset>(tableName);
  // Empty text is what a table's Parse reports as missing.
  return asset ? asset->text() : std::string();
}

}  // namespace

void ConfigModel::SetConfigsLoadFunc(const ConfigLoadFunc& func) {
  ConfigTables::ForEach([&]<class C>() { C::SetLoadFunc(func); });
}

void ConfigModel::RegisterListeners() {
  BaseModel::RegisterListeners();
  if (!loadFunc_) loadFunc_ = LoadTableText;
  SetConfigsLoadFunc(loadFunc_);
}
