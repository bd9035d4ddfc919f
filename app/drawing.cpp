#include "app/drawing.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include "core/CaptureManager.h"
#include "platform/engine/log.h"
#include "platform/ui/root.h"

namespace app {

namespace {

struct Module {
  Drawing* drawing = nullptr;
  std::string failure;  // why it could not be loaded; not tried again
};

Module& TheModule() {
  static auto* module = new Module();  // never destroyed, like the module, which stays loaded
  return *module;
}

// The module's file: beside the executable.
std::string ModulePath() {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
  dir = dir.substr(0, dir.find_last_of('/') + 1);
  return (dir.empty() ? std::string("./") : dir) + TORVESSA_DRAWING_MODULE;
}

}  // namespace

Drawing* LoadDrawing(std::string* error) {
  Module& m = TheModule();
  if (!m.drawing && m.failure.empty()) {
    const std::string path = ModulePath();
    // Bound now, so that a missing library or symbol is reported here and not at a first call.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto entry = handle ? reinterpret_cast<Drawing* (*)()>(dlsym(handle, "torvessa_drawing")) : nullptr;
    if (entry) m.drawing = entry();
    if (!m.drawing) {
      const char* why = dlerror();
      m.failure = "cannot load the drawing module " + path + ": " + (why ? why : "it has no entry point");
      engine::Log::Error("render: " + m.failure);
    }
  }
  if (!m.drawing && error) *error = m.failure;
  return m.drawing;
}

Drawing* LoadedDrawing() { return TheModule().drawing; }

void CaptureThroughDrawing() {
  CaptureManager::SetScreenSource([]() -> Image {
    Drawing* drawing = LoadDrawing(nullptr);
    return drawing ? drawing->Capture() : BlackScreen();
  });
}

Image BlackScreen() {
  engine::Vector2 size = ui::Root::inst().screenSize();
  Image black = Image::Blank(static_cast<int>(size.x), static_cast<int>(size.y));
  std::fill(black.pixels.begin(), black.pixels.end(), Image::Pixel{0, 0, 0, 255});
  return black;
}

}  // namespace app
