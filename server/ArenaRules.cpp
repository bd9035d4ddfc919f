// The arena: no screen of the client reaches it, and this server runs none.
#include "server/Rules.h"

namespace server {

void AddArenaRules(Routes& routes) {
  for (const char* path : {"/arena/rankReward", "/arena/historyReward", "/arena/getList", "/arena/challenge",
                           "/arena/justArenaSquad", "/arena/change", "/arena/getArena", "/arena/getRecords",
                           "/arena/updateArena"})
    routes.Game(path, [](GameCall&) { Refuse(code::kArenaNoFound, "竞技场未开放"); });
}

}  // namespace server
