// Battle results: the report is decrypted with the battle-report key and checked against the
// player's turrets and the stage it claims before the stage table's rewards are paid. Also the
// diamond battle's attempts and reward, and sweeps.
//
// The client's battle advances a fixed step per frame, so what a squad can do in a battle's game
// time follows from the tables: a turret fires at most once per attack interval, a shot hits
// one enemy (every enemy in reach for the piercing and explosive kinds), a critical gem
// multiplies a hit, a poison gem ticks once per game second on each enemy it holds; an enemy
// takes hits only while alive, so all it can be credited is its hit points and the one hit
// that kills it.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

#include "server/Clock.h"
#include "server/Crypto.h"
#include "server/Rules.h"

namespace server {

namespace {

constexpr int32_t kNoTimes = 5040;
constexpr int32_t kDiaStage = 10001;
constexpr int32_t kCardFirst = 11011, kCardLast = 11015;
// The squad's size on the field: five turrets, six in the diamond battle.
constexpr size_t kSquad = 5, kDiaSquad = 6;
// Game seconds that one frame may add beyond a stage's time limit (at the top speed, 3), and the
// slack for a game time summed in single precision.
constexpr double kLastFrame = 0.0167 + 3 * 0.0167, kRounding = 0.01;
constexpr double kTopSpeed = 3;
constexpr int32_t kPiercing = 3, kExplosive = 4;
constexpr int32_t kCritGem = 7, kPoisonGem = 6;

[[noreturn]] void BadReport(const char* why) { Refuse(code::kBadRequest, std::string("战报校验失败: ") + why); }

int64_t Sum(int64_t a, int64_t b) {
  int64_t out = 0;
  if (__builtin_add_overflow(a, b, &out)) BadReport("数值溢出");
  return out;
}

// A count of the record: a whole number from 0 to 2^63 - 1.
int64_t Count(const Json& v) {
  if (!v.is_number_integer() ||
      (v.is_number_unsigned() ? v.get<uint64_t>() > uint64_t{std::numeric_limits<int64_t>::max()}
                              : v.get<int64_t>() < 0))
    BadReport("格式错误");
  return v.get<int64_t>();
}
int64_t Count(const Json& record, const char* key) {
  auto it = record.find(key);
  if (it == record.end()) BadReport("格式错误");
  return Count(*it);
}

// What the stage's wave rows allow.
struct Waves {
  std::map<int64_t, int64_t> byHp;  // enemies by hit points
  int64_t enemies = 0;
  int64_t hitPoints = 0;  // of the enemies that can die
  bool endless = false;   // an enemy that never dies (hit points -1)
  double lastSpawn = 0;   // game time of the last spawn
  double limit = 0;       // the time limit
};

Waves WavesOf(const Json& cfg) {
  Waves w;
  w.limit = 15.0 * IntOf(cfg, "timetype");
  auto rows = cfg.find("data");
  if (rows == cfg.end() || !rows->is_array()) return w;
  for (const Json& row : *rows) {
    const int64_t num = IntOf(row, "num"), hp = IntOf(row, "hp");
    if (num <= 0) continue;
    w.byHp[hp] += num;
    w.enemies += num;
    if (hp < 0)
      w.endless = true;
    else
      w.hitPoints += hp * num;
    w.lastSpawn = std::max(w.lastSpawn, DoubleOf(row, "time") + static_cast<double>(num - 1) * DoubleOf(row, "inter"));
  }
  return w;
}

// The most a turret can be credited in `gameTime` against `enemies`, and its largest single hit.
struct Reach {
  double damage = 0;
  double hit = 0;
};

Reach ReachOf(const Tables& tables, const Json& hero, double gameTime, int64_t enemies) {
  double crit = 1, poison = 0;
  for (const Json* gem : HeroGems(tables, hero)) {
    if (IntOf(*gem, "type") == kCritGem) crit *= std::max(100, IntOf(*gem, "effect")) / 100.0;
    if (IntOf(*gem, "type") == kPoisonGem) poison = std::max(poison, DoubleOf(*gem, "effect"));
  }
  const int32_t kind = IntOf(hero, "sysId");
  const double shots = std::floor(gameTime * HeroSpeed(tables, hero)) + 1;
  const double perShot = kind == kPiercing || kind == kExplosive ? static_cast<double>(enemies) : 1;
  const double hit = HeroDamage(tables, hero) * crit;
  return {shots * perShot * hit + static_cast<double>(enemies) * (std::floor(gameTime) + 1) * poison,
          std::max(hit, poison)};
}

// The squad of the record: owned turrets, each once, no stronger than they are.
std::map<int32_t, const Json*> SquadOf(Turn& turn, const Json& record, bool dia) {
  std::map<int32_t, const Json*> squad;
  if (record["i1"].empty() || record["i1"].size() > (dia ? kDiaSquad : kSquad)) BadReport("阵容错误");
  for (const Json& turret : record["i1"]) {
    if (!turret.is_object() || !turret.contains("id") || !turret["id"].is_number_integer()) BadReport("格式错误");
    const int32_t id = turret["id"].get<int32_t>();
    const Json* hero = turn.FindHero(id);
    if (!hero) BadReport("炮台不存在");
    if (!squad.emplace(id, hero).second) BadReport("阵容错误");
    if (!turret.contains("dam") || !turret["dam"].is_number() ||
        turret["dam"].get<double>() > HeroDamage(turn.tables, *hero))
      BadReport("炮台数据不符");
  }
  return squad;
}

// The enemies of the record, by hit points: those of the stage's waves; outside the diamond
// battle every one of them, all fallen.
void CheckEnemies(const Json& info, const Waves& waves, bool dia) {
  if (!info.contains("hps") || !info["hps"].is_array() || info["hps"].size() % 2 != 0) BadReport("格式错误");
  const Json& hps = info["hps"];
  std::map<int64_t, int64_t> spawned;
  int64_t enemies = 0;
  for (size_t i = 0; i < hps.size(); i += 2) {
    if (!hps[i].is_number_integer()) BadReport("格式错误");
    const int64_t n = Count(hps[i + 1]);
    int64_t& known = spawned[hps[i].get<int64_t>()];
    known = Sum(known, n);
    enemies = Sum(enemies, n);
  }
  for (const auto& [hp, n] : spawned) {
    auto it = waves.byHp.find(hp);
    if (n > (it == waves.byHp.end() ? 0 : it->second)) BadReport("敌人与关卡不符");
  }
  const int64_t fallen = Count(info, "nums");
  if (!dia && (enemies != waves.enemies || fallen != waves.enemies)) BadReport("战斗未完成");
  if (fallen > enemies) BadReport("敌人与关卡不符");
}

// The squad's damage: each turret's within its reach in the game time, and in all no more than
// the enemies could take.
int64_t CheckDamage(const Tables& tables, const Json& record, const std::map<int32_t, const Json*>& squad,
                    const Waves& waves, double gameTime) {
  int64_t damage = 0;
  double biggestHit = 0;
  std::set<int32_t> credited;
  for (const Json& s : record["list"]) {
    if (!s.is_object() || !s.contains("id") || !s["id"].is_number_integer()) BadReport("格式错误");
    const int32_t id = s["id"].get<int32_t>();
    auto member = squad.find(id);
    if (member == squad.end() || !credited.insert(id).second) BadReport("阵容错误");
    const int64_t dams = Count(s, "dams");
    const Reach reach = ReachOf(tables, *member->second, gameTime, waves.enemies);
    if (static_cast<double>(dams) > reach.damage) BadReport("炮台伤害超出上限");
    biggestHit = std::max(biggestHit, reach.hit);
    damage = Sum(damage, dams);
  }
  const double enemiesTake = static_cast<double>(waves.hitPoints) + static_cast<double>(waves.enemies) * biggestHit;
  if (!waves.endless && static_cast<double>(damage) > enemiesTake) BadReport("伤害超出敌人血量");
  return damage;
}

// One report per battle: the same record again (in any order of its turrets' entries) within the
// time its battle takes at the top speed, a retry or a copy, is refused; no other battle can have
// ended so soon after it.
void AcceptOnce(GameCall& call, int32_t stage, Json record, double gameTime) {
  std::sort(record["list"].begin(), record["list"].end(),
            [](const Json& a, const Json& b) { return a["id"].get<int32_t>() < b["id"].get<int32_t>(); });
  const std::string digest = crypto::Sha256Hex(std::to_string(stage) + ":" + record.dump());
  Json& recent = ArrayMember(call.T().state(), "reports");
  Json kept = Json::array();
  for (Json& r : recent)
    if (r.is_object() && r.value("until", int64_t{0}) > call.now) kept.push_back(std::move(r));
  for (const Json& r : kept)
    if (r.value("digest", std::string()) == digest) BadReport("战报已提交");
  kept.push_back({{"digest", digest}, {"until", call.now + static_cast<int64_t>(gameTime / kTopSpeed * 1000)}});
  recent = std::move(kept);
}

// Decrypts the record and checks it against the stage `cfg`; answers the squad's damage.
int64_t Check(GameCall& call, const Json& cfg) {
  Turn& turn = call.T();
  const int32_t stage = IntOf(cfg, "number");
  const bool dia = stage == kDiaStage;
  const auto plain = crypto::AesDecrypt(call.body.Text("data", 64 * 1024), call.services.config.battleReportKey);
  if (!plain) BadReport("无法解密");
  const Json record = ReadJson(*plain);
  if (record.is_discarded() || !record.is_object()) BadReport("格式错误");
  for (const char* key : {"i1", "i2", "list"})
    if (!record.contains(key) || !record[key].is_array()) BadReport("格式错误");
  if (!record.contains("info") || !record["info"].is_object() || !record.contains("gameTime") ||
      !record["gameTime"].is_number() || record["gameTime"].get<double>() <= 0)
    BadReport("格式错误");
  const double gameTime = record["gameTime"].get<double>();
  const Waves waves = WavesOf(cfg);
  const auto squad = SquadOf(turn, record, dia);
  CheckEnemies(record["info"], waves, dia);
  // Every enemy has come before the last one fell, and the time limit has not passed.
  if ((!dia && gameTime + kRounding < waves.lastSpawn) || gameTime > waves.limit + kLastFrame + kRounding)
    BadReport("战斗时间不符");
  const int64_t damage = CheckDamage(turn.tables, record, squad, waves, gameTime);
  AcceptOnce(call, stage, record, gameTime);
  return damage;
}

const Json& Stage(const Turn& turn, int32_t number) {
  const Json* cfg = turn.tables.Find("SysNumber", "number", number);
  if (!cfg) Refuse(code::kFuBenNoExist, "关卡不存在");
  return *cfg;
}

// The gem battle line of a stage: 112xx 1, 113xx 2, 114xx 3, 115xx 4, else 0.
size_t GemLine(int32_t stage) {
  const int32_t series = stage / 100;
  return series >= 112 && series <= 115 && stage % 100 >= 1 && stage % 100 <= 5 ? static_cast<size_t>(series - 111) : 0;
}

// A gem stage of a line the day's gem table (SysGemBen for the role's weekday) opens.
void OpenToday(const Turn& turn, int32_t stage) {
  const Json* day = turn.tables.Find("SysGemBen", "week", turn.RoleInt("wee"));
  const std::vector<int32_t> open = day ? IntsOf(*day, "gemBenList") : std::vector<int32_t>();
  if (std::find(open.begin(), open.end(), stage) == open.end()) Refuse(code::kFuBenNoExist, "该副本今日未开放");
}

int32_t GemReached(Turn& turn, size_t line) {
  const Json& gemBen = turn.role()["gemBen"];
  return gemBen.is_array() && line < gemBen.size() && gemBen[line].is_number_integer() ? gemBen[line].get<int32_t>() : 0;
}

// One of the day's attempts of a gem or fragment battle, paid with the stage's rewards; a
// sweep also costs a sweep ticket.
void Settle(Turn& turn, const Json& cfg, const char* attempts, int32_t task, bool sweep) {
  if (turn.RoleInt(attempts) <= 0) Refuse(kNoTimes, "今日挑战次数已用完");
  turn.SetRole(attempts, turn.RoleInt(attempts) - 1);
  if (sweep) turn.Spend(turn.tables.sweep, 1);
  turn.Grant(IntsOf(cfg, "rewards"));
  turn.Progress(task);
}

}  // namespace

void AddFightRules(Routes& routes) {
  routes.Game("/Role/fightNumber", [](GameCall& call) {
    Turn& turn = call.T();
    const int32_t number = call.body.Int("number");
    if (number != turn.RoleInt("number") + 1) Refuse(code::kFuBenNoExist, "关卡未解锁");
    const Json& cfg = Stage(turn, number);
    Check(call, cfg);
    turn.Grant(IntsOf(cfg, "rewards"));
    turn.SetRole("number", number);
    turn.Progress(1);
  });
  routes.Game("/Role/fightGem", [](GameCall& call) {
    Turn& turn = call.T();
    const int32_t number = call.body.Int("number");
    const size_t line = GemLine(number);
    if (line == 0) Refuse(code::kFuBenNoExist, "关卡不存在");
    const Json& cfg = Stage(turn, number);
    OpenToday(turn, number);
    if (number > GemReached(turn, line)) Refuse(code::kFuBenNoExist, "关卡未解锁");
    Check(call, cfg);
    Settle(turn, cfg, "gemBenNum", 2, false);
    if (number == GemReached(turn, line)) {
      turn.role()["gemBen"][line] = number + 1;
      turn.Touch("gemBen");
    }
  });
  routes.Game("/Role/fightCard", [](GameCall& call) {
    Turn& turn = call.T();
    const int32_t number = call.body.Int("number");
    if (number < kCardFirst || number > kCardLast) Refuse(code::kFuBenNoExist, "关卡不存在");
    const Json& cfg = Stage(turn, number);
    if (number > turn.RoleInt("cardBen")) Refuse(code::kFuBenNoExist, "关卡未解锁");
    Check(call, cfg);
    Settle(turn, cfg, "cardBenNum", 3, false);
    if (number == turn.RoleInt("cardBen")) turn.SetRole("cardBen", number + 1);
  });
  routes.Game("/Role/quickFightGem", [](GameCall& call) {
    Turn& turn = call.T();
    const int32_t number = call.body.Int("number");
    const size_t line = GemLine(number);
    if (line == 0 || number >= GemReached(turn, line)) Refuse(code::kFuBenUnDone, "通关后才能扫荡");
    OpenToday(turn, number);
    Settle(turn, Stage(turn, number), "gemBenNum", 2, true);
  });
  routes.Game("/Role/quickFightCard", [](GameCall& call) {
    Turn& turn = call.T();
    const int32_t number = call.body.Int("number");
    if (number < kCardFirst || number > kCardLast || number >= turn.RoleInt("cardBen"))
      Refuse(code::kFuBenUnDone, "通关后才能扫荡");
    Settle(turn, Stage(turn, number), "cardBenNum", 3, true);
  });

  // The diamond battle: each attempt records its damage; the best stands until the reward is
  // taken, which ends the day's challenge.
  routes.Game("/Role/fightDia", [](GameCall& call) {
    Turn& turn = call.T();
    if (call.body.Int("number") != kDiaStage) Refuse(code::kFuBenNoExist, "关卡不存在");
    if (call.now < turn.RoleInt("lastDiaTime")) Refuse(kNoTimes, "今日挑战已结束");
    const int64_t reported = Check(call, Stage(turn, kDiaStage));
    if (turn.RoleInt("diaNum") <= 0) Refuse(kNoTimes, "今日挑战次数已用完");
    turn.SetRole("diaNum", turn.RoleInt("diaNum") - 1);
    const auto damage = static_cast<int32_t>(std::min<int64_t>(reported, std::numeric_limits<int32_t>::max()));
    if (damage > turn.RoleInt("diaDamage")) turn.SetRole("diaDamage", damage);
    Json& luck = turn.state()["luck"];
    if (damage > luck.value("bestDia", 0)) luck["bestDia"] = damage;
    turn.Progress(4);
  });
  routes.Game("/Role/getFightDia", [](GameCall& call) {
    Turn& turn = call.T();
    const int64_t damage = turn.RoleInt("diaDamage");
    if (damage <= 0 || call.now < turn.RoleInt("lastDiaTime")) Refuse(code::kNoResource, "暂无奖励可领取");
    const Json& cfg = Stage(turn, kDiaStage);
    turn.Grant(IntsOf(cfg, "rewards"), static_cast<int32_t>(std::min<int64_t>(10, 1 + damage / 100000)));
    turn.SetRole("diaDamage", 0);
    turn.SetRole("lastDiaTime", clock::NextMidnight(call.now));
  });
  routes.Game("/Role/resetFightDiaNum", [](GameCall& call) {
    Turn& turn = call.T();
    if (turn.RoleInt("diaResetNum") <= 0) Refuse(kNoTimes, "今日重置挑战次数已用完");
    SpendVoucher(turn);
    turn.SetRole("diaResetNum", turn.RoleInt("diaResetNum") - 1);
    turn.SetRole("diaNum", turn.tables.GlobalInt("diaBenNum"));
  });
}

}  // namespace server
