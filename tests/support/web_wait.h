#pragma once
// Real-network test helper: steps the engine until a condition holds, waiting on the sockets of
// a libcurl transport between frames (or 1 ms when none is given).
#include <functional>

namespace web {
class CurlTransport;
}

namespace testsupport {

// False when `seconds` of real time passed first.
bool FramesUntil(const std::function<bool()>& done, web::CurlTransport* transport = nullptr, double seconds = 5);

}  // namespace testsupport
