#pragma once
// The rewarded-advert popup of "Common": the popup is itself the button. While it shows it
// refreshes every 0.1 s from the rewarded-video manager: idle (page 0, a load is started once
// the cool-down allows), ready (page 1) or cooling down after a failed load (page 2, the
// seconds left). A press plays the loaded video; the stored callback learns once whether the
// reward was earned.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/root.h"
#include "view/PopupView.h"

namespace ui {
class Controller;
}
class RoleModel;
class UserModel;

class ADConfirmView : public UIComponent {
 public:
  TORVESSA_REFLECT(ADConfirmView, UIComponent)

  static inline PopupInstance<ADConfirmView> classView;
  static inline std::function<void(bool)> callback;

  // Below the target: left edges aligned when isRight, else right edges; 20 px lower.
  static ADConfirmView* ShowView(ui::Object* target, const std::string& desc, std::function<void(bool)> callback,
                                 bool isRight);
  // Centred on the target.
  static ADConfirmView* ShowViewCenter(ui::Object* target, const std::string& desc,
                                       std::function<void(bool)> callback, ui::PopupDirection direction);

  // The advert-reward pattern of a reward button: with ad-free vouchers held and allowed
  // (RoleModel::HasAdFree, GetFreeAdSetting) claim(false) runs at once; otherwise the popup
  // opens on the button (centred and popping up with `center`, else under it, right edges
  // aligned) and, once it reports, whatever the result, RoleController::TryGetAdFree fetches
  // the voucher the advert grants and then runs claim(true). claim makes the reward call;
  // with makeUp true a failed call opens the compensation screen.
  static void ClaimReward(ui::Object* button, const std::string& desc, std::function<void(bool makeUp)> claim,
                          bool center);

  // The wait before the next advert load: 30 s on the Velmik channel, else 10 s (in ms).
  static int64_t CDTime();

  void SetDesc(const std::string& desc);

  void SetView(ui::Component* component) override;
  void OnActivate() override;

  // Page 0 idle, page 1 ready, page 2 cooling down.
  ui::Controller* viewCtr = nullptr;
  UserModel* userModel = nullptr;
  RoleModel* roleModel = nullptr;
  std::string tempDesc;
  // Server ms before which no new advert load starts.
  int64_t lastLoadTime = 0;

 private:
  static ADConfirmView* Open(ui::Object* target, std::function<void(bool)> cb, ui::PopupDirection direction);
  void Refresh();
  void OnClick();
  void Play();
  void SetPage(int page);
  int Page() const;
};
