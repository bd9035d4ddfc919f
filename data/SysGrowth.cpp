/*
 * Finds turret damage rows by type, or by level and type, and picks the damage for a star count
 * from the row found.
 */
#include "data/SysGrowth.h"

#include "core/ReflectFields.h"
#include "data/ConfigControllerImpl.h"

TORVESSA_FIELDS(SysGrowth, level, type, star1, star2, star3, star4, star5, star6, star7)

template class ConfigController<SysGrowth>;

int32_t SysGrowth::GetDamageByStar(int star) const {
  switch (star) {
    case 2: return star2;
    case 3: return star3;
    case 4: return star4;
    case 5: return star5;
    case 6: return star6;
    case 7: return star7;
    // One star has no case of its own and lands here, as do 0 and 8.
    default: return star1;
  }
}

const std::vector<const SysGrowth*>* SysGrowthController::GetListByType(int type) {
  return GroupBy<&SysGrowth::type>(type);
}

// Both parameters are int, so swapped arguments still compile: (10, 3) means level 10 of type 3.
const SysGrowth* SysGrowthController::GetByTagTypeAndLevel(int level, int type) {
  return FirstWhere([&](const SysGrowth& g) { return g.level == level && g.type == type; });
}

std::vector<const SysGrowth*> SysGrowthController::GetListByTagTypeAndLevel(int level, int type) {
  return AllWhere([&](const SysGrowth& g) { return g.level == level && g.type == type; });
}
