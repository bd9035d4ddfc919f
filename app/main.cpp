#include <cstdio>

#include "platform/engine/engine.h"

int main() {
  engine::Engine::Run(1, 1.0f / 60);
  std::puts("ok");
  return 0;
}
