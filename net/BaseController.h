#pragma once
// The request pipeline's process-wide callbacks.
#include <cstdint>
#include <functional>
#include <string>

class BaseController {
 public:
  static void OnTime(std::function<void(int64_t)> cb) { timestampCb = std::move(cb); }
  static void OnMsg(std::function<void(const std::string&)> cb) { msgCb = std::move(cb); }
  static void OnOpenUI(std::function<void(float)> cb) { openCb = std::move(cb); }
  static void OnCloseUI(std::function<void()> cb) { closeCb = std::move(cb); }
  static void ResetForTests() {
    timestampCb = nullptr;
    msgCb = nullptr;
    openCb = nullptr;
    closeCb = nullptr;
  }

 protected:
  static inline std::function<void(int64_t)> timestampCb;
  static inline std::function<void(const std::string&)> msgCb;
  static inline std::function<void(float)> openCb;
  static inline std::function<void()> closeCb;
};
