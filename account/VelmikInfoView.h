#pragma once
// The device information view ("VelmikInfo" of "Common", from five presses on the settings
// popup's version): player id, device id and client version, copied to the clipboard on demand.
#include <string>

#include "view/UIComponent.h"

namespace ui {
class TextField;
}
class RoleModel;

class VelmikInfoView : public UIComponent {
 public:
  TORVESSA_REFLECT(VelmikInfoView, UIComponent)

  static VelmikInfoView* ShowView();
  // "游戏ID:<player>\nDeviceID:<device>\nVersion:<version>".
  static std::string InfoText(const std::string& playerId, const std::string& deviceId);

  void OnCreate() override;
  void OnActivate() override;

  ui::TextField* tipText = nullptr;
  ui::Button* backBtn = nullptr;
  ui::Button* copyBtn = nullptr;
  RoleModel* roleModel = nullptr;
};
