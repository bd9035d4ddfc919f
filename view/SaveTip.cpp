/*
 * Stays silent when the change was stored and pops a red retry notice otherwise.
 */
#include "view/SaveTip.h"

#include <string>

#include "core/StringExtension.h"
#include "view/UIManager.h"

void TipUnsaved(bool stored, std::string_view what) {
  if (!stored) UIManager::PopTip(StringExtension::Red(std::string(what) + "未能保存，稍后自动重试"));
}
