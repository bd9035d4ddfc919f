#pragma once
// The selected value of a combo box as a whole number: nullopt without a choice or for a value
// that is not one.
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/ui/widgets.h"

inline std::optional<int32_t> ComboValue(const ui::ComboBox* box) {
  if (box == nullptr) return std::nullopt;
  const std::string text = box->value();
  int32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}
