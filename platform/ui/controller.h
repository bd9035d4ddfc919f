#pragma once
// A named set of pages of a component, one of them selected.
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/event.h"

namespace ui {

class Component;

class Controller {
 public:
  Controller(std::string name, std::vector<std::string> pages, int selectedIndex = 0);

  const std::string& name() const { return name_; }
  Component* parent() const { return parent_; }
  size_t pageCount() const { return pages_.size(); }
  const std::vector<std::string>& pageNames() const { return pages_; }
  // The page's name, empty for an index out of range.
  std::string pageName(int index) const;
  int pageIndex(std::string_view name) const;  // -1 when missing
  bool HasPage(std::string_view name) const { return pageIndex(name) >= 0; }

  // -1 only for a controller without pages.
  int selectedIndex() const { return selected_; }
  int previousIndex() const { return previous_; }
  // Selects a page; a change calls onChanged. An index out of range is logged and ignored.
  void SetSelectedIndex(int index);
  std::string selectedPage() const { return pageName(selected_); }
  void SetSelectedPage(std::string_view name);

  Event<Controller&> onChanged;

 private:
  friend class Component;
  std::string name_;
  std::vector<std::string> pages_;
  int selected_ = -1;
  int previous_ = -1;
  Component* parent_ = nullptr;
};

}  // namespace ui
