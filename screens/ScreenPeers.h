#pragma once
// Calls of these screens into peers that are not in the tree yet, each kept in one function in
// the form the screens need, so that each is replaced in one place when its peer arrives. The
// stand-ins are conservative: nothing is granted that the peer would not grant.
class Result;
class UIComponent;

class ScreenPeers {
 public:
  ScreenPeers() = delete;

  // MainView.UpdateEmailList() on the main screen's object. Stand-in: the same mailbox poll
  // when the network is reachable.
  static void UpdateEmailList(UIComponent* mainView);
  // MakeUpView.ShowView(result). Stand-in: logged only.
  static void ShowMakeUp(const Result& result);
};
