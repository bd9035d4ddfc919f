#include "screens/CodeView.h"

void CodeView::ShowView() {}
