#include "view/TipView.h"

void TipView::ShowView(const std::string&) {}
