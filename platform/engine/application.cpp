/*
 * Holds device-level state in one process-wide State and records requests in place of carrying
 * them out: opened addresses go into a list, and a quit is counted and passed to the handler. The
 * state is built on first use and never freed, so it stays usable during static destruction. The
 * device identifier is cached apart from it and survives Reset.
 */
#include "platform/engine/application.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace engine {
namespace {
struct State {
  std::string dataPath = "data";
  std::vector<std::string> urls;
  int quits = 0;
  std::function<void()> onQuit;
  std::string clipboard;
  Reachability reach = Reachability::ViaLocalAreaNetwork;
};
State& S() {
  static auto* s = new State();
  return *s;
}
}  // namespace

bool Application::isEditor() {
#ifdef TORVESSA_EDITOR
  return true;
#else
  return false;
#endif
}

const std::string& Application::dataPath() { return S().dataPath; }
// Strips trailing slashes but leaves a lone one: "data//" becomes "data", while "/" stays the
// root.
void Application::SetDataPath(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  S().dataPath = std::move(path);
}

void Application::OpenURL(const std::string& url) { S().urls.push_back(url); }
const std::vector<std::string>& Application::openedUrls() { return S().urls; }

void Application::Quit() {
  // Counted first, so a handler that reads quitRequests() already sees this request.
  ++S().quits;
  if (S().onQuit) S().onQuit();
}
int Application::quitRequests() { return S().quits; }
void Application::OnQuit(std::function<void()> handler) { S().onQuit = std::move(handler); }

std::string Application::clipboard() { return S().clipboard; }
void Application::SetClipboard(std::string text) { S().clipboard = std::move(text); }

const std::string& Application::deviceUniqueIdentifier() {
  static const std::string id = [] {
    // The file's first word.
    std::string text;
    const int fd = ::open("/etc/machine-id", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      char buffer[4096];
      ssize_t n;
      while ((n = ::read(fd, buffer, sizeof buffer)) < 0 && errno == EINTR) {
      }
      ::close(fd);
      // Any failed read leaves n negative, which is treated as empty text and ends in
      // "unknown-device".
      const std::string_view all(buffer, n > 0 ? static_cast<size_t>(n) : 0);
      constexpr std::string_view kSpace = " \t\n\v\f\r";
      const size_t from = all.find_first_not_of(kSpace);
      // For " abc\n" the word starts at 1 and the next space is at 4, giving substr(1, 3). Without
      // a later space the length is huge and substr stops at the end.
      if (from != std::string_view::npos) text = all.substr(from, all.find_first_of(kSpace, from) - from);
    }
    return text.empty() ? std::string("unknown-device") : text;
  }();
  return id;
}

Reachability Application::internetReachability() { return S().reach; }
void Application::SetReachability(Reachability r) { S().reach = r; }

void Application::Reset() {
  // The data path is copied out first because the assignment below overwrites it.
  std::string path = S().dataPath;
  S() = State{};
  S().dataPath = path;
}

}  // namespace engine
