#pragma once
// The eighteen configuration tables, for code that treats them all alike.
#include "data/ConfigController.h"
#include "data/SysAchi.h"
#include "data/SysActive.h"
#include "data/SysBalloon.h"
#include "data/SysBattery.h"
#include "data/SysGMGift.h"
#include "data/SysGem.h"
#include "data/SysGemBen.h"
#include "data/SysGlobal.h"
#include "data/SysGrowth.h"
#include "data/SysLevelUp.h"
#include "data/SysLuckyDraw.h"
#include "data/SysNotice.h"
#include "data/SysNumber.h"
#include "data/SysResource.h"
#include "data/SysStar.h"
#include "data/SysTask.h"
#include "data/SysVip.h"
#include "data/SysWeek.h"

class ConfigTables {
 public:
  ConfigTables() = delete;

  // fn.template operator()<Controller>() for each controller, e.g.
  //     ConfigTables::ForEach([]<class C>() { C::Reset(); });
  template <class Fn>
  static void ForEach(Fn&& fn) {
    Each<SysAchiController, SysActiveController, SysBalloonController, SysBatteryController, SysGMGiftController,
         SysGemController, SysGemBenController, SysGlobalController, SysGrowthController, SysLevelUpController,
         SysLuckyDrawController, SysNoticeController, SysNumberController, SysResourceController, SysStarController,
         SysTaskController, SysVipController, SysWeekController>(fn);
  }

  // Forgets every table, its loader and the table keys read (tests and benchmarks).
  static void Reset();

 private:
  template <class... C, class Fn>
  static void Each(Fn& fn) {
    (fn.template operator()<C>(), ...);
  }
};
