// torvessa_server: the local game server and user centre for development and end-to-end runs.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "server/Server.h"

namespace {

void Usage() {
  std::puts(
      "usage: torvessa_server [options]\n"
      "  --data DIR        folder of the server's SQLite file (default: beside the client's data folder,\n"
      "                    $XDG_DATA_HOME/torvessa-server or ~/.local/share/torvessa-server)\n"
      "  --settings FILE   the client's settings file; the ports come from its environment entry\n"
      "  --env NAME        the entry to use (default and FollowSetting: the file's \"Env\")\n"
      "  --game-port N     listen for the game server on N instead (0: any free port)\n"
      "  --user-port N     listen for the user centre on N instead (0: any free port)\n"
      "  --tables DIR      the plain configuration tables\n"
      "  --secrets FILE    the secrets settings file (battle-report key)\n"
      "  --codes FILE      gift codes: a JSON object of code to gift pack id\n"
      "  --quiet           no line per call\n"
      "  --print-ports     print the game server's and the user centre's ports and exit; fails when\n"
      "                    the settings entry does not point at 127.0.0.1\n"
      "  --help            this text");
}

// A variable that is set but empty counts as unset, hence the test of both the pointer and its
// first character. With neither variable the folder is relative to the working directory.
std::string DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/torvessa-server";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/torvessa-server";
  return "server-data";
}

// The port of an address on this machine ("http://127.0.0.1:8080"); none for another host.
std::optional<int> LocalPort(const std::string& url, std::string* why) {
  static const std::regex kUrl(R"(^http://(127\.0\.0\.1|localhost)(:(\d{1,5}))?/?$)");
  std::smatch m;
  if (!std::regex_match(url, m, kUrl)) {
    *why = url + " is not a plain http address on 127.0.0.1";
    return std::nullopt;
  }
  // The pattern allows at most five digits, so stoi cannot overflow; 99999 matches and is refused
  // by the range check below. Port 0 is refused here too, though PortArg accepts it. Without a
  // port, http's default of 80 applies.
  const int port = m[3].matched ? std::stoi(m[3].str()) : 80;
  if (port <= 0 || port > 65535) {
    *why = url + " has no valid port";
    return std::nullopt;
  }
  return port;
}

// A text member of a settings object; empty when it is missing or of another kind.
std::string TextMember(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Parses the whole argument or gives nothing: "80x" leaves end at the x, and an overflowing number
// becomes LONG_MAX or LONG_MIN, outside the range. The empty string needs its own test, because
// strtol turns it into 0, which is a valid answer here.
std::optional<int> PortArg(const char* text) {
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  if (*text == '\0' || *end || n < 0 || n > 65535) return std::nullopt;
  return static_cast<int>(n);
}

}  // namespace

int main(int argc, char** argv) {
  server::ServerOptions options;
  options.dataDir = DefaultDataDir();
  options.tablesDir = TORVESSA_SOURCE_DIR "/assets/src/tables";
  options.secretsFile = TORVESSA_SOURCE_DIR "/assets/secrets/dev-secrets.json";
  options.codesFile = TORVESSA_SOURCE_DIR "/server/codes.json";
  std::string settings = TORVESSA_SOURCE_DIR "/assets/resources/AppSettings.json";
  std::string env;
  std::optional<int> gamePort, userPort;
  bool printPorts = false;
  // Prints the reason and yields exit status 2, used for bad arguments and settings.
  auto fail = [](const std::string& why) {
    std::fprintf(stderr, "torvessa_server: %s\n", why.c_str());
    return 2;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Only peeks at the next argument; take() is what consumes it by moving i. Options without a
    // value must therefore be tested before the check for a missing one, or a final --quiet would
    // be refused.
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    auto take = [&]() -> const char* {
      ++i;
      return v;
    };
    if (a == "--help" || a == "-h") {
      Usage();
      return 0;
    } else if (a == "--quiet") {
      options.log = false;
    } else if (a == "--print-ports") {
      printPorts = true;
    } else if (!v) {
      return fail("unknown option or missing value: " + a + " (see --help)");
    } else if (a == "--data") {
      options.dataDir = take();
    } else if (a == "--settings") {
      settings = take();
    } else if (a == "--env") {
      env = take();
    } else if (a == "--tables") {
      options.tablesDir = take();
    } else if (a == "--secrets") {
      options.secretsFile = take();
    } else if (a == "--codes") {
      options.codesFile = take();
    } else if (a == "--game-port" || a == "--user-port") {
      // The null case of v has already returned above, so PortArg can read the first character.
      auto port = PortArg(take());
      if (!port) return fail(a + " needs a port number");
      (a == "--game-port" ? gamePort : userPort) = port;
    } else {
      return fail("unknown option " + a + " (see --help)");
    }
  }
  if (options.dataDir.empty()) return fail("--data needs a folder");

  // The settings file is needed only for a port the command line left open; with both ports given
  // it need not exist.
  if (!gamePort || !userPort) {
    std::ifstream in(settings);
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, bad JSON gives a discarded value instead of throwing, so a
    // missing file and a malformed one end in the same message.
    const auto json = nlohmann::json::parse(text.str(), nullptr, false);
    if (!in || json.is_discarded() || !json.is_object()) return fail("cannot read the settings file " + settings);
    if (env.empty() || env == "FollowSetting") env = TextMember(json, "Env");
    const auto settingsIt = json.find("Settings");
    const nlohmann::json* entry = nullptr;
    // The contains() test has to come first: operator[] on a const object is undefined for an
    // absent key.
    if (settingsIt != json.end() && settingsIt->is_object() && settingsIt->contains(env)) entry = &(*settingsIt)[env];
    if (!entry || !entry->is_object()) return fail("the settings file has no entry \"" + env + "\"");
    std::string why;
    // A port from the command line wins, and the address it replaces is not checked.
    if (!gamePort) gamePort = LocalPort(TextMember(*entry, "GameServer"), &why);
    if (!userPort) userPort = LocalPort(TextMember(*entry, "UserCenter"), &why);
    if (!gamePort || !userPort) return fail("entry \"" + env + "\": " + why);
  }
  if (printPorts) {
    std::printf("%d %d\n", *gamePort, *userPort);
    return 0;
  }
  options.gamePort = *gamePort;
  options.userPort = *userPort;

  // Signals are taken by this thread only; the listeners' threads inherit the mask.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGHUP);
  // This has to precede Start(): an unblocked signal would by default end the process without
  // Stop(). A blocked one that arrives during start-up stays pending until sigwait takes it.
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  server::LocalServer local(options);
  std::string error;
  if (!local.Start(&error)) {
    // Only the printing is wanted here; the exit status is 1, which tells a failed start from bad
    // arguments.
    fail(error);
    return 1;
  }
  // The ports are asked of the server rather than the options, which may hold 0 for any free port.
  std::fprintf(stderr, "torvessa_server: game server on 127.0.0.1:%d, user centre on 127.0.0.1:%d, data in %s\n",
               local.gamePort(), local.userPort(), options.dataDir.c_str());
  int signal = 0;
  sigwait(&stop, &signal);
  local.Stop();
  std::fprintf(stderr, "torvessa_server: stopped\n");
  return 0;
}
