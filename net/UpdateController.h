#pragma once
// The version check on the user centre.
#include <cstdint>

#include "net/BaseController.h"

enum class 发包渠道 : int32_t;

class UpdateController : public BaseController {
 public:
  // Success means an update is offered ("version", "url" in the answer's "data").
  static async::Task<Result> CheckUpdate(发包渠道 channelId);
};
