// Battle results: the report is decrypted with the battle-report key and checked against the
// player's turrets and the stage's waves before the stage table's rewards are paid. Also the
// diamond battle's attempts and reward, and sweeps.
#include <algorithm>
#include <limits>

#include "server/Clock.h"
#include "server/Crypto.h"
#include "server/Rules.h"

namespace server {

namespace {

constexpr int32_t kNoTimes = 5040;
constexpr int32_t kDiaStage = 10001;
constexpr int32_t kCardFirst = 11011, kCardLast = 11015;

[[noreturn]] void BadReport(const char* why) { Refuse(code::kBadRequest, std::string("战报校验失败: ") + why); }

struct Report {
  int64_t damage = 0;   // credited to the squad
  int64_t spawned = 0;  // enemies that appeared
};

// Decrypts and checks the record: its shape, turrets the player owns with no more damage per
// hit than they have, and (outside the diamond battle) every enemy of the stage's waves.
Report Check(GameCall& call, int32_t stage) {
  Turn& turn = call.T();
  const auto plain = crypto::AesDecrypt(call.body.Text("data", 64 * 1024), call.services.config.battleReportKey);
  if (!plain) BadReport("无法解密");
  const Json record = Json::parse(*plain, nullptr, false);
  if (record.is_discarded() || !record.is_object()) BadReport("格式错误");
  for (const char* key : {"i1", "i2", "list"})
    if (!record.contains(key) || !record[key].is_array()) BadReport("格式错误");
  if (!record.contains("info") || !record["info"].is_object() || !record.contains("gameTime") ||
      !record["gameTime"].is_number() || record["gameTime"].get<double>() <= 0)
    BadReport("格式错误");
  if (record["i1"].empty() || record["i1"].size() > 6) BadReport("阵容错误");
  for (const Json& info : record["i1"]) {
    if (!info.is_object() || !info.contains("id") || !info["id"].is_number_integer()) BadReport("格式错误");
    const Json* hero = turn.FindHero(info["id"].get<int32_t>());
    if (!hero) BadReport("炮台不存在");
    if (!info.contains("dam") || !info["dam"].is_number() || info["dam"].get<double>() > HeroDamage(turn.tables, *hero))
      BadReport("炮台数据不符");
  }
  Report report;
  for (const Json& s : record["list"]) {
    if (!s.is_object() || !s.contains("dams") || !s["dams"].is_number_integer()) BadReport("格式错误");
    report.damage += std::max<int64_t>(0, s["dams"].get<int64_t>());
  }
  const Json& hps = record["info"].value("hps", Json::array());
  if (!hps.is_array()) BadReport("格式错误");
  for (size_t i = 1; i < hps.size(); i += 2)
    if (hps[i].is_number_integer()) report.spawned += hps[i].get<int64_t>();
  if (stage != kDiaStage) {
    const Json* cfg = turn.tables.Find("SysNumber", "number", stage);
    int64_t waves = 0;
    if (cfg && cfg->contains("data") && (*cfg)["data"].is_array())
      for (const Json& wave : (*cfg)["data"]) waves += IntOf(wave, "num");
    if (report.spawned < waves) BadReport("战斗未完成");
  }
  return report;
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
    Check(call, number);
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
    if (number > GemReached(turn, line)) Refuse(code::kFuBenNoExist, "关卡未解锁");
    Check(call, number);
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
    Check(call, number);
    Settle(turn, cfg, "cardBenNum", 3, false);
    if (number == turn.RoleInt("cardBen")) turn.SetRole("cardBen", number + 1);
  });
  routes.Game("/Role/quickFightGem", [](GameCall& call) {
    Turn& turn = call.T();
    const int32_t number = call.body.Int("number");
    const size_t line = GemLine(number);
    if (line == 0 || number >= GemReached(turn, line)) Refuse(code::kFuBenUnDone, "通关后才能扫荡");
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
    const Report report = Check(call, kDiaStage);
    if (turn.RoleInt("diaNum") <= 0) Refuse(kNoTimes, "今日挑战次数已用完");
    turn.SetRole("diaNum", turn.RoleInt("diaNum") - 1);
    const auto damage = static_cast<int32_t>(std::min<int64_t>(report.damage, std::numeric_limits<int32_t>::max()));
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
