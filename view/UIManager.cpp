#include "view/UIManager.h"

void UIManager::Init() {}

void UIManager::OnPopTip(std::function<void(const std::string&)> callback) { tipCallback = std::move(callback); }

void UIManager::OnTouch(std::function<void(engine::Vector2)> callback) { touchCallback = std::move(callback); }

void UIManager::PopTip(const std::string& text) {
  if (tipCallback) tipCallback(text);
}

void UIManager::CloseAllView(const std::string&) {}

void UIManager::PopAllView(const std::string&) {}

void UIManager::ResetForTests() {
  tipCallback = nullptr;
  touchCallback = nullptr;
}
