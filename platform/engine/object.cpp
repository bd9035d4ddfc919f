/*
 * Numbers objects from a process-wide counter, so the first gets 1.
 */
#include "platform/engine/object.h"

namespace engine {
namespace {
int g_nextInstanceId = 0;
}

Object::Object(std::string name) : instanceId_(++g_nextInstanceId), name_(std::move(name)) {}
Object::~Object() = default;

}  // namespace engine
