/*
 * Draws a tree of UI objects into an off-screen surface of RGBA bytes. Renderer::Render sizes the
 * surface, then RenderTree walks the tree with Draw, which passes a transform, an alpha and a clip
 * down to the pictures, texts and bare widgets. Pixels arrive by two ways: opaque and translucent
 * boxes and unscaled text are written straight into the surface, the rest is queued in SDL's
 * software renderer on that same surface. Drawing order holds because queued work is noted by
 * Handed and run by Before ahead of a direct write that meets it. Fonts, glyph images, decoded
 * pictures and fitted font sizes are kept between frames.
 */
#include "platform/render/renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <unordered_map>

#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/render/blend.h"
#include "platform/render/markup.h"
#include "platform/render/span.h"
#include "platform/ui/ui.h"

namespace render {

namespace {

// ---- geometry ----

// x' = a x + c y + tx, y' = b x + d y + ty
struct Affine {
  // The defaults are the identity. (a, b) is where the unit x vector goes and (c, d) where the
  // unit y vector goes.
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  SDL_FPoint Apply(float x, float y) const { return {a * x + c * y + tx, b * x + d * y + ty}; }
  // this after o
  Affine operator*(const Affine& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d, a * o.tx + c * o.ty + tx,
            b * o.tx + d * o.ty + ty};
  }
  static Affine Translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
  static Affine Scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
  // With y pointing down, a positive angle turns clockwise on screen: 90 degrees takes (1, 0) to
  // (0, 1), which is downwards.
  static Affine Rotate(float degrees) {
    float r = degrees * std::numbers::pi_v<float> / 180.0f;
    float cs = std::cos(r), sn = std::sin(r);
    return {cs, sn, -sn, cs, 0, 0};
  }
  // Mirrored and zero scales are excluded as well as turns, so callers may take w * a and h * d as
  // a positive width and height.
  bool AxisAligned() const { return std::abs(b) < 1e-6f && std::abs(c) < 1e-6f && a > 0 && d > 0; }
  float ScaleX() const { return std::hypot(a, b); }
  float ScaleY() const { return std::hypot(c, d); }
  // The square root of the area factor, so a turn does not change it and a scale of 2 by 0.5 gives
  // 1. Font sizes and line thicknesses are derived from it.
  float Uniform() const { return std::sqrt(std::abs(a * d - b * c)); }
};

// Asks for an object's first cache lines ahead of its use.
template <class T>
void Prefetch(const T* p) {
  // At most 320 bytes, that is five hints 64 bytes apart, however large the type is.
  const auto* bytes = reinterpret_cast<const char*>(p);
  for (size_t at = 0; at < std::min<size_t>(sizeof(T), 320); at += 64) __builtin_prefetch(bytes + at);
}

// The object's placement in its parent, as the toolkit computes it.
Affine LocalTransform(const ui::Object& o) {
  // The pivot is a fraction of the size. The product is read from right to left: the pivot moves
  // to the origin, then scale, rotation and the move to the anchor. A 100 x 40 object at (10, 10)
  // with pivot (0.5, 0.5) and scale 2 has its anchor at (60, 30), so its corner lands at (-40,
  // -10).
  engine::Vector2 pivot{o.pivot().x * o.width(), o.pivot().y * o.height()};
  engine::Vector2 anchor = o.pivotAsAnchor() ? o.xy() : o.xy() + pivot;
  Affine m = Affine::Translate(anchor.x, anchor.y);
  if (o.rotation() != 0) m = m * Affine::Rotate(o.rotation());
  if (o.scaleX() != 1 || o.scaleY() != 1) m = m * Affine::Scale(o.scaleX(), o.scaleY());
  if (pivot.x != 0 || pivot.y != 0) m = m * Affine::Translate(-pivot.x, -pivot.y);
  return m;
}

SDL_Rect Bounds(const Affine& m, float w, float h) {
  SDL_FPoint p[4] = {m.Apply(0, 0), m.Apply(w, 0), m.Apply(w, h), m.Apply(0, h)};
  float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (auto& q : p) {
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
  }
  // Far outside any frame (or not a number): clamped so that the conversions stay defined.
  auto whole = [](float v, bool up) {
    // Only a NaN differs from itself; it would pass through clamp, and converting it to int is
    // undefined.
    if (!(v == v)) return 0;
    v = std::clamp(v, -1e7f, 1e7f);
    return static_cast<int>(up ? std::ceil(v) : std::floor(v));
  };
  int ix = whole(x0, false), iy = whole(y0, false);
  return {ix, iy, whole(x1, true) - ix, whole(y1, true) - iy};
}

// The pixels a fill of a float rectangle covers, as the drawing library's software renderer
// takes them: corner and size each cut to whole pixels, the size at least one pixel.
SDL_Rect PixelRect(float x, float y, float w, float h) {
  // The cast cuts towards zero and the size is cut on its own, not taken from the far edge: x 10.7
  // with width 0.4 gives x 10, width 1.
  auto whole = [](float v) {
    if (!(v == v)) return 0;
    return static_cast<int>(std::clamp(v, -2.0e9f, 2.0e9f));
  };
  return {whole(x), whole(y), std::max(whole(w), 1), std::max(whole(h), 1)};
}

// ---- colours ----

uint8_t Channel(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// The object's alpha multiplies the colour's own before rounding: 1 times 0.5 gives 127.5, which
// becomes 128.
SDL_Color ToSdl(engine::Color c, float alpha) {
  return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a * alpha)};
}

constexpr engine::Color kClear{0.106f, 0.122f, 0.141f, 1};            // behind everything
constexpr engine::Color kUntinted{0.47f, 0.525f, 0.588f, 1};          // placeholder of an untinted picture
constexpr engine::Color kSelected{1.0f, 0.76f, 0.16f, 1};             // outline of a selected button
constexpr engine::Color kTrack{0.165f, 0.204f, 0.251f, 1};            // progress bar without parts
constexpr engine::Color kFill{0.298f, 0.686f, 0.314f, 1};
constexpr engine::Color kBareText{0, 0, 0, 1};

// The small tolerance lets a white that went through arithmetic still count as white. Alpha is not
// looked at.
bool IsWhite(engine::Color c) { return c.r >= 0.999f && c.g >= 0.999f && c.b >= 0.999f; }

// The placeholder of a picture without a texture: its colour (untinted ones a neutral slate).
engine::Color PlaceholderFill(engine::Color tint) {
  if (!IsWhite(tint)) return tint;
  return {kUntinted.r, kUntinted.g, kUntinted.b, tint.a};
}

// Darker for light fills, lighter for dark ones.
engine::Color OutlineOf(engine::Color fill) {
  // Brightness by the usual weights for red, green and blue. Black gets an outline of 0.45 per
  // channel, white one of 0.55. The alpha of 1 is a filler that Placeholder replaces with the
  // fill's.
  float lum = 0.299f * fill.r + 0.587f * fill.g + 0.114f * fill.b;
  if (lum < 0.3f) return {fill.r + (1 - fill.r) * 0.45f, fill.g + (1 - fill.g) * 0.45f, fill.b + (1 - fill.b) * 0.45f, 1};
  return {fill.r * 0.55f, fill.g * 0.55f, fill.b * 0.55f, 1};
}

// ---- text ----

uint32_t NextCodePoint(const std::string& s, size_t& i) {
  // Decodes one UTF-8 character at i, which must be inside the string, and moves i past it. A
  // stray byte or a sequence cut off by the end yields the replacement character and moves by one
  // byte, so loops over a text come to an end.
  const unsigned char c = static_cast<unsigned char>(s[i]);
  const int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
  if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three further
  // bytes. E4 B8 AD goes 0x4, 0x138, 0x4E2D.
  uint32_t cp = extra == 0 ? c : c & (0x7Fu >> (extra + 1));
  for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3Fu);
  i += static_cast<size_t>(extra) + 1;
  return cp;
}

// From the CJK radicals upwards. Layout may break a line directly before such a character instead
// of looking for a space.
bool IsWide(uint32_t cp) { return cp >= 0x2E80; }

// Cache keys: a number appended as its bytes.
template <class T>
void AppendKey(std::string& key, T v) {
  // The exact bytes, so two floats that differ in their last bit make different keys.
  char bytes[sizeof v];
  std::memcpy(bytes, &v, sizeof v);
  key.append(bytes, sizeof v);
}

// A stretch of one line set in one font and style. x and width are in font pixels, counted from
// the start of the line.
struct Piece {
  std::string text;
  int font = 0;  // font key
  TextStyle style;
  bool image = false;
  bool colorGlyphs = false;  // drawn in their own colours, not the text's
  float glyphScale = 1;      // a fallback font's glyphs drawn at the main font's height
  float x = 0, width = 0;
};

// height and ascent are the largest among the fonts on the line, so pieces of different sizes can
// share one baseline.
struct Line {
  std::vector<Piece> pieces;
  float width = 0, height = 0, ascent = 0;
};

// Face 0 is the main font, the others fall back glyph by glyph.
int FontKey(int px, const TextStyle& s, int face = 0) { return (px * 4 + (s.bold ? 1 : 0) + (s.italic ? 2 : 0)) * 4 + face; }
// The two lowest bits hold the face, which is why Create stops at four faces. Size 24, bold, face
// 1 gives (96 + 1) * 4 + 1 = 389, and 389 % 4 is 1 again.
int FaceOfKey(int key) { return key % 4; }

// Code points that join the glyph before them rather than stand alone.
bool Joins(uint32_t cp) { return cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0x1F3FB && cp <= 0x1F3FF); }

// The fonts that draw what the main font lacks (emoji, symbols), in the order they are tried.
struct FallbackFont {
  const char* path;
  bool color;  // colour glyphs
};
constexpr FallbackFont kFallbackFonts[] = {
    {"/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf", true},           // fonts-noto-color-emoji
    {"/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf", false},  // fonts-symbola
};

}  // namespace

// Returns the path of the main font, or an empty string with the reason in `error`. A font named
// by the environment has the last word: when it is not there, the search ends instead of going on
// to the installed ones.
std::string FindCjkFont(std::string* error) {
  namespace fs = std::filesystem;
  // Passing an error code makes is_regular_file report trouble as false instead of throwing.
  std::error_code ec;
  if (const char* forced = std::getenv("TORVESSA_FONT"); forced && *forced) {
    if (fs::is_regular_file(forced, ec)) return forced;
    if (error) *error = std::string("the font in TORVESSA_FONT does not exist: ") + forced;
    return {};
  }
  static const char* const kCandidates[] = {
      "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",          // fonts-wqy-microhei
      "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",  // fonts-noto-cjk
      "/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc",
      "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",            // fonts-wqy-zenhei
  };
  // The order is the preference; the first file present is taken.
  for (const char* path : kCandidates)
    if (fs::is_regular_file(path, ec)) return path;
  if (error)
    *error =
        "no font that covers Chinese is installed: install fonts-wqy-microhei or fonts-noto-cjk "
        "(scripts/setup.sh does), or set TORVESSA_FONT to a font file";
  return {};
}

// The state and drawing code behind Renderer. What hangs on the SDL renderer (textures, queued
// work) must go whenever that renderer is replaced; fonts, advances and fitted sizes do not depend
// on it and outlive a resize.
struct Renderer::Impl {
  std::string fontPath;
  struct Face {
    std::string path;
    bool color = false;
  };
  std::vector<Face> faces;                        // [0]: the main font, then the fallbacks found
  // One answer per code point, used for all sizes and styles.
  std::unordered_map<uint32_t, int> faceOfGlyph;  // by code point
  std::unordered_map<int, float> glyphScales;     // by font key
  // The sign carries a second fact: positive for wrapped text, negative for text kept on its own
  // lines.
  std::unordered_map<std::string, float> fitted;  // the font scale a shrinking text was given
  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdl = nullptr;
  // Empty when the library holds no drawing that has yet to reach the surface.
  std::vector<SDL_Rect> queued;  // where work the drawing library holds lands in the frame
  bool clearPending = false;     // the frame is still to be cleared
  // Direct writes cut themselves to this, while the library has its own copy; SetClip changes
  // both.
  SDL_Rect clip{};               // where drawing lands, in frame pixels
  uint64_t frameNo = 0;
  Stats stats;
  bool keepCover = false;
  std::vector<Cover> cover;
  // What the last frame shows: its root and the dirty marks when it was drawn.
  const ui::Object* drawnRoot = nullptr;
  uint64_t drawnMarks = 0;

  // A font that failed to open is kept as null, so the attempt and its log line are not repeated
  // for each text.
  std::unordered_map<int, TTF_Font*> fonts;
  std::unordered_map<int, std::unordered_map<uint32_t, int>> advances;  // by font key

  // A text piece as set (in white, or in its glyphs' own colours): its pixels, blended into the
  // frame here, and the library's texture of them, made when a turned or stretched text needs it.
  struct TextTexture {
    SDL_Surface* glyphs = nullptr;  // ARGB8888
    // Belongs to the SDL renderer it was made with.
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    std::vector<std::pair<int, int>> ink;  // per row, the columns [from, to) outside of which it is empty
    // The frame number of the last use, which Evict compares with the current one.
    uint64_t used = 0;
  };
  // TextOf hands out pointers into this map. They survive later insertions, as unordered_map does
  // not move its elements, but not the erasing of their entry.
  std::unordered_map<std::string, TextTexture> texts;

  struct Picture {
    // A weak reference, so the cache does not keep a texture alive and can tell when its address
    // has been taken by another one.
    std::weak_ptr<engine::Texture> source;
    SDL_Texture* texture = nullptr;  // nullptr: the file does not decode
    int w = 0, h = 0;
    uint64_t used = 0;
  };
  std::unordered_map<const engine::Texture*, Picture> pictures;

  // The order matters: textures go before the renderer that owns them, the renderer before the
  // surface it draws on, and fonts before their library shuts down. An Impl is made after TTF_Init
  // has succeeded, so TTF_Quit here also balances it when Create gives up later.
  ~Impl() {
    DropTextures();
    for (auto& [key, font] : fonts) TTF_CloseFont(font);
    if (sdl) SDL_DestroyRenderer(sdl);
    if (surface) SDL_FreeSurface(surface);
    TTF_Quit();
    IMG_Quit();
  }

  // Needs the SDL renderer still alive. The glyph surfaces could outlive it, but they go too, so
  // each text is set anew afterwards.
  void DropTextures() {
    for (auto& [key, t] : texts) Free(t);
    texts.clear();
    for (auto& [key, p] : pictures)
      if (p.texture) SDL_DestroyTexture(p.texture);
    pictures.clear();
  }

  // Clears the pointers so that a second call does nothing. Removing the map entry is left to the
  // caller.
  static void Free(TextTexture& t) {
    if (t.texture) SDL_DestroyTexture(t.texture);
    if (t.glyphs) SDL_FreeSurface(t.glyphs);
    t.texture = nullptr;
    t.glyphs = nullptr;
  }

  bool Resize(int w, int h, std::string* error) {
    w = std::max(1, w);
    h = std::max(1, h);
    // Same size: the surface, the renderer and the cached textures are all kept, which is the
    // normal case from frame to frame.
    if (surface && surface->w == w && surface->h == h) return true;
    DropTextures();
    if (sdl) SDL_DestroyRenderer(sdl);
    if (surface) SDL_FreeSurface(surface);
    // Set to null at once, so that a surface that cannot be made is caught by the check below and
    // the destructor does not destroy the old renderer again.
    sdl = nullptr;
    queued.clear();
    surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface) {
      SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);  // copied as it is into windows
      sdl = SDL_CreateSoftwareRenderer(surface);
    }
    if (!sdl) {
      if (error) *error = std::string("cannot make an off-screen surface: ") + SDL_GetError();
      return false;
    }
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    return true;
  }

  // Opens a font once per size, style and face. Callers have to expect null.
  TTF_Font* Font(int px, const TextStyle& style, int face = 0) {
    int key = FontKey(px, style, face);
    if (auto it = fonts.find(key); it != fonts.end()) return it->second;
    const std::string& path = face == 0 ? fontPath : faces[static_cast<size_t>(face)].path;
    // Index 0 is the first font inside a collection file (.ttc).
    TTF_Font* f = TTF_OpenFontIndex(path.c_str(), px, 0);
    if (!f) {
      engine::Log::Error(std::string("render: cannot open the font ") + path + ": " + TTF_GetError());
      fonts[key] = nullptr;
      return nullptr;
    }
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    TTF_SetFontStyle(f, (style.bold ? TTF_STYLE_BOLD : 0) | (style.italic ? TTF_STYLE_ITALIC : 0));
    fonts[key] = f;
    return f;
  }

  // The face that draws a code point: the main font when it has the glyph, else the first
  // fallback that has it (the main font's missing-glyph box when none has).
  int FaceOf(uint32_t cp, TTF_Font* main) {
    // Code points below 0x2000 go to the main font without a lookup, so plain Latin text pays
    // nothing for the fallbacks.
    if (faces.size() < 2 || cp < 0x2000) return 0;
    if (auto it = faceOfGlyph.find(cp); it != faceOfGlyph.end()) return it->second;
    int face = 0;
    if (!TTF_GlyphIsProvided32(main, cp)) {
      for (size_t k = 1; k < faces.size() && face == 0; ++k) {
        // Whether a glyph exists does not depend on size or style, so each fallback is asked at
        // one fixed size.
        TTF_Font* f = Font(24, TextStyle{}, static_cast<int>(k));
        if (f && TTF_GlyphIsProvided32(f, cp)) face = static_cast<int>(k);
      }
    }
    faceOfGlyph[cp] = face;
    return face;
  }

  // A fallback font whose glyphs come in a fixed size (colour emoji) is drawn scaled to the
  // main font's height.
  float GlyphScale(int px, const TextStyle& style, int face) {
    if (face == 0) return 1;
    const int key = FontKey(px, style, face);
    if (auto it = glyphScales.find(key); it != glyphScales.end()) return it->second;
    TTF_Font* main = Font(px, style);
    TTF_Font* f = Font(px, style, face);
    // A main font 32 pixels high and an emoji font fixed at 128 give 0.25. When a font is missing
    // the scale stays 1.
    float ratio = main && f && TTF_FontHeight(f) > 0 ? static_cast<float>(TTF_FontHeight(main)) / static_cast<float>(TTF_FontHeight(f)) : 1;
    // Fonts of nearly the same height are left alone: 30 to 36 would be 0.83 and becomes 1.
    // Unscaled glyphs keep their sharpness and can take the direct way in BlitText.
    if (ratio > 0.67f && ratio < 1.5f) ratio = 1;
    glyphScales[key] = ratio;
    return ratio;
  }

  // The glyph's advance in its own font's pixels, before any glyph scale. A glyph without metrics
  // counts as 0 wide, and that is remembered too.
  int Advance(int key, TTF_Font* font, uint32_t cp) {
    auto& table = advances[key];
    if (auto it = table.find(cp); it != table.end()) return it->second;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(font, cp, &minx, &maxx, &miny, &maxy, &advance) != 0) advance = 0;
    table[cp] = advance;
    return advance;
  }

  // ---- primitives ----

  // The frame is cleared before the first drawing unless that covers it whole.
  void ClearNow() {
    // Called ahead of each kind of drawing; the first call of a frame does the work. No Before is
    // needed here, because nothing is handed to the library while the clear is still pending.
    if (!clearPending) return;
    clearPending = false;
    const SDL_Color c = ToSdl(kClear, 1);
    const uint32_t px = SDL_MapRGBA(surface->format, c.r, c.g, c.b, c.a);
    // The background is listed as the first covered area, under everything that follows.
    if (keepCover) cover.push_back({0, 0, surface->w, surface->h, c.r, c.g, c.b, c.a});
    auto* pixels = static_cast<uint8_t*>(surface->pixels);
    for (int y = 0; y < surface->h; ++y)
      FillSpan(reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(y) * static_cast<size_t>(surface->pitch)),
               static_cast<size_t>(surface->w), px);
  }

  // Fills are written straight into the frame; pictures, texts and turned shapes go through
  // the drawing library, whose queued work is run before a fill lands on any of it.
  void Flush() {
    if (queued.empty()) return;
    SDL_RenderFlush(sdl);
    queued.clear();
  }

  // Work handed to the drawing library in colour `c` that lands within `bounds` (queued with
  // two pixels of margin for the library's own rounding).
  void Handed(const SDL_Rect& bounds, SDL_Color c) {
    // Bounds the list that Before has to search. The work being noted is already with the library
    // and may run in this flush; its rectangle is still added, which costs at most a needless
    // flush later.
    if (queued.size() >= 64) Flush();
    queued.push_back({bounds.x - 2, bounds.y - 2, bounds.w + 4, bounds.h + 4});
    Covered(bounds, c);
  }

  // Runs the library's work before the frame is written within `r`, where that work lands.
  void Before(const SDL_Rect& r) {
    // One overlap is enough to run the whole queue. Work that does not touch `r` can wait, since
    // the order of two drawings that share no pixel does not show.
    for (const SDL_Rect& q : queued)
      if (SDL_HasIntersection(&q, &r)) {
        Flush();
        return;
      }
  }

  void SetClip(const SDL_Rect& r) {
    const SDL_Rect whole{0, 0, surface->w, surface->h};
    // A rectangle outside the frame leaves an empty clip, under which the direct writers find no
    // intersection and return.
    if (!SDL_IntersectRect(&r, &whole, &clip)) clip = {0, 0, 0, 0};
    SDL_RenderSetClipRect(sdl, &clip);
  }

  // Notes the visible part of a drawing for cover(). Costs nothing but the test when that is
  // switched off.
  void Covered(const SDL_Rect& r, SDL_Color c) {
    if (!keepCover) return;
    SDL_Rect hit;
    if (SDL_IntersectRect(&r, &clip, &hit)) cover.push_back({hit.x, hit.y, hit.w, hit.h, c.r, c.g, c.b, c.a});
  }

  // Opaque rectangles (up to eight) in drawing order, each pixel written once in the colour of
  // the last rectangle over it.
  void PaintOpaque(const SDL_Rect* rects, const SDL_Color* colours, int n) {
    // Placeholder passes the most, five rectangles: the box and its four sides.
    constexpr int kMax = 8;
    SDL_Rect r[kMax];
    SDL_Color colour[kMax];
    uint32_t px[kMax];
    int m = 0;
    for (int i = 0; i < n && m < kMax; ++i) {
      // Rectangles outside the clip are dropped and the rest move up in the same order, because a
      // later one has to win over an earlier one.
      if (!SDL_IntersectRect(&rects[i], &clip, &r[m])) continue;
      colour[m] = colours[i];
      px[m++] = SDL_MapRGBA(surface->format, colours[i].r, colours[i].g, colours[i].b, 255);
    }
    if (m == 0) return;
    // A first drawing that covers the whole frame makes clearing it needless.
    if (clearPending && clip.w == surface->w && clip.h == surface->h)
      for (int i = 0; i < m && clearPending; ++i) clearPending = !(r[i].w == surface->w && r[i].h == surface->h);
    // Does nothing when the loop above found a rectangle over the whole frame. That is tried only
    // while the clip is the whole frame.
    ClearNow();
    SDL_Rect all = r[0];
    for (int i = 1; i < m; ++i) SDL_UnionRect(&all, &r[i], &all);
    // The library's earlier work must be in the surface before these pixels go over it.
    Before(all);
    auto* pixels = static_cast<uint8_t*>(surface->pixels);
    const auto pitch = static_cast<size_t>(surface->pitch);
    auto row = [&](int y) { return reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(y) * pitch); };
    if (m == 1) {
      Covered(r[0], colour[0]);
      for (int y = r[0].y; y < r[0].y + r[0].h; ++y) FillSpan(row(y) + r[0].x, static_cast<size_t>(r[0].w), px[0]);
      return;
    }
    // Bands of rows over which the same rectangles lie, and in each band the runs of one colour.
    int ys[2 * kMax], nys = 0;
    // The top and bottom edges cut the area into bands. A 10 x 10 box with a one-pixel outline has
    // the edges 0, 1, 9 and 10, hence three bands.
    for (int i = 0; i < m; ++i) ys[nys++] = r[i].y, ys[nys++] = r[i].y + r[i].h;
    std::sort(ys, ys + nys);
    nys = static_cast<int>(std::unique(ys, ys + nys) - ys);
    for (int b = 0; b + 1 < nys; ++b) {
      const int y0 = ys[b], y1 = ys[b + 1];
      int xs[2 * kMax], nxs = 0;
      // No edge falls inside a band, so a rectangle either spans it fully or misses it. The left
      // and right edges of those that span it cut the band into columns.
      for (int i = 0; i < m; ++i)
        if (r[i].y <= y0 && r[i].y + r[i].h >= y1) xs[nxs++] = r[i].x, xs[nxs++] = r[i].x + r[i].w;
      if (nxs == 0) continue;
      std::sort(xs, xs + nxs);
      nxs = static_cast<int>(std::unique(xs, xs + nxs) - xs);
      struct Run {
        int x, w;
        uint32_t px;
        int from;  // the rectangle whose colour it is
      } runs[2 * kMax];
      int nruns = 0;
      for (int k = 0; k + 1 < nxs; ++k) {
        int top = -1;
        // Searched from the last rectangle down, so the first hit is the one on top.
        for (int i = m - 1; i >= 0 && top < 0; --i)
          if (r[i].y <= y0 && r[i].y + r[i].h >= y1 && r[i].x <= xs[k] && r[i].x + r[i].w >= xs[k + 1]) top = i;
        if (top < 0) continue;
        // Touching columns of equal colour become one run. In the box above the middle band has
        // three runs (side, inside, side) and the top band a single one.
        if (nruns > 0 && runs[nruns - 1].x + runs[nruns - 1].w == xs[k] && runs[nruns - 1].px == px[top])
          runs[nruns - 1].w += xs[k + 1] - xs[k];
        else
          runs[nruns++] = {xs[k], xs[k + 1] - xs[k], px[top], top};
      }
      for (int k = 0; k < nruns; ++k) Covered({runs[k].x, y0, runs[k].w, y1 - y0}, colour[runs[k].from]);
      // The runs of a band are the same for each of its rows, so they are worked out once and then
      // filled row by row.
      for (int y = y0; y < y1; ++y) {
        uint32_t* line = row(y);
        for (int k = 0; k < nruns; ++k) FillSpan(line + runs[k].x, static_cast<size_t>(runs[k].w), runs[k].px);
      }
    }
  }

  // A translucent rectangle blended over the frame as the drawing library blends.
  void PaintBlended(const SDL_Rect& rect, SDL_Color c) {
    SDL_Rect r;
    if (!SDL_IntersectRect(&rect, &clip, &r)) return;
    ClearNow();
    // After ClearNow, so that the background is listed before what lies over it.
    Covered(r, c);
    Before(r);
    const unsigned a = c.a, inva = 255 - a;
    // The source is premultiplied once. With alpha 128, colour 255 over 100 gives 128 + 127 * 100
    // / 255 = 177. The two parts are at most a and 255 - a, so the sum stays within a byte.
    const unsigned sr = c.r * a / 255, sg = c.g * a / 255, sb = c.b * a / 255;
    auto* pixels = static_cast<uint8_t*>(surface->pixels);
    for (int y = r.y; y < r.y + r.h; ++y) {
      uint8_t* p = pixels + static_cast<size_t>(y) * static_cast<size_t>(surface->pitch) + static_cast<size_t>(r.x) * 4;
      for (int x = 0; x < r.w; ++x, p += 4) {
        p[0] = static_cast<uint8_t>(inva * p[0] / 255 + sr);
        p[1] = static_cast<uint8_t>(inva * p[1] / 255 + sg);
        p[2] = static_cast<uint8_t>(inva * p[2] / 255 + sb);
        p[3] = static_cast<uint8_t>(inva * p[3] / 255 + a);
      }
    }
  }

  // The frame rectangle of an axis-aligned fill; false for an empty one.
  static bool FillRect(const Affine& m, float x, float y, float w, float h, SDL_Rect& out) {
    // For transforms that pass AxisAligned: the size is scaled by a and d alone. On false `out` is
    // left as it was.
    if (w <= 0 || h <= 0) return false;
    SDL_FPoint p = m.Apply(x, y);
    out = PixelRect(p.x, p.y, w * m.a, h * m.d);
    return true;
  }

  void Fill(const Affine& m, float x, float y, float w, float h, SDL_Color c) {
    if (c.a == 0 || w <= 0 || h <= 0) return;
    // Upright boxes are written directly. Turned or mirrored ones become two triangles for the
    // library.
    if (m.AxisAligned()) {
      SDL_Rect r;
      FillRect(m, x, y, w, h, r);
      if (c.a == 255) PaintOpaque(&r, &c, 1);
      else PaintBlended(r, c);
      return;
    }
    // Opaque fills are plain copies.
    SDL_SetRenderDrawBlendMode(sdl, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    ClearNow();
    SDL_Vertex v[4];
    const float xs[4] = {x, x + w, x + w, x}, ys[4] = {y, y, y + h, y + h};
    for (int k = 0; k < 4; ++k) v[k] = {m.Apply(xs[k], ys[k]), c, {0, 0}};
    // Corners run from the top left through top right and bottom right to bottom left; both
    // triangles share the diagonal from 0 to 2.
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(sdl, nullptr, v, 4, kIndices, 6);
    // Bounds measures from the origin, so the rectangle's own offset has to go into the transform
    // first.
    Handed(Bounds(m * Affine::Translate(x, y), w, h), c);
  }

  // The four sides of an outline drawn inside w x h, as (x, y, w, h) in the object's units.
  static int OutlineSides(const Affine& m, float w, float h, float thicknessPx, float sides[4][4]) {
    if (w <= 0 || h <= 0) return 0;
    float sx = m.ScaleX(), sy = m.ScaleY();
    if (sx <= 0 || sy <= 0) return 0;
    // The thickness is given in frame pixels and turned into object units: 4 pixels at scale 2 are
    // 2 units. Half the size is the limit, so opposite sides do not overlap in a very small box.
    float tx = std::min(w / 2, thicknessPx / sx), ty = std::min(h / 2, thicknessPx / sy);
    // The upright sides run between the top and bottom ones. No corner is covered twice, which
    // would show as darker spots in a translucent outline.
    const float s[4][4] = {{0, 0, w, ty}, {0, h - ty, w, ty}, {0, ty, tx, h - 2 * ty}, {w - tx, ty, tx, h - 2 * ty}};
    std::copy(&s[0][0], &s[0][0] + 16, &sides[0][0]);
    return 4;
  }

  void Outline(const Affine& m, float w, float h, float thicknessPx, SDL_Color c) {
    float sides[4][4];
    const int n = OutlineSides(m, w, h, thicknessPx, sides);
    if (n == 0 || c.a == 0) return;
    // Opaque upright sides go down in one call; others are filled one by one.
    if (c.a == 255 && m.AxisAligned()) {
      SDL_Rect r[4];
      SDL_Color cs[4];
      int k = 0;
      for (auto& s : sides)
        if (FillRect(m, s[0], s[1], s[2], s[3], r[k])) cs[k++] = c;
      PaintOpaque(r, cs, k);
      return;
    }
    for (auto& s : sides) Fill(m, s[0], s[1], s[2], s[3], c);
  }

  // Draws a whole texture into x, y, w, h in the units of m, with c as tint and opacity. `snap`
  // moves an upright target to whole pixels.
  void Blit(const Affine& m, SDL_Texture* t, float x, float y, float w, float h, SDL_Color c, bool snap) {
    if (c.a == 0 || w <= 0 || h <= 0) return;
    ClearNow();
    // These settings stay with the texture, which is shared between uses, so they are set anew for
    // each upright copy.
    SDL_SetTextureColorMod(t, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(t, c.a);
    if (m.AxisAligned()) {
      SDL_FPoint p = m.Apply(x, y);
      SDL_FRect r{p.x, p.y, w * m.a, h * m.d};
      if (snap) {
        r.x = std::round(r.x);
        r.y = std::round(r.y);
        r.w = std::round(r.w);
        r.h = std::round(r.h);
      }
      SDL_RenderCopyF(sdl, t, nullptr, &r);
      Handed(PixelRect(r.x, r.y, r.w, r.h), c);
      return;
    }
    // On this way the tint travels in the vertex colours, so the texture's own settings go back to
    // neutral.
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
    SDL_Vertex v[4];
    const float xs[4] = {x, x + w, x + w, x}, ys[4] = {y, y, y + h, y + h};
    const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    for (int k = 0; k < 4; ++k) v[k] = {m.Apply(xs[k], ys[k]), c, {us[k], vs[k]}};
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(sdl, t, v, 4, kIndices, 6);
    Handed(Bounds(m * Affine::Translate(x, y), w, h), c);
  }

  // A text piece at (x, y) in the units of m: blended here when it lands on whole pixels at its own
  // size, else drawn by the library.
  void BlitText(const Affine& m, TextTexture& t, float x, float y, float glyphScale, SDL_Color c, bool snap) {
    const float w = static_cast<float>(t.w) * glyphScale, h = static_cast<float>(t.h) * glyphScale;
    if (c.a == 0 || w <= 0 || h <= 0) return;
    if (snap && m.AxisAligned()) {
      const SDL_FPoint p = m.Apply(x, y);
      const float rx = std::round(p.x), ry = std::round(p.y);
      // Direct blending has no scaling, so the rounded target must have exactly the size of the
      // glyph image. The limits on rx and ry keep the conversions to int defined, and a NaN fails
      // them too.
      if (std::round(w * m.a) == static_cast<float>(t.w) && std::round(h * m.d) == static_cast<float>(t.h) &&
          std::abs(rx) < 1e7f && std::abs(ry) < 1e7f) {
        BlendText(t, static_cast<int>(rx), static_cast<int>(ry), c);
        return;
      }
    }
    if (SDL_Texture* texture = TextureOf(t)) Blit(m, texture, x, y, w, h, c, snap);
  }

  // Blends a glyph image with its top left corner at frame pixel (x, y).
  void BlendText(const TextTexture& t, int x, int y, SDL_Color c) {
    const SDL_Rect r{x, y, t.w, t.h};
    SDL_Rect hit;
    if (!SDL_IntersectRect(&r, &clip, &hit)) return;
    ClearNow();
    Before(hit);
    Covered(r, c);
    const Tint tint{c.r, c.g, c.b, c.a};
    auto* pixels = static_cast<uint8_t*>(surface->pixels);
    const auto* glyphs = static_cast<const uint8_t*>(t.glyphs->pixels);
    for (int row = hit.y; row < hit.y + hit.h; ++row) {
      // Columns outside the row's ink are fully transparent and are skipped. An empty row has from
      // equal to to, so x0 is not below x1.
      const auto [from, to] = t.ink[static_cast<size_t>(row - y)];
      const int x0 = std::max(hit.x, x + from), x1 = std::min(hit.x + hit.w, x + to);
      if (x0 >= x1) continue;
      // The source starts as many pixels into the glyph row as x0 lies right of the image's left
      // edge. TextOf has made sure that these are ARGB words, as BlendRow expects.
      const auto* src = reinterpret_cast<const uint32_t*>(glyphs + static_cast<size_t>(row - y) * static_cast<size_t>(t.glyphs->pitch)) +
                        (x0 - x);
      uint8_t* dst = pixels + static_cast<size_t>(row) * static_cast<size_t>(surface->pitch) + static_cast<size_t>(x0) * 4;
      BlendRow(dst, src, static_cast<size_t>(x1 - x0), tint);
    }
  }

  // A picture without a texture: a flat box with an outline, drawn in one pass when both are
  // opaque.
  void Placeholder(const Affine& m, float w, float h, engine::Color tint, float alpha) {
    engine::Color fill = PlaceholderFill(tint);
    engine::Color edge = OutlineOf(fill);
    // Box and outline fade alike, so one check of the inside's alpha below settles both.
    edge.a = fill.a;
    const SDL_Color inside = ToSdl(fill, alpha), side = ToSdl(edge, alpha);
    // Two design units thick, in whole frame pixels and at least one: scale 1.5 gives 3 and scale
    // 0.4 gives 1.
    const float thickness = std::max(1.0f, std::round(2 * m.Uniform()));
    if (inside.a != 255 || !m.AxisAligned()) {
      Fill(m, 0, 0, w, h, inside);
      Outline(m, w, h, thickness, side);
      return;
    }
    SDL_Rect r[5];
    SDL_Color cs[5];
    int k = 0;
    // The inside comes first and the sides after it, as PaintOpaque lets later rectangles win.
    if (FillRect(m, 0, 0, w, h, r[k])) cs[k++] = inside;
    float sides[4][4];
    const int n = OutlineSides(m, w, h, thickness, sides);
    for (int i = 0; i < n; ++i)
      if (FillRect(m, sides[i][0], sides[i][1], sides[i][2], sides[i][3], r[k])) cs[k++] = side;
    PaintOpaque(r, cs, k);
  }

  // ---- pictures ----

  // A blended texture of the surface, which it frees; its size into w and h.
  SDL_Texture* Upload(SDL_Surface* s, int& w, int& h) {
    // The surface is freed even when no texture could be made; the result is then null.
    SDL_Texture* texture = SDL_CreateTextureFromSurface(sdl, s);
    w = s->w;
    h = s->h;
    SDL_FreeSurface(s);
    if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return texture;
  }

  // The decoded texture for a picture, made on first use, or null when there is none to show. w
  // and h are set in the second case too, unless `texture` itself is null.
  SDL_Texture* PictureOf(const std::shared_ptr<engine::Texture>& texture, int& w, int& h) {
    if (!texture) return nullptr;
    auto it = pictures.find(texture.get());
    // An entry for the same address but another object is stale: its texture has died and the
    // address was used again.
    if (it != pictures.end() && it->second.source.lock() != texture) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      pictures.erase(it);
      it = pictures.end();
    }
    if (it == pictures.end()) {
      Picture p;
      p.source = texture;
      const std::string& bytes = texture->bytes();
      if (!bytes.empty()) {
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        // The 1 lets the loader close the stream. A failed decode is stored as an entry without a
        // texture, so the warning is not repeated while the entry lives.
        if (SDL_Surface* s = rw ? IMG_Load_RW(rw, 1) : nullptr) {
          p.texture = Upload(s, p.w, p.h);
        } else {
          engine::Log::Warning("render: the picture \"" + texture->name() + "\" does not decode: " + IMG_GetError());
        }
      }
      it = pictures.emplace(texture.get(), std::move(p)).first;
    }
    // Marks the entry as used in this frame, which keeps Evict away from it.
    it->second.used = frameNo;
    w = it->second.w;
    h = it->second.h;
    return it->second.texture;
  }

  // ---- texts ----

  TextTexture* TextOf(const Piece& piece) {
    std::string key;
    AppendKey(key, piece.font);
    key += piece.text;
    if (auto it = texts.find(key); it != texts.end()) {
      it->second.used = frameNo;
      return it->second.glyphs ? &it->second : nullptr;
    }
    TextTexture t;
    t.used = frameNo;
    // Layout has opened this font already; the key alone would not tell how to open it.
    TTF_Font* font = fonts[piece.font];
    SDL_Surface* s = font ? TTF_RenderUTF8_Blended(font, piece.text.c_str(), SDL_Color{255, 255, 255, 255}) : nullptr;
    if (s && s->format->format != SDL_PIXELFORMAT_ARGB8888) {
      SDL_Surface* converted = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(s);
      s = converted;
    }
    if (s) {
      t.glyphs = s;
      t.w = s->w;
      t.h = s->h;
      t.ink.resize(static_cast<size_t>(s->h));
      for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * static_cast<size_t>(s->pitch));
        // Finds the span of columns with any alpha. A row without ink ends with both at the full
        // width, an empty span.
        int from = 0, to = s->w;
        while (from < to && row[from] >> 24 == 0) ++from;
        while (to > from && row[to - 1] >> 24 == 0) --to;
        t.ink[static_cast<size_t>(y)] = {from, to};
      }
    }
    // Stored even without glyphs, so a text that cannot be set is not tried again while the entry
    // lives.
    auto& stored = texts[key] = std::move(t);
    return stored.glyphs ? &stored : nullptr;
  }

  // The library's texture of a text piece, made on first use.
  SDL_Texture* TextureOf(TextTexture& t) {
    if (!t.texture && t.glyphs) {
      t.texture = SDL_CreateTextureFromSurface(sdl, t.glyphs);
      if (t.texture) SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
    }
    return t.texture;
  }

  // Adds up advances exactly as Layout does, so that text carried over to a new line is measured
  // like text that was laid out there.
  float Width(const Piece& piece) {
    TTF_Font* font = fonts[piece.font];
    float w = 0;
    if (!font) return w;
    for (size_t k = 0; k < piece.text.size();)
      w += static_cast<float>(Advance(piece.font, font, NextCodePoint(piece.text, k))) * piece.glyphScale;
    return w;
  }

  // Lines of the runs in pixels of the font size px per design pixel; maxWidth 0: no wrapping.
  // A glyph the main font lacks comes from the first fallback font that has it.
  std::vector<Line> Layout(const std::vector<TextRun>& runs, float scale, float maxWidth, const TextStyle& base) {
    // There is at least one line, even for no runs. The lambdas below work on the last one.
    std::vector<Line> lines(1);
    auto startPiece = [&](const TextStyle& style, int key, bool image) {
      Piece p;
      p.style = style;
      p.font = key;
      p.image = image;
      const int face = FaceOfKey(key);
      p.colorGlyphs = face != 0 && faces[static_cast<size_t>(face)].color;
      p.x = lines.back().width;
      lines.back().pieces.push_back(std::move(p));
    };
    auto metrics = [&](Line& line, TTF_Font* font) {
      if (!font) return;
      line.height = std::max(line.height, static_cast<float>(TTF_FontLineSkip(font)));
      line.ascent = std::max(line.ascent, static_cast<float>(TTF_FontAscent(font)));
    };
    auto newLine = [&]() { lines.emplace_back(); };
    // Gives a height to lines that got none from a run's font.
    TTF_Font* baseFont = Font(std::max(1, static_cast<int>(std::lround(base.size * scale))), base);
    for (const TextRun& run : runs) {
      int px = std::max(1, static_cast<int>(std::lround(run.style.size * scale)));
      TTF_Font* font = Font(px, run.style);
      int mainKey = FontKey(px, run.style);
      if (!font) continue;
      if (run.image) {
        // A picture takes a square as high as the font and moves to a new line as a whole, unless
        // it is the first thing on its line.
        float side = static_cast<float>(TTF_FontHeight(font));
        if (maxWidth > 0 && lines.back().width > 0 && lines.back().width + side > maxWidth) newLine();
        startPiece(run.style, mainKey, true);
        lines.back().pieces.back().width = side;
        lines.back().width += side;
        metrics(lines.back(), font);
        continue;
      }
      // The run's main-font piece comes first, so the code below finds a piece to extend. It stays
      // empty when the first glyph comes from a fallback.
      startPiece(run.style, mainKey, false);
      metrics(lines.back(), font);
      size_t i = 0;
      while (i < run.text.size()) {
        size_t at = i;
        uint32_t cp = NextCodePoint(run.text, i);
        if (cp == '\n') {
          newLine();
          startPiece(run.style, mainKey, false);
          metrics(lines.back(), font);
          continue;
        }
        if (cp == '\r') continue;
        // This glyph's face: joiners and modifiers stay with the glyph before them.
        const int face = Joins(cp) ? FaceOfKey(lines.back().pieces.back().font) : FaceOf(cp, font);
        const int key = FontKey(px, run.style, face);
        TTF_Font* glyphFont = face == 0 ? font : Font(px, run.style, face);
        if (!glyphFont) continue;
        const float glyphScale = GlyphScale(px, run.style, face);
        // A change of face starts a new piece, since each piece is drawn with one font.
        if (lines.back().pieces.back().font != key) {
          startPiece(run.style, key, false);
          lines.back().pieces.back().glyphScale = glyphScale;
        }
        float adv = static_cast<float>(Advance(key, glyphFont, cp)) * glyphScale;
        Line* line = &lines.back();
        // A line that is still empty takes the glyph however wide it is, so a very narrow field
        // cannot make endless empty lines. Spaces may hang over the edge.
        if (maxWidth > 0 && line->width > 0 && line->width + adv > maxWidth && cp != ' ' && !Joins(cp)) {
          // Break after the last space of this piece, or before this character.
          Piece& cur = line->pieces.back();
          size_t space = IsWide(cp) ? std::string::npos : cur.text.rfind(' ');
          std::string carry;
          // If 'l' does not fit after "hello wor", the line keeps "hello", the space is dropped
          // and "wor" opens the next line ahead of the 'l'. Without a space in this piece, the new
          // character alone moves down.
          if (space != std::string::npos) {
            carry = cur.text.substr(space + 1);
            cur.text.resize(space);
            cur.width = Width(cur);
          }
          line->width = cur.x + cur.width;
          newLine();
          startPiece(run.style, key, false);
          metrics(lines.back(), font);
          Piece& next = lines.back().pieces.back();
          next.glyphScale = glyphScale;
          next.text = std::move(carry);
          next.width = Width(next);
          lines.back().width = next.width;
          // Fetched again, because adding a line may have moved the others in memory; `cur` above
          // is no longer valid for the same reason.
          line = &lines.back();
        }
        Piece& cur = line->pieces.back();
        // Copies the character's original bytes, which may be several.
        cur.text.append(run.text, at, i - at);
        cur.width += adv;
        line->width += adv;
      }
    }
    for (Line& line : lines)
      if (line.height == 0) metrics(line, baseFont);
    return lines;
  }

  struct Fitted {
    std::vector<Line> lines;
    float fontScale = 1;  // of the text's own sizes
    size_t hidden = 0;    // lines a clipping field leaves out
    float width = 0, height = 0;
    bool fits = true;     // the lines shown lie inside the field
  };

  static void Measure(Fitted& f, float boxW, float boxH) {
    f.width = 0;
    f.height = 0;
    for (const Line& l : f.lines) {
      f.width = std::max(f.width, l.width);
      f.height += l.height;
    }
    // Half a pixel of slack, so that rounding alone does not make a text shrink.
    f.fits = f.width <= boxW + 0.5f && f.height <= boxH + 0.5f;
  }

  // Lays the runs out in a box of boxW x boxH pixels as the field's mode says.
  Fitted Fit(const std::vector<TextRun>& runs, const TextStyle& base, float scale, float boxW, float boxH,
             ui::AutoSize mode, const std::string& cacheKey) {
    Fitted f;
    auto layout = [&](float fontScale, bool wrap) {
      f.fontScale = fontScale;
      f.lines = Layout(runs, scale * fontScale, wrap ? boxW : 0, base);
      Measure(f, boxW, boxH);
    };
    switch (mode) {
      // Unwrapped text still breaks at its own newlines.
      case ui::AutoSize::None: layout(1, false); return f;
      case ui::AutoSize::Wrap: layout(1, true); return f;
      case ui::AutoSize::Clip: {
        layout(1, true);
        float h = 0;
        size_t shown = 0;
        while (shown < f.lines.size() && h + f.lines[shown].height <= boxH + 0.5f) h += f.lines[shown++].height;
        // At least one line stays, even in a field too low for it. Five lines of 30 pixels in a
        // field of 100 show three (90) and hide two.
        f.hidden = f.lines.size() - std::max<size_t>(shown, 1);
        f.lines.resize(std::max<size_t>(shown, 1));
        Measure(f, boxW, boxH);
        // The cut lines are reported through `hidden`, so the field counts as fitting.
        f.fits = true;
        return f;
      }
      case ui::AutoSize::Shrink: break;
    }
    if (auto it = fitted.find(cacheKey); it != fitted.end()) {
      // The search is skipped, but the lines are still laid out, as only the scale is remembered.
      layout(std::abs(it->second), it->second > 0);  // negative: on one line
      return f;
    }
    // Wrapped lines where the field has room for three or more; in a lower field one line as
    // long as it stays large enough to read, else two; the font made smaller until the text
    // fits, down to 8 pixels.
    constexpr float kMinPx = 8;
    const float basePx = static_cast<float>(base.size) * scale;
    layout(1, false);
    bool wrap = false;
    if (!f.fits) {
      // The factor that would make the unwrapped text fit: 400 pixels in a field of 200 give 0.5.
      // In a field two rows high, anything under 0.75 leads to wrapping.
      const float single = std::min(boxW / std::max(1.0f, f.width), boxH / std::max(1.0f, f.height));
      const float lineH = f.lines.empty() ? basePx : f.lines.front().height;
      const float rows = boxH / std::max(1.0f, lineH);
      if (rows >= 3 || (rows >= 2 && single < 0.75f)) {
        wrap = true;
        layout(1, true);
      }
      // Wrapped text shrinks by 8 percent per step, because its width and height change unevenly
      // with the breaks. Forty steps reach under 4 percent of the size, so in practice it is the 8
      // pixels that end the loop.
      for (int step = 0; step < 40 && !f.fits && f.fontScale * basePx > kMinPx; ++step) {
        float next = f.fontScale * 0.92f;
        // Unwrapped text scales nearly evenly, so it jumps straight to the estimate; further steps
        // make up for font sizes being whole pixels.
        if (!wrap) next = std::min(next, f.fontScale * std::min(boxW / std::max(1.0f, f.width), boxH / std::max(1.0f, f.height)));
        layout(std::max(next, kMinPx / std::max(1.0f, basePx)), wrap);
      }
    }
    // Dropping everything is fine here, since an entry can be worked out again.
    if (fitted.size() > 4096) fitted.clear();
    fitted[cacheKey] = wrap ? f.fontScale : -f.fontScale;
    return f;
  }

  // Fills `base` from the field and gives its runs. Brackets are read as markup in rich text only;
  // other fields show them as typed.
  std::vector<TextRun> RunsOf(const ui::TextField& field, TextStyle& base) {
    base.color = field.color();
    base.size = std::max(1, field.fontSize());
    const std::string& shown = field.displayText();
    return field.kind() == ui::Kind::RichText ? MarkupRuns(shown, base) : PlainRuns(shown, base);
  }

  // Holds what decides the fit: text, font size, field size, scale and whether brackets are
  // markup. Colour and alignment do not change it and are left out.
  static std::string FitKey(const ui::TextField& field, float scale) {
    std::string key = field.displayText();
    key += '\x1f';
    AppendKey(key, field.fontSize());
    AppendKey(key, field.width());
    AppendKey(key, field.height());
    AppendKey(key, scale);
    key += field.kind() == ui::Kind::RichText ? 'r' : 'p';
    return key;
  }

  void DrawText(const ui::TextField& field, const Affine& m, float alpha) {
    if (field.displayText().empty()) return;
    TextStyle base;
    // The field itself is empty but shows something, so that is drawn at half strength.
    if (field.kind() == ui::Kind::Input && field.text().empty()) alpha *= 0.5f;  // the prompt
    std::vector<TextRun> runs = RunsOf(field, base);
    const float scale = m.Uniform();
    DrawRuns(runs, base, m, field.width(), field.height(), field.align(), alpha, field.autoSize(), FitKey(field, scale));
  }

  void DrawRuns(const std::vector<TextRun>& runs, const TextStyle& base, const Affine& m, float w, float h,
                ui::Align align, float alpha, ui::AutoSize mode, const std::string& fitKey) {
    float scale = m.Uniform();
    if (runs.empty() || scale < 1e-3f) return;
    float boxW = w * scale, boxH = h * scale;
    Fitted fit = Fit(runs, base, scale, boxW, boxH, mode, fitKey);
    const std::vector<Line>& lines = fit.lines;
    float total = fit.height;
    // Text lower than its box is centred vertically; higher text starts at the top and runs over
    // the lower edge.
    float y = total < boxH ? (boxH - total) / 2 : 0;
    // Layout works in frame pixels, so the scale is taken out of the transform here. At scale 2 a
    // font of 24 is set at 48 and `px` has scale 1, so the glyphs are drawn at their own size.
    Affine px = m * Affine::Scale(1 / scale, 1 / scale);
    // When the field is stretched unevenly the glyphs have to be resampled anyway, and rounding is
    // left off.
    bool snap = std::abs(m.a - m.d) < 1e-4f;
    for (const Line& line : lines) {
      float x = align == ui::Align::Left ? 0 : align == ui::Align::Center ? (boxW - line.width) / 2 : boxW - line.width;
      for (const Piece& piece : line.pieces) {
        TTF_Font* font = fonts[piece.font];
        if (!font) continue;
        // Shifts each piece down so that all baselines of the line meet, counting a fallback's
        // ascent at its drawn height.
        float top = y + line.ascent - static_cast<float>(TTF_FontAscent(font)) * piece.glyphScale;
        SDL_Color c = ToSdl(piece.style.color, alpha);
        if (piece.image) {
          Placeholder(px * Affine::Translate(x + piece.x, top), piece.width, piece.width, {1, 1, 1, 1}, alpha);
          continue;
        }
        if (piece.text.empty()) continue;
        if (TextTexture* t = TextOf(piece)) {
          // Emoji keep their colours and take on the opacity alone.
          SDL_Color tint = piece.colorGlyphs ? SDL_Color{255, 255, 255, c.a} : c;
          BlitText(px, *t, x + piece.x, top, piece.glyphScale, tint, snap && piece.glyphScale == 1);
          ++stats.texts;
        }
        if (piece.style.underline) {
          // Two design units below the baseline, but at least one pixel.
          float under = top + static_cast<float>(TTF_FontAscent(font)) + std::max(1.0f, scale * 2);
          Fill(px, x + piece.x, under, piece.width, std::max(1.0f, std::round(scale * 2)), c);
        }
      }
      y += line.height;
    }
  }

  // ---- the tree ----

  void Draw(const ui::Object& o, const Affine& m, float alpha, const SDL_Rect& clip) {
    if (o.disposed() || !o.internalVisible()) return;
    alpha *= o.alpha();
    // Alpha multiplies down the tree, so a faded parent ends the walk for its whole branch.
    if (alpha <= 0.001f) return;
    const float w = o.width(), h = o.height();
    auto* component = dynamic_cast<const ui::Component*>(&o);
    if (!component) {
      // Objects outside the clip are skipped, with two exceptions: a text can run over its field,
      // and the children of a component can lie outside its box.
      SDL_Rect b = Bounds(m, w, h), hit;
      if (!SDL_IntersectRect(&b, &clip, &hit) && o.kind() != ui::Kind::Text && o.kind() != ui::Kind::RichText &&
          o.kind() != ui::Kind::Input)
        return;
    }
    ++stats.objects;
    switch (o.kind()) {
      case ui::Kind::Image: {
        auto& image = static_cast<const ui::Image&>(o);
        DrawPicture(image.texture(), m, w, h, image.color(), alpha);
        return;
      }
      case ui::Kind::Text:
      case ui::Kind::RichText:
      case ui::Kind::Input: DrawText(static_cast<const ui::TextField&>(o), m, alpha); return;
      case ui::Kind::Graph:
      case ui::Kind::Group: return;
      default: break;
    }
    if (!component) return;
    if (o.kind() == ui::Kind::Loader) {
      auto& loader = static_cast<const ui::Loader&>(o);
      // A loader that shows a component draws it as a child below; a picture is drawn here, or its
      // placeholder when an url is set but nothing is loaded.
      if (!loader.component() && (!loader.url().empty() || loader.texture())) DrawPicture(loader.texture(), m, w, h, {1, 1, 1, 1}, alpha);
    }
    if (component->numChildren() == 0) DrawBare(*component, m, alpha);
    SDL_Rect inner = clip;
    // Lists are what cuts its children to its box; other components let them stick out.
    bool clips = o.kind() == ui::Kind::List;
    if (clips) {
      SDL_Rect b = Bounds(m, w, h);
      // Leaving here is before SetClip, so the caller's clip is still in force.
      if (!SDL_IntersectRect(&b, &clip, &inner)) return;
      SetClip(inner);
    }
    // Objects lie scattered in memory: the one two ahead is fetched while this one is drawn.
    const auto& children = component->children();
    for (size_t i = 0; i < children.size(); ++i) {
      if (i + 2 < children.size()) Prefetch(children[i + 2].get());
      const ui::Object& child = *children[i];
      Draw(child, m * LocalTransform(child), alpha, inner);
    }
    // Siblings drawn after this list need the clip that held before it.
    if (clips) SetClip(clip);
    // Drawn after the children, so the mark of a selected button lies on top of them.
    if (auto* button = dynamic_cast<const ui::Button*>(&o);
        button && button->selected() && button->mode() != ui::ButtonMode::Common)
      Outline(m, w, h, std::max(1.0f, std::round(4 * m.Uniform())), ToSdl(kSelected, alpha));
  }

  void DrawPicture(const std::shared_ptr<engine::Texture>& texture, const Affine& m, float w, float h,
                   engine::Color tint, float alpha) {
    int tw = 0, th = 0;
    if (SDL_Texture* t = PictureOf(texture, tw, th)) {
      Blit(m, t, 0, 0, w, h, ToSdl(tint, alpha), false);
      return;
    }
    Placeholder(m, w, h, tint, alpha);
  }

  // Widgets made in code without parts: a box with the title, a bar with its value.
  void DrawBare(const ui::Component& c, const Affine& m, float alpha) {
    const float w = c.width(), h = c.height();
    if (w <= 0 || h <= 0) return;
    if (auto* bar = dynamic_cast<const ui::ProgressBar*>(&c)) {
      double range = bar->max() - bar->min();
      // A value of 30 in a range from 0 to 120 fills a quarter. An empty or reversed range counts
      // as 0, for which Fill draws nothing.
      float ratio = range > 0 ? static_cast<float>(std::clamp((bar->value() - bar->min()) / range, 0.0, 1.0)) : 0;
      Fill(m, 0, 0, w, h, ToSdl(kTrack, alpha));
      Fill(m, 0, 0, w * ratio, h, ToSdl(kFill, alpha));
      DrawTitle(bar->text(), m, w, h, {1, 1, 1, 1}, alpha);
      return;
    }
    // Other components without children stay invisible.
    if (c.kind() != ui::Kind::Label && c.kind() != ui::Kind::Button && c.kind() != ui::Kind::ComboBox) return;
    Placeholder(m, w, h, {1, 1, 1, 1}, alpha);
    DrawTitle(c.text(), m, w, h, kBareText, alpha, c.kind() == ui::Kind::ComboBox);
  }

  void DrawTitle(const std::string& title, const Affine& m, float w, float h, engine::Color color, float alpha,
                 bool markup = false) {
    if (title.empty()) return;
    TextStyle style;
    style.color = color;
    // Half the height of the widget, from 8 to 32: 40 gives 20 and 100 gives 32. Shrinking may
    // make it smaller still.
    style.size = std::clamp(static_cast<int>(h * 0.5f), 8, 32);
    std::string key = title + '\x1f';
    AppendKey(key, w);
    AppendKey(key, h);
    AppendKey(key, m.Uniform());
    // Ends differently from the keys of FitKey, as both kinds share the `fitted` map.
    key += 't';
    DrawRuns(markup ? MarkupRuns(title, style) : PlainRuns(title, style), style, m, w, h, ui::Align::Center, alpha,
             ui::AutoSize::Shrink, key);
  }

  void Evict() {
    // Texts are thinned out above 512 entries, and then those unused for more than 30 frames go,
    // so the ones on screen stay.
    if (texts.size() > 512) {
      for (auto it = texts.begin(); it != texts.end();) {
        if (it->second.used + 30 < frameNo) {
          Free(it->second);
          it = texts.erase(it);
        } else {
          ++it;
        }
      }
    }
    for (auto it = pictures.begin(); it != pictures.end();) {
      // Pictures are checked each frame: a decoded one goes when its source has died or after more
      // than 600 frames without use.
      if (it->second.source.expired() || it->second.used + 600 < frameNo) {
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        it = pictures.erase(it);
      } else {
        ++it;
      }
    }
  }

  void RenderTree(const ui::Object& root) {
    ++frameNo;
    stats = {};
    const int W = surface->w, H = surface->h;
    cover.clear();
    const SDL_Rect whole{0, 0, W, H};
    SetClip(whole);
    clearPending = true;
    // At least 1, so that an empty root does not divide by zero.
    float rw = std::max(1.0f, root.width()), rh = std::max(1.0f, root.height());
    // The smaller factor shows the whole root and leaves bars. A root of 1080 x 1920 in a frame of
    // 1080 x 2160 gets scale 1 and starts 120 pixels down.
    float s = std::min(static_cast<float>(W) / rw, static_cast<float>(H) / rh);
    Affine base = Affine::Translate((static_cast<float>(W) - rw * s) / 2, (static_cast<float>(H) - rh * s) / 2) *
                  Affine::Scale(s, s);
    Draw(root, base, 1, whole);
    // For a tree that drew nothing; otherwise the clear is done or was not needed. The flush then
    // brings the last queued work into the surface before anyone reads it.
    ClearNow();
    Flush();
    stats.cachedTexts = texts.size();
    // After the flush, when no queued drawing refers to the textures any more.
    Evict();
  }
};

Renderer::Renderer(std::unique_ptr<Impl> impl) : d_(std::move(impl)) {}
Renderer::~Renderer() = default;

// Makes a renderer or returns null with the reason in `error`. The font is looked for first, so
// without one no library is started.
std::unique_ptr<Renderer> Renderer::Create(std::string* error) {
  std::string font = FindCjkFont(error);
  if (font.empty()) return nullptr;
  if (TTF_Init() != 0) {
    if (error) *error = std::string("cannot start the font library: ") + TTF_GetError();
    return nullptr;
  }
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  auto impl = std::make_unique<Impl>();
  // From here on the destructor of Impl shuts the libraries down, also on the early returns below.
  impl->fontPath = font;
  impl->faces.push_back({font, false});
  std::error_code ec;
  for (const FallbackFont& f : kFallbackFonts)
    if (impl->faces.size() < 4 && std::filesystem::is_regular_file(f.path, ec)) impl->faces.push_back({f.path, f.color});
  // The font must open: a broken file is reported now rather than as missing texts.
  TTF_Font* probe = TTF_OpenFontIndex(font.c_str(), 24, 0);
  if (!probe) {
    if (error) *error = "cannot open the font " + font + ": " + TTF_GetError();
    return nullptr;
  }
  TTF_CloseFont(probe);
  // A first size, so that there is a surface before the first Render, which changes it as needed.
  if (!impl->Resize(1080, 2160, error)) return nullptr;
  return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

FrameView Renderer::Render() {
  ui::Root& root = ui::Root::inst();
  engine::Vector2 screen = root.screenSize();
  return Render(root, static_cast<int>(screen.x), static_cast<int>(screen.y));
}

FrameView Renderer::Render(const ui::Object& root, int width, int height) {
  std::string error;
  if (!d_->Resize(width, height, &error)) {
    engine::Log::Error("render: " + error);
    // Without a new surface this is an empty view, if no surface is left at all.
    return frame();
  }
  // Null while drawing, so that Current does not vouch for a half-drawn frame.
  d_->drawnRoot = nullptr;
  // Read before the walk: a change made while drawing then makes the frame count as out of date.
  const uint64_t marks = ui::DirtyMarks();
  d_->RenderTree(root);
  d_->drawnRoot = &root;
  d_->drawnMarks = marks;
  return frame();
}

// Whether the last frame still shows this root at this size, so a caller can save a redraw. Sizes
// are raised to 1 as Resize does, or an empty window would never match.
bool Renderer::Current(const ui::Object& root, int width, int height) const {
  const SDL_Surface* s = d_->surface;
  return d_->drawnRoot == &root && d_->drawnMarks == ui::DirtyMarks() && s && s->w == std::max(1, width) &&
         s->h == std::max(1, height);
}

uint64_t Renderer::frames() const { return d_->frameNo; }

// A view into the surface, not a copy. The next Render overwrites it, and a change of size frees
// the memory under it.
FrameView Renderer::frame() const {
  SDL_Surface* s = d_->surface;
  if (!s) return {};
  return {s->w, s->h, s->pitch, static_cast<const uint8_t*>(s->pixels)};
}

SDL_Surface* Renderer::surface() const { return d_->surface; }

bool Renderer::SavePNG(const std::string& path, std::string* error) const {
  FrameView f = frame();
  return WritePNG(path, f.width, f.height, f.pixels, f.pitch, error);
}

const std::string& Renderer::fontPath() const { return d_->fontPath; }

std::vector<std::string> Renderer::fallbackFonts() const {
  std::vector<std::string> out;
  // Starts at 1, as face 0 is the main font.
  for (size_t k = 1; k < d_->faces.size(); ++k) out.push_back(d_->faces[k].path);
  return out;
}

// Measures a field without drawing it, at scale 1, where pixels are design units. It runs the same
// Fit as drawing and shares its cache. An empty field returns the defaults.
TextFit Renderer::FitText(const ui::TextField& field) {
  TextFit out;
  if (field.displayText().empty()) return out;
  TextStyle base;
  std::vector<TextRun> runs = d_->RunsOf(field, base);
  Impl::Fitted f = d_->Fit(runs, base, 1, field.width(), field.height(), field.autoSize(), Impl::FitKey(field, 1));
  out.fontSize = static_cast<float>(base.size) * f.fontScale;
  out.lines = static_cast<int>(f.lines.size());
  out.hiddenLines = static_cast<int>(f.hidden);
  out.width = f.width;
  out.height = f.height;
  out.fits = f.fits;
  return out;
}

Renderer::Stats Renderer::stats() const { return d_->stats; }

// Takes effect with the drawing that follows; switching it off also drops what was collected.
void Renderer::SetKeepCover(bool on) {
  d_->keepCover = on;
  if (!on) d_->cover.clear();
}

const std::vector<Renderer::Cover>& Renderer::cover() const { return d_->cover; }

bool LoadPNG(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba, std::string* error) {
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) {
    if (error) *error = "cannot read " + path + ": " + IMG_GetError();
    return false;
  }
  // Whatever the file's own format is, the result has four bytes per pixel in the order R, G, B,
  // A.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!s) {
    if (error) *error = "cannot convert " + path + ": " + SDL_GetError();
    return false;
  }
  width = s->w;
  height = s->h;
  rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  // Copied row by row because the surface's rows may be padded, while `rgba` is packed tightly.
  for (int y = 0; y < height; ++y)
    std::copy_n(static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * static_cast<size_t>(s->pitch),
                static_cast<size_t>(width) * 4, rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4);
  SDL_FreeSurface(s);
  return true;
}

bool WritePNG(const std::string& path, int width, int height, const uint8_t* rgba, int pitch, std::string* error) {
  if (!rgba || width <= 0 || height <= 0) {
    if (error) *error = "nothing has been drawn";
    return false;
  }
  // Wraps the caller's pixels without copying, so they must stay until the file is written.
  // Freeing the surface does not free them; the const is cast away because SDL takes a plain
  // pointer.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32, pitch,
                                                      SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    if (error) *error = std::string("cannot wrap the frame: ") + SDL_GetError();
    return false;
  }
  std::error_code ec;
  std::filesystem::path p(path);
  // The result is not looked at here: if the folder cannot be made, writing the file fails and
  // reports it.
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
  int rc = IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
  if (rc != 0) {
    if (error) *error = "cannot write " + path + ": " + IMG_GetError();
    return false;
  }
  return true;
}

}  // namespace render
