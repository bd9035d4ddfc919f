/*
 * Asks the server up to three times for the ad-free reward behind a loading overlay, then runs the
 * caller's action. TryGetAdFree starts the poll as a task of its own and returns without its
 * outcome.
 */
#include "net/RoleController.h"

#include <utility>

#include "net/Http.h"
#include "platform/async/scheduler.h"
#include "platform/engine/engine.h"
#include "view/UIManager.h"

namespace {
constexpr int kAdFreeTries = 3;
constexpr double kAdFreePause = 0.3;  // seconds of game time after each try
constexpr const char* kLoadingComponent = "组件-加载界面";
}  // namespace

void RoleController::TryGetAdFree(std::function<void()> action) {
  async::Spawn(PollAdFree(std::move(action)), "RoleController.TryGetAdFree");
}

async::Task<void> RoleController::PollAdFree(std::function<void()> action) {
  ShowAdFreeOverlay(true);
  bool loggedOut = false;  // the reward belonged to the previous player
  try {
    for (int i = 0; i < kAdFreeTries && Http::ConnectNetwork(); ++i) {
      const Result result = co_await GetAdFree();
      loggedOut = result.code == StatusCode::SessionEnded;
      // Stops on a refusal or once the installed check reports the voucher. With no check
      // installed, successful answers use up all three tries, each followed by its pause.
      if (!result.IsOk() || (hasAdFreeVoucher && hasAdFreeVoucher())) break;
      co_await async::Delay(kAdFreePause);
    }
  } catch (...) {
    // Exceptions end here so that the overlay is still closed and the action still runs.
    engine::LogCaught("RoleController.TryGetAdFree");
  }
  ShowAdFreeOverlay(false);
  // Runs even when no try succeeded or the network was missing; only an ended session suppresses
  // it.
  if (action && !loggedOut) engine::Guarded("RoleController.TryGetAdFree action", action);
}

// The pipeline's loading overlay, shown as a plain view: it keeps the delay it last stored.
void RoleController::ShowAdFreeOverlay(bool visible) {
  engine::Guarded("RoleController.TryGetAdFree overlay", [visible] {
    if (visible)
      UIManager::ShowView<UIComponent>("Common", kLoadingComponent, true, false);
    else
      UIManager::CloseView(kLoadingComponent);
  });
}

void RoleController::OnHasAdFree(std::function<bool()> hasAdFree) { hasAdFreeVoucher = std::move(hasAdFree); }

void RoleController::ResetForTests() {
  hasAdFreeVoucher = nullptr;
}
