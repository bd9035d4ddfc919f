// Walks every view class's binding table (its fields of UI types) against the component of
// its package: a field that the package does not fill is a missing child, controller or
// transition, found here instead of on the device. Add every new view class to kViews.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/AgeTipView.h"
#include "account/BindAccountView.h"
#include "account/LoginView.h"
#include "account/LoginZupView.h"
#include "account/PasswordView.h"
#include "account/SignInView.h"
#include "account/VelmikInfoView.h"
#include "battle/FightBatteryInfoView.h"
#include "battle/FightBatteryView.h"
#include "battle/FightBulletView.h"
#include "battle/FightCardView.h"
#include "battle/FightDiaView.h"
#include "battle/FightEnemy.h"
#include "battle/FightGemView.h"
#include "battle/FightNumberView.h"
#include "battle/FightSelectCardView.h"
#include "battle/FightSelectGemView.h"
#include "battle/FightSelectHeroView.h"
#include "battle/FightSettlementView.h"
#include "battle/FightSpaceView.h"
#include "battle/FightView.h"
#include "core/Reflect.h"
#include "platform/ui/ui.h"
#include "screens/AchiItem.h"
#include "screens/AchiView.h"
#include "screens/ActivityItem.h"
#include "screens/ActivityView.h"
#include "screens/BallView.h"
#include "screens/ChangeHeroNameView.h"
#include "screens/ChangeNameView.h"
#include "screens/CodeView.h"
#include "screens/EmailItem.h"
#include "screens/EmailSendView.h"
#include "screens/EmailView.h"
#include "screens/GemItem.h"
#include "screens/GemView.h"
#include "screens/HeroGemHandleView.h"
#include "screens/HeroGemInsetView.h"
#include "screens/HeroGemItem.h"
#include "screens/HeroItem.h"
#include "screens/HeroView.h"
#include "screens/LuckRankItem.h"
#include "screens/LuckRankLookView.h"
#include "screens/LuckRankView.h"
#include "screens/LuckyDrawResultAutoView.h"
#include "screens/LuckyDrawResultItem.h"
#include "screens/LuckyDrawResultView.h"
#include "screens/LuckyDrawView.h"
#include "screens/MainView.h"
#include "screens/MakeUpView.h"
#include "screens/MenuView.h"
#include "screens/NewHeroView.h"
#include "screens/NoticeListItem.h"
#include "screens/NoticeListView.h"
#include "screens/NoticeView.h"
#include "screens/RankItem.h"
#include "screens/RankView.h"
#include "screens/UnLuckRankItem.h"
#include "screens/UnLuckRankView.h"
#include "screens/WeekSignInView.h"
#include "tests/view/view_test_util.h"
#include "view/ADConfirmView.h"
#include "view/ConfirmView.h"
#include "view/ExitView.h"
#include "view/LoadingView.h"
#include "view/ResourceItem.h"
#include "view/SettingView.h"
#include "view/SingleConfirmView.h"
#include "view/TipConfirmView.h"
#include "view/TipView.h"
#include "view/TipWindow.h"
#include "view/UIAnimation.h"
#include "view/UpdateAppView.h"
#include "view/VipDescView.h"

namespace {

// One pairing of a view class with a component. The class name is only a label for the failure
// message; the object comes from make. A class that serves several components has a row for each,
// as FightEnemy does with its four sizes.
struct ViewBinding {
  const char* viewClass;
  const char* package;
  const char* component;
  // A plain function pointer, so that rows for unrelated view classes share one type. The result
  // is held as the common base.
  std::shared_ptr<UIComponent> (*make)();
  // Sub-components (dot paths from the view) whose children the class binds into itself.
  std::vector<std::string> alsoBinds = {};
  // UI fields the class fills in code rather than by name.
  std::vector<std::string> setInCode = {};
};

// Gives every view class the same signature: the new T is returned as a shared pointer to its
// base, which is what lets one table hold them all.
template <class T>
std::shared_ptr<UIComponent> Make() {
  return BaseComponent::New<T>();
}

// The two trailing lists may be left out and are then empty. A row that needs only setInCode must
// still write {} for alsoBinds, as FightBatteryView does, or its field names would be taken for
// component paths.
const ViewBinding kViews[] = {
    {"ConfirmView", "Common", "组件-确认窗口", &Make<ConfirmView>},
    {"TipWindow", "Common", "组件-提示窗口", &Make<TipWindow>},
    {"TipView", "Common", "标签-弹出提示", &Make<TipView>},
    {"LoadingView", "Common", "组件-加载界面", &Make<LoadingView>},
    {"UpdateAppView", "Common", "组件-更新界面", &Make<UpdateAppView>},
    {"LuckyDrawView", "Main", "LuckyDraw", &Make<LuckyDrawView>, {"goldCom", "diaCom"}},
    {"LuckyDrawResultView", "Main", "LuckyDrawResult", &Make<LuckyDrawResultView>},
    {"LuckyDrawResultAutoView", "Main", "LuckyDrawResultAuto", &Make<LuckyDrawResultAutoView>},
    {"LuckyDrawResultItem", "Main", "LuckyDrawResultItem", &Make<LuckyDrawResultItem>},
    {"HeroView", "Main", "Hero", &Make<HeroView>},
    {"HeroItem", "Main", "HeroItem", &Make<HeroItem>},
    {"NewHeroView", "Main", "NewHero", &Make<NewHeroView>},
    {"ChangeHeroNameView", "Main", "ChangeHeroName", &Make<ChangeHeroNameView>},
    {"GemView", "Main", "Gem", &Make<GemView>, {"gemUpCom", "gemBackCom"}},
    {"GemItem", "Main", "GemItem", &Make<GemItem>},
    {"HeroGemItem", "Main", "HeroGemItem", &Make<HeroGemItem>},
    {"HeroGemHandleView", "Common", "组件-宝石操作", &Make<HeroGemHandleView>},
    {"HeroGemInsetView", "Main", "HeroGemInset", &Make<HeroGemInsetView>},
    {"FightSpaceView", "Main", "组件-战斗区域", &Make<FightSpaceView>},
    {"FightSpaceView", "Main", "组件-战斗区域-钻石", &Make<FightSpaceView>},
    // The idle page's field shows no wave or time: the screens hand the texts in where they are.
    {"FightSpaceView", "Main", "组件-战斗区域-挂机", &Make<FightSpaceView>, {}, {"roundText", "timeText"}},
    {"FightBatteryView", "Main", "组件-炮台位", &Make<FightBatteryView>, {}, {"button"}},
    {"FightEnemy", "Main", "组件-敌人-60", &Make<FightEnemy>},
    {"FightEnemy", "Main", "组件-敌人-80", &Make<FightEnemy>},
    {"FightEnemy", "Main", "组件-敌人-100", &Make<FightEnemy>},
    {"FightEnemy", "Main", "组件-敌人-140", &Make<FightEnemy>},
    {"FightBulletView", "Main", "组件-子弹-18", &Make<FightBulletView>},
    {"FightBulletView", "Main", "组件-子弹-20", &Make<FightBulletView>},
    {"FightBulletView", "Main", "组件-子弹-24", &Make<FightBulletView>},
    {"FightBulletView", "Main", "组件-子弹-28", &Make<FightBulletView>},
    {"FightBulletView", "Main", "组件-子弹-32", &Make<FightBulletView>},
    {"FightSettlementView", "Main", "FightSettlement", &Make<FightSettlementView>},
    {"FightBatteryInfoView", "Main", "组件-战斗炮台操作", &Make<FightBatteryInfoView>, {"infoCom"}},
    {"FightNumberView", "Main", "FightNumber", &Make<FightNumberView>, {"fightCom"}},
    {"FightDiaView", "Main", "FightDia", &Make<FightDiaView>, {"fightCom"}, {"getPoint"}},
    {"FightGemView", "Main", "FightGem", &Make<FightGemView>, {"fightCom"}},
    {"FightCardView", "Main", "FightCard", &Make<FightCardView>, {"fightCom"}},
    {"FightView", "Main", "Fight", &Make<FightView>, {"handUpCom", "handUpRewardCom"}, {"diaPoint", "cardPoint", "gemPoint"}},
    {"FightSelectHeroView", "Main", "FightSelectHero", &Make<FightSelectHeroView>},
    {"FightSelectGemView", "Main", "FightSelectGem", &Make<FightSelectGemView>},
    {"FightSelectCardView", "Main", "FightSelectCard", &Make<FightSelectCardView>},
    {"FightSelectGemItem", "Main", "FightSelectGemItem", &Make<FightSelectGemItem>},
    {"FightSelectCardItem", "Main", "FightSelectCardItem", &Make<FightSelectCardItem>},
    {"ResourceItem", "Common", "组件-资源", &Make<ResourceItem>},
    {"MainView", "Main", "Main", &Make<MainView>},
    {"MenuView", "Main", "Menu", &Make<MenuView>},
    {"BallView", "Main", "Ball", &Make<BallView>},
    {"MakeUpView", "Main", "MakeUp", &Make<MakeUpView>},
    {"CodeView", "Main", "Code", &Make<CodeView>},
    {"ChangeNameView", "Main", "ChangeName", &Make<ChangeNameView>},
    {"UIAnimation", "Common", "标签-获得资源", &Make<UIAnimation>},
    {"SingleConfirmView", "Common", "按钮_提示按钮框", &Make<SingleConfirmView>},
    {"ADConfirmView", "Common", "按钮_提示按钮框（广告）", &Make<ADConfirmView>},
    {"TipConfirmView", "Common", "标签-概率提示", &Make<TipConfirmView>},
    {"SettingView", "Common", "组件-设置", &Make<SettingView>},
    {"VipDescView", "Common", "组件-VIP等级描述", &Make<VipDescView>},
    {"ExitView", "Common", "组件-出口", &Make<ExitView>},
    {"RankView", "Main", "Rank", &Make<RankView>, {"titleCom"}},
    {"RankItem", "Main", "RankItem", &Make<RankItem>},
    {"LuckRankView", "Main", "LuckRank", &Make<LuckRankView>},
    {"LuckRankItem", "Main", "LuckRankItem", &Make<LuckRankItem>},
    {"UnLuckRankView", "Main", "UnLuckRank", &Make<UnLuckRankView>},
    {"UnLuckRankItem", "Main", "UnLuckRankItem", &Make<UnLuckRankItem>},
    {"LuckRankLookView", "Common", "组件-欧气榜结果", &Make<LuckRankLookView>},
    {"EmailView", "Main", "Email", &Make<EmailView>},
    {"EmailItem", "Main", "EmailItem", &Make<EmailItem>},
    {"EmailSendView", "Main", "EmailSend", &Make<EmailSendView>},
    {"NoticeListView", "Main", "NoticeList", &Make<NoticeListView>},
    {"NoticeListItem", "Main", "NoticeListItem", &Make<NoticeListItem>},
    {"NoticeView", "Main", "Notice", &Make<NoticeView>},
    {"AchiView", "Main", "Achi", &Make<AchiView>},
    {"AchiItem", "Main", "AchiItem", &Make<AchiItem>, {"getBtn"}},
    {"ActivityView", "Main", "Activity", &Make<ActivityView>, {"activityCom"}},
    {"ActivityItem", "Main", "ActivityItem", &Make<ActivityItem>},
    {"WeekSignInView", "Main", "WeekSignIn", &Make<WeekSignInView>},
    {"LoginZupView", "Login", "LoginZup", &Make<LoginZupView>, {"loginCom", "loginCom.healthCom"}},
    {"SignInView", "Login", "SignIn", &Make<SignInView>, {"signInCom", "signInCom.healthCom"}},
    {"PasswordView", "Login", "Password", &Make<PasswordView>, {"passCom", "passCom.healthCom"}},
    {"BindAccountView", "Login", "BindAccount", &Make<BindAccountView>, {"signInCom", "signInCom.healthCom"}},
    {"AgeTipView", "Login", "AgeTip", &Make<AgeTipView>},
    {"LoginView", "Login", "Login", &Make<LoginView>},
    {"VelmikInfoView", "Common", "VelmikInfo", &Make<VelmikInfoView>},
};

// Decides which fields the audit expects a package to fill: pointers to UI objects of any kind, to
// controllers or to transitions. Numbers, strings and other pointers are passed over, so a view's
// own data is never reported as missing.
bool IsUiField(const reflect::TypeInfo& type) {
  return type.kind == reflect::Kind::Pointer &&
         (type.PointsInto<ui::Object>() || type.PointsTo<ui::Controller>() || type.PointsTo<ui::Transition>());
}

// An exact match on the whole name, so an entry in setInCode must be spelled just like the field.
bool Contains(const std::vector<std::string>& list, std::string_view name) {
  for (auto& n : list)
    if (n == name) return true;
  return false;
}

// The problems of one view class, one line each.
std::vector<std::string> Audit(const ViewBinding& entry) {
  std::vector<std::string> problems;
  // Has to come before CreateObject, which can only build from a package that is registered.
  UIManager::LoadResource(entry.package);
  // The cast also rejects an item that exists but is not a component. Either way there is nothing
  // to bind, so the audit stops with a single problem.
  auto made = std::dynamic_pointer_cast<ui::Component>(ui::Package::CreateObject(entry.package, entry.component));
  if (!made) return {"the package has no component " + std::string(entry.component)};
  // Starts after the component is built, so that it collects what the binding logs and not
  // messages from loading the package.
  engine::LogCapture capture;
  std::shared_ptr<UIComponent> view = entry.make();
  // Binds the component's children into the fields by name. The view receives a raw pointer while
  // made keeps the component alive; being declared earlier, made is also released after the view.
  view->SetView(made.get());
  // Each path is bound on its own, so nested components need their own entries: LoginZupView lists
  // both loginCom and loginCom.healthCom. The children go into the fields of the same view, not
  // into a separate object.
  for (auto& path : entry.alsoBinds) {
    auto sub = std::dynamic_pointer_cast<ui::Component>(made->GetChildByPath(path));
    if (!sub) problems.push_back("no sub-component " + path);
    UIManager::AutoBindGObject(reflect::RefOf(view.get()), sub.get());
  }
  // A child of the wrong kind is reported only through the log. The prefix is 13 bytes in UTF-8,
  // four characters of three bytes plus the colon, so substr(13) leaves the field name. A change
  // to the message needs a change to both the text and the number.
  for (auto& line : capture.lines())
    if (line.text.starts_with("转换失败:")) problems.push_back("wrong kind of child " + line.text.substr(13));

  // Climbs from the concrete class to its bases, since each level lists only its own fields. The
  // reference also carries the object pointer for that level, which the field addresses are
  // computed from.
  for (reflect::Ref level = reflect::RefOf(view.get()); level; level = level.Base()) {
    // UIComponent's own fields, such as _closeGButton, are optional for a view, so an empty one is
    // no problem in itself. The window check further down asks for the ones that matter.
    bool framework = level.cls == &UIComponent::ReflectClass();
    for (const reflect::FieldInfo& f : level.cls->fields) {
      if (!IsUiField(*f.type) || Contains(entry.setInCode, f.name)) continue;
      void* address = f.address(level.self);
      // Types with a root are read through Load as a ui::Object; the others are read as a bare
      // pointer. In both cases null means that binding found nothing under that name.
      bool filled = f.type->root != nullptr ? f.type->Load<ui::Object>(address) != nullptr
                                            : *static_cast<void**>(address) != nullptr;
      // A wrong kind of child is reported here a second time, because the failed conversion leaves
      // the field null.
      if (!filled && !framework) problems.push_back("nothing named " + std::string(f.name));
    }
  }
  // The window pattern, when the view has a window button.
  if (auto button = made->GetChild<ui::Button>("_viewGButton")) {
    auto show = button->GetTransition("show");
    // The label marks the moment the close button starts to respond, so the transition alone is
    // not enough.
    if (!show || !show->GetLabelTime("showEnd")) problems.push_back("_viewGButton needs show with the label showEnd");
    // The close button plays hide and the view closes when it completes.
    if (!button->GetTransition("hide")) problems.push_back("_viewGButton needs hide");
    auto icon = button->GetChild<ui::Loader>("icon");
    // The window's content is not a direct child: it is the component the loader creates from the
    // button's icon. An icon that leads to no component fails here.
    if (!icon || !icon->component()) problems.push_back("_viewGButton needs its content in the loader icon");
    // Looked up by name through reflection, because the loop above leaves out the fields of
    // UIComponent. A class without the field and a field left null give the same problem.
    reflect::FieldRef close = reflect::FindField(reflect::RefOf(view.get()), "_closeGButton");
    if (!close || close.type().Load<ui::Object>(close.address) == nullptr) problems.push_back("no _closeGButton");
  }
  return problems;
}

class ViewBindingAudit : public viewtest::ViewTest {};

}  // namespace

TEST_F(ViewBindingAudit, EveryBoundFieldOfEveryViewClassExistsInItsPackage) {
  // Rows are checked independently and failures do not stop the loop, so one run lists every
  // broken view.
  for (const ViewBinding& entry : kViews) {
    std::vector<std::string> problems = Audit(entry);
    std::string all;
    // Puts each problem on its own indented line under the class, package and component, so a view
    // with several missing children is one failure.
    for (auto& p : problems) all += "\n  " + p;
    EXPECT_TRUE(problems.empty()) << entry.viewClass << " (" << entry.package << "/" << entry.component << "):" << all;
  }
}

TEST_F(ViewBindingAudit, TheAuditFindsAMissingChild) {
  // The same component name as the real dialog, but with one child right (title), one of the wrong
  // kind (confirmBtn is a text) and two absent (desc and cancelBtn).
  InstallPackage("Broken", R"({"name": "Broken", "components": [
    {"name": "组件-确认窗口", "size": [1080, 2160],
     "children": [{"type": "text", "name": "title"}, {"type": "text", "name": "confirmBtn"}]}]})");
  // A row made on the spot, with the real class and the broken package. This guards the audit
  // itself: if it stopped noticing problems, the test over kViews would pass for the wrong reason.
  auto problems = Audit({"ConfirmView", "Broken", "组件-确认窗口", &Make<ConfirmView>});
  // Conversion problems come first, then the empty fields. So confirmBtn appears twice and title
  // not at all, and as the component has no _viewGButton, no window problems follow.
  EXPECT_EQ(problems, (std::vector<std::string>{"wrong kind of child confirmBtn", "nothing named desc",
                                                "nothing named confirmBtn", "nothing named cancelBtn"}));
}

// The label has no view class and therefore no row in kViews. UIManager::Init writes the version
// into this child, so it is checked separately.
TEST_F(ViewBindingAudit, TheVersionLabelHasItsText) {
  UIManager::LoadResource("Common");
  auto version = std::dynamic_pointer_cast<ui::Component>(ui::Package::CreateObject("Common", "Version"));
  ASSERT_TRUE(version);
  EXPECT_TRUE(version->GetChild<ui::TextField>("versionText"));
}
