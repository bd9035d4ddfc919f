/*
 * Finds gift packs by id and turns a pack's flat reward list into items, kept in the record and
 * returned by reference.
 */
#include "data/SysGMGift.h"

#include "core/ReflectFields.h"
#include "data/ConfigControllerImpl.h"
#include "data/SysResource.h"

TORVESSA_FIELDS(SysGMGift, sysId, name, rewards)

template class ConfigController<SysGMGift>;

const SysGMGift* SysGMGiftController::GetBySysId(int sysId) { return FindBy<&SysGMGift::sysId>(sysId); }

namespace {

// One item per (sysId, count) pair, without those of the resource `skip` (0 skips none).
std::vector<Item> ItemsOf(const std::vector<int32_t>& rewards, int skip) {
  std::vector<Item> out;
  // The bound drops a last value without a partner: {5, 10, 7} gives one item, 5 with count 10.
  for (size_t i = 0; i + 1 < rewards.size(); i += 2)
    if (skip == 0 || rewards[i] != skip) out.emplace_back(rewards[i], rewards[i + 1]);
  return out;
}

}  // namespace

const std::vector<Item>& SysGMGift::GetItems() const {
  if (!items) items = ItemsOf(rewards, 0);
  return *items;
}

const std::vector<Item>& SysGMGift::GetItemsRemoveVipExp(int needExp) const {
  // A non-zero needExp passes 0, which keeps every pair.
  if (!items) items = ItemsOf(rewards, needExp == 0 ? SysResourceController::GetAdScoreSysId() : 0);
  return *items;
}
