#pragma once
// A behaviour without fields or operations of its own.
#include "platform/engine/scene.h"

class GetPicture : public engine::Behaviour {};
