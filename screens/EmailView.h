#pragma once
// The player's mails with their attachments, collect one or all, delete collected ones, the
// daily send and receive counters, and the way to the send screen.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/EmailModel.h"
#include "platform/async/task.h"
#include "view/UIComponent.h"

class MainView;
class RoleModel;

namespace ui {
class Button;
class Controller;
class List;
class TextField;
}  // namespace ui

class EmailView : public UIComponent {
 public:
  TORVESSA_REFLECT(EmailView, UIComponent)
  using Json = nlohmann::ordered_json;

  static EmailView* ShowView();
  // "{0}/{1}": the count green below the limit, red at or above it.
  static std::string CountText(int32_t count, int32_t limit);

  RoleModel* roleModel = nullptr;
  EmailModel* emailModel = nullptr;
  ui::TextField* sendNumText = nullptr;
  ui::TextField* rcNumText = nullptr;
  ui::Button* backBtn = nullptr;
  ui::Button* allGetBtn = nullptr;
  ui::Button* sendBtn = nullptr;
  ui::List* list = nullptr;
  std::vector<Email> datas;           // the mails shown
  ui::Controller* viewCtr = nullptr;  // 1 with mails, 0 without
  MainView* mainView = nullptr;       // the main screen, which runs the mail poll

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  void Reload(const Json& = {});
  void FreshNum();
  void FreshCount();
  void OnDelete(const Json& ids);
  async::Task<void> GetAll();
  void OpenSend();
  void RenderRow(int index, ui::Component* cell);
};
