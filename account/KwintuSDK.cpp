#include "account/KwintuSDK.h"

void KwintuSDK::Init() {}
void KwintuSDK::Logout() {}
