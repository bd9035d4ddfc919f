#pragma once
// The screens that the menu opens but that other parts of the client provide and that are not
// in the client yet. Each entry stands for exactly the call named beside it; once that class
// exists, the menu calls it directly and its entry goes. Opening an empty entry logs and does
// nothing.
#include <functional>
#include <utility>

struct ScreenLinks {
  using Open = std::function<void()>;

  static inline Open fight;       // FightView::ShowView()
  static inline Open activity;    // ActivityView::ShowView()
  static inline Open noticeList;  // NoticeListView::ShowView()
  static inline Open achi;        // AchiView::ShowView()
  static inline Open email;       // EmailView::ShowView()
  static inline Open rank;        // RankView::ShowView()

  // Calls the entry, or logs that `what` is not available.
  static void Call(const Open& entry, const char* what);
  static void Reset();
};
