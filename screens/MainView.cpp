#include "screens/MainView.h"

void MainView::ShowView() {}
