/*
 * Asks for a turret's new name, checks its length and sends it with the turret's id. The turret
 * travels through the static info, which ShowView must set before the dialog is confirmed. Success
 * closes the dialog; a failed request leaves it open with the typed text.
 */
#include "screens/ChangeHeroNameView.h"

#include <string>

#include "core/ReflectFields.h"
#include "core/StringExtension.h"
#include "net/RoleController.h"
#include "platform/async/scheduler.h"
#include "platform/ui/ui.h"
#include "view/ComName.h"

TORVESSA_FIELDS(ChangeHeroNameView, closeBtn, okBtn, nameInput)

ChangeHeroNameView* ChangeHeroNameView::ShowView(const Hero& hero) {
  // One static slot serves the whole class, so a later call replaces the turret that Rename will
  // use.
  info = hero;
  return UIManager::PushView<ChangeHeroNameView>(PkgName::Main, ComName::ChangeHeroName);
}

void ChangeHeroNameView::OnCreate() {
  UIComponent::OnCreate();
  if (closeBtn != nullptr) closeBtn->onClick.Add([](ui::InputEvent&) { UIManager::PopView(PkgName::Main, true); });
  if (okBtn != nullptr)
    okBtn->onClick.Add([this](ui::InputEvent&) { async::Spawn(Rename(), "ChangeHeroNameView.Rename"); });
}

void ChangeHeroNameView::OnActivate() {
  UIComponent::OnActivate();
  if (nameInput != nullptr) nameInput->SetText("");
}

async::Task<void> ChangeHeroNameView::Rename() {
  const std::string text = nameInput != nullptr ? nameInput->text() : std::string();
  // A character outside the basic plane counts as two units: three Chinese characters pass, two
  // emoji make 4 and are refused.
  const size_t length = StringExtension::Utf16Length(text);
  if (length < 1 || length > kMaxNameUnits) {
    PopTip(StringExtension::Red("名字长度在1~3个字符"));
    co_return;
  }
  const Result result = co_await RoleController::HeroName(info.id, text);
  if (!result.IsOk()) co_return;
  PopTip(StringExtension::Green("修改成功!"));
  UIManager::PopView(PkgName::Main, true);
}
