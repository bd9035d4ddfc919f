/*
 * Translates between event numbers and names by linear search through one constant table, the only
 * data the three functions share. GameEventName goes from event to text, GameEventFromName goes
 * back, and IsDeclaredGameEvent tests a raw number. None of them reads the enumeration itself, so
 * an enumerator without a row in the table counts as undeclared in all three.
 */
#include "core/GameEvent.h"

#include <array>
#include <string>
#include <unordered_map>
#include <utility>

namespace {

// The row count is written by hand, so a new enumerator needs both a row and a higher count. Too
// many rows fail to compile; too few leave trailing rows with event 0 and an empty name, and
// IsDeclaredGameEvent(0) would then answer true.
constexpr std::array<std::pair<GameEvent, std::string_view>, 64> kNames{{
    {GameEvent::errorEvent, "errorEvent"},
    {GameEvent::onEnterGame, "onEnterGame"},
    {GameEvent::onEnterGameAndOpenId, "onEnterGameAndOpenId"},
    {GameEvent::redPointChange, "redPointChange"},
    {GameEvent::messagesChange, "messagesChange"},
    {GameEvent::configsChange, "configsChange"},
    {GameEvent::configMd5Change, "configMd5Change"},
    {GameEvent::tokenChange, "tokenChange"},
    {GameEvent::appInfoChange, "appInfoChange"},
    {GameEvent::gameVersionUpdate, "gameVersionUpdate"},
    {GameEvent::assetVersionUpdate, "assetVersionUpdate"},
    {GameEvent::noticeListChange, "noticeListChange"},
    {GameEvent::noticeChange, "noticeChange"},
    {GameEvent::disableChange, "disableChange"},
    {GameEvent::adChange, "adChange"},
    {GameEvent::commentListChange, "commentListChange"},
    {GameEvent::commentChange, "commentChange"},
    {GameEvent::worldMsgListChange, "worldMsgListChange"},
    {GameEvent::worldMsgChange, "worldMsgChange"},
    {GameEvent::worldMsgNew, "worldMsgNew"},
    {GameEvent::newNotice, "newNotice"},
    {GameEvent::emailListChange, "emailListChange"},
    {GameEvent::emailAddChange, "emailAddChange"},
    {GameEvent::emailGetChange, "emailGetChange"},
    {GameEvent::emailReadChange, "emailReadChange"},
    {GameEvent::emailDeleteChange, "emailDeleteChange"},
    {GameEvent::emailDataChange, "emailDataChange"},
    {GameEvent::roleChange, "roleChange"},
    {GameEvent::itemsChange, "itemsChange"},
    {GameEvent::rankChange, "rankChange"},
    {GameEvent::myRankChange, "myRankChange"},
    {GameEvent::heroesChange, "heroesChange"},
    {GameEvent::heroChange, "heroChange"},
    {GameEvent::luckyDrawChange, "luckyDrawChange"},
    {GameEvent::luckyDrawResult, "luckyDrawResult"},
    {GameEvent::fubenChange, "fubenChange"},
    {GameEvent::fubenDone, "fubenDone"},
    {GameEvent::achiDone, "achiDone"},
    {GameEvent::arebaFind, "arebaFind"},
    {GameEvent::arenaMyInfo, "arenaMyInfo"},
    {GameEvent::arenaRecord, "arenaRecord"},
    {GameEvent::arenaNewRecord, "arenaNewRecord"},
    {GameEvent::arenaRankList, "arenaRankList"},
    {GameEvent::luckRankList, "luckRankList"},
    {GameEvent::bossChange, "bossChange"},
    {GameEvent::testChange, "testChange"},
    {GameEvent::unluckRankList, "unluckRankList"},
    {GameEvent::gemComResultChange, "gemComResultChange"},
    {GameEvent::vipLevelChange, "vipLevelChange"},
    {GameEvent::goldChange, "goldChange"},
    {GameEvent::diaChange, "diaChange"},
    {GameEvent::stoneChange, "stoneChange"},
    {GameEvent::breakChange, "breakChange"},
    {GameEvent::adFreeChange, "adFreeChange"},
    {GameEvent::adScoreChange, "adScoreChange"},
    {GameEvent::itemChange, "itemChange"},
    {GameEvent::cardRedChange, "cardRedChange"},
    {GameEvent::weeTimeChange, "weeTimeChange"},
    {GameEvent::sendChange, "sendChange"},
    {GameEvent::arenaSquadChange, "arenaSquadChange"},
    {GameEvent::squadChange, "squadChange"},
    {GameEvent::squad2Change, "squad2Change"},
    {GameEvent::findHero, "findHero"},
    {GameEvent::jjcRankRdChange, "jjcRankRdChange"},
}};

}  // namespace

// A name found in the table points at a string literal and stays valid for the whole run; 2009, a
// gap in the numbering, takes the fallback and gives "2009".
std::string_view GameEventName(GameEvent e) {
  for (auto& [ev, name] : kNames)
    if (ev == e) return name;
  // The returned view needs storage that outlives the call. Each thread has one buffer, so the
  // next undeclared value on the same thread overwrites the text; copy it to keep it.
  static thread_local std::string number;
  number = std::to_string(static_cast<int32_t>(e));
  return number;
}

// The comparison is case-sensitive, and number texts made by GameEventName do not convert back:
// "rolechange" and "2009" both give nothing.
std::optional<GameEvent> GameEventFromName(std::string_view name) {
  for (auto& [ev, n] : kNames)
    if (n == name) return ev;
  return std::nullopt;
}

// The numbers have gaps, so a range check would not do: 2008 and 2010 are declared, 2009 is not.
bool IsDeclaredGameEvent(int32_t number) {
  for (auto& [ev, n] : kNames)
    if (static_cast<int32_t>(ev) == number) return true;
  return false;
}
