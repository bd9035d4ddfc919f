#pragma once
// The platform SDK of the Gorvel channel: its device ids.
#include "account/ChannelDeviceSdk.h"

inline constexpr char kGorvelJavaClass[] = "com.qarvo.gorvel.Gorvel";

class Gorvel : public ChannelDeviceSdk<kGorvelJavaClass> {};
