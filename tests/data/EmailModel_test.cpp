// The mailbox model: changes 701 to 706, the sorted list and the queries.
#include "data/EmailModel.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <nlohmann/json.hpp>

#include "core/EventCenter.h"
#include "core/GameModel.h"
#include "tests/support/fixture.h"

using Json = reflect::Json;

namespace {

// Fixture that drives the mailbox model through broadcast change events and then reads emailDict,
// GetList and the queries back. Initialising the models subscribes them to the events, so SetUp
// must run before a test calls Change. Payloads are merged by mail id, which is why many tests
// send a full mail first and then a partial one.
class EmailModelTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    GameModel::Init();
    // The pointer is fetched once per test. The registration test calls Init again and goes on
    // using it, so Init has to reset this object in place, not replace it.
    m = GameModel::Get<EmailModel>();
  }
  // A change entry's data as the pipeline broadcasts it.
  static void Change(GameEvent e, const char* data) { EventCenter::Broadcast(e, Json::parse(data)); }
  // Keeps the order GetList returns, so comparisons against it check sorting as well as
  // membership.
  std::vector<std::string> ListIds() const {
    std::vector<std::string> ids;
    for (const Email& mail : m->GetList()) ids.push_back(mail.id);
    return ids;
  }
  // Four mails: one of each state, sent at different times.
  static void Mailbox() {
    // "new" leaves out isRead and isGet and relies on both defaulting to false. The oldest mail,
    // "done", is the finished one, so sorting by time alone would put it first and fail the list
    // test.
    Change(GameEvent::emailListChange, R"({"emails": [
      {"id": "done", "timeSend": 100, "isRead": true, "isGet": true, "items": [{"sysId": 1, "num": 5}]},
      {"id": "new", "timeSend": 400, "items": [{"sysId": 2, "num": 1}]},
      {"id": "read", "timeSend": 300, "isRead": true, "items": [{"sysId": 3, "num": 2}]},
      {"id": "plain", "timeSend": 200, "isRead": true, "items": []}
    ]})");
  }

  EmailModel* m = nullptr;
};

using Ids = std::vector<std::string>;

TEST_F(EmailModelTest, ListEntryMergesMailsByField) {
  Change(GameEvent::emailListChange, R"({"emails": [
    {"id": "m1", "receiver": 7, "sender": 8, "senderName": "系统", "title": "t", "content": "c",
     "timeSend": 1767614400000, "timeExpiration": 1768219200000, "type": 2, "isRead": false, "isGet": false,
     "items": [{"sysId": 101, "num": 3}, {"sysId": 102, "num": 4}]},
    {"id": 42, "title": "numeric id"}
  ]})");
  ASSERT_EQ(m->emailDict.size(), 2u);
  const Email& mail = m->emailDict.at("m1");
  EXPECT_EQ(mail.receiver, 7);
  EXPECT_EQ(mail.senderName, "系统");
  // These times do not fit in 32 bits, so a narrower field would fail here.
  EXPECT_EQ(mail.timeSend, 1767614400000);
  EXPECT_EQ(mail.timeExpiration, 1768219200000);
  EXPECT_EQ(mail.type, EmailType::Union);
  ASSERT_EQ(mail.items.size(), 2u);
  EXPECT_EQ(mail.items[1].sysId, 102);
  EXPECT_EQ(mail.items[1].num, 4);
  // The id was sent as the number 42 but is stored under its text form, so later entries may use
  // the number and still find the same mail.
  EXPECT_EQ(m->emailDict.at("42").title, "numeric id");

  // A later list that omits m1 leaves it; a mail it repeats is merged, not replaced.
  Change(GameEvent::emailListChange, R"({"emails": [{"id": 42, "isRead": true}]})");
  EXPECT_EQ(m->emailDict.size(), 2u);
  EXPECT_TRUE(m->emailDict.at("42").isRead);
  EXPECT_EQ(m->emailDict.at("42").title, "numeric id");
}

TEST_F(EmailModelTest, MailsWithoutIdOrShapeAreSkipped) {
  Change(GameEvent::emailListChange, R"({"emails": [
    {"title": "no id"}, {"id": null, "title": "null id"}, {"id": "", "title": "empty id"}, 5, "text",
    {"id": "ok"}
  ]})");
  EXPECT_EQ(m->emailDict.size(), 1u);
  EXPECT_TRUE(m->emailDict.count("ok"));
  // The missing, null and empty ids must each be logged as lacking an id. The 5 and the "text" are
  // not objects, so the check is a lower bound.
  EXPECT_GE(log.Count("without an id"), 3u);

  // An add entry carries one mail object, so an array is refused even when the mail inside it is
  // valid.
  Change(GameEvent::emailAddChange, R"({"title": "no id"})");
  Change(GameEvent::emailAddChange, R"([{"id": "array"}])");
  for (const char* list : {R"([])", R"({"emails": 3})", R"({})", "null"}) Change(GameEvent::emailListChange, list);
  EXPECT_EQ(m->emailDict.size(), 1u);
}

TEST_F(EmailModelTest, SkippedMailsLogWhatAndWhyButNeverTheirContent) {
  const struct {
    GameEvent event;
    const char* data;
    const char* line;
  } cases[] = {
      {GameEvent::emailListChange, R"({"emails": [{"title": "secret-title"}]})",
       "EmailModel: mail without an id skipped (an object of 1 member)"},
      {GameEvent::emailAddChange, R"(["secret-title", 2])", "EmailModel: mail that is not an object skipped (an array of 2 elements)"},
      {GameEvent::emailListChange, R"({"mails": "secret-title"})",
       "EmailModel: mail list without \"emails\" skipped (an object of 1 member)"},
      {GameEvent::emailDeleteChange, R"("secret-title")",
       "EmailModel: deleted mail ids that are not a list skipped (a string of 12 bytes)"},
  };
  for (const auto& c : cases) {
    // Without clearing, a line logged by an earlier case could satisfy this one.
    log.Clear();
    Change(c.event, c.data);
    EXPECT_TRUE(log.Contains(c.line)) << c.data;
    EXPECT_FALSE(log.Contains("secret")) << c.data;
  }
}

TEST_F(EmailModelTest, AddCreatesOrMerges) {
  Change(GameEvent::emailAddChange, R"({"id": "a", "title": "first", "timeSend": 5})");
  Change(GameEvent::emailAddChange, R"({"id": "a", "isRead": true})");
  ASSERT_EQ(m->emailDict.size(), 1u);
  EXPECT_EQ(m->emailDict.at("a").title, "first");
  EXPECT_TRUE(m->emailDict.at("a").isRead);
}

TEST_F(EmailModelTest, ReadAndCollectMergeOnlyKnownMails) {
  Mailbox();
  // An unknown id, an entry without an id and a non-object must neither create a mail nor disturb
  // the four present. Unlike an add, these two events never insert.
  for (GameEvent e : {GameEvent::emailGetChange, GameEvent::emailReadChange}) {
    Change(e, R"([{"id": "ghost", "isGet": true, "isRead": true}, {"isGet": true}, 3])");
    EXPECT_EQ(m->emailDict.size(), 4u);
    EXPECT_FALSE(m->emailDict.count("ghost"));
  }
  Change(GameEvent::emailReadChange, R"([{"id": "new", "isRead": true}])");
  EXPECT_TRUE(m->emailDict.at("new").isRead);
  EXPECT_FALSE(m->emailDict.at("new").isGet);
  Change(GameEvent::emailGetChange, R"([{"id": "new", "isGet": true}, {"id": "read", "isGet": true}])");
  EXPECT_TRUE(m->emailDict.at("new").isGet);
  EXPECT_TRUE(m->emailDict.at("read").isGet);
  EXPECT_EQ(m->emailDict.at("new").items.size(), 1u) << "a partial merge keeps the attachments";

  Change(GameEvent::emailGetChange, R"({"id": "plain", "isGet": true})");
  EXPECT_FALSE(m->emailDict.at("plain").isGet) << "not a list";
}

TEST_F(EmailModelTest, DeleteRemovesKnownIds) {
  Mailbox();
  // Unknown and null entries are passed over without stopping the loop: "plain", which follows
  // them, is still removed.
  Change(GameEvent::emailDeleteChange, R"(["done", "ghost", null, "plain"])");
  EXPECT_EQ(ListIds(), (Ids{"read", "new"}));
  // An object is not a list of ids, so "new" stays and the count remains 2.
  Change(GameEvent::emailDeleteChange, R"({"id": "new"})");
  EXPECT_EQ(m->emailDict.size(), 2u);
}

TEST_F(EmailModelTest, DataEntryMergesTheCounters) {
  Change(GameEvent::emailDataChange, R"({"sendNum": 2, "receiveNum": 5, "lastWeeTime": 1767628800000})");
  Change(GameEvent::emailDataChange, R"({"sendNum": 3})");
  EXPECT_EQ(m->main().sendNum, 3);
  // The second entry omits receiveNum, so the earlier 5 must survive.
  EXPECT_EQ(m->main().receiveNum, 5);
  EXPECT_EQ(m->main().lastWeeTime, 1767628800000);
}

TEST_F(EmailModelTest, ListPutsUnfinishedMailsFirstOlderFirst) {
  Mailbox();
  EXPECT_EQ(ListIds(), (Ids{"plain", "read", "new", "done"}));
  Change(GameEvent::emailGetChange, R"([{"id": "read", "isGet": true}])");
  // Once collected, "read" moves behind the unfinished mails. The finished group is also ordered
  // by time: "done" at 100, then "read" at 300.
  EXPECT_EQ(ListIds(), (Ids{"plain", "new", "done", "read"}));
}

TEST_F(EmailModelTest, Queries) {
  EXPECT_EQ(m->GetPointNum(), 0);
  EXPECT_FALSE(m->HasUnGetEmail());
  EXPECT_FALSE(m->HasInvalidEmail());
  EXPECT_TRUE(m->AllCanGetEmailIds().empty());

  Mailbox();
  EXPECT_EQ(m->GetPointNum(), 3) << "read but not collected still counts";
  // "new" (400) comes before "read" (300), so this result does not follow GetList's order.
  EXPECT_EQ(m->AllCanGetEmailIds(), (Ids{"new", "read"})) << "no empty attachment list";
  EXPECT_EQ(m->AllCanDeleteEmailIds(), Ids{"done"});
  EXPECT_TRUE(m->HasUnGetEmail());
  EXPECT_TRUE(m->HasInvalidEmail());
  EXPECT_EQ(m->GetMaxNum(), 0);

  Change(GameEvent::emailGetChange, R"([{"id": "new", "isGet": true}, {"id": "read", "isGet": true},
                                        {"id": "plain", "isGet": true}])");
  // "new" was collected but never marked read, so it still counts. For the same reason it is
  // missing from the deletable ids below.
  EXPECT_EQ(m->GetPointNum(), 1);
  EXPECT_TRUE(m->AllCanGetEmailIds().empty());
  EXPECT_FALSE(m->HasUnGetEmail());
  EXPECT_EQ(m->AllCanDeleteEmailIds(), (Ids{"done", "plain", "read"}));
}

// Sending is allowed while sendNum is below the limit: 2 of 3 passes, 3 of 3 does not. A limit of
// 0 blocks sending altogether; it does not mean unlimited.
TEST_F(EmailModelTest, SendingStopsAtTheDailyLimit) {
  struct Case {
    const char* counters;
    int32_t limit;
    bool can;
  };
  for (const Case& c : {Case{R"({"sendNum": 0})", 3, true}, Case{R"({"sendNum": 2})", 3, true},
                        Case{R"({"sendNum": 3})", 3, false}, Case{R"({"sendNum": 4})", 3, false},
                        Case{R"({"sendNum": 0})", 0, false}}) {
    Change(GameEvent::emailDataChange, c.counters);
    EXPECT_EQ(m->IsCanSendEmail(c.limit), c.can) << c.counters << " limit " << c.limit;
  }
}

TEST_F(EmailModelTest, RegistrationEmptiesTheMailboxAndListensOnce) {
  Mailbox();
  Change(GameEvent::emailDataChange, R"({"sendNum": 2})");
  // This is the second Init, after the one in SetUp. If the old subscriptions were kept, the
  // counts below would double to 4 and 2.
  GameModel::Init();
  EXPECT_TRUE(m->emailDict.empty());
  EXPECT_EQ(m->main().sendNum, 0);
  // 701 to 705 are also heard by the badge model.
  for (int e = 701; e <= 706; ++e)
    EXPECT_EQ(EventCenter::ListenerCount(static_cast<GameEvent>(e)), e == 706 ? 1u : 2u) << e;
  // Shows that the model still receives events after being registered again.
  Change(GameEvent::emailAddChange, R"({"id": "a"})");
  EXPECT_EQ(m->emailDict.size(), 1u);
}

}  // namespace
