/*
 * Draws a component on two pages of one controller and finds where the pictures differ.
 * RenderPages selects a page, copies the renderer's frame into a Picture, repeats this for the
 * second page, then scans both copies pixel by pixel for the count and the bounding box. The
 * pictures and the tolerance stay in the PageDiff, so ChangedIn can recount a smaller rectangle
 * later without drawing again.
 */
#include "tests/support/page_pixels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/render/renderer.h"
#include "platform/ui/ui.h"

namespace pagepixels {

namespace {

Picture Draw(render::Renderer& renderer, const ui::Component& component) {
  // Rounded up so that a fractional edge keeps its pixels (100.2 gives 101), and at least 1 for an
  // empty component.
  const int w = std::max(1, static_cast<int>(std::ceil(component.width())));
  const int h = std::max(1, static_cast<int>(std::ceil(component.height())));
  const render::FrameView f = renderer.Render(component, w, h);
  Picture p;
  p.width = f.width;
  p.height = f.height;
  p.rgba.resize(static_cast<size_t>(f.width) * static_cast<size_t>(f.height) * 4);
  for (int y = 0; y < f.height; ++y)
    std::copy_n(f.at(0, y), static_cast<size_t>(f.width) * 4, &p.rgba[static_cast<size_t>(y) * static_cast<size_t>(f.width) * 4]);
  return p;
}

// Alpha counts like the colours. With a tolerance of 8, 100 against 108 is equal and 100 against
// 109 differs.
bool Differs(const uint8_t* a, const uint8_t* b, int tolerance) {
  for (int k = 0; k < 4; ++k)
    if (std::abs(int(a[k]) - int(b[k])) > tolerance) return true;
  return false;
}

}  // namespace

Picture Picture::Crop(int x, int y, int w, int h) const {
  Picture out;
  const int x0 = std::clamp(x, 0, width), y0 = std::clamp(y, 0, height);
  // Clamped from x0 and y0 upwards, so the size never goes negative. In a picture 100 wide, x =
  // -10 with w = 30 gives columns 0 to 19, and x = 120 gives an empty crop.
  const int x1 = std::clamp(x + w, x0, width), y1 = std::clamp(y + h, y0, height);
  out.width = x1 - x0;
  out.height = y1 - y0;
  out.rgba.reserve(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
  for (int row = y0; row < y1; ++row) out.rgba.insert(out.rgba.end(), at(x0, row), at(x0, row) + static_cast<size_t>(out.width) * 4);
  return out;
}

bool Picture::Save(const std::string& path, std::string* error) const {
  return render::WritePNG(path, width, height, rgba.data(), width * 4, error);
}

size_t PageDiff::ChangedIn(const Rect& r) const {
  size_t n = 0;
  const int x1 = std::min(r.x + r.w, a.width), y1 = std::min(r.y + r.h, a.height);
  for (int y = std::max(0, r.y); y < y1; ++y)
    for (int x = std::max(0, r.x); x < x1; ++x) n += Differs(a.at(x, y), b.at(x, y), tolerance_) ? 1 : 0;
  return n;
}

PageDiff RenderPages(render::Renderer& renderer, ui::Component& component, const std::string& controller, int pageA,
                     int pageB, int tolerance) {
  PageDiff d;
  d.tolerance_ = tolerance;
  auto c = component.GetController(controller);
  if (!c) return d;
  const int was = c->selectedIndex();
  c->SetSelectedIndex(pageA);
  d.a = Draw(renderer, component);
  c->SetSelectedIndex(pageB);
  d.b = Draw(renderer, component);
  if (was >= 0) c->SetSelectedIndex(was);
  // The box starts inside out, so the first differing pixel sets all four edges.
  int x0 = d.a.width, y0 = d.a.height, x1 = -1, y1 = -1;
  for (int y = 0; y < d.a.height; ++y)
    for (int x = 0; x < d.a.width; ++x) {
      if (!Differs(d.a.at(x, y), d.b.at(x, y), tolerance)) continue;
      ++d.changed;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  // The edges are inclusive, hence the + 1: a single pixel at (5, 7) gives {5, 7, 1, 1}.
  if (d.changed) d.changedBox = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  return d;
}

}  // namespace pagepixels
