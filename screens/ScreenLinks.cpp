#include "screens/ScreenLinks.h"

#include "platform/engine/log.h"

void ScreenLinks::Missing(const char* what) { engine::Log::Warning(std::string(what) + " is not available"); }

void ScreenLinks::Reset() {
  fight = nullptr;
  activity = nullptr;
  noticeList = nullptr;
  achi = nullptr;
  email = nullptr;
  rank = nullptr;
  setting = nullptr;
  vipDesc = nullptr;
  adConfirm = nullptr;
  adConfirmCenter = nullptr;
}
