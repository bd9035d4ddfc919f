/*
 * Checks the list, dictionary, scene, image, colour and camera helpers. The image tests do not
 * rely on stored samples: Picture or a small pixel list describes an image top row first, Png or
 * Jpeg encodes it in memory through libpng or libjpeg, and Texture2DExtension decodes and clips
 * the resulting bytes. Decoded images count rows from the bottom, so expectations flip y when they
 * index the source pixels. Tests that read the captured log or build scene objects derive from the
 * engine fixture, while the others are plain tests.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>  // jpeglib.h needs FILE
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <jpeglib.h>

#include "core/DictionaryExtension.h"
#include "core/ExtensionMethod.h"
#include "core/ListExtension.h"
#include "core/Texture2DExtension.h"
#include "tests/support/fixture.h"

// Bottom is the front of the vector and Top is the back. Reading leaves the list alone unless the
// flag is true, in which case the returned element is also removed, so the checks depend on their
// order.
TEST(ListExtensionTest, EndsOfListsAndDefaults) {
  std::vector<std::string> list{"a", "b"};
  EXPECT_EQ(ListExtension::Bottom(list, true), "a");
  EXPECT_EQ(list, std::vector<std::string>{"b"});
  EXPECT_EQ(ListExtension::Top(list), "b");
  EXPECT_EQ(ListExtension::Top(list, true), "b");
  EXPECT_TRUE(list.empty());
  // An empty list yields a default-constructed element, not a failure. That makes an empty result
  // ambiguous for a list of strings that may itself hold "".
  EXPECT_EQ(ListExtension::Bottom(list), "");
  EXPECT_EQ(ListExtension::Random(list), "");
  // The pointer overload treats a null list like an empty one, and the default for an int* element
  // is nullptr.
  std::vector<int*>* none = nullptr;
  EXPECT_EQ(ListExtension::Bottom(none), nullptr);
  std::vector<int> one{7};
  // With a single element there is only one possible pick, which keeps a test of a random function
  // repeatable.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ListExtension::Random(one), 7);
  EXPECT_EQ(ListExtension::Random(one, true), 7);
  EXPECT_TRUE(one.empty());
}

// Worked example for seed 1 and count 100: 1 * 9301 + 49297 = 58598, divided by 233280 is about
// 0.251, times 100 and truncated gives 25. Seed 100 with count 4 shows the remainder at work:
// 979397 % 233280 = 46277, about 0.198, and 0.79 truncates to 0.
TEST(ListExtensionTest, SeededIndexFollowsTheGeneratorStepAndStaysInRangeForAnySeed) {
  struct Case {
    int seed;
    size_t count;
    size_t index;
  };
  // (seed * 9301 + 49297) % 233280 / 233280 * count
  const Case cases[] = {{0, 100, 21}, {1, 100, 25}, {230882, 10, 6}, {100, 4, 0}};
  for (auto c : cases) EXPECT_EQ(ListExtension::SeededIndex(c.seed, c.count), c.index) << c.seed;
  // Seed 230882 above is the largest whose product and sum still fit a 32-bit int (2147482779);
  // 230883 is the first that does not. These seeds only have to give a valid index. The index is
  // compared as unsigned, so a negative one would wrap to a huge value and be caught as well. The
  // lowest int is written as a subtraction because 2147483648 is not an int literal.
  for (int seed : {-1, -2147483647 - 1, 2147483647, 230883})
    EXPECT_LT(ListExtension::SeededIndex(seed, 7), 7u) << seed;
  std::vector<int> list{1, 2, 3};
  // Seed 0 gives about 0.211, and 0.211 * 3 truncates to index 0, hence the first element.
  EXPECT_EQ(ListExtension::SeededRandom(list, 0), 1);
  EXPECT_EQ(ListExtension::RemoveAtAndReturnAt(list, 1), 2);
  EXPECT_EQ(list, (std::vector<int>{1, 3}));
}

// AddOrReplace overwrites and TryAdd does not, so key 1 ends at 11 and never becomes 12. AddRange
// offers both behaviours through its last argument: false keeps the 20 already stored under key 2,
// true replaces it with 99.
TEST(DictionaryExtensionTest, AddReplaceAndRanges) {
  std::unordered_map<int, int> d;
  DictionaryExtension::AddOrReplace(d, 1, 10);
  DictionaryExtension::AddOrReplace(d, 1, 11);
  DictionaryExtension::TryAdd(d, 1, 12);
  DictionaryExtension::TryAdd(d, 2, 20);
  EXPECT_EQ(d[1], 11);
  // The third argument is what a missing key returns.
  EXPECT_EQ(DictionaryExtension::GetValue(d, 3, -1), -1);
  std::vector<std::pair<int, int>> more{{2, 99}, {4, 40}};
  DictionaryExtension::AddRange(d, more, false);
  EXPECT_EQ(d[2], 20);
  EXPECT_EQ(d[4], 40);
  DictionaryExtension::AddRange(d, more, true);
  EXPECT_EQ(d[2], 99);
  DictionaryExtension::RemoveValue(d, 4);
  EXPECT_EQ(d.count(4), 0u);
  // Capitals sort before small letters because the order is by character code: B is 0x42, a is
  // 0x61, b is 0x62. A case-insensitive or locale order would give a different string.
  std::unordered_map<std::string, std::string> keys{{"b", "1"}, {"B", "2"}, {"a", "3"}};
  std::string order;
  for (auto& [k, v] : DictionaryExtension::AsciiDictionary(keys)) order += k;
  EXPECT_EQ(order, "Bab");
}

// UTF-16 order differs from both code point order and UTF-8 byte order for characters beyond
// U+FFFF. U+1F600 starts with the surrogate D83D, so it sorts before U+E000, although its code
// point is larger and its first byte F0 is above EE.
TEST(DictionaryExtensionTest, AsciiDictionaryWalksTheKeysByUtf16CodeUnit) {
  const std::string beyondBmp = "\xF0\x9F\x98\x80";  // U+1F600: the pair D83D DE00
  const std::string privateUse = "\xEE\x80\x80";     // U+E000
  const std::string lastBmp = "\xEF\xBF\xBF";        // U+FFFF
  const std::string cjk = "\xE4\xB8\x80";            // U+4E00
  std::unordered_map<std::string, std::string> keys{
      {lastBmp, "ffff"}, {privateUse, "e000"}, {beyondBmp, "1f600"}, {cjk, "4e00"}, {"z", "z"},
      {"\xFF", "bad ff"}, {"\xFE", "bad fe"},  // malformed bytes: both read as U+FFFD
  };
  std::vector<std::string> order;
  for (const auto& [k, v] : DictionaryExtension::AsciiDictionary(keys)) order.push_back(v);
  // Both malformed keys compare as U+FFFD, which places them between U+E000 and U+FFFF. They must
  // remain two entries, and their own order is fixed too, FE before FF, so the result cannot
  // depend on how the unordered map happens to iterate.
  EXPECT_EQ(order, (std::vector<std::string>{"z", "4e00", "1f600", "e000", "bad fe", "bad ff", "ffff"}));
}

class SceneHelpers : public testsupport::EngineTest {};

TEST_F(SceneHelpers, FindsComponentsByPathAndType) {
  struct Marker : engine::Behaviour {};
  auto* root = engine::SceneObject::Create("root");
  auto* child = engine::SceneObject::Create("child");
  child->SetParent(root);
  child->localPosition = {3, 4, 5};
  // The first call adds the component and the second finds it and returns the same pointer, so
  // repeated calls do not stack up duplicates.
  Marker* m = ExtensionMethod::AddMissComponent<Marker>(child);
  EXPECT_EQ(ExtensionMethod::AddMissComponent<Marker>(child), m);
  // The path is relative to the object passed in. Marker sits on the child only, so the empty path
  // and an unknown name both give nullptr.
  EXPECT_EQ(ExtensionMethod::FindCommpent<Marker>(root, "child"), m);
  EXPECT_EQ(ExtensionMethod::FindCommpent<Marker>(root, ""), nullptr);
  EXPECT_EQ(ExtensionMethod::FindCommpent<Marker>(root, "nobody"), nullptr);
  // A lookup by type name has no template argument to work from, so the name must be registered
  // for the type before the string form is used.
  ExtensionMethod::RegisterComponentType<Marker>("Marker");
  EXPECT_EQ(ExtensionMethod::FindCommpent(root, "child", "Marker"), m);
  ExtensionMethod::RentrnToZero(child);
  EXPECT_EQ(child->localPosition, engine::Vector3{});
}

TEST_F(SceneHelpers, ClipEventsByClipName) {
  // The test and the controller share this clip, which is why events added through the animator
  // can be inspected here directly.
  auto clip = std::make_shared<AnimationClip>(AnimationClip{"run", 1.5f, {}});
  Animator animator{std::make_shared<AnimatorController>(AnimatorController{{clip}})};
  EXPECT_FLOAT_EQ(ExtensionMethod::GetCilpLengthByName(animator, "run"), 1.5f);
  EXPECT_FLOAT_EQ(ExtensionMethod::GetCilpLengthByName(animator, "walk"), 0);
  // The number is a position at 30 per second, not a time: 15 is stored as 0.5. The last argument
  // selects the event's parameter by its type, text or integer, and nullptr leaves the text
  // parameter unset.
  ExtensionMethod::AddClipEvent(animator, "run", "CallBack", 15, "hit");
  ExtensionMethod::AddClipEvent(animator, "run", "Step", 30, 2);
  ExtensionMethod::AddClipEvent(animator, "run", "CallBack", 45, nullptr);
  ASSERT_EQ(clip->events.size(), 3u);
  EXPECT_FLOAT_EQ(clip->events[0].time, 0.5f);
  EXPECT_EQ(clip->events[0].stringParameter, "hit");
  EXPECT_EQ(clip->events[1].intParameter, 2);
  EXPECT_FALSE(clip->events[2].stringParameter);
  // Removal goes by function name and takes every match, here the events at 15 and 45, leaving
  // only Step.
  ExtensionMethod::RemoveClipEvent(animator, "run", "CallBack");
  ASSERT_EQ(clip->events.size(), 1u);
  EXPECT_EQ(clip->events[0].functionName, "Step");
  // An unknown clip name is not an error for the caller; it only leaves a log line with the name.
  ExtensionMethod::ClearClipEvents(animator, "walk");
  EXPECT_TRUE(log.Contains("当前状态机中无该动画:walk"));
}

namespace {
// How a test picture is stored in a PNG file.
struct PngKind {
  const char* name;
  int colorType;  // PNG_COLOR_TYPE_*
  int depth;
  bool interlaced;
};
constexpr PngKind kRgba8{"8-bit RGBA", PNG_COLOR_TYPE_RGBA, 8, false};

// Write callback for libpng. The io pointer is the output string given to png_set_write_fn, so the
// file grows in memory chunk by chunk.
void AppendTo(png_structp png, png_bytep data, size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}

// libpng reports errors by a long jump, so this part holds no object with a destructor.
bool WritePngRows(std::string& out, png_uint_32 w, png_uint_32 h, const PngKind& kind, png_bytepp rows,
                  png_const_colorp palette, int colours, png_const_bytep alphas) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // When a later libpng call fails, control returns here with a non-zero value, and both
  // structures are released before false is returned. The jump skips C++ destructors, so vectors
  // and strings belong in the caller.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, AppendTo, nullptr);
  png_set_IHDR(png, info, w, h, kind.depth, kind.colorType,
               kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // A PNG palette entry has only red, green and blue; the tRNS chunk adds one alpha per entry.
  // Both must be set before png_write_info, which writes them ahead of the image data.
  if (kind.colorType == PNG_COLOR_TYPE_PALETTE) {
    png_set_PLTE(png, info, palette, colours);
    png_set_tRNS(png, info, alphas, colours, nullptr);
  }
  png_write_info(png, info);
  // Interlaced output passes over the picture several times, so libpng needs the complete table of
  // row pointers and not one row at a time.
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Top-down RGBA pixels as a PNG file written by libpng: grey kinds keep the red channel, 16-bit
// kinds store v as v x 257, the palette kind lists each distinct pixel once with its alpha.
std::string Png(int w, int h, const std::vector<Image::Pixel>& topDown, const PngKind& kind = kRgba8) {
  const bool wide = kind.depth == 16;
  std::vector<png_color> palette;
  std::vector<png_byte> alphas;
  std::vector<std::vector<png_byte>> data(static_cast<size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Image::Pixel& p = topDown[static_cast<size_t>(y * w + x)];
      // Writing the byte twice gives v * 257: 77 becomes 0x4D4D, which is 19789. As both bytes are
      // equal, the byte order of 16-bit samples does not matter.
      auto put = [&](uint8_t v) {
        data[static_cast<size_t>(y)].push_back(v);
        if (wide) data[static_cast<size_t>(y)].push_back(v);
      };
      switch (kind.colorType) {
        case PNG_COLOR_TYPE_RGBA: put(p.r), put(p.g), put(p.b), put(p.a); break;
        case PNG_COLOR_TYPE_GRAY_ALPHA: put(p.r), put(p.a); break;
        default: {
          size_t i = 0;
          // Alpha is part of the match, so the same colour with two alphas takes two palette
          // entries. The index is stored in one byte, which limits a palette picture to 256
          // distinct pixels; Picture has seven.
          while (i < palette.size() &&
                 !(palette[i].red == p.r && palette[i].green == p.g && palette[i].blue == p.b && alphas[i] == p.a))
            ++i;
          if (i == palette.size()) palette.push_back({p.r, p.g, p.b}), alphas.push_back(p.a);
          put(static_cast<uint8_t>(i));
        }
      }
    }
  // Row pointers are collected only once all rows are filled, because push_back may move a row's
  // storage.
  std::vector<png_bytep> rows;
  for (auto& row : data) rows.push_back(row.data());
  std::string out;
  // The palette and alpha arrays are empty for the other kinds, which is fine as they are read
  // only for the palette colour type.
  EXPECT_TRUE(WritePngRows(out, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), kind, rows.data(),
                           palette.data(), static_cast<int>(palette.size()), alphas.data()))
      << kind.name;
  return out;
}

// Top-down RGB pixels (or grey ones from the red channel) as a JPEG file written by libjpeg.
std::string Jpeg(int w, int h, const std::vector<Image::Pixel>& topDown, bool grey) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  // The standard error manager ends the process on a fatal error, so there is no jump to handle
  // here. It has to be in place before the compressor is created.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  // A null buffer with size 0 makes jpeg_mem_dest allocate with malloc and enlarge the buffer as
  // needed. The caller owns the result, hence the free after the copy below.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = grey ? 1 : 3;
  c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  // The defaults are derived from in_color_space, so that must be set first; the quality comes
  // afterwards because this call would reset it.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<unsigned char> row;
  for (int y = 0; y < h; ++y) {
    row.clear();
    for (int x = 0; x < w; ++x) {
      const Image::Pixel& p = topDown[static_cast<size_t>(y * w + x)];
      if (grey)
        row.push_back(p.r);
      else
        row.insert(row.end(), {p.r, p.g, p.b});
    }
    JSAMPROW line = row.data();
    jpeg_write_scanlines(&c, &line, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  // The buffer and its size describe the complete file only after jpeg_finish_compress has run.
  std::string out(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return out;
}

// A 9 x 7 picture, top row first: transparent (but coloured) around a 3 x 2 grey block at
// columns 4 to 6 of rows 2 and 3, half of whose pixels are half transparent.
constexpr int kPictureW = 9, kPictureH = 7;
std::vector<Image::Pixel> Picture() {
  // The surrounding pixels have a colour but no alpha, so a clip that judged blankness by colour
  // would keep them.
  std::vector<Image::Pixel> topDown(kPictureW * kPictureH, Image::Pixel{77, 77, 77, 0});
  for (int y = 2; y <= 3; ++y)
    for (int x = 4; x <= 6; ++x) {
      // The six values are all different, 30, 70, 110 in row 2 and 130, 170, 210 in row 3, so a
      // shifted, mirrored or flipped clip cannot match by accident.
      const auto v = static_cast<uint8_t>(30 + 40 * (x - 4) + 100 * (y - 2));
      topDown[static_cast<size_t>(y * kPictureW + x)] = {v, v, v, static_cast<uint8_t>((x + y) % 2 ? 128 : 255)};
    }
  return topDown;
}
}  // namespace

TEST(ImageHelpers, ClipBlankKeepsTheVisibleRectangle) {
  // A fully transparent image has no visible rectangle. It comes back at its full size, not as an
  // empty image or a failure.
  Image empty = Image::Blank(4, 3);
  auto whole = Texture2DExtension::ClipBlank(empty);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->width, 4);
  EXPECT_EQ(whole->height, 3);
  Image one = Image::Blank(4, 3);
  // Alpha 1 is the smallest visible value, so any alpha above zero counts as content.
  one.at(2, 1) = {9, 9, 9, 1};
  auto dot = Texture2DExtension::ClipBlank(one);
  ASSERT_TRUE(dot);
  EXPECT_EQ(dot->width, 1);
  EXPECT_EQ(dot->height, 1);
  EXPECT_EQ(dot->at(0, 0), (Image::Pixel{9, 9, 9, 1}));
  // From file bytes: a 3 x 2 image whose top-right pixel alone is visible.
  std::vector<Image::Pixel> rows(6);
  // Index 2 is the last column of the first row, which is the top right in file order.
  rows[2] = {255, 0, 0, 255};
  auto fromFile = Texture2DExtension::ClipBlank(Png(3, 2, rows), 0, 0);
  ASSERT_TRUE(fromFile);
  EXPECT_EQ(fromFile->width, 1);
  EXPECT_EQ(fromFile->at(0, 0), (Image::Pixel{255, 0, 0, 255}));
  EXPECT_FALSE(Texture2DExtension::ClipBlank(std::string("not an image"), 1, 1));
}

class ImageFiles : public testsupport::EngineTest {};

TEST_F(ImageFiles, EveryPngLayoutClipsToTheSameVisiblePixels) {
  // One picture must survive each layout exactly. The grey kinds can be compared with the same
  // source because each of its pixels has equal red, green and blue, and the 16-bit kinds must
  // reduce v * 257 back to v.
  const PngKind kinds[] = {
      kRgba8,
      {"16-bit RGBA", PNG_COLOR_TYPE_RGBA, 16, false},
      {"interlaced 8-bit RGBA", PNG_COLOR_TYPE_RGBA, 8, true},
      {"8-bit grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
      {"interlaced 16-bit grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 16, true},
      {"palette with transparency", PNG_COLOR_TYPE_PALETTE, 8, false},
  };
  const auto picture = Picture();
  for (const PngKind& kind : kinds) {
    auto clip = Texture2DExtension::ClipBlank(Png(kPictureW, kPictureH, picture, kind), 1, 1);
    ASSERT_TRUE(clip) << kind.name;
    ASSERT_EQ(clip->width, 3) << kind.name;
    ASSERT_EQ(clip->height, 2) << kind.name;
    for (int y = 0; y < 2; ++y)  // the clip's bottom row is the picture's row 3
      for (int x = 0; x < 3; ++x)
        EXPECT_EQ(clip->at(x, y), picture[static_cast<size_t>((3 - y) * kPictureW + 4 + x)])
            << kind.name << " at " << x << "," << y;
  }
  EXPECT_FALSE(log.Contains("cannot be decoded"));
}

TEST_F(ImageFiles, AJpegIsOpaqueSoItsClipIsTheWholePicture) {
  // 16 x 16: the top half red-ish, the bottom half blue-ish (grey files keep the red channel).
  std::vector<Image::Pixel> topDown(16 * 16);
  // Index 128 is the start of row 8, the middle of the 16 rows. The source alpha is 0 on purpose:
  // JPEG stores none, so the decoded 255 must come from the decoder.
  for (size_t i = 0; i < topDown.size(); ++i) topDown[i] = i < 128 ? Image::Pixel{200, 40, 40, 0} : Image::Pixel{20, 60, 220, 0};
  for (bool grey : {false, true}) {
    auto clip = Texture2DExtension::ClipBlank(Jpeg(16, 16, topDown, grey), 1, 1);
    ASSERT_TRUE(clip) << grey;
    ASSERT_EQ(clip->width, 16);
    ASSERT_EQ(clip->height, 16);
    // The samples lie in the outermost rows, far from the colour edge: y 15 is the top of the
    // picture and y 0 the bottom.
    for (auto [x, y, want] : {std::tuple{3, 15, topDown[0]}, std::tuple{12, 0, topDown[255]}}) {
      const Image::Pixel got = clip->at(x, y);
      if (grey) want.g = want.b = want.r;
      // JPEG is lossy, so colours may be off by a few steps, while alpha has to be exact.
      EXPECT_NEAR(got.r, want.r, 6) << grey << " " << x << "," << y;
      EXPECT_NEAR(got.g, want.g, 6) << grey << " " << x << "," << y;
      EXPECT_NEAR(got.b, want.b, 6) << grey << " " << x << "," << y;
      EXPECT_EQ(got.a, 255);
    }
  }
}

TEST_F(ImageFiles, DamagedOrForeignFilesAreRefusedWithTheReason) {
  const std::string png = Png(kPictureW, kPictureH, Picture());
  std::string badData = png, badHeader = png;
  // Skips the four letters of the chunk type and the two-byte zlib header, then flips one bit of
  // the compressed stream.
  badData[badData.find("IDAT") + 6] ^= 0x40;  // inside the compressed data
  // The signature takes 8 bytes, the chunk's length and type 8 more and its data 13, so offset 29
  // is the first byte of the check sum.
  badHeader[8 + 8 + 13] ^= 0x01;              // the header chunk's check sum
  std::vector<Image::Pixel> grey(16 * 16, Image::Pixel{128, 128, 128, 255});
  const std::string jpeg = Jpeg(16, 16, grey, false);
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  // The 20000-pixel-wide file is well formed, as Png itself checks that it was written; the
  // refusal comes from the reader when it meets the header.
  const Case cases[] = {
      {"empty", "", "neither a PNG nor a JPEG"},
      {"text", "not an image", "neither a PNG nor a JPEG"},
      {"PNG cut in its data", png.substr(0, png.find("IDAT") + 12), "ends early"},
      {"PNG with damaged compressed data", badData, "IDAT"},
      {"PNG with a damaged header check sum", badHeader, "CRC error"},
      {"PNG signature only", png.substr(0, 8), "ends early"},
      {"PNG too wide", Png(20000, 1, std::vector<Image::Pixel>(20000)), "IHDR"},
      {"JPEG cut in its data", jpeg.substr(0, jpeg.size() / 2), "Premature end"},
      {"JPEG start marker only", jpeg.substr(0, 3), "Premature end"},
  };
  for (const Case& c : cases) {
    // Clearing per case makes the count of two below exact: one line from DecodeImage and one from
    // ClipBlank.
    log.Clear();
    EXPECT_FALSE(Texture2DExtension::DecodeImage(c.bytes)) << c.name;
    EXPECT_FALSE(Texture2DExtension::ClipBlank(c.bytes, 4, 4)) << c.name;
    ASSERT_EQ(log.Count("Texture2DExtension: the image cannot be decoded: "), 2u) << c.name;
    EXPECT_TRUE(log.Contains(c.reason)) << c.name << ": " << log.lines().back().text;
  }
}

// Doubling the width puts output column 2 halfway between the two source pixels, so 0 and 200
// blend to 100. Column 0 keeps the left pixel's value unblended.
TEST(ImageHelpers, ScaleSamplesBilinearly) {
  Image src = Image::Blank(2, 1);
  src.at(0, 0) = {0, 0, 0, 255};
  src.at(1, 0) = {200, 200, 200, 255};
  Image big = Texture2DExtension::ScaleTexture(src, 4, 1);
  EXPECT_EQ(big.width, 4);
  EXPECT_EQ(big.at(0, 0).r, 0);
  EXPECT_EQ(big.at(2, 0).r, 100);
}

// Six digits mean full alpha, while eight carry it in the last two: 80 is 128 of 255. A wrong
// length or a non-hex digit gives no colour at all.
TEST(ColorHelpers, HexRoundTrips) {
  EXPECT_EQ(ColorExtension::ToHex({1, 0, 0, 1}), "FF0000FF");
  auto green = ColorExtension::ToColor("00FF00");
  ASSERT_TRUE(green);
  EXPECT_EQ(*green, (engine::Color{0, 1, 0, 1}));
  EXPECT_FLOAT_EQ(ColorExtension::ToColor("00FF0080")->a, 128.0f / 255);
  EXPECT_FALSE(ColorExtension::ToColor("12345"));
  EXPECT_FALSE(ColorExtension::ToColor("GG0000"));
}

TEST(CameraHelpers, InViewOnlyInFrontAndInsideTheViewport) {
  Camera cam;
  EXPECT_TRUE(CameraExtension::IsInView(cam, {0, 0, 10}));
  // This point is on the camera's axis, so only its depth rules it out; the next one is in front
  // but too far to the side.
  EXPECT_FALSE(CameraExtension::IsInView(cam, {0, 0, -10}));
  EXPECT_FALSE(CameraExtension::IsInView(cam, {100, 0, 10}));
}
