/*
 * Declares the arena requests as static coroutines that yield a Result, so callers co_await them
 * without a controller object; the base class BaseController provides the sending and the handling
 * of answers.
 */
#pragma once
// Arena calls to the game server.
#include <cstdint>
#include <string>
#include <vector>

#include "net/BaseController.h"

class ArenaController : public BaseController {
 public:
  static async::Task<Result> RankReward();
  static async::Task<Result> HistoryReward();
  static async::Task<Result> GetList();
  // Reports no item changes.
  static async::Task<Result> Challenge(const std::string& playerId, int32_t rank, const std::vector<int32_t>& heroes);
  static async::Task<Result> JustArenaSquad(const std::vector<int32_t>& heroes);
  static async::Task<Result> Change();
  static async::Task<Result> GetArena();
  static async::Task<Result> GetRecords();
  static async::Task<Result> UpdateArena();
};
