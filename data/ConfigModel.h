#pragma once
// Gives every configuration table the loader that fetches its text asset.
#include "core/BaseModel.h"
#include "data/ConfigController.h"

class ConfigModel : public BaseModel {
 public:
  TORVESSA_REFLECT(ConfigModel, BaseModel)

  // Installs func as the table loader of all eighteen tables.
  static void SetConfigsLoadFunc(const ConfigLoadFunc& func);

 protected:
  // The base registration, then the loader (created once, reused on later registrations).
  // Tables already loaded stay as they are.
  void RegisterListeners() override;

 private:
  ConfigLoadFunc loadFunc_;
};
