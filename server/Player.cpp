/*
 * Creates a new player's state and carries out one call's edits on it. A Turn works directly on
 * the caller's JSON, so an edit takes effect at once, and nothing here undoes it if a later step
 * refuses. Beside the state it keeps sets of the role fields, item ids and turret ids that were
 * edited. Changes() is meant for the end of the call: it looks up the current values for those
 * sets, so a count edited three times is reported once.
 */
#include "server/Player.h"

#include <algorithm>
#include <limits>

namespace server {

Json NewPlayerState(const Tables& tables, int64_t nowMs) {
  const Json& g = tables.Global();
  Json role = Json::object();
  role["playerId"] = "";
  role["playerName"] = "";
  role["wee"] = 1;
  role["vip"] = 0;
  role["number"] = 0;
  role["lastDailyTime"] = nowMs;
  role["lastBalloonTime"] = nowMs;
  role["lastWeekTime"] = nowMs;
  role["lastDiaTime"] = 0;
  role["ballonType"] = 0;  // the main screen asks for one
  role["lastGetSquadTime"] = nowMs;
  role["changeTime"] = 0;
  role["changeTimeGold"] = 0;
  role["cardBen"] = 11011;  // the first fragment battle stage
  role["squad"] = Json::array({1, 0, 0, 0, 0});
  role["gemBen"] = Json::array({0, 11201, 11301, 11401, 11501});  // per line: the stage open
  role["lastWeeTime"] = 0;  // the first entry runs the daily reset
  role["diaDamage"] = 0;
  role["makeUpNum"] = IntOf(g, "makeUpNum");
  role["quickNum"] = IntOf(g, "quickNum");
  role["adStoneNum"] = IntOf(g, "adStoneNum");
  role["balloonNum"] = IntOf(g, "ballLimitNum");
  role["diaNum"] = IntOf(g, "diaBenNum");
  role["diaResetNum"] = IntOf(g, "diaBenResetNum");
  role["gemBenNum"] = IntOf(g, "gemBenNum");
  role["cardBenNum"] = IntOf(g, "cardBenNum");
  role["luckys"] = Json::object();
  role["tasks"] = Json::object();
  role["actives"] = Json::array();
  role["s_gold"] = 0;
  role["s_diamond"] = 0;
  role["s_gold10"] = 0;
  role["s_diamond10"] = 0;
  role["notices"] = Json::array();
  role["achis"] = Json::array();

  Json state = Json::object();
  state["role"] = std::move(role);
  state["items"] = Json::object();
  // Item counts are keyed by the id as decimal text, because JSON object keys are strings; Count
  // and Add build the same key.
  state["items"][std::to_string(tables.gold)] = 10000;
  state["items"][std::to_string(tables.diamond)] = 500;
  state["heroes"] = Json::array();
  state["nextHeroId"] = 1;
  state["emails"] = {{"sendNum", 0}, {"receiveNum", 0}, {"lastWeeTime", 0}};
  state["luck"] = Json::object();
  // This Turn serves only to reuse AddHero. Its edit marks go away with it, while the turret stays
  // in the state.
  Turn turn(state, tables, nowMs);
  turn.AddHero(1);  // the first turret, on the idle squad's first slot
  return state;
}

// Gives the state the shape the other methods index without checking; value() on a non-object
// would throw. A member of the wrong type is replaced by an empty one.
Turn::Turn(Json& state, const Tables& t, int64_t nowMs) : tables(t), now(nowMs), state_(state) {
  for (const char* key : {"role", "items", "luck", "emails"}) ObjectMember(state_, key);
  ArrayMember(state_, "heroes");
  if (!state_["nextHeroId"].is_number_integer()) state_["nextHeroId"] = 1;
}

std::string Turn::playerId() const { return state_["role"].value("playerId", std::string()); }

int64_t Turn::RoleInt(const char* key) const {
  const Json& r = state_["role"];
  auto it = r.find(key);
  return it != r.end() && it->is_number() ? it->get<int64_t>() : 0;
}

void Turn::SetRole(const char* key, Json value) {
  role()[key] = std::move(value);
  roleKeys_.insert(key);
}

int32_t Turn::Count(int32_t sysId) const {
  const Json& items = state_["items"];
  auto it = items.find(std::to_string(sysId));
  return it != items.end() && it->is_number_integer() ? it->get<int32_t>() : 0;
}

// The sum is made in 64 bits before clamping: 2147483647 plus 1 stays 2147483647, and 5 minus 8
// gives 0. Because a shortage is silently cut to 0, costs go through Spend.
void Turn::Add(int32_t sysId, int64_t delta) {
  const int64_t n = std::clamp<int64_t>(int64_t{Count(sysId)} + delta, 0, std::numeric_limits<int32_t>::max());
  state_["items"][std::to_string(sysId)] = static_cast<int32_t>(n);
  itemIds_.insert(sysId);
}

std::string Turn::ResourceName(int32_t sysId) const {
  const Json* r = tables.Find("SysResource", "sysId", sysId);
  return r ? r->value("name", std::string("资源")) : std::string("资源");
}

void Turn::Spend(int32_t sysId, int64_t n) {
  // A zero or negative price is ignored, so a negative one cannot add items.
  if (n <= 0) return;
  if (Count(sysId) < n) Refuse(code::kNoResource, ResourceName(sysId) + "不足");
  Add(sysId, -n);
}

void Turn::Grant(const std::vector<int32_t>& pairs, int32_t times) {
  // Stops before an unpaired last id. The pairs {7, 5, 8, 2} with times 10 add 50 of item 7 and 20
  // of item 8.
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) Add(pairs[i], int64_t{pairs[i + 1]} * times);
}

// The pointer leads into the "heroes" array, which AddHero may reallocate, so don't keep it across
// that call. Edits made through it need TouchHero to reach the client.
Json* Turn::FindHero(int32_t id) {
  for (Json& h : state_["heroes"])
    if (h.value("id", 0) == id) return &h;
  return nullptr;
}

Json& Turn::Hero(int32_t id) {
  Json* h = FindHero(id);
  if (!h) Refuse(code::kHeroNotExist, "炮台不存在");
  return *h;
}

// Uses the next id and moves the counter on, so turrets added in turn get different ids. The
// returned reference holds until the array next grows.
Json& Turn::AddHero(int32_t sysId) {
  const int32_t id = state_["nextHeroId"].get<int32_t>();
  state_["nextHeroId"] = id + 1;
  Json gems = Json::array();
  // With kHoles at 3 this gives [0, -1, -1].
  for (int i = 0; i < kHoles; ++i) gems.push_back(i == 0 ? 0 : -1);
  Json hero = {{"id", id}, {"sysId", sysId}, {"star", 1}, {"level", 1}, {"gems", gems}, {"name", ""}};
  state_["heroes"].push_back(std::move(hero));
  heroIds_.insert(id);
  return state_["heroes"].back();
}

int32_t Turn::HeroCount(int32_t sysId) const {
  int32_t n = 0;
  for (const Json& h : state_["heroes"]) n += h.value("sysId", 0) == sysId ? 1 : 0;
  return n;
}

// Unknown tasks are ignored, and progress stops at the goal: 2 done of 3, raised by 5, is stored
// as 3. A finished task returns early and marks nothing.
void Turn::Progress(int32_t taskId, int32_t by) {
  const Json* task = tables.Find("SysTask", "sysId", taskId);
  if (!task) return;
  Json& tasks = ObjectMember(role(), "tasks");
  Json& entry = tasks[std::to_string(taskId)];
  const int32_t done = entry.is_object() ? entry.value("done", 0) : 0;
  const int32_t goal = IntOf(*task, "done");
  if (done >= goal) return;
  entry = {{"sysId", taskId}, {"done", std::min(goal, done + by)}};
  Touch("tasks");
}

Json Turn::Changes() const {
  Json out = Json::array();
  if (!roleKeys_.empty()) {
    Json part = Json::object();
    for (const std::string& key : roleKeys_) part[key] = state_["role"][key];
    out.push_back(Change(event::kRole, std::move(part)));
  }
  if (!itemIds_.empty()) {
    Json items = Json::array();
    for (int32_t id : itemIds_) items.push_back({{"sysId", id}, {"num", Count(id)}});
    out.push_back(Change(event::kItems, std::move(items)));
  }
  if (!heroIds_.empty()) {
    Json heroes = Json::array();
    // Walks the owned turrets rather than the marked ids, so entries follow the order of ownership
    // and an id without a turret gives none.
    for (const Json& h : state_["heroes"])
      if (heroIds_.count(h.value("id", 0))) heroes.push_back(h);
    out.push_back(Change(event::kHeroes, std::move(heroes)));
  }
  for (const Json& e : extra_) out.push_back(e);
  return out;
}

// Ignores the edit marks and the emitted entries, and reads the state alone.
Json Turn::Everything() const {
  Json out = Json::array();
  out.push_back(Change(event::kRole, state_["role"]));
  Json items = Json::array();
  // Turns the decimal key back into a number; stoi throws on a key that does not start with one.
  for (const auto& [id, num] : state_["items"].items()) items.push_back({{"sysId", std::stoi(id)}, {"num", num}});
  out.push_back(Change(event::kItems, std::move(items)));
  out.push_back(Change(event::kHeroes, state_["heroes"]));
  Json pools = Json::array();
  for (const auto& [id, pool] : state_["role"]["luckys"].items()) pools.push_back(pool);
  if (!pools.empty()) out.push_back(Change(event::kLuckyDraw, std::move(pools)));
  out.push_back(Change(event::kEmailData, state_["emails"]));
  return out;
}

}  // namespace server
