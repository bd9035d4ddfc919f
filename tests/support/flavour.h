#pragma once
// The editor flavour (TORVESSA_EDITOR) skips the channel SDKs' Java calls and shows the direct
// login button in place of the channel buttons. A test of such a device path runs in the device
// flavour only; the editor's own paths have tests that run in the editor flavour only.
#include <gtest/gtest.h>

#include "core/EditorExtension.h"

#define TORVESSA_DEVICE_FLAVOUR_ONLY() \
  if (EditorExtension::isEditor) GTEST_SKIP() << "a device path that the editor flavour skips"
#define TORVESSA_EDITOR_FLAVOUR_ONLY() \
  if (!EditorExtension::isEditor) GTEST_SKIP() << "a path of the editor flavour"
