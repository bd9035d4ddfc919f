/*
 * Checks the event bus: listeners subscribe to a GameEvent with a typed callback, and Broadcast
 * calls them at once, in subscription order. Listeners write to a shared list of calls, so most
 * tests compare that list with the expected order. The harder cases change the subscriptions,
 * destroy subscribers or broadcast again while a broadcast is running. Others cover how callbacks
 * are matched for removal and what is logged when types or names do not fit.
 */
#include "core/EventCenter.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/fixture.h"

using Json = nlohmann::ordered_json;

namespace {

// Writes its name and arguments to a list it does not own. Two subscribers share one list, so the
// order between them can be checked too.
struct Subscriber {
  std::vector<std::string>* calls;
  std::string name;
  void OnRole(const Json& j) { calls->push_back(name + ":" + j.dump()); }
  void OnItem(int id, int delta) { calls->push_back(name + ":" + std::to_string(id) + "/" + std::to_string(delta)); }
  void OnNothing() { calls->push_back(name); }
};

class Bus : public testsupport::EngineTest {
 protected:
  std::vector<std::string> calls;
  // Both hold the address of this fixture's calls.
  Subscriber a{&calls, "a"}, b{&calls, "b"};
};

}  // namespace

TEST_F(Bus, CallsListenersInSubscriptionOrderWithTheirArguments) {
  EventCenter::AddListener(GameEvent::roleChange, EventCenter::Method(&a, &Subscriber::OnRole));
  EventCenter::AddListener(GameEvent::roleChange, EventCenter::Method(&b, &Subscriber::OnRole));
  EventCenter::AddListener(GameEvent::itemChange, EventCenter::Method(&a, &Subscriber::OnItem));
  EventCenter::Broadcast(GameEvent::roleChange, Json{{"level", 3}});
  EventCenter::Broadcast(GameEvent::itemChange, 5, -2);
  // The Json event reaches a before b, as subscribed, and the two ints arrive unchanged as 5/-2.
  EXPECT_EQ(calls, (std::vector<std::string>{R"(a:{"level":3})", R"(b:{"level":3})", "a:5/-2"}));
}

TEST_F(Bus, AWrongSignatureIsRefusedAndAMismatchedBroadcastCallsNobody) {
  EventCenter::AddListener(GameEvent::roleChange, EventCenter::Method(&a, &Subscriber::OnRole));
  // roleChange already has a listener taking Json, so one taking two ints is refused with a log
  // entry and the count stays at 1.
  EventCenter::AddListener(GameEvent::roleChange, EventCenter::Method(&b, &Subscriber::OnItem));
  EXPECT_TRUE(log.Contains("<color=#ff0000ff>roleChange 添加的监听类型错误</color>"));
  EXPECT_EQ(EventCenter::ListenerCount(GameEvent::roleChange), 1u);

  EventCenter::AddListener(GameEvent::itemChange, EventCenter::Method(&a, &Subscriber::OnItem));
  // The listener takes two ints, so broadcasting a Json object is logged and calls nobody.
  EventCenter::Broadcast(GameEvent::itemChange, Json::object());
  EXPECT_TRUE(log.Contains("<color=#ff0000ff>itemChange 广播参数错误</color>"));
  EXPECT_TRUE(calls.empty());
}

TEST_F(Bus, DuplicatesAreCalledTwiceAndRemovedOneAtATime) {
  auto cb = EventCenter::Method(&a, &Subscriber::OnNothing);
  EventCenter::AddListener(GameEvent::goldChange, cb);
  // Subscribing twice makes two entries. Each removal takes out one, so the calls go from 2 to 1
  // and then to none.
  EventCenter::AddListener(GameEvent::goldChange, cb);
  EventCenter::Broadcast(GameEvent::goldChange);
  EXPECT_EQ(calls.size(), 2u);
  // A callback built again from the same object and operation is the same callback.
  EventCenter::RemoveListener(GameEvent::goldChange, EventCenter::Method(&a, &Subscriber::OnNothing));
  calls.clear();
  EventCenter::Broadcast(GameEvent::goldChange);
  EXPECT_EQ(calls.size(), 1u);
  EventCenter::RemoveListener(GameEvent::goldChange, cb);
  EXPECT_FALSE(EventCenter::HasListeners(GameEvent::goldChange));
  // Cleared so that the last check covers only a broadcast without listeners and a removal that
  // finds nothing.
  log.Clear();
  EventCenter::Broadcast(GameEvent::goldChange);
  EventCenter::RemoveListener(GameEvent::goldChange, cb);  // never subscribed: silent
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(Bus, BroadcastUsesTheListAsItWasWhenItBegan) {
  EventCenter::Callback<> late = [&] { calls.push_back("late"); };
  EventCenter::Callback<> added = [&] { calls.push_back("added"); };
  // Changes the list in the middle of a broadcast. It captures late and added by reference, so
  // both are declared before it.
  EventCenter::Callback<> first = [&] {
    calls.push_back("first");
    EventCenter::RemoveListener(GameEvent::diaChange, late);
    EventCenter::AddListener(GameEvent::diaChange, added);
  };
  EventCenter::AddListener(GameEvent::diaChange, first);
  EventCenter::AddListener(GameEvent::diaChange, late);
  EventCenter::Broadcast(GameEvent::diaChange);
  // late was removed before its turn but is still called, and added has to wait for the next
  // broadcast.
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "late"}));
  calls.clear();
  EventCenter::RemoveListener(GameEvent::diaChange, first);
  EventCenter::Broadcast(GameEvent::diaChange);
  // With first and late both unsubscribed, only the callback added during the earlier broadcast is
  // left.
  EXPECT_EQ(calls, (std::vector<std::string>{"added"}));
}

TEST_F(Bus, ABroadcastSkipsSubscribersDestroyedMeanwhile) {
  // Subscribers owned by shared_ptrs, as views are. Their owners let go without freeing the
  // objects (a no-op deleter), so that a call to a subscriber that went away is seen.
  struct Owned : std::enable_shared_from_this<Owned> {
    Owned(std::vector<std::string>* c, std::string n) : calls(c), name(std::move(n)) {}
    void OnNothing() { calls->push_back(name); }
    std::vector<std::string>* calls;
    std::string name;
  };
  Owned first(&calls, "first"), doomed(&calls, "doomed"), removed(&calls, "removed"), leaked(&calls, "leaked");
  // Making the shared_ptr also sets the object's weak_from_this, which expires once the owner is
  // reset even though the object itself stays readable. The owners are therefore created before
  // anything subscribes.
  auto own = [](Owned& o) { return std::shared_ptr<Owned>(&o, [](Owned*) {}); };
  std::shared_ptr<Owned> owners[] = {own(first), own(doomed), own(removed), own(leaked)};
  EventCenter::Callback<> destroyer = [&] {
    calls.push_back("destroyer");
    // A view going away unsubscribes, then dies; another only unsubscribes.
    EventCenter::RemoveListener(GameEvent::goldChange, EventCenter::Method(&doomed, &Owned::OnNothing));
    // Entry 1 owns doomed. The running broadcast still has it in its list and must notice that its
    // owner is gone.
    owners[1].reset();
    EventCenter::RemoveListener(GameEvent::goldChange, EventCenter::Method(&removed, &Owned::OnNothing));
  };
  EventCenter::AddListener(GameEvent::goldChange, EventCenter::Method(&first, &Owned::OnNothing));
  EventCenter::AddListener(GameEvent::goldChange, destroyer);
  EventCenter::AddListener(GameEvent::goldChange, EventCenter::Method(&doomed, &Owned::OnNothing));
  EventCenter::AddListener(GameEvent::goldChange, EventCenter::Method(&removed, &Owned::OnNothing));
  EventCenter::AddListener(GameEvent::goldChange, EventCenter::Method(&leaked, &Owned::OnNothing));
  EventCenter::Broadcast(GameEvent::goldChange);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "destroyer", "removed", "leaked"}))
      << "one only unsubscribed is still called in this broadcast";

  // One that went away without unsubscribing is skipped by every later broadcast.
  calls.clear();
  // Entry 3 owns leaked, which is still subscribed at this point.
  owners[3].reset();
  EventCenter::RemoveListener(GameEvent::goldChange, destroyer);
  EventCenter::Broadcast(GameEvent::goldChange);
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
  // Skipping does not unsubscribe: of the five entries, doomed, removed and destroyer were taken
  // out, which leaves first and the expired leaked.
  EXPECT_EQ(EventCenter::ListenerCount(GameEvent::goldChange), 2u);
}

TEST_F(Bus, NestedBroadcastRunsCompletelyFirst) {
  EventCenter::Callback<> outer1 = [&] {
    calls.push_back("outer1");
    // The inner broadcast runs inside this call and is not queued, so inner comes before outer2.
    EventCenter::Broadcast(GameEvent::vipLevelChange);
  };
  EventCenter::Callback<> outer2 = [&] { calls.push_back("outer2"); };
  EventCenter::Callback<> inner = [&] { calls.push_back("inner"); };
  EventCenter::AddListener(GameEvent::goldChange, outer1);
  EventCenter::AddListener(GameEvent::goldChange, outer2);
  EventCenter::AddListener(GameEvent::vipLevelChange, inner);
  EventCenter::Broadcast(GameEvent::goldChange);
  EXPECT_EQ(calls, (std::vector<std::string>{"outer1", "inner", "outer2"}));
}

TEST_F(Bus, AFailingListenerIsLoggedAndTheOthersStillRun) {
  EventCenter::Callback<std::string> bad = [](const std::string&) { throw std::runtime_error("listener broke"); };
  EventCenter::Callback<std::string> good = [&](const std::string& s) { calls.push_back(s); };
  // The failing listener is subscribed first, so the good one runs only if the exception is caught
  // for each listener separately.
  EventCenter::AddListener(GameEvent::redPointChange, bad);
  EventCenter::AddListener(GameEvent::redPointChange, good);
  // The literal is not a std::string, yet it reaches listeners that take one, so the argument is
  // converted before the types are compared.
  EventCenter::Broadcast(GameEvent::redPointChange, "mail");
  EXPECT_TRUE(log.Contains("listener broke"));
  EXPECT_EQ(calls, (std::vector<std::string>{"mail"}));
}

TEST_F(Bus, ByNameFormsUseTheExactEnumerationName) {
  EventCenter::Callback<int, int> cb = [&](int x, int y) { calls.push_back(std::to_string(x + y)); };
  EXPECT_TRUE(EventCenter::AddListener("itemChange", cb));
  EXPECT_TRUE(EventCenter::Broadcast("itemChange", 1, 2));
  // Names are case-sensitive: this one returns false, logs the unknown name and calls nobody.
  EXPECT_FALSE(EventCenter::Broadcast("ItemChange", 1, 2));
  EXPECT_EQ(calls, (std::vector<std::string>{"3"}));
  EXPECT_TRUE(log.Contains("ItemChange"));
}

TEST_F(Bus, KeyedAndFunctionCallbacksCompareByIdentity) {
  static int hits = 0;
  // The counter is static so that the plain function Hit can reach it. It is set back here because
  // its value would outlast a repeated run in the same process.
  hits = 0;
  struct F {
    static void Hit() { ++hits; }
  };
  EventCenter::AddListener(GameEvent::squadChange, EventCenter::Function(&F::Hit));
  // A keyed callback is identified by the object and the number, not by its function.
  EventCenter::AddListener(GameEvent::squadChange, EventCenter::Keyed<>(this, 1, [] { ++hits; }));
  EventCenter::Broadcast(GameEvent::squadChange);
  EXPECT_EQ(hits, 2);
  // The empty lambda differs from the subscribed one, but the same object and number are enough to
  // match. A function callback is matched by the function it was built from.
  EventCenter::RemoveListener(GameEvent::squadChange, EventCenter::Keyed<>(this, 1, [] {}));
  EventCenter::RemoveListener(GameEvent::squadChange, EventCenter::Function(&F::Hit));
  EXPECT_FALSE(EventCenter::HasListeners(GameEvent::squadChange));
}
