#pragma once
// The advert networks' weights that the server sends (change 302), handed to the advert
// manager.
#include <cstdint>

#include "core/BaseModel.h"

class Ad {
 public:
  TORVESSA_REFLECT(Ad, void)

  int32_t csj = 1;
  int32_t yhl = 1;
};

class ADModel : public BaseModel {
 public:
  TORVESSA_REFLECT(ADModel, BaseModel)

  // Merges {"csj", "yhl"} (either or both) and passes both weights to the advert manager.
  void OnAdChange(const reflect::Json& data);

 protected:
  void RegisterListeners() override;
  void RemoveListeners() override;

 private:
  Ad main;
};
