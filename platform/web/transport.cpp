/*
 * Routes exchanges to the installed transport or, with none installed, to a libcurl one built on
 * first use, and counts those still unanswered. Send and Fetch raise the count and wrap the
 * completion so that it lowers the count again. A drop zeroes the count and starts a new
 * generation, so a completion from before it cannot disturb the new count.
 */
#include "platform/web/transport.h"

#include "platform/engine/engine.h"
#include "platform/web/curl_transport.h"

namespace web {
namespace {

struct State {
  std::shared_ptr<Transport> standard;
  std::shared_ptr<Transport> current;
  size_t inFlight = 0;
  unsigned generation = 0;  // a drop ends the count of the exchanges before it
};

void Dropped(State& s) {
  s.inFlight = 0;
  ++s.generation;
}

State& S() {
  static State* s = [] {
    auto* state = new State();  // never destroyed: outlives static destructors
    engine::Engine::AddResetHook([] { Reset(); });
    return state;
  }();
  return *s;
}

Transport& Standard() {
  State& s = S();
  if (!s.standard) s.standard = std::make_shared<CurlTransport>();
  return *s.standard;
}

}  // namespace

void Form::AddField(std::string name, std::string value) {
  parts_.push_back({std::move(name), std::move(value), "", "", false});
}

void Form::AddBinaryData(std::string name, const Bytes& data, std::string fileName, std::string contentType) {
  parts_.push_back({std::move(name), std::string(data.begin(), data.end()), std::move(fileName),
                    std::move(contentType), true});
}

// "/list?id=7#top" gives "/list"; with neither mark found, npos makes substr keep the whole text.
std::string RedactedUrl(std::string_view url) { return std::string(url.substr(0, url.find_first_of("?#"))); }

Transport& CurrentTransport() {
  State& s = S();
  return s.current ? *s.current : Standard();
}

void SetTransport(std::shared_ptr<Transport> transport) {
  State& s = S();
  // Installing the same transport again leaves its exchanges running. While the libcurl one is in
  // use current is null, so switching away from it drops nothing and its exchanges stay counted.
  if (s.current && s.current != transport) {
    s.current->Drop();
    Dropped(s);
  }
  s.current = std::move(transport);
}

void Reset() {
  State& s = S();
  if (s.current) s.current->Drop();
  s.current.reset();
  if (s.standard) s.standard->Drop();
  Dropped(s);
}

namespace {

// Counts an exchange until its completion runs; gives the count's generation.
unsigned Counted() {
  State& s = S();
  ++s.inFlight;
  return s.generation;
}

void Answered(unsigned generation) {
  State& s = S();
  // If an exchange of generation 0 is dropped and another is sent under 1, a late completion
  // carrying 0 leaves the count at 1.
  if (generation == s.generation && s.inFlight > 0) --s.inFlight;
}

}  // namespace

void Send(Request request, Callback done) {
  CurrentTransport().Send(std::move(request), [generation = Counted(), done = std::move(done)](Response response) {
    // Lowered before the callback runs, so InFlight no longer includes this exchange there.
    Answered(generation);
    done(std::move(response));
  });
}

size_t InFlight() { return S().inFlight; }

async::Task<Response> Fetch(Request request) {
  async::Completion<Response> completion;
  auto task = completion.task();
  // One completion, without a second callback around it.
  CurrentTransport().Send(std::move(request), [generation = Counted(), completion](Response response) mutable {
    Answered(generation);
    completion.SetResult(std::move(response));
  });
  return task;
}

}  // namespace web
