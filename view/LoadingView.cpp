#include "view/LoadingView.h"

void LoadingView::ShowView(float) {}
void LoadingView::HideView() {}
