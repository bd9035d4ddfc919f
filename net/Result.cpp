/*
 * Finds parts of a parsed answer by walking jsonData without copying. Entry pointers lead into
 * that member, so they last only while it is unchanged and the Result lives.
 */
#include "net/Result.h"

#include "core/JsonDataExtension.h"
#include "net/AnswerNumber.h"

namespace {

bool IsChange(const Result::Json& entry, GameEvent gameEvent) {
  const Result::Json* change = JsonDataExtension::GetValue(entry, "change");
  if (!change) return false;
  // A "change" that cannot be read as an int32 counts as no match, not as an error.
  const std::optional<int32_t> n = answer::ReadInt32(*change);
  return n && *n == static_cast<int32_t>(gameEvent);
}

}  // namespace

const Result::Json* Result::GetData() const { return JsonDataExtension::GetValue(jsonData, "data"); }

const Result::Json* Result::GetChange(GameEvent gameEvent) const {
  const Json* data = GetData();
  if (!data) return nullptr;
  // A single object is the only candidate; its members are not searched for nested entries.
  if (data->is_object()) return IsChange(*data, gameEvent) ? data : nullptr;
  if (!data->is_array()) return nullptr;
  for (const Json& entry : *data)
    if (IsChange(entry, gameEvent)) return &entry;
  return nullptr;
}

const Result::Json* Result::GetData(GameEvent gameEvent) const {
  const Json* entry = GetChange(gameEvent);
  return entry ? JsonDataExtension::GetValue(*entry, "data") : nullptr;
}
