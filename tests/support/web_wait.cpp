/*
 * Steps engine frames against real time and checks the condition before each one, so a condition
 * that already holds costs no frame.
 */
#include "tests/support/web_wait.h"

#include <chrono>
#include <thread>

#include "platform/engine/engine.h"
#include "platform/web/curl_transport.h"

namespace testsupport {

bool FramesUntil(const std::function<bool()>& done, web::CurlTransport* transport, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    // Tested only after done() has failed, so a condition met by the latest frame counts even past
    // the deadline.
    if (std::chrono::steady_clock::now() > deadline) return false;
    engine::Engine::Step(1.0f / 60);
    if (transport)
      transport->Wait(5);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace testsupport
