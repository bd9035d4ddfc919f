/*
 * Stores an end time per name in a shared map and compares it with engine time. An expired entry
 * stays in the map until IsLock next reads it. Unlocking moves the record to a spare list, which
 * Lock draws from before it allocates.
 */
#include "core/LockManager.h"

#include <cmath>

#include "platform/engine/engine.h"

float LockManager::Now(const LockInfo& info) {
  return info.isUnScaletime ? engine::Time::realtimeSinceStartup() : engine::Time::time();
}

void LockManager::Lock(const std::string& lockName, float duration, bool isUnScaletime) {
  auto& slot = lockMap[lockName];
  if (!slot) {
    if (cacheList.empty()) {
      slot = std::make_unique<LockInfo>();
    } else {
      slot = std::move(cacheList.front());
      cacheList.pop_front();
      *slot = LockInfo{};
    }
  }
  slot->lockName = lockName;
  // Set before the call to Now, which picks its clock by this flag. Locking a held name restarts
  // it from the present time.
  slot->isUnScaletime = isUnScaletime;
  slot->endtime = Now(*slot) + duration;
}

float LockManager::IsLock(const std::string& lockName, int validNum) {
  auto it = lockMap.find(lockName);
  if (it == lockMap.end()) return 0;
  const LockInfo& info = *it->second;
  float now = Now(info);
  if (now >= info.endtime) {
    UnLock(lockName);
    return 0;
  }
  // With validNum 2, 0.123 s left becomes ceil(12.3) / 100 = 0.13, so a short remainder isn't
  // rounded down to 0.
  float p = std::pow(10.0f, static_cast<float>(validNum));
  float r = std::ceil((info.endtime - now) * p) / p;
  if (r <= 0) {
    UnLock(lockName);
    return 0;
  }
  return r;
}

bool LockManager::TryLock(const std::string& lockName, float duration, bool isUnScaletime) {
  if (IsLock(lockName, 2) > 0) return false;
  Lock(lockName, duration, isUnScaletime);
  return true;
}

void LockManager::UnLock(const std::string& lockName) {
  auto it = lockMap.find(lockName);
  if (it == lockMap.end()) return;
  cacheList.push_back(std::move(it->second));
  lockMap.erase(it);
}

void LockManager::AddTime(const std::string& lockName, float duration) {
  auto it = lockMap.find(lockName);
  if (it != lockMap.end()) it->second->endtime += duration;
}

void LockManager::ResetForTests() {
  lockMap.clear();
  cacheList.clear();
}
