#pragma once
// Gift packs.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Reflect.h"
#include "data/ConfigController.h"
#include "data/Item.h"

class SysGMGift {
 public:
  TORVESSA_REFLECT(SysGMGift, void)

  int32_t sysId = 0;
  std::string name;
  std::vector<int32_t> rewards;       // (resource sysId, count) pairs

  // The rewards as items, one per pair in order; built on the first call and kept.
  const std::vector<Item>& GetItems() const;
  // As GetItems, but when needExp is 0 the VIP-experience rewards are left out. Both share one
  // cache: whichever runs first on a record decides the list both return afterwards.
  const std::vector<Item>& GetItemsRemoveVipExp(int needExp) const;

 private:
  mutable std::optional<std::vector<Item>> items;  // not part of the asset
};

class SysGMGiftController : public ConfigController<SysGMGift> {
 public:
  static const SysGMGift* GetBySysId(int sysId);
};
