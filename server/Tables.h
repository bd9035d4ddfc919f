#pragma once
// The plain configuration tables (the sources the client's encrypted tables are made from),
// read once at start-up.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "server/Protocol.h"

namespace server {

class Tables {
 public:
  // Reads every <Table>.json of `dir`; false with `error` when a needed table is missing or bad.
  bool Load(const std::string& dir, std::string* error);

  // The records of a table in file order (empty when the table is unknown).
  const Json& List(const std::string& table) const;
  // The last record in file order whose integer `key` equals `value`; null when none.
  const Json* Find(const std::string& table, const char* key, int64_t value) const;
  const Json& Global() const { return global_; }
  int32_t GlobalInt(const char* key) const;

  // The five named resources.
  int32_t gold = 0, diamond = 0, vipExp = 0, adFree = 0, sweep = 0;

 private:
  std::map<std::string, Json> tables_;
  Json global_ = Json::object();
};

// Record helpers: a member as an int (0 when missing or not a number) and a reward list.
int32_t IntOf(const Json& record, const char* key);
double DoubleOf(const Json& record, const char* key);
std::vector<int32_t> IntsOf(const Json& record, const char* key);

}  // namespace server
