#pragma once
// Event numbers of the bus; the same numbers as the server's "change" entries.
#include <cstdint>
#include <optional>
#include <string_view>

enum class GameEvent : int32_t {
  errorEvent = -1,
  onEnterGame = 1,
  onEnterGameAndOpenId = 2,
  redPointChange = 9,
  messagesChange = 100,
  configsChange = 101,
  configMd5Change = 102,
  tokenChange = 103,
  appInfoChange = 200,
  gameVersionUpdate = 201,
  assetVersionUpdate = 202,
  noticeListChange = 203,
  noticeChange = 204,
  disableChange = 301,
  adChange = 302,
  commentListChange = 401,
  commentChange = 402,
  worldMsgListChange = 501,
  worldMsgChange = 502,
  worldMsgNew = 503,
  newNotice = 601,
  emailListChange = 701,
  emailAddChange = 702,
  emailGetChange = 703,
  emailReadChange = 704,
  emailDeleteChange = 705,
  emailDataChange = 706,
  roleChange = 1101,
  itemsChange = 1102,
  rankChange = 1601,
  myRankChange = 1602,
  heroesChange = 2001,
  heroChange = 2002,
  luckyDrawChange = 2003,
  luckyDrawResult = 2004,
  fubenChange = 2005,
  fubenDone = 2006,
  achiDone = 2007,
  arebaFind = 2008,
  arenaMyInfo = 2010,
  arenaRecord = 2011,
  arenaNewRecord = 2012,
  arenaRankList = 2013,
  luckRankList = 2014,
  bossChange = 2015,
  testChange = 2016,
  unluckRankList = 2017,
  gemComResultChange = 3001,
  vipLevelChange = 10001,
  goldChange = 10002,
  diaChange = 10003,
  stoneChange = 10004,
  breakChange = 10005,
  adFreeChange = 10006,
  adScoreChange = 10007,
  itemChange = 10008,
  cardRedChange = 10009,
  weeTimeChange = 10010,
  sendChange = 10011,
  arenaSquadChange = 10012,
  squadChange = 10013,
  squad2Change = 10014,
  findHero = 10015,
  jjcRankRdChange = 10016,
};

// The enumeration's name of an event ("roleChange"); the number as text for undeclared values.
std::string_view GameEventName(GameEvent e);
// The event of an exact name, or nothing.
std::optional<GameEvent> GameEventFromName(std::string_view name);
// Whether the number is one of the declared events.
bool IsDeclaredGameEvent(int32_t number);
