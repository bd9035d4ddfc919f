// The renderer: placeholders and textures, alpha, sorting order, scale and rotation, the clipping
// of lists, progress bars, texts and rich texts in a font that covers Chinese, the fit of the
// design area to the output, and the markup reader.
#include "platform/render/renderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/object.h"
#include "platform/render/blend.h"
#include "platform/render/markup.h"
#include "platform/ui/ui.h"
#include "tests/render/render_test_util.h"
#include "tests/support/fixture.h"

namespace {

using rendertest::Near;
using rendertest::PixelAt;
using rendertest::Rgba;

// Matches the colour the renderer leaves where nothing is drawn. Tests compare against it to show
// that an object is hidden, clipped or elsewhere, so it must change together with the renderer's
// background.
constexpr Rgba kClear{27, 31, 36, 255};
// The fill expected for a placeholder whose tint is plain white, which stands for no tint.
constexpr Rgba kSlate{120, 134, 150, 255};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};

// Tests build a small tree under the shared UI root, draw it into a frame and probe single pixels
// or the extent of the ink. Objects must be attached and fully set before Draw, and anything
// changed afterwards needs another Draw to be seen.
class RendererTest : public testsupport::EngineTest {
 protected:
  ui::Root& root() { return ui::Root::inst(); }

  // Position and size are in the parent's coordinates, and a null parent means the root. Many
  // callers drop the returned pointer, so it is the parent's reference that keeps the object alive
  // until the frame is drawn.
  template <class T>
  std::shared_ptr<T> Add(float x, float y, float w, float h, ui::Component* parent = nullptr) {
    auto o = std::make_shared<T>();
    o->SetXY(x, y);
    o->SetSize(w, h);
    (parent ? parent : static_cast<ui::Component*>(&root()))->AddChild(o);
    return o;
  }
  // Colour channels run from 0 to 1, unlike the 0 to 255 of the pixels read back. No texture is
  // set, so the result is drawn as a placeholder.
  std::shared_ptr<ui::Image> Box(float x, float y, float w, float h, engine::Color c, ui::Component* parent = nullptr) {
    auto image = Add<ui::Image>(x, y, w, h, parent);
    image->SetColor(c);
    return image;
  }
  // The text is white, so its glyphs stand out from the dark clear colour and InkIn can find them.
  std::shared_ptr<ui::TextField> Text(const std::string& text, float x, float y, float w, float h, int size,
                                      ui::Align align = ui::Align::Left) {
    auto t = Add<ui::TextField>(x, y, w, h);
    t->SetText(text);
    t->SetFontSize(size);
    t->SetColor({1, 1, 1, 1});
    t->SetAlign(align);
    return t;
  }
  // The default output has the size of the design area, so design coordinates and frame pixels are
  // the same numbers. With another size the expected pixel positions must be scaled and shifted by
  // the caller.
  render::FrameView Draw(int w = 1080, int h = 2160) { return rendertest::Renderer().Render(root(), w, h); }

  // The box holding every pixel that differs from the clear colour within a region.
  struct Ink {
    // The box starts inside out, so the first ink pixel sets all four bounds through min and max.
    // Bounds are inclusive and in frame coordinates. With no ink they stay inverted and x1 - x0 is
    // hugely negative, which passes any upper limit on a width, so check count first.
    int count = 0, x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  };
  // The tolerance of 30 leaves out the faintest antialiased pixels at glyph edges, so the box
  // follows the visible shape and not its haze.
  static Ink InkIn(const render::FrameView& f, int x, int y, int w, int h) {
    Ink ink;
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i)
        if (!Near(PixelAt(f, i, j), kClear, 30)) {
          ++ink.count;
          ink.x0 = std::min(ink.x0, i);
          ink.x1 = std::max(ink.x1, i);
          ink.y0 = std::min(ink.y0, j);
          ink.y1 = std::max(ink.y1, j);
        }
    return ink;
  }
};

// The outline is one pixel thick here, so the probe at x 100 hits the box's first column while the
// one at x 200 is well inside the fill.
TEST_F(RendererTest, PicturesWithoutATextureArePlaceholdersInTheirColourWithAnOutline) {
  Box(100, 100, 200, 100, {1, 0, 0, 1});
  Box(400, 100, 200, 100, {1, 1, 1, 1});  // untinted
  auto hidden = Box(700, 100, 200, 100, {1, 0, 0, 1});
  hidden->SetVisible(false);
  // Membership in a group is separate from parentage: the box put into it remains a child of the
  // root and is itself visible, so only the group's own flag can hide it.
  auto group = Add<ui::Group>(0, 0, 0, 0);
  Box(100, 400, 200, 100, {1, 0, 0, 1})->SetGroup(group);
  group->SetVisible(false);
  render::FrameView f = Draw();
  EXPECT_EQ(f.width, 1080);
  EXPECT_EQ(f.height, 2160);
  EXPECT_TRUE(Near(PixelAt(f, 200, 150), kRed));
  EXPECT_TRUE(Near(PixelAt(f, 100, 150), {255, 115, 115, 255})) << "the outline, lighter on a dark fill";
  EXPECT_TRUE(Near(PixelAt(f, 500, 150), kSlate)) << "untinted pictures take a neutral colour";
  EXPECT_TRUE(Near(PixelAt(f, 50, 50), kClear));
  EXPECT_TRUE(Near(PixelAt(f, 800, 150), kClear)) << "hidden";
  EXPECT_TRUE(Near(PixelAt(f, 200, 450), kClear)) << "its group hidden";
}

// Placeholders are filled as the drawing library fills rectangles, pixel for pixel: corners
// and sizes cut to whole pixels, at least one pixel wide, translucent ones blended, partly
// outside the frame, over each other. The library itself draws the expected frame.
TEST_F(RendererTest, PlaceholdersArePixelForPixelThoseOfTheDrawingLibrary) {
  // The tint goes to the renderer, while fill and edge are the bytes expected from it. An alpha of
  // 0.5 becomes 128 (127.5 rounded up) and 0.25 becomes 64.
  struct Case {
    float x, y, w, h;
    engine::Color tint;
    SDL_Color fill, edge;
  };
  // The edge colours follow from the fills: a dark fill moves 45% of the way to white (0 becomes
  // 115), a light one keeps 55% of itself (120 becomes 66, 134 becomes 74). Pure green counts as
  // light, giving 140.
  const SDL_Color red{255, 0, 0, 255}, lightRed{255, 115, 115, 255}, slate{120, 134, 150, 255},
      darkSlate{66, 74, 82, 255};
  // The order is part of the test, because later rectangles cover or blend over earlier ones. The
  // translucent green at 90, 40 overlaps the first case, and the faint one at 380, 390 overlaps
  // the strip at 400, 400.
  const Case cases[] = {
      {101.5f, 51.25f, 33.5f, 21.5f, {1, 0, 0, 1}, red, lightRed},                              // fractional
      {-7, -3.5f, 60.5f, 40.25f, {1, 1, 1, 1}, slate, darkSlate},                               // off the top left
      {1050.5f, 2100.25f, 80, 90, {0, 0, 1, 1}, {0, 0, 255, 255}, {115, 115, 255, 255}},       // off the bottom right
      {90, 40, 100, 60, {0, 1, 0, 0.5f}, {0, 255, 0, 128}, {0, 140, 0, 128}},                  // translucent, over
      {300.5f, 300.5f, 1.5f, 1.5f, {1, 0, 0, 1}, red, lightRed},                                // under a pixel
      {400, 400, 50, 4, {1, 0, 0, 1}, red, lightRed},                                           // all outline
      {380, 390, 60, 30, {1, 1, 1, 0.25f}, {120, 134, 150, 64}, {66, 74, 82, 64}},              // faint, over
      {700.25f, 900.75f, 200.5f, 300.25f, {1, 1, 1, 1}, slate, darkSlate},
      {750, 950, 100, 100, {1, 0, 0, 1}, red, lightRed},                                        // opaque, over
  };
  for (const Case& c : cases) Box(c.x, c.y, c.w, c.h, c.tint);
  // Coordinates are multiples of a quarter and the scale is 0.5, so the products are exact in a
  // float: 101.5 becomes 50.75. Any difference found is then one of filling, not of arithmetic.
  render::FrameView f = Draw(540, 1080);  // half the design size: no rounding in the scaling

  // This format fixes the byte order in memory as red, green, blue, alpha on any machine, which is
  // the order of the frame's pixels, so the two can be compared with memcmp.
  SDL_Surface* want = SDL_CreateRGBSurfaceWithFormat(0, 540, 1080, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(want, nullptr);
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(want);
  ASSERT_NE(sdl, nullptr);
  SDL_SetRenderDrawColor(sdl, 27, 31, 36, 255);
  SDL_RenderClear(sdl);
  // Takes design units and halves them into frame pixels. Empty strips must be skipped: the
  // library paints at least one pixel for a rectangle, so a strip of no height would still leave a
  // mark. Opaque colours overwrite, and others blend with what lies below.
  auto fill = [&](float x, float y, float w, float h, SDL_Color col) {
    if (w <= 0 || h <= 0) return;
    SDL_SetRenderDrawBlendMode(sdl, col.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(sdl, col.r, col.g, col.b, col.a);
    const SDL_FRect r{x * 0.5f, y * 0.5f, w * 0.5f, h * 0.5f};
    SDL_RenderFillRectF(sdl, &r);
  };
  // Each case is finished, fill first and then its four edge strips, before the next begins. The
  // side strips are shortened by ty at both ends, so a translucent corner is not blended by two
  // strips.
  for (const Case& c : cases) {
    fill(c.x, c.y, c.w, c.h, c.fill);
    // Capped at half the size so that opposite strips never overlap. For the case 4 units high, ty
    // is min(2, 2) = 2 and the side strips get a height of 4 - 2 * 2 = 0, leaving the top and
    // bottom strips to cover it all.
    const float tx = std::min(c.w / 2, 2.0f), ty = std::min(c.h / 2, 2.0f);  // one frame pixel
    fill(c.x, c.y, c.w, ty, c.edge);
    fill(c.x, c.y + c.h - ty, c.w, ty, c.edge);
    fill(c.x, c.y + ty, tx, c.h - 2 * ty, c.edge);
    fill(c.x + c.w - tx, c.y + ty, tx, c.h - 2 * ty, c.edge);
  }
  // The library may only have queued the fills so far; the surface holds the finished picture
  // after the flush, so this must come before its pixels are read.
  SDL_RenderFlush(sdl);
  long off = 0;
  int firstX = -1, firstY = -1;
  for (int y = 0; y < 1080; ++y)
    for (int x = 0; x < 540; ++x) {
      // The frame is addressed through its own accessor and the surface through its pitch, which
      // may be larger than 540 * 4 bytes.
      const uint8_t* got = f.at(x, y);
      const uint8_t* ref = static_cast<const uint8_t*>(want->pixels) + static_cast<size_t>(y) * want->pitch + x * 4;
      // The counter is raised only for differing pixels, because the comparison comes first in the
      // condition. It is zero just once at that point, which records the first difference in
      // reading order.
      if (std::memcmp(got, ref, 4) != 0 && off++ == 0) firstX = x, firstY = y;
    }
  EXPECT_EQ(off, 0) << "pixels differ, the first at " << firstX << ", " << firstY;
  // The renderer draws into the surface, so it is destroyed first.
  SDL_DestroyRenderer(sdl);
  SDL_FreeSurface(want);
}

// Texts are blended into the frame as the drawing library blends a texture copy, pixel for pixel:
// plain, tinted, faded and both; pictures of any width with empty, opaque and partly covered
// pixels over a frame of any colours. The library itself draws the expected rows.
TEST(TextBlend, RowsArePixelForPixelThoseOfTheDrawingLibrary) {
  // Besides plain and ordinary tints these sit at the edges: alpha 1 and 254, black, and a green
  // of 254, which is one step away from no tint at all.
  const render::Tint tints[] = {{255, 255, 255, 255}, {255, 255, 255, 128}, {255, 255, 255, 1},
                                {200, 100, 50, 255},  {0, 0, 0, 255},       {200, 100, 50, 77},
                                {255, 254, 255, 255}, {12, 250, 3, 254}};
  constexpr int kW = 80, kH = 3;
  SDL_Surface* want = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(want, nullptr);
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(want);
  ASSERT_NE(sdl, nullptr);
  // A fixed seed gives the same sequence on every run, so a failing width and tint can be
  // reproduced.
  std::mt19937 rng(11);
  std::vector<uint8_t> got(kW * kH * 4);
  for (const render::Tint& tint : tints)
    for (int w : {1, 2, 3, 7, 16, 33, 80}) {
      // Pixels here are packed 32-bit values with alpha in the top byte, which is what the masks
      // below rely on. The frame, in contrast, is a plain sequence of bytes in the order red,
      // green, blue, alpha.
      SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, w, kH, 32, SDL_PIXELFORMAT_ARGB8888);
      ASSERT_NE(src, nullptr);
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < w; ++x) {
          // Columns 2 and 3 of every four keep a random alpha, giving partly covered pixels. Empty
          // pixels keep a random colour, which must not leak into the result.
          uint32_t v = static_cast<uint32_t>(rng());
          if (x % 4 == 0) v &= 0x00FFFFFF;  // empty
          if (x % 4 == 1) v |= 0xFF000000;  // opaque
          if (y == 2) v |= 0x00FFFFFF;      // white, as texts are set
          reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(src->pixels) + y * src->pitch)[x] = v;
        }
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW * 4; ++x) {
          // The same random byte goes into both targets, alpha included, so the two blends start
          // from identical rows.
          const auto v = static_cast<uint8_t>(rng());
          static_cast<uint8_t*>(want->pixels)[y * want->pitch + x] = v;
          got[static_cast<size_t>(y * kW * 4 + x)] = v;
        }
      SDL_Texture* t = SDL_CreateTextureFromSurface(sdl, src);
      ASSERT_NE(t, nullptr);
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
      SDL_SetTextureColorMod(t, tint.r, tint.g, tint.b);
      SDL_SetTextureAlphaMod(t, tint.a);
      // The target has the size of the picture, so the copy is not scaled and each source pixel
      // meets exactly one frame pixel.
      const SDL_FRect to{0, 0, static_cast<float>(w), kH};
      SDL_RenderCopyF(sdl, t, nullptr, &to);
      // The copy must be carried out before its texture goes away and before the rows are
      // compared.
      SDL_RenderFlush(sdl);
      SDL_DestroyTexture(t);
      for (int y = 0; y < kH; ++y)
        render::BlendRow(got.data() + y * kW * 4,
                         reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src->pixels) + y * src->pitch),
                         static_cast<size_t>(w), tint);
      SDL_FreeSurface(src);
      // The whole row of 80 pixels is compared, not just the blended width, so a write past the
      // end of a narrow picture is caught too.
      for (int y = 0; y < kH; ++y)
        EXPECT_EQ(std::memcmp(got.data() + y * kW * 4, static_cast<uint8_t*>(want->pixels) + y * want->pitch, kW * 4), 0)
            << "row " << y << " of width " << w << " in the tint " << int(tint.r) << ", " << int(tint.g) << ", "
            << int(tint.b) << ", " << int(tint.a);
    }
  SDL_DestroyRenderer(sdl);
  SDL_FreeSurface(want);
}

// What the drawing library draws (turned shapes, texts) and what the renderer fills itself keep
// the drawing order.
TEST_F(RendererTest, FillsAndLibraryDrawingsKeepTheirOrder) {
  // Plain boxes are filled by the renderer itself, while the turned box and the texts go through
  // the library. Alternating them shows whether pending library drawings are finished before the
  // next fill; if not, a later box would end up underneath.
  Box(100, 100, 400, 400, {1, 0, 0, 1});
  auto turned = Box(200, 200, 200, 200, {0, 0, 1, 1});
  turned->SetPivot(0.5f, 0.5f);
  turned->SetRotation(45);
  Box(250, 250, 100, 100, {0, 1, 0, 1});  // over the turned one
  Text("测试文字", 600, 100, 300, 150, 80);
  Box(600, 100, 300, 150, {1, 0, 0, 1});  // over the text
  Box(600, 400, 300, 150, {1, 0, 0, 1});
  Text("测试文字", 600, 400, 300, 150, 80);  // over the box
  render::FrameView f = Draw();
  EXPECT_TRUE(Near(PixelAt(f, 300, 300), {0, 255, 0, 255}, 0));
  // Turned by 45 degrees about 300, 300, the box's corner reaches up by 100 * 1.414 to about y
  // 159. So y 180 is inside it, though the unturned box would begin at 200.
  EXPECT_TRUE(Near(PixelAt(f, 300, 180), kBlue, 0)) << "the turned box's corner over the first";
  // Both scans stay 10 pixels inside the boxes, so the lighter outline is not counted as something
  // other than red.
  int notRed = 0, white = 0;
  for (int y = 110; y < 240; ++y)
    for (int x = 610; x < 890; ++x) notRed += !(PixelAt(f, x, y) == kRed);
  for (int y = 410; y < 540; ++y)
    for (int x = 610; x < 890; ++x) white += Near(PixelAt(f, x, y), {255, 255, 255, 255}, 40);
  EXPECT_EQ(notRed, 0) << "the box covers the text under it";
  EXPECT_GT(white, 200) << "the text shows over the box under it";
}

// Alpha 0.5 on the parent and 0.5 on the box give 0.25. The red channel is then 27 * 0.75 + 255 *
// 0.25 = 84, green 31 * 0.75 = 23 and blue 36 * 0.75 = 27.
TEST_F(RendererTest, AlphaMultipliesDownTheTreeAndSortingOrderDrawsAbove) {
  auto half = Add<ui::Component>(0, 0, 1080, 1000);
  half->SetAlpha(0.5f);
  Box(100, 100, 200, 200, {1, 0, 0, 0.5f}, half.get());
  auto top = Box(600, 100, 200, 200, {0, 0, 1, 1});
  top->SetSortingOrder(1);
  Box(650, 150, 200, 200, {1, 0, 0, 1});  // added later, drawn below the higher order
  render::FrameView f = Draw();
  // A quarter of red over the clear colour.
  EXPECT_TRUE(Near(PixelAt(f, 200, 200), {84, 23, 27, 255}));
  // Both boxes cover 700, 250, so this pixel shows the order. The next probe at x 830 is past the
  // blue box's right edge at 800 and proves that the red one was drawn at all.
  EXPECT_TRUE(Near(PixelAt(f, 700, 250), kBlue));
  EXPECT_TRUE(Near(PixelAt(f, 830, 330), kRed));
}

TEST_F(RendererTest, ScaleAndRotationTurnAboutThePivot) {
  auto scaled = Box(500, 500, 100, 100, {1, 0, 0, 1});
  scaled->SetPivot(0.5f, 0.5f);
  scaled->SetScale(2, 2);  // covers 450..650
  auto bar = Box(200, 1000, 400, 40, {0, 0, 1, 1});
  bar->SetPivot(0.5f, 0.5f);
  bar->SetRotation(90);  // now upright around (400, 1020): x 380..420, y 820..1220
  auto far = Box(5000, 5000, 10, 10, {0, 1, 0, 1});
  // The scaled size is about 1e13, far beyond a 32-bit integer. Such corners must neither upset
  // the drawing nor put any colour into the frame.
  far->SetScale(1e12f, 1e12f);  // nowhere near the frame
  far->SetRotation(30);
  render::FrameView f = Draw();
  EXPECT_TRUE(Near(PixelAt(f, 460, 460), kRed));
  EXPECT_TRUE(Near(PixelAt(f, 640, 640), kRed));
  EXPECT_TRUE(Near(PixelAt(f, 440, 440), kClear));
  EXPECT_TRUE(Near(PixelAt(f, 400, 850), kBlue));
  EXPECT_TRUE(Near(PixelAt(f, 400, 1200), kBlue));
  // The unturned bar would cover this point, as it spans x 200 to 600 and y 1000 to 1040.
  EXPECT_TRUE(Near(PixelAt(f, 250, 1020), kClear)) << "no longer lying";
}

// The boxes are all added at 0, 0 and the list stacks them, 200 high each, in an area of 300.
// Frame y 350 is 250 into the list and hits the second item, while y 450 is 350 in, past the lower
// edge.
TEST_F(RendererTest, ListsClipTheirItemsToTheirAreaAsTheyScroll) {
  auto list = Add<ui::List>(100, 100, 300, 300);
  const engine::Color colours[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  for (auto c : colours) Box(0, 0, 300, 200, c, list.get());
  render::FrameView f = Draw();
  EXPECT_TRUE(Near(PixelAt(f, 250, 200), kRed));
  EXPECT_TRUE(Near(PixelAt(f, 250, 350), {0, 255, 0, 255}));
  EXPECT_TRUE(Near(PixelAt(f, 250, 450), kClear)) << "the second item's lower half lies outside";
  // The content is 600 high in a view of 300, so 250 is within the scrolling range of 300. Frame y
  // 120 now shows content at 20 + 250 = 270, the second item, and y 350 shows 500, the third.
  list->scrollPane().SetPosY(250);
  f = Draw();
  EXPECT_TRUE(Near(PixelAt(f, 250, 120), {0, 255, 0, 255}));
  EXPECT_TRUE(Near(PixelAt(f, 250, 350), kBlue));
  EXPECT_TRUE(Near(PixelAt(f, 250, 90), kClear)) << "the first item scrolled out above";
}

// A bar with no parts of its own is drawn by the renderer. At 30 the fill ends at x 300, between
// the two probes; at 95 it ends at 950 and takes in the second one.
TEST_F(RendererTest, ABareProgressBarFillsToItsValue) {
  auto bar = Add<ui::ProgressBar>(0, 100, 1000, 50);
  bar->SetValue(30);
  render::FrameView f = Draw();
  EXPECT_TRUE(Near(PixelAt(f, 100, 105), {76, 175, 80, 255}));
  EXPECT_TRUE(Near(PixelAt(f, 900, 105), {42, 52, 64, 255}));
  bar->SetValue(95);
  f = Draw();
  EXPECT_TRUE(Near(PixelAt(f, 900, 105), {76, 175, 80, 255}));
}

TEST_F(RendererTest, TheDesignAreaIsScaledToFitTheOutputAndCentred) {
  Box(100, 100, 200, 100, {1, 0, 0, 1});
  render::FrameView half = Draw(540, 1080);
  EXPECT_EQ(half.width, 540);
  EXPECT_TRUE(Near(PixelAt(half, 100, 75), kRed));
  EXPECT_TRUE(Near(PixelAt(half, 160, 75), kClear));
  // The smaller ratio decides: min(1080 / 1080, 1080 / 2160) = 0.5. The area is then 540 wide with
  // a margin of (1080 - 540) / 2 = 270 on each side, and the box covers x 320 to 420.
  render::FrameView square = Draw(1080, 1080);  // the portrait area in the middle
  EXPECT_TRUE(Near(PixelAt(square, 270 + 100, 75), kRed));
  EXPECT_TRUE(Near(PixelAt(square, 100, 75), kClear));
}

TEST_F(RendererTest, TexturesAreDrawnStretchedAndTinted) {
  // A 2 x 2 picture: red, green / blue, white.
  const uint8_t pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  // The texture takes the encoded bytes of a picture file, so the pixels go through a PNG on disk.
  // The 8 passed to WritePNG is the length of one row, 2 pixels of 4 bytes, and the file is read
  // in binary mode to keep every byte.
  const std::string file = TempDir() + "/quad.png";
  std::string error;
  ASSERT_TRUE(render::WritePNG(file, 2, 2, pixels, 8, &error)) << error;
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Each source pixel is stretched over 200 x 200, and the probes sit in the middle of those
  // quarters, away from the seams.
  auto loader = Add<ui::Loader>(0, 0, 400, 400);
  loader->SetTexture(std::make_shared<engine::Texture>("quad", 2, 2, bytes));
  auto broken = Add<ui::Loader>(500, 0, 200, 200);
  broken->SetTexture(std::make_shared<engine::Texture>("broken", 2, 2, "not a picture"));
  render::FrameView f = Draw();
  EXPECT_TRUE(Near(PixelAt(f, 100, 100), kRed));
  EXPECT_TRUE(Near(PixelAt(f, 300, 100), {0, 255, 0, 255}));
  EXPECT_TRUE(Near(PixelAt(f, 100, 300), kBlue));
  EXPECT_TRUE(Near(PixelAt(f, 300, 300), {255, 255, 255, 255}));
  EXPECT_TRUE(Near(PixelAt(f, 600, 100), kSlate)) << "a file that does not decode shows the placeholder";
  EXPECT_TRUE(log.Contains("does not decode"));
}

TEST_F(RendererTest, TextsAreAlignedInTheirFieldInAFontWithChineseGlyphs) {
  const ui::Align aligns[3] = {ui::Align::Left, ui::Align::Center, ui::Align::Right};
  // The fields lie 200 apart and are 100 high, so each line's ink can be measured in its own band.
  for (int k = 0; k < 3; ++k) Text("确定", 0, 100.0f + 200 * k, 1080, 100, 48, aligns[k]);
  render::FrameView f = Draw();
  Ink left = InkIn(f, 0, 100, 1080, 100), centre = InkIn(f, 0, 300, 1080, 100), right = InkIn(f, 0, 500, 1080, 100);
  // Stops here when nothing was drawn, since the later limit on the width would pass for an
  // inverted, empty box.
  ASSERT_GT(left.count, 100);
  EXPECT_LT(left.x0, 10);
  EXPECT_NEAR((centre.x0 + centre.x1) / 2.0, 540, 6);
  EXPECT_GT(right.x1, 1065);
  EXPECT_NEAR((left.y0 + left.y1) / 2.0, 150, 8) << "a line that fits sits in the middle of its field";
  EXPECT_LE(left.x1 - left.x0, 100) << "two glyphs of 48";
}

TEST_F(RendererTest, ChineseCharactersHaveTheirOwnGlyphs) {
  // A font without them would draw the same missing-glyph box for both.
  Text("确", 0, 0, 100, 100, 64);
  Text("定", 0, 200, 100, 100, 64);
  render::FrameView f = Draw();
  int differ = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) differ += PixelAt(f, x, y) != PixelAt(f, x, y + 200) ? 1 : 0;
  EXPECT_GT(differ, 200);
}

TEST_F(RendererTest, RichTextTakesColoursSizesAndWrapsLongLines) {
  auto rich = Add<ui::RichText>(0, 0, 1080, 200);
  rich->SetFontSize(40);
  rich->SetText("[color=#FF0000]红红红[/color][color=#00FF00]绿绿绿[/color]");
  auto big = Add<ui::RichText>(0, 300, 1080, 200);
  big->SetText("[size=80]大[/size]");
  // Five glyphs of 40 fill the width of 200, so the ten characters need a second line.
  auto wrapped = Add<ui::TextField>(0, 600, 200, 600);
  wrapped->SetFontSize(40);
  wrapped->SetColor({1, 1, 1, 1});
  wrapped->SetText("一二三四五六七八九十");
  // A plain field does not read markup. The lone x would be far narrower than the 200 asked for
  // below, so only the visible tags can make the line that wide.
  auto plain = Add<ui::TextField>(0, 1300, 1080, 100);
  plain->SetFontSize(40);
  plain->SetColor({1, 1, 1, 1});
  plain->SetText("[color=#FF0000]x[/color]");
  render::FrameView f = Draw();
  int red = 0, green = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 1080; ++x) {
      // Only strongly coloured pixels count; the clear colour and faint glyph edges fall short of
      // 200 in the channel asked for.
      Rgba p = PixelAt(f, x, y);
      red += p.r > 200 && p.g < 80 ? 1 : 0;
      green += p.g > 200 && p.r < 80 ? 1 : 0;
    }
  EXPECT_GT(red, 100);
  EXPECT_GT(green, 100);
  Ink large = InkIn(f, 0, 300, 1080, 200);
  // The field's own size is 40, whose glyphs could not reach this height, so the size tag must
  // have taken effect.
  EXPECT_GT(large.y1 - large.y0, 55) << "a glyph of 80";
  Ink lines = InkIn(f, 0, 600, 200, 600);
  EXPECT_LE(lines.x1, 200);
  EXPECT_GT(lines.y1 - lines.y0, 60) << "ten glyphs of 40 take two lines of 200";
  Ink literal = InkIn(f, 0, 1300, 1080, 100);
  EXPECT_GT(literal.x1 - literal.x0, 200) << "a plain text shows its brackets";
}

TEST(Markup, RunsOfStyledText) {
  // The style that runs start from and return to once their tags are closed.
  render::TextStyle base;
  base.color = {0, 0, 0, 1};
  base.size = 20;
  auto runs = render::MarkupRuns("a[color=#FF0000]b[size=30]c[/size][/color][b]d[/b][u]e[/u][[f[x]g[img]ui://P/i[/img]",
                                 base);
  // The runs are indexed below, so a wrong count has to end the test here.
  ASSERT_EQ(runs.size(), 7u);
  EXPECT_EQ(runs[0].text, "a");
  EXPECT_EQ(runs[1].text, "b");
  EXPECT_EQ(runs[1].style.color, (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(runs[2].text, "c");
  EXPECT_EQ(runs[2].style.size, 30);
  // The inner size tag adds to the style around it, so the colour of the outer tag still holds.
  EXPECT_EQ(runs[2].style.color, (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(runs[3].text, "d");
  EXPECT_TRUE(runs[3].style.bold);
  EXPECT_EQ(runs[4].text, "e");
  EXPECT_TRUE(runs[4].style.underline);
  EXPECT_EQ(runs[5].text, "[f[x]g") << "an escaped bracket and an unknown tag are text";
  // Equal to the base again, so every closed tag has given back what it changed.
  EXPECT_EQ(runs[5].style, base);
  EXPECT_TRUE(runs[6].image);
  EXPECT_EQ(runs[6].text, "ui://P/i");

  // The expected text is that of all runs joined, which shows what was taken as a tag and what was
  // left as text. An unclosed tag applies to the end, and a lone bracket at the end stays.
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"[color=#12]x[/color]", "[color=#12]x"},  // a bad colour is text, the stray close dropped
      {"[size=abc]x", "[size=abc]x"},
      {"[b]unclosed", "unclosed"},
      {"tail[", "tail["},
      {"", ""},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (auto& r : render::MarkupRuns(c.text, base)) shown += r.text;
    EXPECT_EQ(shown, c.shown) << c.text;
  }
  EXPECT_EQ(render::PlainRuns("[b]x", base).front().text, "[b]x");
}

}  // namespace
