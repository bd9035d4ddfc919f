#pragma once
// Page-pixel checks: a component drawn through the renderer on two pages of one of its
// controllers, and where the two pictures differ.
#include <cstdint>
#include <string>
#include <vector>

namespace render {
class Renderer;
}
namespace ui {
class Component;
}

namespace pagepixels {

// An RGBA picture, rows top down.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4]; }
  // A part of the picture (cut to it).
  Picture Crop(int x, int y, int w, int h) const;
  bool Save(const std::string& path, std::string* error = nullptr) const;
};

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
};

struct PageDiff {
  Picture a, b;          // the component on page A and on page B, at its own size
  size_t changed = 0;    // pixels that differ by more than the tolerance in any channel
  Rect changedBox;       // the smallest rectangle holding them (empty: none)
  // Pixels that differ inside a rectangle of the component.
  size_t ChangedIn(const Rect& r) const;
  int tolerance_ = 8;
};

// Draws `component` (as if it stood at the root's origin, at its own size) on page `pageA` and
// on page `pageB` of its controller `controller`, then puts the page that was selected back.
// Channels that differ by at most `tolerance` count as the same.
PageDiff RenderPages(render::Renderer& renderer, ui::Component& component, const std::string& controller, int pageA,
                     int pageB, int tolerance = 8);

}  // namespace pagepixels
