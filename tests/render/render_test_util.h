#pragma once
// Drawing tests: the client's renderer, pixel reads and the comparison of a frame with a stored
// reference image.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/screen.h"
#include "platform/render/renderer.h"

namespace rendertest {

struct Rgba {
  int r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba&) const = default;
};

inline Rgba PixelAt(const render::FrameView& f, int x, int y) {
  const uint8_t* p = f.at(x, y);
  return {p[0], p[1], p[2], p[3]};
}

inline ::testing::AssertionResult Near(Rgba got, Rgba want, int tolerance = 3) {
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance && std::abs(got.a - want.a) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << got.r << ", " << got.g << ", " << got.b << ", " << got.a
                                       << ") where (" << want.r << ", " << want.g << ", " << want.b << ", " << want.a
                                       << ") was expected";
}

// The client's renderer; the test fails when it cannot be made.
inline render::Renderer& Renderer() {
  std::string error;
  render::Renderer* r = app::ScreenRenderer(&error);
  if (!r) ADD_FAILURE() << error;
  return *r;
}

// Reference images live in tests/render/reference. With TORVESSA_UPDATE_REFERENCES=1 in the
// environment the frame is stored as the new reference instead of being compared.
inline std::string ReferencePath(const std::string& name) {
  return std::string(TORVESSA_SOURCE_DIR) + "/tests/render/reference/" + name + ".png";
}

// Each channel of each pixel within `tolerance`; a mismatching frame is written next to the
// test run (render-failures/<name>.png) for a look.
inline ::testing::AssertionResult MatchesReference(const render::FrameView& frame, const std::string& name,
                                                   int tolerance = 10) {
  const std::string path = ReferencePath(name);
  std::string error;
  if (const char* update = std::getenv("TORVESSA_UPDATE_REFERENCES"); update && *update && *update != '0') {
    if (!render::WritePNG(path, frame.width, frame.height, frame.pixels, frame.pitch, &error))
      return ::testing::AssertionFailure() << error;
    return ::testing::AssertionSuccess() << "reference written";
  }
  int w = 0, h = 0;
  std::vector<uint8_t> want;
  if (!render::LoadPNG(path, w, h, want, &error))
    return ::testing::AssertionFailure() << error << " (regenerate with TORVESSA_UPDATE_REFERENCES=1)";
  auto keep = [&]() {
    std::string out = std::filesystem::current_path().string() + "/render-failures/" + name + ".png";
    render::WritePNG(out, frame.width, frame.height, frame.pixels, frame.pitch, &error);
    return out;
  };
  if (w != frame.width || h != frame.height)
    return ::testing::AssertionFailure() << "the frame is " << frame.width << " x " << frame.height
                                         << ", the reference " << w << " x " << h << "; frame kept as " << keep();
  long off = 0, worst = 0;
  int firstX = -1, firstY = -1;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t* got = frame.at(x, y);
      const uint8_t* ref = &want[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
      int d = 0;
      for (int k = 0; k < 4; ++k) d = std::max(d, std::abs(int(got[k]) - int(ref[k])));
      if (d > tolerance) {
        if (off++ == 0) firstX = x, firstY = y;
        worst = std::max<long>(worst, d);
      }
    }
  }
  if (off == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << off << " pixels differ from " << path << " by more than " << tolerance
                                       << " (at most " << worst << "; the first at " << firstX << ", " << firstY
                                       << "); frame kept as " << keep();
}

}  // namespace rendertest
