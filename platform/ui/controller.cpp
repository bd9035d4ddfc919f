/*
 * Keeps a list of page names and which of them is selected. Selecting by index checks the range,
 * remembers the old page and then tells the listeners; selecting by name looks up the index and
 * goes the same way.
 */
#include "platform/ui/controller.h"

#include "platform/engine/log.h"

namespace ui {

Controller::Controller(std::string name, std::vector<std::string> pages, int selectedIndex)
    : name_(std::move(name)), pages_(std::move(pages)) {
  // A start index out of range falls back to page 0; without pages selected_ stays -1.
  if (!pages_.empty())
    selected_ = selectedIndex >= 0 && static_cast<size_t>(selectedIndex) < pages_.size() ? selectedIndex : 0;
}

std::string Controller::pageName(int index) const {
  return index >= 0 && static_cast<size_t>(index) < pages_.size() ? pages_[static_cast<size_t>(index)] : std::string{};
}

int Controller::pageIndex(std::string_view name) const {
  // With duplicate names the first page wins.
  for (size_t i = 0; i < pages_.size(); ++i)
    if (pages_[i] == name) return static_cast<int>(i);
  return -1;
}

void Controller::SetSelectedIndex(int index) {
  if (index < 0 || static_cast<size_t>(index) >= pages_.size()) {
    engine::Log::Warning("ui: controller \"" + name_ + "\" has no page " + std::to_string(index));
    return;
  }
  if (index == selected_) return;
  // Both indexes are set before the call so listeners can compare them. Nothing is touched after
  // it, as a listener may destroy the controller.
  previous_ = selected_;
  selected_ = index;
  onChanged.Call(*this);
}

void Controller::SetSelectedPage(std::string_view name) {
  int index = pageIndex(name);
  if (index < 0) {
    engine::Log::Warning("ui: controller \"" + name_ + "\" has no page \"" + std::string(name) + "\"");
    return;
  }
  SetSelectedIndex(index);
}

}  // namespace ui
