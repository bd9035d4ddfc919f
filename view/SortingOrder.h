#pragma once
// The drawing layers of views: by package first, then by component name, else Default.
#include <string_view>

namespace ui {
class Object;
}

struct SortingOrder {
  static constexpr int Menu = 9;
  static constexpr int Default = 10;
  static constexpr int Main = 11;
  static constexpr int Popup = 12;
  static constexpr int Login = 13;
  static constexpr int Animation = 99;
  static constexpr int Label_Tip = 100;
  static constexpr int Max = 101;

  // The layer of a view of that component name made from that package.
  static int OrderOf(std::string_view componentName, std::string_view packageName);
  // Gives the view (named after its component) its layer.
  static void SetSortingOrder(ui::Object& view, std::string_view packageName);
};
