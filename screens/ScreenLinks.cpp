/*
 * Tests an entry before calling it, since an empty std::function throws when called; Reset empties
 * all six entries.
 */
#include "screens/ScreenLinks.h"

#include <string>

#include "platform/engine/log.h"

void ScreenLinks::Call(const Open& entry, const char* what) {
  if (entry)
    entry();
  else
    engine::Log::Warning(std::string(what) + " is not available");
}

void ScreenLinks::Reset() {
  fight = nullptr;
  activity = nullptr;
  noticeList = nullptr;
  achi = nullptr;
  email = nullptr;
  rank = nullptr;
}
