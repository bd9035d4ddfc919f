#pragma once
// Screens and popups that the main screen, the menu and the balloon screen open but that other
// parts of the client provide and that are not in the client yet. Each entry stands for exactly
// the call named beside it; once that class exists, the entry is replaced by the direct call and
// removed here. Opening an empty entry logs and does nothing.
#include <functional>
#include <string>
#include <utility>

namespace ui {
class Object;
enum class PopupDirection;
}  // namespace ui

struct ScreenLinks {
  using Open = std::function<void()>;
  using AdCallback = std::function<void(bool isOk)>;

  // Full screens on the "Main" stack.
  static inline Open fight;       // FightView::ShowView()
  static inline Open activity;    // ActivityView::ShowView()
  static inline Open noticeList;  // NoticeListView::ShowView()
  static inline Open achi;        // AchiView::ShowView()
  static inline Open email;       // EmailView::ShowView()
  static inline Open rank;        // RankView::ShowView()

  // Popups of "Common" anchored to the tapped object.
  // SettingView::ShowView(target, direction)
  static inline std::function<void(ui::Object* target, ui::PopupDirection direction)> setting;
  // VipDescView::ShowView(target)
  static inline std::function<void(ui::Object* target)> vipDesc;
  // ADConfirmView::ShowView(target, desc, callback, isRight)
  static inline std::function<void(ui::Object* target, const std::string& desc, AdCallback callback, bool isRight)>
      adConfirm;
  // ADConfirmView::ShowViewCenter(target, desc, callback, direction)
  static inline std::function<void(ui::Object* target, const std::string& desc, AdCallback callback,
                                   ui::PopupDirection direction)>
      adConfirmCenter;

  // Calls the entry, or logs that `what` is not available.
  template <class F, class... Args>
  static void Call(const F& entry, const char* what, Args&&... args) {
    if (entry)
      entry(std::forward<Args>(args)...);
    else
      Missing(what);
  }

  static void Reset();

 private:
  static void Missing(const char* what);
};
