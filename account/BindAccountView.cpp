#include "account/BindAccountView.h"

void BindAccountView::ShowView() {}
