/*
 * Keeps the listener table behind the header's templates: one entry per event, holding a signature
 * and the listeners in subscription order. Adding, removing and broadcasting each ask a Before
 * function for the entry first, and do nothing when it returns null.
 */
#include "core/EventCenter.h"

#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace eventdetail {
// The first serial is 1, since 0 belongs to keys made by Method and Function.
uint64_t NextSerial() {
  static uint64_t serial = 0;
  return ++serial;
}
}  // namespace eventdetail

namespace {
std::string Red(std::string_view text) { return "<color=#ff0000ff>" + std::string(text) + "</color>"; }
}  // namespace

// Allocated once and never deleted, so the table stays usable while static objects are destroyed
// at exit.
std::unordered_map<GameEvent, EventCenter::List>& EventCenter::eventDic() {
  static auto* dic = new std::unordered_map<GameEvent, List>();
  return *dic;
}

// The first listener fixes the event's signature: after one taking an int, one taking a string is
// refused until the entry is erased.
EventCenter::List* EventCenter::BeforeAddListener(GameEvent e, std::type_index signature) {
  auto& dic = eventDic();
  auto it = dic.find(e);
  if (it == dic.end()) return &dic.emplace(e, List{signature, {}}).first->second;
  if (it->second.signature != signature) {
    engine::Log::Error(Red(std::string(GameEventName(e)) + " 添加的监听类型错误"));
    return nullptr;
  }
  return &it->second;
}

EventCenter::List* EventCenter::BeforeRemoveListener(GameEvent e, std::type_index signature) {
  auto it = eventDic().find(e);
  if (it == eventDic().end() || it->second.signature != signature) return nullptr;
  return &it->second;
}

// HasListeners tests only for an entry, so an emptied one must go; this also frees the event for
// another signature.
void EventCenter::AfterRemoveListener(GameEvent e) {
  auto it = eventDic().find(e);
  if (it != eventDic().end() && it->second.items.empty()) eventDic().erase(it);
}

// The signature match is what makes the static_cast in BroadcastAs valid.
EventCenter::List* EventCenter::BeforeBroadcast(GameEvent e, std::type_index signature) {
  auto it = eventDic().find(e);
  if (it == eventDic().end()) return nullptr;
  if (it->second.signature != signature) {
    engine::Log::Error(Red(std::string(GameEventName(e)) + " 广播参数错误"));
    return nullptr;
  }
  return &it->second;
}

std::optional<GameEvent> EventCenter::ByName(std::string_view name) {
  auto e = GameEventFromName(name);
  if (!e) engine::Log::Error("不存在的事件名: " + std::string(name));
  return e;
}

void EventCenter::ListenerFailed(GameEvent e) {
  std::string where = "listener of " + std::string(GameEventName(e));
  engine::LogCaught(where.c_str());
}

bool EventCenter::HasListeners(GameEvent e) { return eventDic().count(e) > 0; }

size_t EventCenter::ListenerCount(GameEvent e) {
  auto it = eventDic().find(e);
  return it == eventDic().end() ? 0 : it->second.items.size();
}

void EventCenter::Reset() { eventDic().clear(); }
