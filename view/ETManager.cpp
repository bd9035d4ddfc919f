#include "view/ETManager.h"

void ETManager::Init() {}
