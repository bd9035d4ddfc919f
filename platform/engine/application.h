#pragma once
// Device-level services: platform name, data folder, opening addresses, quitting, the
// clipboard and network reachability. Side effects are recorded so tests can read them.
#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class Reachability { NotReachable = 0, ViaCarrierDataNetwork = 1, ViaLocalAreaNetwork = 2 };

class Application {
 public:
  // The engine's name of the running platform.
  static std::string platformName() { return "Android"; }
  static bool isEditor();

  // The writable data folder (no trailing slash).
  static const std::string& dataPath();
  static void SetDataPath(std::string path);

  static void OpenURL(const std::string& url);
  static const std::vector<std::string>& openedUrls();
  static void Quit();
  static int quitRequests();
  static void OnQuit(std::function<void()> handler);

  static std::string clipboard();
  static void SetClipboard(std::string text);

  // A stable identifier of this machine (its machine id), or "unknown-device".
  static const std::string& deviceUniqueIdentifier();

  static Reachability internetReachability();
  static void SetReachability(Reachability r);

  static void Reset();
};

}  // namespace engine
