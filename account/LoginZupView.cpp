#include "account/LoginZupView.h"

void LoginZupView::ShowView() {}
