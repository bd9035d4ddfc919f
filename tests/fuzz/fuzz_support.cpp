#include "tests/fuzz/fuzz_support.h"

#include "platform/engine/log.h"
#include "tests/support/fixture.h"

namespace fuzzsupport {

void Start() {
  testsupport::ResetAll();
  // Logging stays on so that the log lines are built; they go nowhere.
  engine::Log::SetEnabled(true);
  engine::Log::SetSink([](const engine::LogLine&) {});
}

}  // namespace fuzzsupport
