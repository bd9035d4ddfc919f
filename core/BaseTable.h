#pragma once
// Base class of the rows of the local table store. A row class names its table (its own class
// name) and writes and reads its public fields; the base handles `id`.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

class BaseTable : public std::enable_shared_from_this<BaseTable> {
 public:
  BaseTable() = default;
  virtual ~BaseTable() = default;

  // 0 until the store numbers the row.
  int id = 0;

  virtual std::string tableName() const { return "BaseTable"; }
  // The row's public fields as one JSON object.
  virtual nlohmann::ordered_json ToJson() const;
  // Fills the fields from the object; may throw on a malformed value (the store catches it).
  virtual void FromJson(const nlohmann::ordered_json& json);

  // Stores the row (it must be owned by a shared_ptr); false when it could not be stored.
  bool Save();
};
