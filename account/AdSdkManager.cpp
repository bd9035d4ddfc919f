#include "account/AdSdkManager.h"

namespace {
std::optional<std::pair<int32_t, int32_t>> g_adNum;
}  // namespace

void AdSdkManager::SetAdNum(int32_t csj, int32_t ylh) { g_adNum.emplace(csj, ylh); }

std::optional<std::pair<int32_t, int32_t>> AdSdkManager::adNum() { return g_adNum; }

void AdSdkManager::ResetForTests() { g_adNum.reset(); }
