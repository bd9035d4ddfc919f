#pragma once
// Badge dots: shows and hides the badge components of badge keys from the counts of the
// badge model. A screen attaches one with AddComponent to a component that stays active while
// the screen is shown, registers its buttons' badge children by key and may poll some keys.
// Refreshes at every activation, on each redPointChange (9) and by its pollings while active.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "view/UIComponent.h"

namespace ui {
class Object;
}

class RedPointView : public UIComponent {
 public:
  TORVESSA_REFLECT(RedPointView, UIComponent)

  using FreshCallBack = std::function<int32_t(const std::string& key)>;

  // The count of a badge key; installed by the badge model.
  static inline FreshCallBack freshCallBack;

  // Badges shown while the key's count is above 0, and those shown while it is 0 or below.
  std::map<std::string, std::weak_ptr<ui::Object>> redPointMap;
  std::map<std::string, std::weak_ptr<ui::Object>> reversePointMap;

  ~RedPointView() override;

  RedPointView* Add(const std::string& key, ui::Object* redPoint);
  RedPointView* AddReverse(const std::string& key, ui::Object* redPoint);
  RedPointView* FreshAll();
  RedPointView* AutoFresh(const std::string& key);
  RedPointView* AddChangeEvent();
  RedPointView* RemoveChangeEvent();
  // Refreshes the keys every interval seconds while the host is active, from now (when it is)
  // and again from each later activation.
  RedPointView* AddPolling(const std::string& key, int interval);
  RedPointView* AddPollings(std::vector<std::string> keys, int interval);
  static void SetRedPointFresh(FreshCallBack callback);

  // "99+" from 100 on, else the count in decimal.
  static std::string CountText(int32_t count);

  void OnActivate() override;
  void OnDeactivate() override;

  static void ResetForTests() { freshCallBack = nullptr; }

 private:
  struct Polling {
    std::vector<std::string> keys;
    int interval;
  };
  void StartPolling(const Polling& polling);

  bool subscribed_ = false;
  bool active_ = false;
  std::vector<Polling> pollings_;
};
