#pragma once
// Calls of these screens into peers that are not in the tree yet, each kept in one function in
// the form the screens need, so that each is replaced in one place when its peer arrives. The
// stand-ins are conservative: nothing is granted that the peer would not grant.
#include <functional>
#include <string>

#include "platform/ui/root.h"
#include "platform/ui/widgets.h"

class Result;
class UIComponent;

class ScreenPeers {
 public:
  ScreenPeers() = delete;

  // MainView.UpdateEmailList() on the main screen's object. Stand-in: the same mailbox poll
  // when the network is reachable.
  static void UpdateEmailList(UIComponent* mainView);
  // ADConfirmView.ShowViewCenter(target, desc, callback, direction). Stand-in: the popup's
  // answer when no advert is loaded (a red tip; the callback does not run).
  static void ShowAdConfirmCenter(ui::Object* target, const std::string& desc, std::function<void(bool)> callback,
                                  ui::PopupDirection direction);
  // MakeUpView.ShowView(result). Stand-in: logged only.
  static void ShowMakeUp(const Result& result);
};
