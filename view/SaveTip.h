#pragma once
// The red tip for a change that the preferences store could not write yet: the store keeps the
// change (reads give it) and writes it from the frame loop, so the tip says it will be retried.
#include <string_view>

// Shows "<what>未能保存，稍后自动重试" when `stored` is false.
void TipUnsaved(bool stored, std::string_view what);
