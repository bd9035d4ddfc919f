#include "view/UIHolder.h"

void UIHolder::OnTouch(engine::Vector2) {}
