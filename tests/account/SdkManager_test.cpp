// The SDK message bridge: the persistent receiver object, routing of the Android layer's
// messages by event type, refusal of malformed messages, and the UI-lock clock.
#include "account/SdkManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/AdSdkManager.h"
#include "account/UserSdkManager.h"
#include "platform/java/java.h"
#include "tests/account/sdk_test_util.h"

namespace {

using sdktest::Lines;

class SdkManagerTest : public sdktest::SdkTest {};

}  // namespace

// Instance() has two ways to get its object: it makes one when the scene has none, and it adopts
// one that already has the right name. Both are checked here, with an engine reset between them.
TEST_F(SdkManagerTest, TheInstanceLivesOnOnePersistentObjectNamedSdkManager) {
  SdkManager* first = SdkManager::Instance();
  engine::SceneObject* object = engine::SceneObject::Find("SdkManager");
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetBehaviour<SdkManager>(), first);
  EXPECT_TRUE(object->persistent());
  engine::Engine::LoadScene();
  EXPECT_EQ(SdkManager::Instance(), first);
  EXPECT_EQ(&first->adSdk(), &SdkManager::Instance()->adSdk()) << "the bridges are made once";

  engine::Engine::Reset();
  EXPECT_FALSE(SdkManager::HasInstance());
  // The object is created bare, without the behaviour, so Instance() has to attach the manager to
  // it rather than make a second object with the same name.
  engine::SceneObject* placed = engine::SceneObject::Create("SdkManager");
  SdkManager* added = SdkManager::Instance();
  EXPECT_EQ(added, placed->GetBehaviour<SdkManager>()) << "an existing object gets the manager";
}

TEST_F(SdkManagerTest, MessagesAreRoutedByEventType) {
  ad();  // the advert manager exists
  AdEvent(13);  // VideoLoading
  EXPECT_TRUE(ad().mIsPlayVideoLoading);

  bool loggedIn = false;
  sdk().userSdk().Login(LoginType::QQLogin, [&](const LoginRet&) { loggedIn = true; }, 10);
  // The extend member is itself JSON text carried as a string inside the message, so the login
  // fields come out of a second parse.
  Event(1, 1, R"({"loginType":1,"name":"n","openId":"o","accessToken":"t"})");
  EXPECT_TRUE(loggedIn);
  EXPECT_TRUE(sdk().userSdk().logined());

  // Flag 14 sent with type 3 sets hasVideoLoaded, so here the type alone keeps the message from
  // the advert manager. The record is overwritten even though the type is unknown, which is why
  // eventType reads 2 afterwards.
  Event(2, 14);  // an unknown event type
  EXPECT_TRUE(ad().mIsPlayVideoLoading) << "a VideoLoaded of another type is not an advert event";
  EXPECT_EQ(sdk().mMessageInfo.eventType, 2);
}

TEST_F(SdkManagerTest, MessagesThatAreNotJsonObjectsAreLoggedAndLeaveTheRecordAsItWas) {
  ad();
  AdEvent(13);
  // The first and last texts do not parse at all, while the array and the number are valid JSON of
  // the wrong kind. Flag 13 from the AdEvent above must survive all four.
  for (const char* text : {"not json", "[3, 14]", "14", ""}) {
    // Without clearing, the line logged for an earlier text would satisfy the check for this one.
    log.Clear();
    java::Device::SendMessage("SdkManager", "OnEventMsg", text);
    Frames(1);
    EXPECT_TRUE(log.Contains("MessageInfo message that is not a JSON object is ignored")) << text;
    EXPECT_EQ(sdk().mMessageInfo.eventFlag, 13) << text;
    EXPECT_TRUE(ad().mIsPlayVideoLoading) << text << " reached the advert manager";
  }
  log.Clear();
  java::Device::SendMessage("SdkManager", "OnFailEventMsg", "{broken");
  Frames(1);
  EXPECT_TRUE(log.Contains("FailInfo message that is not a JSON object is ignored"));
  EXPECT_EQ(ad().errorAdTime, 0);
}

TEST_F(SdkManagerTest, MembersAMessageLacksKeepThePreviousMessagesValues) {
  ad();
  sdk().mMessageInfo.extend = "earlier";
  java::Device::SendMessage("SdkManager", "OnEventMsg", R"({"eventType":3,"eventFlag":13})");
  Frames(1);
  EXPECT_TRUE(ad().mIsPlayVideoLoading) << "a message without \"extend\" is still dispatched";
  EXPECT_EQ(sdk().mMessageInfo.extend, "earlier");
  java::Device::SendMessage("SdkManager", "OnEventMsg", R"({"eventFlag":14})");  // type kept: 3
  Frames(1);
  EXPECT_TRUE(ad().hasVideoLoaded);

  std::vector<int> codes;
  sdk().SetFailEventCallBack([&](const FailInfo& info) { codes.push_back(info.code); });
  Fail(3, 16, 5004);
  // Only the text is sent, so the callback runs a second time with the 5004 still held in
  // mFailInfo.
  java::Device::SendMessage("SdkManager", "OnFailEventMsg", R"({"message":"again"})");
  Frames(1);
  EXPECT_EQ(codes, (std::vector<int>{5004, 5004}));
  EXPECT_EQ(sdk().mFailInfo.message, "again");

  // A login-success message without one field logs in with the earlier login's value.
  UserSdkManager& user = sdk().userSdk();
  std::vector<std::string> logins;
  user.Login(LoginType::QQLogin, [&](const LoginRet& r) { logins.push_back(r.name + "/" + r.openId + "/" + r.accessToken); }, 10);
  Event(1, 1, R"({"loginType":1,"name":"Ann","openId":"o-1","accessToken":"t-1"})");
  Event(1, 2);  // LoginFail: nothing
  user.Logout(nullptr);
  Event(1, 11);
  user.Login(LoginType::QQLogin, [&](const LoginRet& r) { logins.push_back(r.name + "/" + r.openId + "/" + r.accessToken); }, 10);
  // The name is missing here. The result is "/o-2/t-2" and not "Ann/o-2/t-2" because the log-out
  // between the two logins emptied the stored name.
  Event(1, 1, R"({"loginType":1,"openId":"o-2","accessToken":"t-2"})");
  EXPECT_TRUE(user.logined());
  EXPECT_FALSE(sdk().mIsTimeout) << "the lock was lifted";
  EXPECT_EQ(logins, (std::vector<std::string>{"Ann/o-1/t-1", "/o-2/t-2"})) << "the log-out cleared the name";

  user.Logout(nullptr);
  Event(1, 11);
  user.Login(LoginType::QQLogin, [&](const LoginRet& r) { logins.push_back(r.name); }, 10);
  // A name alone is enough for the login to succeed. loginType reads 0 although both earlier login
  // messages sent 1, so that value does not outlive the log-out either.
  Event(1, 1, R"({"name":"Bo"})");
  EXPECT_TRUE(user.logined());
  EXPECT_EQ(user.loginRet()->name, "Bo");
  EXPECT_EQ(user.loginRet()->loginType, 0);
}

TEST_F(SdkManagerTest, FailMessagesGoToTheFailCallback) {
  std::vector<int> codes;
  // One callback receives failures of different event types, in order of arrival, while mFailInfo
  // holds just the latest.
  sdk().SetFailEventCallBack([&](const FailInfo& info) { codes.push_back(info.code); });
  Fail(3, 16, 5004);
  Fail(1, 2, 7);
  EXPECT_EQ(codes, (std::vector<int>{5004, 7}));
  EXPECT_EQ(sdk().mFailInfo.eventType, 1);
}

TEST_F(SdkManagerTest, TheLockTimesOutOnceAfterItsIntervalUnlessHidden) {
  Lines seen;
  // The cast drops the fraction, so "open 0" stands for a delay below one second.
  sdk().SetUILock([&](float delay) { seen.push_back("open " + std::to_string(static_cast<int>(delay))); },
                  [&] { seen.push_back("close"); });
  sdk().ShowUILock(1, [&] { seen.push_back("timeout"); });
  // Nine frames of 0.1 s make 0.9 s, just short of the 1 s interval. The next two reach 1.1 s, and
  // the lock closes before the time-out callback runs.
  Frames(9, 0.1f);
  EXPECT_EQ(seen, (Lines{"open 0"}));
  Frames(2, 0.1f);
  EXPECT_EQ(seen, (Lines{"open 0", "close", "timeout"}));
  EXPECT_FALSE(sdk().mIsTimeout);
  Frames(20, 0.1f);
  EXPECT_EQ(seen.size(), 3u) << "the time-out runs once";

  seen.clear();
  sdk().ShowUILock(1, [&] { seen.push_back("timeout"); });
  sdk().HideUILock();
  // These 2 s are twice the interval, so a time-out left pending by HideUILock would show up.
  Frames(20, 0.1f);
  EXPECT_EQ(seen, (Lines{"open 0", "close"}));

  seen.clear();
  sdk().ShowUILock(1, [&] { seen.push_back("timeout"); });
  Frames(8, 0.1f);
  // The reset starts a new count of 0.5 s at 0.8 s. Four frames later 1.2 s have passed since the
  // lock opened, beyond the first interval, yet only 0.4 s of the new one; two more frames make
  // 0.6 s and it fires.
  sdk().ResetTimeoutInterval(0.5f);
  Frames(4, 0.1f);
  EXPECT_EQ(seen, (Lines{"open 0"}));
  Frames(2, 0.1f);
  EXPECT_EQ(seen, (Lines{"open 0", "close", "timeout"}));
}
