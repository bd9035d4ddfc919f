// Mail: the mailbox in the store, reading, collecting attachments, deleting, and gift mail
// between players within the daily limits.
#include <algorithm>
#include <set>

#include "server/Rules.h"

namespace server {

namespace {

// Refusal code shared by the sender's and the receiver's daily limit.
constexpr int32_t kNoTimes = 5040;
// The LL suffix matters: the product, 2592000000, doesn't fit a 32-bit int.
constexpr int64_t kMailLifeMs = 30LL * 24 * 3600 * 1000;

// The id is kept beside the mail's JSON, not in it, so it is added to a copy, as text, for the
// client.
Json WithId(const StoredMail& m) {
  Json mail = m.mail;
  mail["id"] = std::to_string(m.id);
  return mail;
}

// The mail screen names every mail of the box at once, and a box can hold hundreds: the ids a
// body can carry are taken.
constexpr size_t kMaxMailIds = 16 * 1024;

// The player's mails named by the call's "emailIds" (others' and unknown ids are skipped).
std::vector<StoredMail> Named(GameCall& call) {
  // Walking the mailbox against a set yields each mail once, however often the call repeats its
  // id, so getEmails can't pay one mail twice in a call. Ids compare as text: "07" doesn't match
  // mail 7.
  const std::vector<std::string> list = call.body.Texts("emailIds", kMaxMailIds);
  const std::set<std::string> ids(list.begin(), list.end());
  std::vector<StoredMail> out;
  for (StoredMail& m : call.services.store.Mails(call.playerId))
    if (ids.count(std::to_string(m.id)) != 0) out.push_back(std::move(m));
  return out;
}

// The order of the tests matters: a const Json must not be indexed by a key it lacks.
bool HasItems(const Json& mail) { return mail.contains("items") && mail["items"].is_array() && !mail["items"].empty(); }

}  // namespace

// Builds a system mail, with sender and type 0; sendEmail overwrites those fields for a gift.
// `now` is in milliseconds, and an empty `items` array makes a mail with nothing to collect.
Json NewMail(int64_t now, const std::string& title, const std::string& content, Json items) {
  return {{"receiver", 0},       {"sender", 0},          {"senderName", "系统"},
          {"title", title},      {"content", content},   {"timeSend", now},
          {"timeExpiration", now + kMailLifeMs}, {"type", 0}, {"isRead", false},
          {"isGet", false},      {"items", std::move(items)}};
}

void AddMailRules(Routes& routes) {
  routes.Game("/email/getList", [](GameCall& call) {
    Store& store = call.services.store;
    Json mails = Json::array();
    for (const StoredMail& m : store.Mails(call.playerId)) {
      // Expired mails are removed when the list is fetched. A mail without an expiry reads as 0
      // and goes too; one expiring exactly now is still listed.
      if (m.mail.value("timeExpiration", int64_t{0}) < call.now) {
        store.DeleteMail(call.playerId, m.id);
        continue;
      }
      mails.push_back(WithId(m));
    }
    call.T().Emit(Change(event::kEmailList, {{"emails", std::move(mails)}}));
    call.T().Emit(Change(event::kEmailData, call.state["emails"]));
  });
  routes.Game("/email/readEmails", [](GameCall& call) {
    Json read = Json::array();
    // Mails already read are written and reported again, which changes nothing for them.
    for (StoredMail& m : Named(call)) {
      m.mail["isRead"] = true;
      call.services.store.UpdateMail(call.playerId, m.id, m.mail);
      read.push_back({{"id", std::to_string(m.id)}, {"isRead", true}});
    }
    call.T().Emit(Change(event::kEmailRead, std::move(read)));
  });
  routes.Game("/email/getEmails", [](GameCall& call) {
    Turn& turn = call.T();
    Json got = Json::array();
    for (StoredMail& m : Named(call)) {
      // The isGet flag, stored below, is what keeps a later call from paying the same attachments
      // again.
      if (!HasItems(m.mail) || m.mail.value("isGet", false)) continue;
      for (const Json& item : m.mail["items"]) turn.Add(IntOf(item, "sysId"), IntOf(item, "num"));
      // Setting isGet also lets deleteEmails remove the mail, which it skips while items are
      // uncollected.
      m.mail["isGet"] = true;
      m.mail["isRead"] = true;
      call.services.store.UpdateMail(call.playerId, m.id, m.mail);
      got.push_back({{"id", std::to_string(m.id)}, {"isGet", true}, {"isRead", true}});
    }
    // Refused only if no named mail paid out. With three named and one already collected, the
    // answer lists the other two.
    if (got.empty()) Refuse(code::kNoResource, "没有可领取的附件");
    turn.Emit(Change(event::kEmailGet, std::move(got)));
  });
  // Mails whose attachments were not collected stay.
  routes.Game("/email/deleteEmails", [](GameCall& call) {
    // Unlike collecting, deleting nothing is not refused: the event then carries an empty array.
    Json deleted = Json::array();
    for (const StoredMail& m : Named(call)) {
      if (HasItems(m.mail) && !m.mail.value("isGet", false)) continue;
      call.services.store.DeleteMail(call.playerId, m.id);
      deleted.push_back(std::to_string(m.id));
    }
    call.T().Emit(Change(event::kEmailDelete, std::move(deleted)));
  });
  // A gift of gems to another player, taken from the sender's bag.
  routes.Game("/email/sendEmail", [](GameCall& call) {
    Turn& turn = call.T();
    const std::string to = call.body.Text("playerId", 32);
    const Json& items = call.body.Raw("items");
    if (!items.is_array() || items.empty() || items.size() > 10) Refuse(code::kBadRequest, "参数类型错误 items");
    // The code below changes call.state and the loaded receiver as two separate records, so they
    // must not be the same player.
    if (to == call.playerId) Refuse(code::kBadRequest, "不能给自己发邮件");
    Store& store = call.services.store;
    auto receiver = store.LoadPlayer(to);
    if (!receiver) Refuse(code::kNotFound, "玩家不存在");
    Json& mine = call.state["emails"];
    // MailDay runs on each player's record before its counter is read, with the same call.now for
    // both.
    MailDay(mine, call.now);
    // Counts mails, not items: with a limit of 5, the sixth send is refused.
    if (mine.value("sendNum", 0) >= turn.tables.GlobalInt("emailSendNum")) Refuse(kNoTimes, "今日发送次数已用完");
    // `theirs` refers into *receiver, so the count raised below is part of what SavePlayer writes.
    Json& theirs = ObjectMember(*receiver, "emails");
    MailDay(theirs, call.now);
    if (theirs.value("receiveNum", 0) >= turn.tables.GlobalInt("emailRcNum")) Refuse(kNoTimes, "对方今日接收邮件已满");
    Json sent = Json::array();
    for (const Json& item : items) {
      // The range is checked as int64 before `num` is narrowed to int32 for Spend; a value below 1
      // would otherwise not be a cost.
      if (!item.is_object() || !item.contains("sysId") || !item["sysId"].is_number_integer() || !item.contains("num") ||
          !item["num"].is_number_integer() || item["num"].get<int64_t>() < 1 || item["num"].get<int64_t>() > 1000)
        Refuse(code::kBadRequest, "参数类型错误 items");
      const int32_t sysId = item["sysId"].get<int32_t>();
      // `sysId` here is the gem's resource id, the one the bag counts, so it is looked up by
      // resSysId.
      if (!turn.tables.Find("SysGem", "resSysId", sysId)) Refuse(code::kBadRequest, "只能赠送宝石");
      turn.Spend(sysId, item["num"].get<int32_t>());
      // Rebuilt from the two checked fields, so nothing else the client put in an item reaches the
      // stored mail.
      sent.push_back({{"sysId", sysId}, {"num", item["num"]}});
    }
    const std::string name = turn.role().value("playerName", std::string());
    // A nameless player "12" is shown as "PID12".
    const std::string shown = name.empty() ? "PID" + call.playerId : name;
    Json mail = NewMail(call.now, "来自" + shown + "的礼物", shown + "送给你的宝石", std::move(sent));
    mail["type"] = 1;
    // Player ids are text in the call but numbers in a mail, like the zeros NewMail puts there.
    mail["sender"] = std::atoi(call.playerId.c_str());
    mail["receiver"] = std::atoi(to.c_str());
    mail["senderName"] = shown;
    store.AddMail(to, mail);
    theirs["receiveNum"] = theirs.value("receiveNum", 0) + 1;
    // The receiver isn't the player of this call, so the record is saved here explicitly; the
    // sender's count is changed in call.state.
    store.SavePlayer(to, *receiver);
    mine["sendNum"] = mine.value("sendNum", 0) + 1;
    turn.Emit(Change(event::kEmailData, mine));
  });
}

}  // namespace server
