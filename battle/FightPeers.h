#pragma once
// The views that the battle screens open but do not own: the anchored popups of "Common"
// (text, confirm, warning and advert popups), the compensation screen and the rename dialog.
// Each entry is the one place where the screens call that view; tests replace
// an entry to watch the call or to answer it. Reset() puts the defaults back.
#include <functional>
#include <string>

#include "data/RoleModel.h"
#include "platform/ui/root.h"

class Result;

namespace ui {
class Object;
}

struct FightPeers {
  using Help = std::function<void(ui::Object* target, const std::string& text, float w, float h)>;
  using Confirm = std::function<void(ui::Object* target, const std::string& text, std::function<void()> confirm,
                                     ui::PopupDirection direction)>;
  using Advert = std::function<void(ui::Object* target, const std::string& text, std::function<void(bool)> done,
                                    ui::PopupDirection direction)>;
  using MakeUp = std::function<void(const Result& result)>;

  // A help text below `target`, w x h, centred (TipConfirmView.ShowViewGlobal).
  static Help showHelp;
  // The one-button popup centred on `target` (SingleConfirmView.ShowViewCenter).
  static Confirm showConfirm;
  // The same popup on its warning page (SingleConfirmView.ShowWarn).
  static Confirm showWarn;
  // The advert popup centred on `target` (ADConfirmView.ShowViewCenter); `done` gets whether
  // the reward was earned.
  static Advert showAdvert;
  // The compensation screen after a failed advert-backed claim (MakeUpView.ShowView).
  static MakeUp showMakeUp;
  // The player's rename dialog (ChangeNameView.ShowView).
  static std::function<void()> showChangeName;

  // The advert-reward pattern: with an ad-free voucher that the player lets be used, claim(false)
  // at once; otherwise the advert popup above `target` with `text`, and once it reports
  // (whatever its result) the voucher poll, then claim(true).
  static void RewardByAdvert(const RoleModel* role, ui::Object* target, const std::string& text,
                             std::function<void(bool makeUp)> claim);

  static void Reset();
};
