/*
 * Decides whether a server version calls for an update and fills the window that says so. The
 * static ShowView parses both versions, compares them and stores the version and address in static
 * strings before the view opens; OnActivate then picks the page and text from them.
 */
#include "view/UpdateAppView.h"

#include <charconv>

#include "core/App.h"
#include "core/ReflectFields.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/engine/text.h"
#include "platform/ui/ui.h"
#include "view/CommonText.h"

TORVESSA_FIELDS(UpdateAppView, viewCtr, updateBtn, closeBtn, okBtn, desc)

namespace {

bool IsWebAddress(std::string_view url) {
  std::string lower = engine::AsciiLower(url.substr(0, 8));
  return lower.starts_with("http://") || lower.starts_with("https://");
}

}  // namespace

std::optional<std::vector<int>> UpdateAppView::ParseVersion(std::string_view version) {
  std::vector<int> parts;
  size_t start = 0;
  while (true) {
    size_t dot = version.find('.', start);
    std::string_view part = version.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    int value = 0;
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value, 10);
    // Requiring the number to end where the part ends rejects "3b"; "1..2", a trailing dot and a
    // value too big for int fail here too.
    if (part.empty() || ec != std::errc() || end != part.data() + part.size()) return std::nullopt;
    parts.push_back(value);
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}

bool UpdateAppView::IsNewer(const std::vector<int>& local, const std::vector<int>& server) {
  // The first differing part decides: local 1.0.11 against server 1.1.0 stops at the second part,
  // 1 > 0, so the 11 never counts.
  for (size_t i = 0; i < local.size() && i < server.size(); ++i)
    if (local[i] != server[i]) return server[i] > local[i];
  return false;
}

void UpdateAppView::ShowView(const std::string& verison, const std::string& url) {
  auto local = ParseVersion(App::bundleVersion());
  auto server = ParseVersion(verison);
  if (!local || !server) {
    // When both texts fail to parse, the app's own is the one logged.
    engine::Log::Error("UpdateAppView: the version \"" + (local ? verison : App::bundleVersion()) +
                       "\" is not numeric; no update");
    return;
  }
  if (!IsNewer(*local, *server)) return;
  newVerison = verison;
  openUrl = url;
  if (!openUrl.empty() && !IsWebAddress(openUrl)) {
    engine::Log::Warning("UpdateAppView: the download address is not http or https; the store is shown instead");
    openUrl.clear();
  }
  UIManager::ShowView<UpdateAppView>("Common", "组件-更新界面", true, false);
}

void UpdateAppView::OnCreate() {
  UIComponent::OnCreate();
  for (ui::Button* button : {okBtn, closeBtn})
    if (button != nullptr) button->onClick.Add([this](ui::InputEvent&) { Close(); });
  if (updateBtn != nullptr)
    updateBtn->onClick.Add([](ui::InputEvent&) {
      // The address is read at click time, so a later ShowView call changes what this button opens
      // without adding a new handler.
      if (IsWebAddress(openUrl)) engine::Application::OpenURL(openUrl);
    });
}

void UpdateAppView::OnActivate() {
  UIComponent::OnActivate();
  bool download = !openUrl.empty();
  if (updateBtn != nullptr) updateBtn->SetVisible(download);
  if (viewCtr != nullptr) viewCtr->SetSelectedIndex(download ? 1 : 0);
  SetOutsideText(desc, (download ? "现在可以下载新版本了。(" : "请前往平台更新最新版本。(") + newVerison + ")");
}
