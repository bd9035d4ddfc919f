#pragma once
// Draws the visible UI tree of the root into an off-screen RGBA frame: the root's design area
// scaled to fit the frame (centred, the rest cleared), children in drawing order, with alpha,
// scale, rotation and the clipping of lists. Images show their package texture when its file
// decodes and otherwise a flat placeholder in the image's colour with an outline; texts and
// rich texts are set in a font that covers Chinese, with fallback fonts for the glyphs it lacks,
// and fitted to their fields as each field's mode says. Works without a display.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Surface;

namespace ui {
class Object;
class TextField;
}

namespace render {

// A read-only view of a frame's pixels: 8-bit R, G, B, A bytes, rows top down.
struct FrameView {
  int width = 0;
  int height = 0;
  int pitch = 0;  // bytes per row
  const uint8_t* pixels = nullptr;
  const uint8_t* at(int x, int y) const {
    return pixels + static_cast<size_t>(y) * static_cast<size_t>(pitch) + static_cast<size_t>(x) * 4;
  }
};

// The font file that texts are set in: $TORVESSA_FONT when set, else the first installed of
// the Debian CJK fonts (fonts-wqy-microhei, fonts-noto-cjk). Empty with a message naming the
// packages when none is found.
std::string FindCjkFont(std::string* error);

// How a text field's text is laid out in its field, in design pixels.
struct TextFit {
  float fontSize = 0;   // after shrinking
  int lines = 0;        // lines shown
  int hiddenLines = 0;  // lines a clipping field leaves out
  float width = 0, height = 0;
  bool fits = true;     // what is shown lies inside the field
};

class Renderer {
 public:
  // Nothing (with the reason in `error`) when the font or the drawing library is missing.
  static std::unique_ptr<Renderer> Create(std::string* error);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Draws the root's visible tree at the root's screen size.
  FrameView Render();
  // Draws a tree (the root, or any object as if it stood at the root's origin) into a frame of
  // the given size.
  FrameView Render(const ui::Object& root, int width, int height);
  // Whether the last frame drawn shows this tree as it stands at this size: it was drawn from
  // the same root at the same size and nothing drawn has been marked dirty since (see
  // ui::MarkDirty). False before the first frame.
  bool Current(const ui::Object& root, int width, int height) const;
  // Frames drawn so far.
  uint64_t frames() const;
  // The last frame drawn.
  FrameView frame() const;
  SDL_Surface* surface() const;

  // Writes the last frame as PNG; false with the reason in `error`.
  bool SavePNG(const std::string& path, std::string* error) const;

  const std::string& fontPath() const;
  // The fonts that draw, glyph by glyph, what the main font lacks (emoji, symbols): those of
  // fonts-noto-color-emoji and fonts-symbola that are installed.
  std::vector<std::string> fallbackFonts() const;
  // Lays a text field's text out as it is drawn at the design size (its mode applied).
  TextFit FitText(const ui::TextField& field);
  // Drawing statistics of the last frame (benchmarks and tests).
  struct Stats {
    int objects = 0;  // objects drawn
    int texts = 0;    // text pieces drawn
    size_t cachedTexts = 0;
  };
  Stats stats() const;
  // The frame rectangles the last frame wrote, in drawing order, with their colours (a picture's
  // or text's its tint), kept while SetKeepCover(true): what the drawing benchmarks fill for the
  // floor of a frame.
  struct Cover {
    int x = 0, y = 0, w = 0, h = 0;
    uint8_t r = 0, g = 0, b = 0, a = 0;
  };
  void SetKeepCover(bool on);
  const std::vector<Cover>& cover() const;

  struct Impl;

 private:
  explicit Renderer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> d_;
};

// Reads a PNG file into 8-bit RGBA rows (top down); false with the reason in `error`.
bool LoadPNG(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba, std::string* error);
// Writes 8-bit RGBA rows (top down) as a PNG file.
bool WritePNG(const std::string& path, int width, int height, const uint8_t* rgba, int pitch, std::string* error);

}  // namespace render
