/*
 * Keeps the player's record, items, turrets and device-saved squads, and answers questions about
 * them for the rest of the game. Server changes arrive as events, are merged into main_, itemDict
 * and heroDict, and only then cause narrower announcements such as goldChange. Registration clears
 * the previous player's state, and OnLogined must follow once the player id is merged, because the
 * saved squads are stored under it. Item gains are found by comparing a snapshot taken before a
 * request with the counts after it. Rewards, achievements and idle income are worked out on demand
 * from the merged data and the config tables.
 */
#include "data/RoleModel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "core/AppHotfix.h"
#include "core/EventCenter.h"
#include "core/ReflectFields.h"
#include "core/StringExtension.h"
#include "core/TimeExtenstion.h"
#include "core/TimerManager.h"
#include "core/Utility.h"
#include "data/SysAchi.h"
#include "data/SysGem.h"
#include "data/SysGlobal.h"
#include "data/SysNotice.h"
#include "data/SysNumber.h"
#include "data/SysResource.h"
#include "data/SysTask.h"
#include "net/BaseController.h"
#include "net/Request.h"
#include "net/RoleController.h"
#include "platform/engine/application.h"
#include "platform/engine/json.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "screens/LuckyDrawResultView.h"
#include "view/SaveTip.h"
#include "view/TipWindow.h"
#include "view/UIManager.h"

TORVESSA_FIELDS(RoleModel, accessToken, itemDict, heroDict, heroLvCache, heroStarCache, showFightPage)

namespace {

using Json = reflect::Json;

struct GemKind {
  const char* name;
  const char* color;
};
// The order is the gem type order: index 0 is type 1 and index 6 is type 7. Moving a row changes
// the name and mark shown for existing gems.
constexpr std::array<GemKind, 7> kGemKinds{{
    {"减速宝石", "02E702"},
    {"冰冻宝石", "2C7AD6"},
    {"增伤宝石", "FE7E4F"},
    {"攻速宝石", "FEFE00"},
    {"范围宝石", "2FFAE5"},
    {"剧毒宝石", "FD3FEA"},
    {"暴击宝石", "F22425"},
}};

constexpr float kItemChangeStep = 0.3f;  // seconds of game time between two item announcements
constexpr int64_t kMinuteMs = 60000;
constexpr double kHalfDamage = 500000.0;  // squad damage per minute that earns half the squad's share
constexpr size_t kPromptLength = 200;     // UTF-16 code units of an outside message shown in a prompt

// Achievement kinds.
constexpr int32_t kAchiHeroLevel = 1;
constexpr int32_t kAchiHeroStar = 2;
constexpr int32_t kAchiNumber = 3;
constexpr int32_t kAchiDiaDamage = 4;
constexpr int32_t kAchiGold10 = 11;
constexpr int32_t kAchiDiamond10 = 12;
// CountMarks and MarkCount pair these marks with counters by position, so a cache must be filled
// and read with the same array. An achievement whose value is not one of the marks gets a count of
// 0.
constexpr std::array<int32_t, 3> kLevelMarks{10, 30, 50};
constexpr std::array<int32_t, 3> kStarMarks{3, 5, 7};

// Accepts a number only when it fills the whole text: "12" gives 12, while "12a", " 12", an empty
// text and a value outside 32 bits give none.
std::optional<int32_t> ParseInt(std::string_view text) {
  int32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The 32-bit whole number of a JSON value, if it is one.
std::optional<int32_t> WholeInt32(const Json& value) {
  // Unsigned values are tested first because is_number_integer is true for them too, and reading a
  // very large one as int64_t could turn it negative. 4294967295 gives none here, and so does 3.0,
  // which is stored as a floating-point number.
  if (value.is_number_unsigned()) {
    const auto n = value.get<uint64_t>();
    if (n <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return static_cast<int32_t>(n);
  } else if (value.is_number_integer()) {
    const auto n = value.get<int64_t>();
    if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max())
      return static_cast<int32_t>(n);
  }
  return std::nullopt;
}

// The id member of a change entry's element; none when it is not an object or lacks the member.
std::optional<int32_t> IdOf(const Json& element, const char* member) {
  if (!element.is_object()) return std::nullopt;
  auto it = element.find(member);
  if (it == element.end() || it->is_null()) return std::nullopt;
  // The conversion is left to reflect::ToInt32, unlike WholeInt32, which turns down anything but a
  // whole number in range.
  return reflect::ToInt32(*it);
}

// What was skipped and why, with the shape of the value but never its content.
void Skipped(const char* what, const Json& data) {
  engine::Log::Warning(std::string("RoleModel: ") + what + " skipped (" + engine::JsonShape(data) + ")");
}

bool Contains(const std::vector<int32_t>& list, int32_t id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

// The inlaid gems of a turret in hole order (locked, empty and unknown holes skipped).
std::vector<const SysGem*> InlaidGems(const Hero& hero) {
  std::vector<const SysGem*> out;
  for (int32_t hole : hero.gems) {
    if (hole == Hero::kHoleLocked || hole == Hero::kHoleEmpty) continue;
    // A gem id without a config row is left out, so the result may be shorter than the number of
    // filled holes and its index is not a hole number.
    if (const SysGem* gem = SysGemController::GetBySysId(hole)) out.push_back(gem);
  }
  return out;
}

// The count of owned turrets at or above a mark, from a cache of three counters.
int32_t MarkCount(const std::map<int32_t, std::array<int32_t, 3>>& cache, int32_t type,
                  const std::array<int32_t, 3>& marks, int32_t mark) {
  auto counters = cache.find(type);
  auto at = std::find(marks.begin(), marks.end(), mark);
  if (counters == cache.end() || at == marks.end()) return 0;
  return counters->second[static_cast<size_t>(at - marks.begin())];
}

// The counters are cumulative: a level 35 turret raises the counters for 10 and 30 but not the one
// for 50, so each counter already means "at least this mark".
void CountMarks(std::array<int32_t, 3>& counters, const std::array<int32_t, 3>& marks, int32_t value) {
  for (size_t i = 0; i < marks.size(); ++i)
    if (value >= marks[i]) ++counters[i];
}

std::string_view Shortened(std::string_view text) { return StringExtension::Utf16Prefix(text, kPromptLength); }

// The one-button notice window with a server message (the window shows it without markup).
void ShowPrompt(const std::string& message, const char* button, std::function<void()> action) {
  // The window can be missing, and then the action is never run. The log names only the button, so
  // the server's message stays out of it.
  TipWindow* window = TipWindow::ShowView();
  if (window == nullptr) {
    engine::Log::Error(std::string("RoleModel: the notice window cannot be shown; the prompt \"") + button +
                       "\" is lost");
    return;
  }
  window->SetDesc(std::string(Shortened(message)))->SetBtnTitle(button)->SetCompleteAction(std::move(action));
}

}  // namespace

// A value outside the enum falls through the switch and gives an empty name.
std::string_view SelectTypeName(SelectType type) {
  switch (type) {
    case SelectType::选择挂机英雄: return "选择挂机英雄";
    case SelectType::关卡: return "关卡";
    case SelectType::钻石本: return "钻石本";
    case SelectType::宝石本: return "宝石本";
    case SelectType::碎片本: return "碎片本";
  }
  return {};
}

// The coloured names and marks are built once here. Both arrays use the index of kGemKinds, so a
// lookup by gem type has to subtract 1.
RoleModel::RoleModel() {
  for (size_t i = 0; i < kGemKinds.size(); ++i) {
    gemArray[i] = StringExtension::Color(kGemKinds[i].name, kGemKinds[i].color);
    gemCharArray[i] = StringExtension::Color("◆", kGemKinds[i].color);
  }
}

RoleModel::~RoleModel() = default;

// ---- registration ----

const std::array<RoleModel::Listener, 7>& RoleModel::Listeners() {
  // Registration and removal both walk this one table, so a row added here is subscribed and
  // unsubscribed together. It holds only handlers that take a Json value; errorEvent has a
  // different signature and is handled separately.
  static const std::array<Listener, 7> kListeners{{
      {GameEvent::tokenChange, &RoleModel::OnTokenChange},
      {GameEvent::roleChange, &RoleModel::RoleChange},
      {GameEvent::itemsChange, &RoleModel::ItemsChange},
      {GameEvent::heroesChange, &RoleModel::HeroesChange},
      {GameEvent::heroChange, &RoleModel::OnHeroChange},
      {GameEvent::luckyDrawChange, &RoleModel::LuckyDrawChange},
      {GameEvent::achiDone, &RoleModel::AchiDone},
  }};
  return kListeners;
}

// Starts a session from nothing: state is emptied before the listeners are added, so the first
// change entries merge into default records and not into those of the previous player.
void RoleModel::RegisterListeners() {
  BaseModel::RegisterListeners();
  // Delayed item announcements still waiting belong to the previous player and would otherwise
  // fire during the new session.
  CancelItemChanges();
  logined_ = false;
  showFightPage = true;
  // An empty optional means "not loaded yet", which differs from a loaded squad of zeros.
  // SaveSquad refuses to write until LoadSquads has filled it.
  numberSquad_.reset();
  diaSquad_.reset();
  gemSquad_.reset();
  cardSquad_.reset();
  accessToken.clear();
  main_ = Role{};
  itemDict.clear();
  heroDict.clear();
  itemChange.reset();
  heroLvCache.clear();
  heroStarCache.clear();
  BaseController::SetAccessToken("");
  BaseController::NewSession();  // answers to calls of the previous player are dropped

  EventCenter::AddListener(GameEvent::errorEvent, EventCenter::Method(this, &RoleModel::OnErrorEvent));
  for (const auto& [event, handler] : Listeners()) EventCenter::AddListener(event, EventCenter::Method(this, handler));
  // The first callback takes the item snapshot and the second compares against it and announces
  // the differences, so they only work as a pair and in that order.
  Request::SetDefaultBroadcast([this] { ChangeItemPrev(); }, [this] { return AutoBroadcastItemsChange(); });
  // The model is looked up at each call instead of being captured, and the answer is false while
  // there is none.
  RoleController::OnHasAdFree([] {
    const RoleModel* role = GameModel::Get<RoleModel>();
    return role != nullptr && role->HasAdFree();
  });
}

void RoleModel::RemoveListeners() {
  BaseModel::RemoveListeners();
  // The delegate is built again from the same object and method as at registration, so a change to
  // one side has to be made on the other too.
  EventCenter::RemoveListener(GameEvent::errorEvent, EventCenter::Method(this, &RoleModel::OnErrorEvent));
  for (const auto& [event, handler] : Listeners())
    EventCenter::RemoveListener(event, EventCenter::Method(this, handler));
}

// Call this after the player record has been merged, since LoadSquads reads main_.playerId. The
// fresh snapshot makes the counts known at this point the baseline, so a comparison against it
// does not report them as gains.
void RoleModel::OnLogined() {
  logined_ = true;
  ChangeItemPrev();
  LoadSquads();
}

// ---- listeners ----

void RoleModel::OnErrorEvent(StatusCode code, const std::string& msg) {
  // Only these three codes open a prompt here; the other codes are left without any action in this
  // model.
  switch (code) {
    case StatusCode::Unauthorized:
    case StatusCode::Forbidden:
      ShowPrompt(msg, "重新登录", [] { AppHotfix::Logout(); });
      break;
    case StatusCode::Maintenance:
      ShowPrompt(msg, "退出游戏", [] { engine::Application::Quit(); });
      break;
    default:
      break;
  }
}

void RoleModel::OnTokenChange(const Json& data) {
  // The current token stays in use when the new value is not a text, and the warning does not
  // include the value.
  if (!data.is_string()) {
    engine::Log::Warning("RoleModel: an access token that is not a text is ignored");
    return;
  }
  accessToken = data.get<std::string>();
  BaseController::SetAccessToken(accessToken);
}

void RoleModel::RoleChange(const Json& data) {
  if (!data.is_object()) return Skipped("player record that is not an object", data);
  // The old level is kept because the merge overwrites it. vipLevelChange goes out only on a real
  // difference, whereas squadChange and weeTimeChange go out whenever their field is present, even
  // with an equal value.
  const int32_t vip = main_.vip;
  AutoOverried(&main_, data);
  if (main_.vip != vip) EventCenter::Broadcast(GameEvent::vipLevelChange);
  if (data.contains("squad")) EventCenter::Broadcast(GameEvent::squadChange);
  if (data.contains("lastWeeTime")) EventCenter::Broadcast(GameEvent::weeTimeChange);
}

void RoleModel::ItemsChange(const Json& data) {
  if (!data.is_array()) return Skipped("item counts that are not a list", data);
  const std::array<std::pair<int32_t, GameEvent>, 4> named{{
      {SysResourceController::GetGoldSysId(), GameEvent::goldChange},
      {SysResourceController::GetDiaSysId(), GameEvent::diaChange},
      {SysResourceController::GetAdFreeSysId(), GameEvent::adFreeChange},
      {SysResourceController::GetAdScoreSysId(), GameEvent::adScoreChange},
  }};
  for (const Json& element : data) {
    const auto sysId = IdOf(element, "sysId");
    if (!sysId) {
      Skipped("item without a sysId", element);
      continue;
    }
    // A new item starts at 0, so its first non-zero count is seen as a change. If gold arrives for
    // the first time with 100, before is 0 and goldChange is sent; a later entry that repeats 100
    // sends nothing.
    auto [it, created] = itemDict.try_emplace(*sysId, *sysId, 0);
    const int32_t before = it->second.num;
    // The merge must come before the broadcast, because listeners may read the new count from
    // itemDict.
    AutoOverried(&it->second, element);
    if (it->second.num == before) continue;
    for (const auto& [id, event] : named)
      if (id == *sysId) EventCenter::Broadcast(event);
  }
}

// Creates the turret on first sight and otherwise merges into the existing one. The result tells
// OnHeroChange whether the caches need rebuilding.
bool RoleModel::MergeHero(const Json& data) {
  const auto id = IdOf(data, "id");
  if (!id) {
    Skipped("turret without an id", data);
    return false;
  }
  AutoOverried(&heroDict[*id], data);
  return true;
}

void RoleModel::HeroesChange(const Json& data) {
  if (!data.is_array()) return Skipped("turrets that are not a list", data);
  for (const Json& hero : data) MergeHero(hero);
  // One rebuild after the whole list is enough and avoids counting every turret again for each
  // entry.
  RebuildHeroCaches();
}

void RoleModel::OnHeroChange(const Json& data) {
  if (MergeHero(data)) RebuildHeroCaches();
}

void RoleModel::LuckyDrawChange(const Json& data) {
  if (!data.is_array()) return Skipped("draw pools that are not a list", data);
  for (const Json& pool : data) {
    const auto sysId = IdOf(pool, "sysId");
    if (!sysId) {
      Skipped("draw pool without a sysId", pool);
      continue;
    }
    // The key is the decimal sysId, the same form GetLuckyDraw and GetDrawNum search for. An
    // unseen pool is created by the lookup.
    AutoOverried(&main_.luckys[std::to_string(*sysId)], pool);
  }
}

// Ids are appended to the claimed list without a check for duplicates; a repeated id does no harm
// to IsGetAchi, which only asks whether the id is present.
void RoleModel::AchiDone(const Json& data) {
  if (!data.is_array()) return Skipped("achievements that are not a list", data);
  for (const Json& id : data)
    if (!id.is_null()) main_.achis.push_back(reflect::ToInt32(id));
}

// The counters are rebuilt from zero because a merge has already overwritten the old level and
// star, so there is nothing left to subtract. They are grouped by turret type: two turrets of one
// type at levels 12 and 55 give the counters 2, 1, 1.
void RoleModel::RebuildHeroCaches() {
  heroLvCache.clear();
  heroStarCache.clear();
  for (const auto& [id, hero] : heroDict) {
    CountMarks(heroLvCache[hero.sysId], kLevelMarks, hero.level);
    CountMarks(heroStarCache[hero.sysId], kStarMarks, hero.star);
  }
}

// ---- item hooks ----

void RoleModel::ChangeItemPrev() {
  // Replaces any earlier snapshot, so differences collected since that one and not yet read are
  // lost.
  itemChange.emplace();
  for (const auto& [sysId, item] : itemDict) itemChange->emplace(sysId, Item(item.sysId, item.num));
}

// Turns the snapshot in place into a list of differences. With gold 100 and diamonds 50 before,
// and gold 130, diamonds 50 and a new item with 2 after, it leaves gold 30 and the new item 2. It
// may run only once per snapshot, as a second run would take the differences for old counts.
void RoleModel::ChangeItemNext() {
  if (!itemChange) return;
  for (const auto& [sysId, item] : itemDict) {
    auto it = itemChange->find(sysId);
    if (it == itemChange->end())
      itemChange->emplace(sysId, Item(item.sysId, item.num));
    else if (it->second.num == item.num)
      itemChange->erase(it);
    else
      it->second.num = item.num - it->second.num;
  }
}

std::vector<Item> RoleModel::GetItemChange() {
  std::vector<Item> list;
  if (itemChange) {
    list.reserve(itemChange->size());
    for (const auto& [sysId, item] : *itemChange) list.push_back(item);
  }
  // Dropping the snapshot ends the comparison: until ChangeItemPrev runs again, ChangeItemNext
  // does nothing and this method returns an empty list.
  itemChange.reset();
  return list;
}

std::vector<Item> RoleModel::AutoBroadcastItemsChange() {
  ChangeItemNext();
  std::vector<Item> list = GetItemChange();
  const int32_t adScore = SysResourceController::GetAdScoreSysId();
  auto vip = std::find_if(list.begin(), list.end(), [&](const Item& i) { return i.sysId == adScore; });
  // Moves the ad score entry to the front while the others keep their order: gold, diamonds, score
  // becomes score, gold, diamonds.
  if (vip != list.end()) std::rotate(list.begin(), vip, vip + 1);

  // Refs that have become empty are removed so the list does not grow with every request.
  std::erase_if(pendingItemChanges_, [](const TimerRef& t) { return !t; });
  for (size_t i = 0; i < list.size(); ++i) {
    // The timer callback needs its own copy, since the list is handed to the caller and may be
    // gone when the delay ends. Three items are announced after 0, 0.3 and 0.6 seconds.
    const Item item = list[i];
    pendingItemChanges_.push_back(TimerManager::Delay(static_cast<float>(i) * kItemChangeStep, [item] {
      EventCenter::Broadcast(GameEvent::itemChange, item.sysId, item.num);
    }));
  }
  return list;
}

// Both steps are needed: Kill stops the announcements that are still waiting, and clear forgets
// their refs.
void RoleModel::CancelItemChanges() {
  for (const TimerRef& t : pendingItemChanges_) TimerManager::Kill(t);
  pendingItemChanges_.clear();
}

// ---- local squads ----

std::string RoleModel::SquadKey(SelectType type, const std::string& playerId) {
  // The enum's numeric value is part of the stored key, for example "SelectType-1:42" for value 1
  // and player id 42. Renumbering SelectType would therefore detach players from their saved
  // squads.
  return "SelectType-" + std::to_string(static_cast<int32_t>(type)) + ":" + playerId;
}

std::optional<std::vector<int32_t>>* RoleModel::LocalSquad(SelectType type) {
  switch (type) {
    case SelectType::关卡: return &numberSquad_;
    case SelectType::钻石本: return &diaSquad_;
    case SelectType::宝石本: return &gemSquad_;
    case SelectType::碎片本: return &cardSquad_;
    // The idle squad has no local copy because it lives in main_.squad, so callers must expect a
    // null pointer for it.
    case SelectType::选择挂机英雄: break;
  }
  return nullptr;
}

void RoleModel::LoadSquads() {
  for (SelectType type : {SelectType::关卡, SelectType::钻石本, SelectType::宝石本, SelectType::碎片本}) {
    const size_t slots = type == SelectType::钻石本 ? kDiaSquadSlots : kSquadSlots;
    const std::string key = SquadKey(type, main_.playerId);
    const Json stored = engine::ParseJson<Json>(engine::Prefs::GetString(key, "[]"));
    std::vector<int32_t> squad;
    // A list of another length is rejected as a whole instead of being cut or padded.
    if (stored.is_array() && stored.size() == slots) {
      for (const Json& slot : stored) {
        const auto id = WholeInt32(slot);
        // Stopping at the first bad slot leaves the squad too short, so the size test below
        // discards the partly read list.
        if (!id) break;
        squad.push_back(*id);
      }
    }
    if (squad.size() != slots) {
      // A missing key is the normal case for a new player and stays silent; only a stored value
      // that cannot be used is logged.
      if (engine::Prefs::HasKey(key))
        engine::Log::Warning("RoleModel: the saved squad " + key + " is not a list of " + std::to_string(slots) +
                             " turret ids; an empty squad is used");
      squad.assign(slots, 0);
    }
    *LocalSquad(type) = std::move(squad);
  }
}

void RoleModel::SaveSquad(SelectType type) {
  const auto* squad = LocalSquad(type);
  // The optional is empty between registration and OnLogined. Stopping here keeps a squad that was
  // never loaded from replacing the stored one.
  if (squad == nullptr || !*squad) {
    engine::Log::Warning("RoleModel: a squad that is not loaded is not saved");
    return;
  }
  TipUnsaved(engine::Prefs::SetString(SquadKey(type, main_.playerId), Json(**squad).dump()), "阵容");
}

void RoleModel::SaveNumberSquad() { SaveSquad(SelectType::关卡); }
void RoleModel::SaveDiaSquad() { SaveSquad(SelectType::钻石本); }
void RoleModel::SaveGemSquad() { SaveSquad(SelectType::宝石本); }
void RoleModel::SaveCardSquad() { SaveSquad(SelectType::碎片本); }

// The pointer leads to the model's own list, so edits take effect at once. For a local squad they
// reach the device only when the matching save method is called.
std::vector<int32_t>* RoleModel::GetSquad(SelectType type) {
  if (type == SelectType::选择挂机英雄) return &main_.squad;
  auto* squad = LocalSquad(type);
  return squad != nullptr ? Loaded(*squad) : nullptr;
}

void RoleModel::DonwHero(SelectType type, int32_t id) {
  // The idle squad is refused because it is part of the server's player record and SaveSquad has
  // no key for it.
  std::vector<int32_t>* squad = type == SelectType::选择挂机英雄 ? nullptr : GetSquad(type);
  if (squad == nullptr) {
    engine::Log::Warning("RoleModel: DonwHero on a squad that is not a loaded local squad");
    return;
  }
  // The slot is set to 0 and not erased, which keeps the other turrets in their places and the
  // length that LoadSquads demands. Taking 7 out of 5, 7, 9 leaves 5, 0, 9.
  auto slot = std::find(squad->begin(), squad->end(), id);
  if (slot == squad->end()) {
    UIManager::PopTip(StringExtension::Red("该炮台未上阵"));
    return;
  }
  *slot = 0;
  SaveSquad(type);
}

// ---- queries ----

int32_t RoleModel::GetItemNum(int32_t sysId) const {
  auto it = itemDict.find(sysId);
  return it != itemDict.end() ? it->second.num : 0;
}

int32_t RoleModel::GetAdFree() const { return GetItemNum(SysResourceController::GetAdFreeSysId()); }

// A device without a stored choice counts as switched on.
bool RoleModel::GetFreeAdSetting() const { return engine::Prefs::GetInt(FreeAdKey(), 1) == 1; }

void RoleModel::SetFreeAdSetting(bool useFreeAd) { TipUnsaved(engine::Prefs::SetInt(FreeAdKey(), useFreeAd ? 1 : 0), "设置"); }

// The stored time acts as the moment from which the reward is available, not as the time of the
// last claim: a value ahead of now gives false, and 0 gives true. HasWeekReward works the same
// way.
bool RoleModel::HasDailyReward() const { return TimeExtenstion::GetNowTime(true) >= main_.lastDailyTime; }

bool RoleModel::HasWeekReward() const { return TimeExtenstion::GetNowTime(true) >= main_.lastWeekTime; }

bool RoleModel::HasDiaFight() const {
  // Zero damage means no fight is recorded, so the time does not matter; with damage recorded, the
  // fight opens again once lastDiaTime is reached.
  return main_.diaDamage == 0 || TimeExtenstion::GetNowTime(true) >= main_.lastDiaTime;
}

bool RoleModel::HasDiaFightReward() const {
  // Needs both a recorded fight and a lastDiaTime that is already past, so a player without damage
  // has nothing to collect.
  return main_.diaDamage > 0 && main_.lastDiaTime < TimeExtenstion::GetNowTime(true);
}

bool RoleModel::IsHandUp() const {
  return std::any_of(main_.squad.begin(), main_.squad.end(), [](int32_t id) { return id != 0; });
}

// Reading the flag also clears it: the first call after registration returns true and later ones
// return false until the flag is set again. Do not call it just to look.
bool RoleModel::IsShowFightPage() { return std::exchange(showFightPage, false); }

Hero* RoleModel::GetHero(int32_t id) {
  auto it = heroDict.find(id);
  return it != heroDict.end() ? &it->second : nullptr;
}

const Hero* RoleModel::GetHero(int32_t id) const {
  auto it = heroDict.find(id);
  return it != heroDict.end() ? &it->second : nullptr;
}

int32_t RoleModel::GetHeroNumBySysId(int32_t sysId) const {
  return static_cast<int32_t>(
      std::count_if(heroDict.begin(), heroDict.end(), [&](const auto& e) { return e.second.sysId == sysId; }));
}

// Type "0" selects every turret and any other text must be a turret type number; "abc" is logged
// and gives an empty list. The pointers lead into heroDict, so registration, which clears it,
// makes them invalid.
std::vector<Hero*> RoleModel::GetHeroes(const std::string& type) {
  std::optional<int32_t> sysId;
  if (type != "0") {
    sysId = ParseInt(type);
    if (!sysId) {
      engine::Log::Warning("RoleModel: GetHeroes of \"" + type + "\", which is not a turret type");
      return {};
    }
  }
  std::vector<Hero*> list;
  for (auto& [id, hero] : heroDict) {
    if (sysId && hero.sysId != *sysId) continue;
    // The damage is stored before sorting so the comparison reads one fixed value per turret
    // instead of calculating it again each time.
    hero.damageByMinute = hero.GetDamageByMinute();
    list.push_back(&hero);
  }
  // Strongest first by damage, then level, then star, then the lower type number. Full ties keep
  // the order of heroDict.
  std::stable_sort(list.begin(), list.end(), [](const Hero* a, const Hero* b) {
    if (a->damageByMinute != b->damageByMinute) return a->damageByMinute > b->damageByMinute;
    if (a->level != b->level) return a->level > b->level;
    if (a->star != b->star) return a->star > b->star;
    return a->sysId < b->sysId;
  });
  return list;
}

std::vector<int32_t> RoleModel::GetHeroIds(const std::string& type) {
  std::vector<int32_t> ids;
  for (const Hero* hero : GetHeroes(type)) ids.push_back(hero->id);
  return ids;
}

LuckyDraw* RoleModel::GetLuckyDraw(int32_t sysId) {
  auto it = main_.luckys.find(std::to_string(sysId));
  return it != main_.luckys.end() ? &it->second : nullptr;
}

int32_t RoleModel::GetDrawNum(int32_t drawId) const {
  auto it = main_.luckys.find(std::to_string(drawId));
  return it != main_.luckys.end() ? it->second.num : 0;
}

std::vector<LuckyDrawItem> RoleModel::LuckyDrawResult(const Json& datas) {
  std::vector<LuckyDrawItem> list;
  if (!datas.is_array()) {
    Skipped("draw results that are not a list", datas);
    return list;
  }
  for (const Json& data : datas) {
    LuckyDrawItem& item = list.emplace_back();
    // An element that is not an object still yields a default entry, so the result has as many
    // entries as the server's list.
    if (data.is_object()) reflect::FillObject(reflect::RefOf(&item), data);
  }
  return list;
}

void RoleModel::LuckyDrawResult(const Json& luckyDraw, const Json& datas, bool isShow) {
  std::vector<LuckyDrawItem> list = LuckyDrawResult(datas);
  // Only the first pool of the list is used. An empty list, a missing sysId or an unknown pool
  // leaves lucky null, and the results are shown all the same.
  const auto sysId = luckyDraw.is_array() && !luckyDraw.empty() ? IdOf(luckyDraw.front(), "sysId") : std::nullopt;
  const LuckyDraw* lucky = sysId ? GetLuckyDraw(*sysId) : nullptr;
  LuckyDrawResultView::ShowView(lucky, std::move(list), isShow);
}

std::vector<Item> RoleModel::GetGems(int32_t type) const {
  std::vector<Item> out;
  const auto* gems = SysGemController::GetListByType(type);
  if (gems == nullptr) return out;
  for (const SysGem* gem : *gems) {
    auto it = itemDict.find(gem->resSysId);
    // Owned gems come out in config order; a gem whose count has dropped to 0 stays in itemDict
    // but is skipped here.
    if (it != itemDict.end() && it->second.num != 0) out.push_back(it->second);
  }
  return out;
}

bool RoleModel::HasGem() const {
  const auto& gems = SysGemController::GetList();
  return std::any_of(gems.begin(), gems.end(), [&](const SysGem& gem) { return GetItemNum(gem.resSysId) != 0; });
}

bool RoleModel::HasSameGem(int32_t id, int32_t type) const {
  const Hero* hero = GetHero(id);
  // An unknown turret is reported as already having the gem type, so a true result does not prove
  // that the turret exists.
  if (hero == nullptr) return true;
  const auto gems = InlaidGems(*hero);
  return std::any_of(gems.begin(), gems.end(), [&](const SysGem* gem) { return gem->type == type; });
}

std::string RoleModel::GetGemName(int32_t type) const {
  // Types count from 1, so 1 reads index 0 and 7 reads index 6; 0 and 8 give an empty text.
  if (type < 1 || type > static_cast<int32_t>(gemArray.size())) return {};
  return gemArray[static_cast<size_t>(type - 1)];
}

std::string RoleModel::GetGemsDescChar(int32_t id) const {
  const Hero* hero = GetHero(id);
  if (hero == nullptr) return {};
  std::string marks;
  for (const SysGem* gem : InlaidGems(*hero))
    if (gem->type >= 1 && gem->type <= static_cast<int32_t>(gemCharArray.size()))
      marks += gemCharArray[static_cast<size_t>(gem->type - 1)];
  // The leading line break is added only when there are marks, so the result can be appended to a
  // description without leaving a blank line.
  return marks.empty() ? std::string() : "\n" + marks;
}

int32_t RoleModel::GetActiveMax() const {
  int32_t sum = 0;
  for (const SysTask& task : SysTaskController::GetList()) sum += task.num;
  return sum;
}

int32_t RoleModel::GetActiveValue() const {
  int32_t sum = 0;
  for (const auto& [key, info] : main_.tasks) {
    const auto sysId = ParseInt(key);
    const SysTask* task = sysId ? SysTaskController::GetBySysId(*sysId) : nullptr;
    // A task adds its full value or nothing: with 3 required, 2 done adds 0 and 3 done adds
    // task->num. Keys that are not numbers or have no config row are ignored.
    if (task != nullptr && info.done >= task->done) sum += task->num;
  }
  return sum;
}

bool RoleModel::IsDoneTask(int32_t taskId) const {
  auto it = main_.tasks.find(std::to_string(taskId));
  const SysTask* task = SysTaskController::GetBySysId(taskId);
  return it != main_.tasks.end() && task != nullptr && it->second.done >= task->done;
}

bool RoleModel::IsGetActive(int32_t taskId) const { return Contains(main_.actives, taskId); }

bool RoleModel::IsGetAchi(int32_t sysId) const { return Contains(main_.achis, sysId); }

// Returns the progress towards an achievement, capped at max. Unknown kinds and hero targets that
// cannot be read count as 0.
int32_t RoleModel::GetAchiDoneNum(int32_t type, int32_t max, const SysAchi& cfg) const {
  auto heroType = [&] {
    std::string target = cfg.target;
    // The prefix is 7 characters long, so "heroId_12" becomes "12" and is read as turret type 12.
    for (auto at = target.find("heroId_"); at != std::string::npos; at = target.find("heroId_", at))
      target.erase(at, 7);
    return ParseInt(target);
  };
  int32_t value = 0;
  switch (type) {
    case kAchiHeroLevel:
    case kAchiHeroStar: {
      const auto sysId = heroType();
      if (!sysId) break;
      value = type == kAchiHeroLevel ? MarkCount(heroLvCache, *sysId, kLevelMarks, cfg.value)
                                     : MarkCount(heroStarCache, *sysId, kStarMarks, cfg.value);
      break;
    }
    case kAchiNumber: value = main_.number; break;
    case kAchiDiaDamage: value = main_.diaDamage; break;
    case kAchiGold10: value = main_.s_gold10; break;
    case kAchiDiamond10: value = main_.s_diamond10; break;
    default: break;
  }
  return std::min(max, value);
}

bool RoleModel::HasDoneAchiByType(int32_t type) const {
  const auto* achis = SysAchiController::GetListByType(type);
  if (achis == nullptr) return false;
  return std::any_of(achis->begin(), achis->end(), [&](const SysAchi* a) {
    // The goal is also passed as the cap, so a goal of 5 with 8 reached gives 5 and still passes.
    // The type argument selects the config list, while doneType selects how progress is measured.
    return GetAchiDoneNum(a->doneType, a->done, *a) >= a->done && !IsGetAchi(a->sysId);
  });
}

bool RoleModel::HasNoticeReward() const {
  const auto& notices = SysNoticeController::GetList();
  return std::any_of(notices.begin(), notices.end(), [&](const SysNotice& n) {
    // Notices without rewards are skipped, as they would otherwise count as unclaimed forever.
    return !n.rewards.empty() && !Contains(main_.notices, n.sysId);
  });
}

// True means the reward has not been claimed yet, the reverse of IsGetActive and IsGetAchi, which
// are true for claimed ids.
bool RoleModel::IsGetNoticeReward(int32_t sysId) const { return !Contains(main_.notices, sysId); }

// ---- idle income ----

std::optional<int64_t> RoleModel::SquadDamageByMinute() const {
  // Stays empty when no slot holds an owned turret, which lets callers tell "nobody is working"
  // from a squad whose damage is 0.
  std::optional<int64_t> total;
  for (int32_t id : main_.squad) {
    const Hero* hero = id != 0 ? GetHero(id) : nullptr;
    if (hero != nullptr) total = total.value_or(0) + hero->GetDamageByMinute();
  }
  return total;
}

// Gold per minute for a given damage. The damage share approaches 60 but never reaches it: 500000
// gives 30 and 1500000 gives 45, before the stage bonus. Without a config row for the current
// stage only handUpBase is added.
double RoleModel::GetGoldValue(int64_t totalDamage) const {
  const SysNumber* stage = SysNumberController::GetByNumber(main_.number);
  const double bonus = stage != nullptr ? stage->handUpReward + handUpBase : handUpBase;
  const double t = static_cast<double>(totalDamage);
  return t / (t + kHalfDamage) * 60.0 + bonus;
}

double RoleModel::CalcHandUpMinuteReward() const {
  const auto total = SquadDamageByMinute();
  // Without a working turret the stage bonus is not earned either, so the rate is 0 and not the
  // bonus alone.
  if (!total) return 0;
  // Cuts to two decimals without rounding up, so 30.456 is shown as 30.45. CalcHandUp uses the
  // uncut rate.
  return std::trunc(GetGoldValue(*total) * 100) / 100.0;
}

// Adds the gold banked before the last squad change to the earnings of the present squad since
// then. With a ceiling of 600 minutes, a collection 700 minutes ago and a change 200 minutes after
// it, the result is changeTimeGold plus 400 minutes at the current rate.
double RoleModel::CalcHandUp() const {
  const int64_t now = TimeExtenstion::GetNowTime(true);
  const int64_t ceiling = int64_t{SysGlobalController::main().hangCeiling} * kMinuteMs;
  // The server's times may lie at the ends of the clock: sums and differences saturate.
  const int64_t end = std::min(Utility::SaturatingAdd(main_.lastGetSquadTime, ceiling), now);
  // The ceiling is counted from the last collection even when earning restarts at changeTime, so
  // changing the squad does not extend the paid time.
  const int64_t start = main_.changeTime != 0 ? main_.changeTime : main_.lastGetSquadTime;
  const int64_t idle = Utility::SaturatingSub(end, start);
  const double base = main_.changeTimeGold;
  // This also covers a start later than the end, where idle is negative; the banked gold is still
  // returned.
  if (idle < kMinuteMs) return base;
  const auto total = SquadDamageByMinute();
  if (!total) return base;
  // Whole minutes only: 90 seconds pay for 1 minute.
  const int64_t minutes = idle / kMinuteMs;
  return base + GetGoldValue(*total) * static_cast<double>(minutes);
}
