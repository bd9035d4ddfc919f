#pragma once
// Sends one gem to another player by id: the gem kind, then the level among the gems of that
// kind the player owns.
#include <nlohmann/json.hpp>

#include "platform/async/task.h"
#include "view/UIComponent.h"

class EmailModel;
class RoleModel;

namespace ui {
class Button;
class ComboBox;
class TextField;
class TextInput;
}  // namespace ui

class EmailSendView : public UIComponent {
 public:
  TORVESSA_REFLECT(EmailSendView, UIComponent)
  using Json = nlohmann::ordered_json;

  static EmailSendView* ShowView();

  ui::Button* backBtn = nullptr;
  ui::Button* sendBtn = nullptr;
  ui::TextField* sendNumText = nullptr;
  ui::TextInput* idInput = nullptr;
  ui::ComboBox* gemBox = nullptr;    // the gem kind, values "1" to "7"
  ui::ComboBox* levelBox = nullptr;  // an owned gem of that kind, value its resource id
  RoleModel* roleModel = nullptr;
  EmailModel* emailModel = nullptr;
  bool touchGemBox = false;
  bool touchLevelBox = false;

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  void FreshNum(const Json& = {});
  void ClearLevel();
  void FreshLevelBox();
  async::Task<void> Send();
};
