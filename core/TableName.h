#pragma once
// The tables of the local table store; a row class bears the name of its value.
#include <array>
#include <string_view>

enum class TableName { RoleTable = 0, JobTable = 1, MapTable = 2, GameTable = 3 };

inline constexpr std::array<TableName, 4> kTableNames = {TableName::RoleTable, TableName::JobTable,
                                                         TableName::MapTable, TableName::GameTable};

// The value's name, e.g. "RoleTable".
constexpr std::string_view TableNameText(TableName t) {
  constexpr std::array<std::string_view, 4> names = {"RoleTable", "JobTable", "MapTable", "GameTable"};
  auto i = static_cast<size_t>(t);
  return i < names.size() ? names[i] : std::string_view();
}
