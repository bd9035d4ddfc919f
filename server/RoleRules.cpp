// Entering the game and the player record's own rules: name, daily reset, VIP, daily and weekly
// rewards, balloon, advert vouchers and compensation, idle squad and idle income.
#include <algorithm>
#include <cmath>

#include "server/Clock.h"
#include "server/Crypto.h"
#include "server/Rules.h"

namespace server {

namespace {

constexpr int32_t kNoTimes = 5040;  // a daily count is used up

int32_t Global(const Turn& turn, const char* key) { return turn.tables.GlobalInt(key); }

// A name's length in UTF-16 units, as the client's rename dialog counts it (a character beyond
// the basic plane is two); nothing for text that is not UTF-8 or holds control characters.
std::optional<size_t> NameLength(const std::string& text) {
  size_t n = 0;
  for (size_t i = 0; i < text.size(); ++n) {
    // The cast matters because plain char may be signed; a negative value would break the range
    // tests and the shifts below.
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the sequence length. For example 0xE5 >> 4 is 14, so three
    // bytes follow as one character. A stray continuation byte (0x80 to 0xBF) matches no case and
    // gives 0.
    const size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // The length check comes before the loop below, which may then read text[i + k] without
    // leaving the string.
    if (len == 0 || i + len > text.size() || c < 0x20 || c == 0x7f) return std::nullopt;
    for (size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return std::nullopt;
    // The loop header counts one unit per sequence; a four-byte one is a surrogate pair in UTF-16
    // and needs this second unit.
    if (len == 4) ++n;
    i += len;
  }
  return n;
}

// Works out the level from the VIP points held. It relies on SysVip rows standing in rising order
// of score: the first row that asks for more than the player has is the next level, so the answer
// is one below it. With rows of 100 points for level 1 and 300 for level 2, 100 points pass the
// first row, stop at the second and give 1. Points beyond the last row give that row's level.
int32_t VipLevel(const Turn& turn) {
  const int32_t exp = turn.Count(turn.tables.vipExp);
  const Json& list = turn.tables.List("SysVip");
  for (const Json& r : list)
    if (IntOf(r, "score") > exp) return IntOf(r, "level") - 1;
  return list.empty() ? 0 : IntOf(list.back(), "level");
}

// Replaces the idle squad. The list must have exactly kIdleSlots entries; 0 marks an empty slot
// and may repeat, while other ids must be owned and distinct. The checks are finished before the
// first field is written.
void ChangeSquad(Turn& turn, const std::vector<int32_t>& heroes) {
  if (heroes.size() != kIdleSlots) Refuse(code::kBadRequest, "阵容格式错误");
  std::vector<int32_t> seen;
  for (int32_t id : heroes) {
    if (id == 0) continue;
    if (!turn.FindHero(id)) Refuse(code::kHeroNotExist, "炮台不存在");
    if (std::find(seen.begin(), seen.end(), id) != seen.end()) Refuse(code::kHeroRepeat, "炮台重复上阵");
    seen.push_back(id);
  }
  // The gold earned so far is kept; income goes on from now at the new squad's rate.
  turn.SetRole("changeTimeGold", static_cast<int32_t>(IdleGoldWaiting(turn)));
  // The time and the squad are overwritten only after the waiting gold has been taken from the
  // turn, so the old squad's earnings are worked out on the old record.
  turn.SetRole("changeTime", turn.now);
  turn.SetRole("squad", heroes);
}

// Pays out idle gold and starts the count again from now. Clearing changeTime and changeTimeGold
// drops what ChangeSquad had banked, which would otherwise be paid a second time. The caller must
// read the waiting gold before calling this.
void CollectIdle(Turn& turn, int64_t gold) {
  turn.Add(turn.tables.gold, gold);
  turn.SetRole("lastGetSquadTime", turn.now);
  turn.SetRole("changeTime", 0);
  turn.SetRole("changeTimeGold", 0);
  turn.Progress(6);
}

}  // namespace

// The refusal is thrown, so a caller without a voucher goes no further and its reward is not
// granted.
void SpendVoucher(Turn& turn) {
  if (turn.Count(turn.tables.adFree) < 1) Refuse(code::kNoResource, "免广告券不足");
  turn.Add(turn.tables.adFree, -1);
}

// Here lastWeeTime holds the next reset time, not the last one. It is computed from now, so a
// player who was away for several days gets a single reset.
void DailyReset(Turn& turn) {
  if (turn.now < turn.RoleInt("lastWeeTime")) return;
  turn.SetRole("wee", clock::WeekDay(turn.now));
  turn.SetRole("lastWeeTime", clock::NextMidnight(turn.now));
  // The counters are set to the tables' values, not raised by them, so unused tries do not carry
  // over to the next day.
  turn.SetRole("makeUpNum", Global(turn, "makeUpNum"));
  turn.SetRole("quickNum", Global(turn, "quickNum"));
  turn.SetRole("adStoneNum", Global(turn, "adStoneNum"));
  turn.SetRole("balloonNum", Global(turn, "ballLimitNum"));
  turn.SetRole("diaNum", Global(turn, "diaBenNum"));
  turn.SetRole("diaResetNum", Global(turn, "diaBenResetNum"));
  turn.SetRole("gemBenNum", Global(turn, "gemBenNum"));
  turn.SetRole("cardBenNum", Global(turn, "cardBenNum"));
  turn.SetRole("tasks", Json::object());
  turn.SetRole("actives", Json::array());
  // Indexing a missing key yields null, which the object test below then skips.
  Json& luckys = turn.role()["luckys"];
  if (luckys.is_object()) {
    Json pools = Json::array();
    // The pools are edited in place through references, past SetRole, hence the Touch after the
    // loop. The array holds copies for the event sent to the client.
    for (auto& [id, pool] : luckys.items()) {
      pool["num"] = 0;
      pool["endtime"] = 0;
      pools.push_back(pool);
    }
    turn.Touch("luckys");
    if (!pools.empty()) turn.Emit(Change(event::kLuckyDraw, std::move(pools)));
  }
  // MailDay makes its own day check: if a gift has already restarted the counters today, they keep
  // their values. The mailbox is sent to the client either way.
  Json& mail = turn.state()["emails"];
  MailDay(mail, turn.now);
  turn.Emit(Change(event::kEmailData, mail));
}

// In the mailbox, lastWeeTime is the moment the counters were begun, unlike the role's field of
// the same name. Begun on Monday at 10:00, they stand until Tuesday 00:00 and restart on the first
// call from then on. A missing or non-integer time also restarts them.
void MailDay(Json& emails, int64_t now) {
  const Json& last = emails["lastWeeTime"];
  if (last.is_number_integer() && now < clock::NextMidnight(last.get<int64_t>())) return;
  emails["sendNum"] = 0;
  emails["receiveNum"] = 0;
  emails["lastWeeTime"] = now;
}

void AddRoleRules(Routes& routes) {
  // Enters the game with the user centre's one-time ticket; answers the access token and the
  // whole player state.
  routes.Game(
      "/role/init",
      [](GameCall& call) {
        const std::string ticket = call.body.Text("token", 128);
        const std::string openId = call.body.Text("openId", 128);
        Store& store = call.services.store;
        // Tickets and tokens are stored under their SHA-256, so the lookup has to hash the text
        // first.
        const std::string ticketHash = crypto::Sha256Hex(ticket);
        auto owner = store.TokenOwner(ticketHash, "ticket", call.now);
        // The ticket must belong to the open id sent with it; a valid ticket of another account is
        // refused like an expired one.
        if (!owner || !crypto::SameText(*owner, openId)) Refuse(code::kUnauthorized, "登录已失效，请重新登录");
        // Deleting the ticket makes it work once. If a later step throws, the call's rollback
        // brings it back and the client can try again.
        store.DeleteToken(ticketHash);
        auto id = store.PlayerOfOpenId(openId);
        // The first entry creates the player. The starter gift goes out as a mail and is not part
        // of the new state: 100 diamonds, 5000 gold and, if the gem table has rows, three of its
        // first gem.
        if (!id) {
          const Tables& tables = call.services.tables;
          id = store.AddPlayer(openId, NewPlayerState(tables, call.now));
          Json gift = Json::array({Json{{"sysId", tables.diamond}, {"num", 100}}, Json{{"sysId", tables.gold}, {"num", 5000}}});
          const Json& gems = tables.List("SysGem");
          if (!gems.empty()) gift.push_back({{"sysId", IntOf(gems.front(), "resSysId")}, {"num", 3}});
          store.AddMail(*id, NewMail(call.now, "欢迎来到塔防世界", "指挥官，欢迎加入！这是你的新手礼物。", std::move(gift)));
        }
        // The player must exist before Enter can load it, and the reset runs before Everything is
        // read so that the answer shows today's counters.
        Turn& turn = call.Enter(*id);
        DailyReset(turn);
        // The plain token leaves only in this answer; the store gets its hash.
        const std::string token = crypto::RandomHex(32);
        store.AddToken(crypto::Sha256Hex(token), "game", *id, call.now, call.services.config.tokenMs);
        Json data = Json::array();
        data.push_back(Change(event::kToken, token));
        for (Json& e : turn.Everything()) data.push_back(std::move(e));
        call.data = std::move(data);
      },
      false);
  // Entering by the open id alone would let anyone in: refused.
  routes.Game(
      "/role/initQuick", [](GameCall&) { Refuse(code::kUnauthorized, "请先登录"); }, false);
  // Granting any resource on request is not for players.
  routes.Game("/role/addResource", [](GameCall&) { Refuse(4002, "接口已停用"); });

  routes.Game("/Role/changeName", [](GameCall& call) {
    Turn& turn = call.T();
    const std::string name = call.body.Text("name", 64);
    auto length = NameLength(name);
    if (!length || *length < 2 || *length > 8) Refuse(code::kBadRequest, "名字长度在2~8个字符");
    // The first name is free; the cost applies once a name is set.
    if (!turn.role().value("playerName", std::string()).empty())
      turn.Spend(turn.tables.diamond, turn.tables.GlobalInt("modifyNameCostStone"));
    turn.SetRole("playerName", name);
  });
  routes.Game("/role/freshWee", [](GameCall& call) {
    if (call.now < call.T().RoleInt("lastWeeTime")) Refuse(code::kUnReadyFresh, "");
    DailyReset(call.T());
  });
  routes.Game("/role/freshVip", [](GameCall& call) {
    Turn& turn = call.T();
    // The daily reward pays by the stored vip field, which this call brings in line with the
    // points held.
    const int32_t level = VipLevel(turn);
    if (level != turn.RoleInt("vip")) turn.SetRole("vip", level);
  });
  routes.Game("/Role/getDailyReward", [](GameCall& call) {
    Turn& turn = call.T();
    // lastDailyTime holds the midnight after the last claim, so one claim a day passes. If the
    // level has no row, nothing is granted but the day still counts as claimed.
    if (call.now < turn.RoleInt("lastDailyTime")) Refuse(code::kVipGeted, "今日VIP奖励已领取");
    if (const Json* vip = turn.tables.Find("SysVip", "level", turn.RoleInt("vip"))) turn.Grant(IntsOf(*vip, "rewards"));
    turn.SetRole("lastDailyTime", clock::NextMidnight(call.now));
  });
  routes.Game("/Role/getWeek", [](GameCall& call) {
    Turn& turn = call.T();
    const bool ad = call.body.Bool("ad");
    // Despite its name, lastWeekTime also holds the next midnight: the claim is daily, and the
    // weekday only picks the row.
    if (call.now < turn.RoleInt("lastWeekTime")) Refuse(code::kTaskDone, "今日已签到");
    if (ad) SpendVoucher(turn);
    if (const Json* day = turn.tables.Find("SysWeek", "week", clock::WeekDay(call.now)))
      turn.Grant(IntsOf(*day, "rewards"), ad ? 2 : 1);
    turn.SetRole("lastWeekTime", clock::NextMidnight(call.now));
  });

  // The balloon: a kind drawn by the table's weights while the day's balloons last.
  routes.Game("/Role/getBalloon", [](GameCall& call) {
    Turn& turn = call.T();
    // A balloon still unclaimed or a wait still running ends the call quietly, so repeated calls
    // cannot redraw the kind.
    if (turn.RoleInt("ballonType") != 0 || call.now < turn.RoleInt("lastBalloonTime")) return;
    if (turn.RoleInt("balloonNum") <= 0) {
      // With none left, the wait is moved to the next daily reset, which refills balloonNum.
      turn.SetRole("lastBalloonTime", turn.RoleInt("lastWeeTime"));
      return;
    }
    const Json& list = turn.tables.List("SysBalloon");
    int64_t total = 0;
    for (const Json& b : list) total += std::max(0, IntOf(b, "pro"));
    if (total <= 0) return;
    // Weighted draw: pick walks down the list until it falls below zero. With weights 50, 30 and
    // 20 and a pick of 60, the first row leaves 10 and the second -20, so the second is taken.
    // Negative weights must count as 0 here as in the total, or the two loops would disagree.
    int64_t pick = crypto::RandomBelow(static_cast<uint32_t>(total));
    for (const Json& b : list) {
      pick -= std::max(0, IntOf(b, "pro"));
      if (pick < 0) {
        turn.SetRole("ballonType", IntOf(b, "sysId"));
        return;
      }
    }
  });
  routes.Game("/Role/getBalloonReward", [](GameCall& call) {
    Turn& turn = call.T();
    const bool ad = call.body.Bool("ad");
    const Json* balloon = turn.tables.Find("SysBalloon", "sysId", turn.RoleInt("ballonType"));
    if (!balloon) Refuse(code::kUnReadyFresh, "暂无气球奖励");
    if (turn.RoleInt("balloonNum") <= 0) Refuse(kNoTimes, "今日气球奖励已领完");
    if (ad) SpendVoucher(turn);
    turn.Grant(IntsOf(*balloon, "rewards"), ad ? std::max(1, IntOf(*balloon, "radio")) : 1);
    turn.SetRole("ballonType", 0);
    turn.SetRole("balloonNum", turn.RoleInt("balloonNum") - 1);
    // balloonTime is in minutes. It is widened before the multiplication because the milliseconds
    // could overflow 32 bits.
    turn.SetRole("lastBalloonTime", call.now + int64_t{turn.tables.GlobalInt("balloonTime")} * 60000);
  });

  // A watched advert earns one voucher; the reward call after it spends it.
  routes.Game("/role/getAdFree", [](GameCall& call) {
    Turn& turn = call.T();
    // A player who still holds a voucher gets no second one here, so watching adverts does not
    // build up a stock.
    if (turn.Count(turn.tables.adFree) < 1) {
      turn.Add(turn.tables.adFree, 1);
      turn.Progress(7);
    }
  });
  routes.Game("/Role/getAdStoneReward", [](GameCall& call) {
    Turn& turn = call.T();
    if (turn.RoleInt("adStoneNum") <= 0) Refuse(kNoTimes, "今日钻石广告已用完");
    SpendVoucher(turn);
    turn.Add(turn.tables.diamond, turn.tables.GlobalInt("adStoneRewardNum"));
    turn.SetRole("adStoneNum", turn.RoleInt("adStoneNum") - 1);
  });
  // Compensation for an advert whose voucher never came: a voucher, a few times a day.
  routes.Game("/role/makeUp", [](GameCall& call) {
    Turn& turn = call.T();
    if (turn.RoleInt("makeUpNum") <= 0) Refuse(code::kNoMakeUpNum, "今日补偿已用完");
    turn.Add(turn.tables.adFree, 1);
    turn.SetRole("makeUpNum", turn.RoleInt("makeUpNum") - 1);
  });

  routes.Game("/Role/changeSquad", [](GameCall& call) { ChangeSquad(call.T(), call.body.Ints("heroes", 16)); });
  routes.Game("/Role/getHandUp", [](GameCall& call) {
    Turn& turn = call.T();
    const bool ad = call.body.Bool("ad");
    // The fraction is dropped before any doubling: 12.7 waiting pays 12, or 24 with an advert.
    // Less than one whole gold is refused before a voucher is spent.
    const auto gold = static_cast<int64_t>(IdleGoldWaiting(turn));
    if (gold < 1) Refuse(kNoTimes, "暂无收益请稍后再试");
    if (ad) SpendVoucher(turn);
    CollectIdle(turn, ad ? gold * 2 : gold);
  });
  // Four hours of income at once, a few times a day, for an advert.
  routes.Game("/Role/getQuickHandUp", [](GameCall& call) {
    Turn& turn = call.T();
    if (turn.RoleInt("quickNum") <= 0) Refuse(kNoTimes, "快速挂机次数已用完");
    const double rate = IdleGoldPerMinute(turn);
    if (rate <= 0) Refuse(code::kHeroNotExist, "请先上阵炮台挂机");
    SpendVoucher(turn);
    // The rate is per minute, so quickEarnTime counts minutes: 2.5 a minute over 240 gives 600.
    // The idle times are left alone, so ordinary income goes on building up.
    turn.Add(turn.tables.gold, static_cast<int64_t>(rate * turn.tables.GlobalInt("quickEarnTime")));
    turn.SetRole("quickNum", turn.RoleInt("quickNum") - 1);
  });
}

}  // namespace server
