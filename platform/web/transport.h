#pragma once
// The replaceable HTTP transport. Every completion runs on the main thread inside the frame
// loop (never inside Send itself), so callers may send again from a completion.
#include <cstddef>
#include <functional>
#include <memory>

#include "platform/async/task.h"
#include "platform/web/request.h"

namespace web {

using Callback = std::function<void(Response)>;

class Transport {
 public:
  virtual ~Transport() = default;
  // Starts an exchange; `done` runs exactly once, in a later poll of the frame loop.
  virtual void Send(Request request, Callback done) = 0;
  // Drops every exchange in flight without calling back (engine reset).
  virtual void Drop() = 0;
};

// The transport in use: the libcurl one unless a test installed another.
Transport& CurrentTransport();
// Installs a transport; nullptr restores the libcurl one.
void SetTransport(std::shared_ptr<Transport> transport);
// Drops what is in flight and restores the libcurl transport (also run by Engine::Reset).
void Reset();

// Callback form through the current transport.
void Send(Request request, Callback done);
// Exchanges sent through Send or Fetch whose completion has not run yet.
size_t InFlight();
// Task form: completes with the response on the main thread.
async::Task<Response> Fetch(Request request);

}  // namespace web
