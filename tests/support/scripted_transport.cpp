/*
 * Answers web requests from a script, paced by engine frames. Send records the request, takes the
 * first scripted answer whose target matches, or the fallback, and files it with the frame it is
 * due. Poll, an engine service registered only while answers are in flight, hands the due ones to
 * their callbacks.
 */
#include "tests/support/scripted_transport.h"

#include <algorithm>

#include "platform/engine/engine.h"

namespace testsupport {

web::Response OkAnswer(std::string body) {
  web::Response r;
  r.outcome = web::Outcome::Success;
  r.status = 200;
  r.body = std::move(body);
  return r;
}

web::Response StatusAnswer(int64_t status, std::string body) {
  web::Response r;
  // From 400 up the outcome is a protocol error with an error text, but the body is kept; 399
  // still counts as success.
  r.outcome = status >= 400 ? web::Outcome::ProtocolError : web::Outcome::Success;
  r.status = status;
  if (status >= 400) r.error = "HTTP/1.1 " + std::to_string(status);
  r.body = std::move(body);
  return r;
}

web::Response ErrorAnswer(std::string_view error) {
  web::Response r;
  r.outcome = web::Outcome::ConnectionError;
  r.error = std::string(error);
  return r;
}

std::string PathOf(std::string_view url) {
  const size_t scheme = url.find("://");
  // Starts behind the "://" so that its slashes are not taken for the path. "h/a/b?x=1" gives
  // "/a/b", and a bare "h" gives "/".
  const size_t start = url.find('/', scheme == std::string_view::npos ? 0 : scheme + 3);
  if (start == std::string_view::npos) return "/";
  const size_t end = url.find_first_of("?#", start);
  return std::string(url.substr(start, end == std::string_view::npos ? url.npos : end - start));
}

namespace {
// A target with a leading slash is compared with the path alone, whatever the host and query; any
// other must equal the whole redacted URL.
bool Matches(std::string_view target, std::string_view url) {
  return target.starts_with('/') ? PathOf(url) == target : web::RedactedUrl(url) == target;
}
}  // namespace

std::shared_ptr<ScriptedTransport> ScriptedTransport::Install() {
  auto transport = std::make_shared<ScriptedTransport>();
  web::SetTransport(transport);
  return transport;
}

ScriptedTransport::~ScriptedTransport() { StopPolling(); }

void ScriptedTransport::Queue(std::string target, web::Response response, int afterFrames) {
  script_.push_back({std::move(target), std::move(response), std::max(0, afterFrames)});
}

size_t ScriptedTransport::Count(std::string_view target) const {
  return static_cast<size_t>(
      std::count_if(requests_.begin(), requests_.end(), [&](const web::Request& r) { return Matches(target, r.url); }));
}

void ScriptedTransport::Send(web::Request request, web::Callback done) {
  auto it = std::find_if(script_.begin(), script_.end(), [&](const Scripted& s) { return Matches(s.target, request.url); });
  web::Response response = fallback_;
  int afterFrames = 1;
  if (it != script_.end()) {
    response = std::move(it->response);
    afterFrames = it->afterFrames;
    script_.erase(it);
  }
  requests_.push_back(std::move(request));
  // Sent in frame 100 with afterFrames 2, the answer is due in frame 102. Unscripted requests wait
  // one frame.
  inFlight_.push_back({std::move(done), std::move(response), engine::Time::frameCount() + afterFrames});
  if (serviceId_ == 0) serviceId_ = engine::Engine::AddService([this] { Poll(); });
}

void ScriptedTransport::Poll() {
  const int64_t frame = engine::Time::frameCount();
  std::vector<InFlight> due;
  // Keeps later answers in front and moves due ones behind them; being stable, it completes
  // answers due together in the order they were sent.
  auto split = std::stable_partition(inFlight_.begin(), inFlight_.end(),
                                     [frame](const InFlight& f) { return f.dueFrame > frame; });
  // Due answers leave the list before any callback runs, since a callback may call Send or Drop
  // and change it.
  std::move(split, inFlight_.end(), std::back_inserter(due));
  inFlight_.erase(split, inFlight_.end());
  // Done before the callbacks, so a Send from one of them finds no service and registers a new
  // one.
  if (inFlight_.empty()) StopPolling();
  for (auto& f : due)
    if (f.done) engine::Guarded("scripted completion", [&] { f.done(std::move(f.response)); });
}

// The callbacks of discarded requests are never called.
void ScriptedTransport::Drop() {
  inFlight_.clear();
  StopPolling();
}

// The service holds a bare this, so the destructor has to remove it. An id of 0 means not
// registered, which makes repeated calls harmless.
void ScriptedTransport::StopPolling() {
  if (serviceId_ != 0) engine::Engine::RemoveService(serviceId_);
  serviceId_ = 0;
}

}  // namespace testsupport
