#pragma once
// The two views that the battle screens open and that are not part of the client yet: the
// compensation screen after a failed advert-backed claim (MakeUpView.ShowView) and the player's
// rename dialog (ChangeNameView.ShowView). Each entry is the one place where the screens call
// that view; its default logs that the view is missing. Tests replace an entry to watch the call;
// Reset() puts the defaults back.
#include <functional>

class Result;

struct FightPeers {
  static std::function<void(const Result& result)> showMakeUp;
  static std::function<void()> showChangeName;

  static void Reset();
};
