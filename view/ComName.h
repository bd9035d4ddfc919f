/*
 * Builds two sets of string constants from macro lists, so one row in a list yields both the
 * declaration here and the definition in ComName.cpp. For component names the same row also feeds
 * a compile-time table that pairs the constant's name with its text. Each use defines a small row
 * macro, expands the list with it and undefines it again, which lets the same macro name serve the
 * next expansion.
 */
#pragma once
// The names that views and UI packages share: component names and package names.
#include <array>
#include <string>
#include <string_view>
#include <utility>

// X(constant, component name) for every component name the client knows.
#define TORVESSA_COM_NAMES(X) \
  X(Label_Tip, "标签-弹出提示") \
  X(Loading, "组件-加载界面") \
  X(Confirm, "组件-确认窗口") \
  X(TipWindow, "组件-提示窗口") \
  X(UpdateApp, "组件-更新界面") \
  X(Setting, "组件-设置") \
  X(Exit, "组件-出口") \
  X(SingleConfirm, "按钮_提示按钮框") \
  X(ADConfirm, "按钮_提示按钮框（广告）") \
  X(TipConfirm, "标签-概率提示") \
  X(VipDesc, "组件-VIP等级描述") \
  X(Lab_Get, "标签-获得资源") \
  X(LuckRankLook, "组件-欧气榜结果") \
  X(GemHandle, "组件-宝石操作") \
  X(FightBatteryInfo, "组件-战斗炮台操作") \
  X(Login, "Login") \
  X(LoginZup, "LoginZup") \
  X(SignIn, "SignIn") \
  X(Password, "Password") \
  X(AgeTip, "AgeTip") \
  X(BindAccount, "BindAccount") \
  X(Main, "Main") \
  X(Menu, "Menu") \
  X(LuckyDraw, "LuckyDraw") \
  X(LuckyDrawResult, "LuckyDrawResult") \
  X(LuckyDrawResultAuto, "LuckyDrawResultAuto") \
  X(Code, "Code") \
  X(Hero, "Hero") \
  X(ChangeHeroName, "ChangeHeroName") \
  X(Achi, "Achi") \
  X(Ball, "Ball") \
  X(Email, "Email") \
  X(EmailSend, "EmailSend") \
  X(ChangeName, "ChangeName") \
  X(Rank, "Rank") \
  X(Fight, "Fight") \
  X(FightNumber, "FightNumber") \
  X(FightSelectHero, "FightSelectHero") \
  X(FightSettlement, "FightSettlement") \
  X(FightDia, "FightDia") \
  X(FightSelectGem, "FightSelectGem") \
  X(FightSelectCard, "FightSelectCard") \
  X(FightGem, "FightGem") \
  X(FightCard, "FightCard") \
  X(MakeUp, "MakeUp") \
  X(LuckRank, "LuckRank") \
  X(UnLuckRank, "UnLuckRank") \
  X(WeekSignIn, "WeekSignIn") \
  X(NewHero, "NewHero") \
  X(NoticeList, "NoticeList") \
  X(Notice, "Notice") \
  X(Gem, "Gem") \
  X(Activity, "Activity") \
  X(HeroGemInset, "HeroGemInset") \
  X(TCPLoading, "TCPLoading") \
  X(AssetLoading, "组件-加载界面-资源") \
  X(GMWindow, "GMWindow") \
  X(Lab_ProbeTip, "标签-探索提示") \
  X(Lab_Damage, "标签-造成伤害") \
  X(Lab_RestoreHp, "标签-生命回复") \
  X(FourConfirm, "组件-选择下一区域") \
  X(ScrollConfirm, "组件-卷轴操作") \
  X(EquipConfirm, "组件-装备操作") \
  X(ScrollStoreConfirm, "组件-卷轴商店") \
  X(EquipStoreConfirm, "组件-装备商店") \
  X(ArenaRankLook, "组件-竞技场排行榜查看") \
  X(PopTipTitleAndTypeAndDesc, "组件-弹出提示") \
  X(Merc, "Merc") \
  X(FuBen, "FuBen") \
  X(Send, "Send") \
  X(Arena, "Arena") \
  X(ArenaRank, "ArenaRank") \
  X(ArenaSquad, "ArenaSquad") \
  X(Boss, "Boss") \
  X(FightBoss, "FightBoss") \
  X(Test, "Test") \
  X(FightTest, "FightTest") \
  X(Backpack, "Backpack") \

// The names of both tables are defined once, in ComName.cpp: as inline variables, every file
// including this one would carry the code that builds them at start-up.
struct ComName {
// The row X(Confirm, "组件-确认窗口") becomes the declaration of ComName::Confirm here and the pair
// {"Confirm", "组件-确认窗口"} in all. The static strings may still be unbuilt while another file's
// static objects are initialised; all is constexpr and can be read even then.
#define TORVESSA_COM_NAME_(id, text) static const std::string id;
  TORVESSA_COM_NAMES(TORVESSA_COM_NAME_)
#undef TORVESSA_COM_NAME_

  // Every constant's name and value, in declaration order.
#define TORVESSA_COM_NAME_(id, text) std::pair<std::string_view, std::string_view>{#id, text},
  static constexpr std::array all{TORVESSA_COM_NAMES(TORVESSA_COM_NAME_)};
#undef TORVESSA_COM_NAME_
};

// A package row has no separate text: the definition turns the constant itself into the string
// with #id, so X(Common) gives "Common" and renaming a constant changes its string too.
#define TORVESSA_PKG_NAMES(X) X(Common) X(Login) X(Role) X(Game) X(Main) X(Hero)

struct PkgName {
#define TORVESSA_PKG_NAME_(id) static const std::string id;
  TORVESSA_PKG_NAMES(TORVESSA_PKG_NAME_)
#undef TORVESSA_PKG_NAME_
};
