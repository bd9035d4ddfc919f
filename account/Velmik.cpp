#include "account/Velmik.h"

void Velmik::CreateBall() {}
std::string Velmik::FetchAgeLimitTips() { return {}; }
