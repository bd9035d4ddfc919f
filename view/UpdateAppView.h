#pragma once
// The new-version window of "Common", opened when the server's version is newer than the
// app's: page 1 offers the download address, page 0 sends the player to the store.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "view/UIComponent.h"

namespace ui {
class Controller;
class TextField;
}  // namespace ui

class UpdateAppView : public UIComponent {
 public:
  TORVESSA_REFLECT(UpdateAppView, UIComponent)

  // The download address (http or https only; empty: none) and the server's version.
  static inline std::string openUrl;
  static inline std::string newVerison;

  // Opens the window when verison is newer than the app's version.
  static void ShowView(const std::string& verison, const std::string& url);
  // The parts of a version text ("1.0.11" -> 1, 0, 11); nothing when a part is not a
  // decimal integer.
  static std::optional<std::vector<int>> ParseVersion(std::string_view version);
  // Whether the server's version is newer, compared over the parts both versions have.
  static bool IsNewer(const std::vector<int>& local, const std::vector<int>& server);

  void OnCreate() override;
  void OnActivate() override;

  ui::Controller* viewCtr = nullptr;
  ui::Button* updateBtn = nullptr;
  ui::Button* closeBtn = nullptr;
  ui::Button* okBtn = nullptr;
  ui::TextField* desc = nullptr;
};
