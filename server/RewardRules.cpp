// Claims checked against the tables: achievements (progress as the client computes it),
// activity boxes (points of the day's finished tasks), notice rewards and gift codes.
#include <algorithm>
#include <cstdlib>

#include "server/Rules.h"

namespace server {

namespace {

// A missing list arrives as null and contains nothing, so a first claim passes.
bool Contains(const Json& list, int32_t id) {
  if (!list.is_array()) return false;
  return std::any_of(list.begin(), list.end(), [&](const Json& v) { return v.is_number_integer() && v.get<int32_t>() == id; });
}

// The progress of an achievement, capped at its goal.
int32_t AchiProgress(Turn& turn, const Json& cfg) {
  const int32_t value = IntOf(cfg, "value");
  // Counts the turrets of the type named in `target` whose field reaches `value`. With "heroId_3"
  // and 30, turrets of type 3 at levels 29, 30 and 45 give 2. A threshold outside `steps` gives 0.
  auto owned = [&](const char* field, std::initializer_list<int32_t> steps) {
    if (std::find(steps.begin(), steps.end(), value) == steps.end()) return 0;
    const std::string target = cfg.value("target", std::string());
    const std::string prefix = "heroId_";
    if (target.rfind(prefix, 0) != 0) return 0;
    const int32_t type = std::atoi(target.c_str() + prefix.size());
    int32_t n = 0;
    for (const Json& h : turn.state()["heroes"]) n += IntOf(h, "sysId") == type && IntOf(h, field) >= value ? 1 : 0;
    return n;
  };
  int64_t progress = 0;
  switch (IntOf(cfg, "doneType")) {
    case 1: progress = owned("level", {10, 30, 50}); break;
    case 2: progress = owned("star", {3, 5, 7}); break;
    case 3: progress = turn.RoleInt("number"); break;
    case 4: progress = turn.RoleInt("diaDamage"); break;
    case 11: progress = turn.RoleInt("s_gold10"); break;
    case 12: progress = turn.RoleInt("s_diamond10"); break;
    // An unknown kind keeps progress at 0, which falls short of a goal above 0.
    default: break;
  }
  // Takes the smaller number in 64 bits before narrowing: damage of 5000000000 against a goal of
  // 1000 gives 1000.
  return static_cast<int32_t>(std::min<int64_t>(IntOf(cfg, "done"), progress));
}

// Adds up `num` for tasks whose stored progress reaches the table's goal. With tasks worth 10 and
// 20, where only the first is finished, the result is 10. Walking the table means stored entries
// without a row there earn nothing.
int32_t ActivePoints(Turn& turn) {
  int32_t points = 0;
  const Json& tasks = turn.role()["tasks"];
  for (const Json& task : turn.tables.List("SysTask")) {
    auto it = tasks.is_object() ? tasks.find(std::to_string(IntOf(task, "sysId"))) : tasks.end();
    if (tasks.is_object() && it != tasks.end() && it->is_object() && IntOf(*it, "done") >= IntOf(task, "done"))
      points += IntOf(task, "num");
  }
  return points;
}

// Checks nothing itself: both callers first make sure that the notice has rewards and is
// unclaimed.
void ClaimNotice(Turn& turn, const Json& notice) {
  turn.Grant(IntsOf(notice, "rewards"));
  ArrayMember(turn.role(), "notices").push_back(IntOf(notice, "sysId"));
  turn.Touch("notices");
}

}  // namespace

// In these handlers the refusals come before anything is granted or recorded, so a refused claim
// gives nothing. Keep that order when adding a check, because Turn does not undo edits.
void AddRewardRules(Routes& routes) {
  routes.Game("/Role/getAchievement", [](GameCall& call) {
    Turn& turn = call.T();
    const int32_t sysId = call.body.Int("sysId");
    const Json* cfg = turn.tables.Find("SysAchi", "sysId", sysId);
    if (!cfg) Refuse(code::kAchiNoExist, "成就不存在");
    if (Contains(turn.role()["achis"], sysId)) Refuse(code::kAchiGeted, "奖励已领取");
    if (AchiProgress(turn, *cfg) < IntOf(*cfg, "done")) Refuse(code::kAchiNoDone, "成就未达成");
    turn.Grant(IntsOf(*cfg, "rewards"));
    // Not marked with Touch: the entry emitted below carries just the new id instead of the whole
    // list.
    ArrayMember(turn.role(), "achis").push_back(sysId);
    turn.Emit(Change(event::kAchiDone, Json::array({sysId})));  // the client appends it
  });
  routes.Game("/Role/getActive", [](GameCall& call) {
    Turn& turn = call.T();
    const int32_t sysId = call.body.Int("sysId");
    const Json* box = turn.tables.Find("SysActive", "sysId", sysId);
    if (!box) Refuse(code::kTaskNoExist, "活跃宝箱不存在");
    if (Contains(turn.role()["actives"], sysId)) Refuse(code::kTaskDone, "奖励已领取");
    // Points are compared and not spent, so 50 points open a box that needs 20 and another that
    // needs 50.
    if (ActivePoints(turn) < IntOf(*box, "done")) Refuse(code::kTaskNoCondition, "活跃的不足");
    turn.Grant(IntsOf(*box, "rewards"));
    ArrayMember(turn.role(), "actives").push_back(sysId);
    turn.Touch("actives");
  });
  routes.Game("/Role/getNoticeReward", [](GameCall& call) {
    Turn& turn = call.T();
    const int32_t sysId = call.body.Int("sysId");
    const Json* notice = turn.tables.Find("SysNotice", "sysId", sysId);
    if (!notice || IntsOf(*notice, "rewards").empty()) Refuse(code::kNoResource, "该公告没有奖励");
    if (Contains(turn.role()["notices"], sysId)) Refuse(code::kTaskDone, "奖励已领取");
    ClaimNotice(turn, *notice);
  });
  routes.Game("/Role/getNoticeRewards", [](GameCall& call) {
    Turn& turn = call.T();
    int32_t claimed = 0;
    for (const Json& notice : turn.tables.List("SysNotice")) {
      // The claimed list is read again for each notice, so an id repeated in the table is granted
      // once.
      if (IntsOf(notice, "rewards").empty() || Contains(turn.role()["notices"], IntOf(notice, "sysId"))) continue;
      ClaimNotice(turn, notice);
      ++claimed;
    }
    // Refuses only when the loop claimed nothing; one new reward is enough for success.
    if (claimed == 0) Refuse(code::kTaskDone, "暂无可领取的奖励");
  });
  routes.Game("/Role/getCode", [](GameCall& call) {
    Turn& turn = call.T();
    const std::string text = call.body.Text("code", 64);
    const auto& codes = call.services.config.giftCodes;
    auto it = codes.find(text);
    if (it == codes.end()) Refuse(code::kCodeNotExist, "礼包码不存在");
    // The claim must succeed before the grant below, so a player whose claim is turned down gets
    // no pack. Unknown codes are refused earlier and don't reach the store.
    if (!call.services.store.ClaimCode(text, call.playerId)) Refuse(code::kCodeGeted, "礼包码已领取");
    if (const Json* pack = turn.tables.Find("SysGMGift", "sysId", it->second)) turn.Grant(IntsOf(*pack, "rewards"));
  });
}

}  // namespace server
