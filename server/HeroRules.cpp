// Turrets and gems: purchase, levels from the level-up table, stars from the star table and the
// type's fragments, gem holes, inlay, unload and compounding by the gems' chances.
#include <algorithm>

#include "server/Crypto.h"
#include "server/Rules.h"

namespace server {

namespace {

const Json& Battery(const Turn& turn, int32_t sysId) {
  const Json* b = turn.tables.Find("SysBattery", "sysId", sysId);
  if (!b) Refuse(code::kHeroNotExist, "炮台不存在");
  return *b;
}

const Json& GemByResource(const Turn& turn, int32_t resSysId) {
  const Json* g = turn.tables.Find("SysGem", "resSysId", resSysId);
  if (!g) Refuse(code::kNoResource, "宝石不存在");
  return *g;
}

// The hole of a turret, refused when there is none at `index`.
Json& Hole(Json& hero, int32_t index) {
  Json& gems = hero["gems"];
  if (!gems.is_array() || index < 0 || static_cast<size_t>(index) >= gems.size()) Refuse(code::kBadRequest, "孔洞不存在");
  return gems[static_cast<size_t>(index)];
}

// The next level of a gem: the record of resource id + 1, when the gem can be upgraded.
const Json& NextGem(const Turn& turn, const Json& gem) {
  const Json* next = IntOf(gem, "comReward") != 0 ? turn.tables.Find("SysGem", "resSysId", IntOf(gem, "resSysId") + 1)
                                                  : nullptr;
  if (!next) Refuse(code::kNoResource, "无法合成更高级的宝石");
  return *next;
}

// The gem record of a hole's value; none for a locked or empty hole.
const Json* GemIn(const Turn& turn, const Json& hole) {
  const int32_t id = hole.is_number_integer() ? hole.get<int32_t>() : 0;
  return id > 0 ? turn.tables.Find("SysGem", "sysId", id) : nullptr;
}

// A turret's hole that holds a gem, and that gem; refused when the hole is locked or empty.
struct Inlaid {
  Json& hole;
  const Json& gem;
};
Inlaid InlaidHole(GameCall& call) {
  Turn& turn = call.T();
  const int32_t id = call.body.Int("id");
  Json& hole = Hole(turn.Hero(id), call.body.Int("index"));
  const Json* gem = GemIn(turn, hole);
  if (!gem) Refuse(code::kBadRequest, "该孔洞没有宝石");
  turn.TouchHero(id);
  return {hole, *gem};
}

bool Chance(int32_t percent) { return static_cast<int32_t>(crypto::RandomBelow(100)) < percent; }

}  // namespace

void AddHeroRules(Routes& routes) {
  routes.Game("/Role/heroBuy", [](GameCall& call) {
    Turn& turn = call.T();
    const int32_t sysId = call.body.Int("sysId");
    const Json& battery = Battery(turn, sysId);
    if (turn.RoleInt("number") < IntOf(battery, "number"))
      Refuse(code::kHeroLock, "通关第" + std::to_string(IntOf(battery, "number")) + "关后解锁");
    const int32_t owned = turn.HeroCount(sysId);
    if (owned >= IntOf(battery, "limit")) Refuse(code::kHeroLock, "已达拥有上限");
    const std::vector<int32_t> price = IntsOf(battery, "price");
    if (!price.empty()) turn.Spend(turn.tables.diamond, price[std::min<size_t>(static_cast<size_t>(owned), price.size() - 1)]);
    turn.AddHero(sysId);
  });
  routes.Game("/Role/heroUpLevel", [](GameCall& call) {
    Turn& turn = call.T();
    const int32_t id = call.body.Int("id");
    Json& hero = turn.Hero(id);
    const Json* next = turn.tables.Find("SysLevelUp", "level", IntOf(hero, "level") + 1);
    if (!next) Refuse(code::kHeroMaxStar, "炮台已达最高等级");
    turn.Spend(turn.tables.gold, IntOf(*next, "cost"));
    hero["level"] = IntOf(hero, "level") + 1;
    turn.TouchHero(id);
    turn.Progress(8);
  });
  routes.Game("/Role/heroUpStar", [](GameCall& call) {
    Turn& turn = call.T();
    const int32_t id = call.body.Int("id");
    Json& hero = turn.Hero(id);
    const Json* next = turn.tables.Find("SysStar", "star", IntOf(hero, "star") + 1);
    if (!next) Refuse(code::kHeroMaxStar, "炮台已达最高星级");
    turn.Spend(IntOf(Battery(turn, IntOf(hero, "sysId")), "resSysId"), IntOf(*next, "num"));
    hero["star"] = IntOf(hero, "star") + 1;
    turn.TouchHero(id);
  });
  routes.Game("/Role/heroName", [](GameCall& call) {
    Turn& turn = call.T();
    const int32_t id = call.body.Int("id");
    const std::string name = call.body.Text("name", 32);
    Json& hero = turn.Hero(id);
    if (name.empty()) Refuse(code::kBadRequest, "请输入名字");
    for (unsigned char c : name)
      if (c < 0x20 || c == 0x7f) Refuse(code::kBadRequest, "名字含有无效字符");
    hero["name"] = name;
    turn.TouchHero(id);
  });
  routes.Game("/Role/heroOpenHole", [](GameCall& call) {
    Turn& turn = call.T();
    const int32_t id = call.body.Int("id");
    Json& hole = Hole(turn.Hero(id), call.body.Int("index"));
    if (hole.get<int32_t>() != -1) Refuse(code::kBadRequest, "孔洞已解锁");
    turn.Spend(turn.tables.diamond, turn.tables.GlobalInt("costDia3Num"));
    hole = 0;
    turn.TouchHero(id);
  });
  routes.Game("/Role/gemInset", [](GameCall& call) {
    Turn& turn = call.T();
    const int32_t id = call.body.Int("id");
    const int32_t index = call.body.Int("index");
    const Json& gem = GemByResource(turn, call.body.Int("resSysId"));
    Json& hero = turn.Hero(id);
    if (Hole(hero, index).get<int32_t>() != 0) Refuse(code::kBadRequest, "该孔洞不可镶嵌");
    for (const Json& g : hero["gems"]) {
      const Json* other = GemIn(turn, g);
      if (other && IntOf(*other, "type") == IntOf(gem, "type")) Refuse(code::kBadRequest, "已镶嵌同类宝石");
    }
    turn.Spend(IntOf(gem, "resSysId"), 1);
    Hole(hero, index) = IntOf(gem, "sysId");
    turn.TouchHero(id);
  });
  routes.Game("/Role/gemUnload", [](GameCall& call) {
    const Inlaid inlaid = InlaidHole(call);
    call.T().Add(IntOf(inlaid.gem, "resSysId"), 1);
    inlaid.hole = 0;
  });
  // Two gems of one level make one of the next at the gem's chance; a failure costs one.
  routes.Game("/Role/compoundGem", [](GameCall& call) {
    Turn& turn = call.T();
    const int32_t sysId = call.body.Int("sysId");
    const bool all = call.body.Bool("all");
    const Json* gem = turn.tables.Find("SysGem", "sysId", sysId);
    if (!gem) Refuse(code::kNoResource, "宝石不存在");
    const Json& next = NextGem(turn, *gem);
    const int32_t res = IntOf(*gem, "resSysId");
    int32_t tries = 0, ok = 0;
    while (turn.Count(res) >= 2 && (all || tries == 0)) {
      ++tries;
      if (Chance(IntOf(*gem, "comPro"))) {
        turn.Add(res, -2);
        turn.Add(IntOf(next, "resSysId"), 1);
        ++ok;
      } else {
        turn.Add(res, -1);
      }
    }
    if (tries == 0) Refuse(code::kNoResource, "宝石数量不足");
    turn.Emit(Change(event::kGemComResult, {{"comNum", tries}, {"okNum", ok}}));
  });
  // Upgrades the gem in a hole with one more of the same from the bag.
  routes.Game("/Role/compoundGemByHero", [](GameCall& call) {
    Turn& turn = call.T();
    const Inlaid inlaid = InlaidHole(call);
    const Json& next = NextGem(turn, inlaid.gem);
    turn.Spend(IntOf(inlaid.gem, "resSysId"), 1);
    const bool ok = Chance(IntOf(inlaid.gem, "comPro"));
    if (ok) inlaid.hole = IntOf(next, "sysId");
    turn.Emit(Change(event::kGemComResult, {{"comNum", 1}, {"okNum", ok ? 1 : 0}}));
  });
}

}  // namespace server
