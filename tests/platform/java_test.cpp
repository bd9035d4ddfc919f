// The Java bridge and its fake Android layer: recorded calls, scripted answers and fields,
// defaults for what nobody scripted, proxies called back from Java threads, and messages
// delivered to named scene objects on the main thread.
#include "platform/java/java.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "tests/support/fixture.h"

namespace {

using Lines = std::vector<std::string>;
using java::Device;

class JavaBridge : public testsupport::EngineTest {};

// Records the messages it receives and the thread they ran on.
struct Receiver : engine::Behaviour {
  // Static, so the test can read them without a pointer to the behaviour. They outlast a test, so
  // whoever uses them clears the list first.
  static inline std::vector<std::string> got;
  static inline std::thread::id thread;
  bool OnMessage(std::string_view method, const std::string& argument) override {
    // Returning false tells the sender that the message was not handled, which ends up as a line
    // in the log.
    if (method != "Hello") return false;
    got.push_back(argument);
    thread = std::this_thread::get_id();
    return true;
  }
};

// A proxy that counts its calls and answers with the first argument.
struct Echo : java::Proxy {
  Echo() : Proxy("com.example.Echo") {}
  java::Value Invoke(std::string_view method, const std::vector<java::Value>& args) override {
    ++calls;
    return method == "echo" && !args.empty() ? args[0] : java::Value{};
  }
  // Atomic because several threads call Invoke at once, and a plain int would lose counts.
  std::atomic<int> calls{0};
};

}  // namespace

TEST_F(JavaBridge, CallsAreRecordedInOrderWithTheirArguments) {
  java::Class sdk("com.example.Sdk");
  java::Object tools = sdk.GetStatic<java::Object>("tools");
  EXPECT_EQ(tools.handle(), "com.example.Sdk.tools") << "an unscripted object field names its object";

  sdk.CallStatic("init", "key \"1\"", 7, true);
  // One argument of each special kind: a string, null, an object and a proxy. The log writes the
  // object by its handle and the proxy by its interface name.
  tools.Call("show", std::string("a"), nullptr, tools, std::make_shared<Echo>());
  java::Object made = java::Class("com.example.Builder").New(3);
  EXPECT_EQ(made.handle(), "com.example.Builder#1");

  // Strings are logged in quotes with inner quotes escaped, so the text "7" and the number 7 stay
  // distinct.
  EXPECT_EQ(Device::Calls("com.example.Sdk"), (Lines{R"(init("key \"1\"", 7, true))"}));
  EXPECT_EQ(Device::Calls("com.example.Sdk.tools"),
            (Lines{R"(show("a", null, com.example.Sdk.tools, proxy com.example.Echo))"}));
  EXPECT_EQ(Device::Calls("com.example.Builder"), (Lines{"<init>(3)"}));
  auto all = Device::calls();
  // init, show and the constructor. Reading the static field above was not logged as a call.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_TRUE(all[0].isStatic);
  EXPECT_FALSE(all[1].isStatic);
  ASSERT_NE(Device::LastProxy("com.example.Echo"), nullptr) << "Java keeps the proxies it was given";
  EXPECT_EQ(Device::LastProxy("com.example.Other"), nullptr);
}

TEST_F(JavaBridge, TheCallLogKeepsTheNewestCalls) {
  java::Class sdk("com.example.Sdk");
  // Two calls more than the log holds, numbered from 0. Calls 0 and 1 drop out, which leaves
  // tick(2) at the front and kMaxCalls + 1 at the back.
  for (int i = 0; i < static_cast<int>(Device::kMaxCalls) + 2; ++i) sdk.CallStatic("tick", i);
  const auto all = Device::calls();
  ASSERT_EQ(all.size(), Device::kMaxCalls);
  EXPECT_EQ(all.front().Describe(), "tick(2)") << "the oldest calls go first";
  EXPECT_EQ(all.back().Describe(), "tick(" + std::to_string(Device::kMaxCalls + 1) + ")");
}

TEST_F(JavaBridge, UnscriptedAnswersAreDefaultsAndScriptedOnesAreReturned) {
  java::Class sdk("com.example.Sdk");
  EXPECT_EQ(sdk.CallStatic<std::string>("name"), "");
  EXPECT_FALSE(sdk.CallStatic<bool>("ready"));
  EXPECT_EQ(sdk.CallStatic<int32_t>("count"), 0);
  EXPECT_EQ(sdk.CallStatic<java::Object>("current").handle(), "com.example.Sdk.current()");
  EXPECT_EQ(sdk.GetStatic<std::string>("id"), "");

  Device::Answer("com.example.Sdk", "name", std::string("tvssa"));
  Device::Answer("com.example.Sdk", "ready", true);
  Device::Answer("com.example.Sdk", "count", std::string("not a number"));
  // An answer worked out from the arguments at each call, where Answer gives a fixed value: 21
  // comes back as 42.
  Device::Handle("com.example.Sdk", "twice", [](const java::Call& c) {
    return java::Value(2 * java::ArgAt<int32_t>(c.args, 0));
  });
  Device::SetField("com.example.Sdk", "id", std::string("dev-1"));
  Device::SetField("com.example.Sdk", "gone", java::Value{});
  EXPECT_EQ(sdk.CallStatic<std::string>("name"), "tvssa");
  EXPECT_TRUE(sdk.CallStatic<bool>("ready"));
  EXPECT_EQ(sdk.CallStatic<int32_t>("count"), 0) << "an answer of another type gives the default";
  EXPECT_EQ(sdk.CallStatic<int32_t>("twice", 21), 42);
  EXPECT_EQ(sdk.GetStatic<std::string>("id"), "dev-1");
  EXPECT_TRUE(sdk.GetStatic<java::Object>("gone").isNull()) << "a field scripted as null stays null";

  // Clears scripted answers, recorded calls and kept proxies together. The one call counted below
  // is the one made just after the reset.
  Device::Reset();
  EXPECT_EQ(sdk.CallStatic<std::string>("name"), "");
  EXPECT_EQ(Device::calls().size(), 1u);
  EXPECT_TRUE(Device::proxies().empty());
}

TEST_F(JavaBridge, ACallOnANullObjectIsLoggedAndNotSent) {
  // A default-made object is null. Calls and field reads on it give the default of the type asked
  // for.
  java::Object none;
  EXPECT_EQ(none.Call<std::string>("name"), "");
  EXPECT_EQ(none.Get<int32_t>("size"), 0);
  EXPECT_TRUE(Device::calls().empty());
  EXPECT_TRUE(log.Contains("name on a null object"));
}

TEST_F(JavaBridge, MessagesReachTheNamedObjectOnTheMainThreadInTheNextFrame) {
  Receiver::got.clear();
  engine::SceneObject::Create("Target")->AddBehaviour<Receiver>();
  // Three cases from another thread: a message that is handled, one for a name that no object has,
  // and one whose method the receiver refuses.
  std::thread java([] {
    Device::SendMessage("Target", "Hello", "from java");
    Device::SendMessage("Nobody", "Hello", "lost");
    Device::SendMessage("Target", "Unknown", "ignored");
  });
  // Joined before the check, so all three messages have been sent by then and an empty list means
  // they are waiting, not late.
  java.join();
  EXPECT_TRUE(Receiver::got.empty()) << "nothing runs on the Java thread";
  Frames(1);
  EXPECT_EQ(Receiver::got, (Lines{"from java"}));
  EXPECT_EQ(Receiver::thread, std::this_thread::get_id());
  EXPECT_TRUE(log.Contains("no scene object Nobody for the message Hello"));
  EXPECT_TRUE(log.Contains("Target does not handle the message Unknown"));
}

TEST_F(JavaBridge, JavaThreadsMayCallProxiesAndTheBridgeTogether) {
  auto echo = std::make_shared<Echo>();
  java::Class("com.example.Sdk").CallStatic("listen", echo);
  // The test takes the proxy back from the device, as Java code would hold it, and it must be the
  // very object passed to the call.
  java::ProxyPtr proxy = Device::LastProxy("com.example.Echo");
  ASSERT_EQ(proxy, echo);
  EXPECT_EQ(std::get<std::string>(proxy->Invoke("echo", {std::string("hi")})), "hi");

  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([proxy] {
      // Each thread uses the proxy and the call log in turn, so both are under load at the same
      // time.
      for (int i = 0; i < 100; ++i) {
        proxy->Invoke("tick", {});
        java::Class("com.example.Sdk").CallStatic("report", i);
      }
    });
  for (auto& t : threads) t.join();
  // One "echo" call and 4 times 100 "tick" calls make 401.
  EXPECT_EQ(echo->calls, 401);
  // The "listen" call and 400 reports. The count is exact only while kMaxCalls is at least 401,
  // since older calls drop out beyond it.
  EXPECT_EQ(Device::Calls("com.example.Sdk").size(), 401u);
}
