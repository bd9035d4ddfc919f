#pragma once
// A second connection to a preferences store file, as another process would have: it holds the
// store's write lock while asked to, and reads what the file itself holds.
#include <sqlite3.h>

#include <string>
#include <vector>

namespace testsupport {

class StoreLock {
 public:
  explicit StoreLock(const std::string& path);
  ~StoreLock();
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;
  bool locked() const { return locked_; }
  void Release();

 private:
  sqlite3* db_ = nullptr;
  bool locked_ = false;
};

// The values the file holds under the key as text, one per row in row order, read without the
// key index.
std::vector<std::string> StoredValues(const std::string& path, const std::string& key);

}  // namespace testsupport
