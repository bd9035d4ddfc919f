#include "account/VelmikInfoView.h"

void VelmikInfoView::ShowView() {}
