#pragma once
// Named cooldowns (not thread locks): whether an action may run again yet.
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>

struct LockInfo {
  std::string lockName;
  float endtime = 0;  // engine time in seconds at which the cooldown ends
  bool isUnScaletime = false;
};

class LockManager {
 public:
  static void Lock(const std::string& lockName, float duration, bool isUnScaletime = false);
  // Remaining seconds rounded up to validNum decimals; 0 when free.
  static float IsLock(const std::string& lockName, int validNum = 2);
  static bool TryLock(const std::string& lockName, float duration, bool isUnScaletime = false);
  static void UnLock(const std::string& lockName);
  static void AddTime(const std::string& lockName, float duration);
  static void ResetForTests();

 private:
  static float Now(const LockInfo& info);
  static inline std::unordered_map<std::string, std::unique_ptr<LockInfo>> lockMap;
  static inline std::deque<std::unique_ptr<LockInfo>> cacheList;
};
