/*
 * Picks a view's drawing layer from two small constant tables, matched by exact package or
 * component name, and writes it to the view.
 */
#include "view/SortingOrder.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/ui/object.h"

namespace {

using Entry = std::pair<std::string_view, int>;

constexpr std::array kByPackage{Entry{"Login", SortingOrder::Login}};

constexpr std::array kByComponent{
    Entry{"Menu", SortingOrder::Menu},  Entry{"Main", SortingOrder::Main},  Entry{"组件-确认窗口", 90},
    Entry{"组件-提示窗口", 91},         Entry{"组件-加载界面-资源", 93},    Entry{"TCPLoading", 94},
    Entry{"组件-加载界面", 95},         Entry{"组件-更新界面", SortingOrder::Max},
};

template <size_t N>
const Entry* Find(const std::array<Entry, N>& table, std::string_view key) {
  auto it = std::find_if(table.begin(), table.end(), [key](const Entry& e) { return e.first == key; });
  // Both callers pass tables of static storage, so the pointer stays valid after the call.
  return it == table.end() ? nullptr : &*it;
}

}  // namespace

int SortingOrder::OrderOf(std::string_view componentName, std::string_view packageName) {
  // A package hit wins: a view named Main from package Login gets 13, not 11. An unlisted package
  // falls through to the component table.
  if (!packageName.empty())
    if (const Entry* e = Find(kByPackage, packageName)) return e->second;
  if (const Entry* e = Find(kByComponent, componentName)) return e->second;
  return Default;
}

void SortingOrder::SetSortingOrder(ui::Object& view, std::string_view packageName) {
  view.SetSortingOrder(OrderOf(view.name(), packageName));
}
