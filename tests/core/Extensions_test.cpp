#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/DictionaryExtension.h"
#include "core/ExtensionMethod.h"
#include "core/ListExtension.h"
#include "core/Texture2DExtension.h"
#include "tests/support/fixture.h"

TEST(ListExtensionTest, EndsOfListsAndDefaults) {
  std::vector<std::string> list{"a", "b"};
  EXPECT_EQ(ListExtension::Bottom(list, true), "a");
  EXPECT_EQ(list, std::vector<std::string>{"b"});
  EXPECT_EQ(ListExtension::Top(list), "b");
  EXPECT_EQ(ListExtension::Top(list, true), "b");
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(ListExtension::Bottom(list), "");
  EXPECT_EQ(ListExtension::Random(list), "");
  std::vector<int*>* none = nullptr;
  EXPECT_EQ(ListExtension::Bottom(none), nullptr);
  std::vector<int> one{7};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ListExtension::Random(one), 7);
  EXPECT_EQ(ListExtension::Random(one, true), 7);
  EXPECT_TRUE(one.empty());
}

TEST(ListExtensionTest, SeededIndexFollowsTheGeneratorStepAndStaysInRangeForAnySeed) {
  struct Case {
    int seed;
    size_t count;
    size_t index;
  };
  // (seed * 9301 + 49297) % 233280 / 233280 * count
  const Case cases[] = {{0, 100, 21}, {1, 100, 25}, {230882, 10, 6}, {100, 4, 0}};
  for (auto c : cases) EXPECT_EQ(ListExtension::SeededIndex(c.seed, c.count), c.index) << c.seed;
  for (int seed : {-1, -2147483647 - 1, 2147483647, 230883})
    EXPECT_LT(ListExtension::SeededIndex(seed, 7), 7u) << seed;
  std::vector<int> list{1, 2, 3};
  EXPECT_EQ(ListExtension::SeededRandom(list, 0), 1);
  EXPECT_EQ(ListExtension::RemoveAtAndReturnAt(list, 1), 2);
  EXPECT_EQ(list, (std::vector<int>{1, 3}));
}

TEST(DictionaryExtensionTest, AddReplaceAndRanges) {
  std::unordered_map<int, int> d;
  DictionaryExtension::AddOrReplace(d, 1, 10);
  DictionaryExtension::AddOrReplace(d, 1, 11);
  DictionaryExtension::TryAdd(d, 1, 12);
  DictionaryExtension::TryAdd(d, 2, 20);
  EXPECT_EQ(d[1], 11);
  EXPECT_EQ(DictionaryExtension::GetValue(d, 3, -1), -1);
  std::vector<std::pair<int, int>> more{{2, 99}, {4, 40}};
  DictionaryExtension::AddRange(d, more, false);
  EXPECT_EQ(d[2], 20);
  EXPECT_EQ(d[4], 40);
  DictionaryExtension::AddRange(d, more, true);
  EXPECT_EQ(d[2], 99);
  DictionaryExtension::RemoveValue(d, 4);
  EXPECT_EQ(d.count(4), 0u);
  std::unordered_map<std::string, std::string> keys{{"b", "1"}, {"B", "2"}, {"a", "3"}};
  std::string order;
  for (auto& [k, v] : DictionaryExtension::AsciiDictionary(keys)) order += k;
  EXPECT_EQ(order, "Bab");
}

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
  EXPECT_EQ(order, (std::vector<std::string>{"z", "4e00", "1f600", "e000", "bad fe", "bad ff", "ffff"}));
}

class SceneHelpers : public testsupport::EngineTest {};

TEST_F(SceneHelpers, FindsComponentsByPathAndType) {
  struct Marker : engine::Behaviour {};
  auto* root = engine::SceneObject::Create("root");
  auto* child = engine::SceneObject::Create("child");
  child->SetParent(root);
  child->localPosition = {3, 4, 5};
  Marker* m = ExtensionMethod::AddMissComponent<Marker>(child);
  EXPECT_EQ(ExtensionMethod::AddMissComponent<Marker>(child), m);
  EXPECT_EQ(ExtensionMethod::FindCommpent<Marker>(root, "child"), m);
  EXPECT_EQ(ExtensionMethod::FindCommpent<Marker>(root, ""), nullptr);
  EXPECT_EQ(ExtensionMethod::FindCommpent<Marker>(root, "nobody"), nullptr);
  ExtensionMethod::RegisterComponentType<Marker>("Marker");
  EXPECT_EQ(ExtensionMethod::FindCommpent(root, "child", "Marker"), m);
  ExtensionMethod::RentrnToZero(child);
  EXPECT_EQ(child->localPosition, engine::Vector3{});
}

TEST_F(SceneHelpers, ClipEventsByClipName) {
  auto clip = std::make_shared<AnimationClip>(AnimationClip{"run", 1.5f, {}});
  Animator animator{std::make_shared<AnimatorController>(AnimatorController{{clip}})};
  EXPECT_FLOAT_EQ(ExtensionMethod::GetCilpLengthByName(animator, "run"), 1.5f);
  EXPECT_FLOAT_EQ(ExtensionMethod::GetCilpLengthByName(animator, "walk"), 0);
  ExtensionMethod::AddClipEvent(animator, "run", "CallBack", 15, "hit");
  ExtensionMethod::AddClipEvent(animator, "run", "Step", 30, 2);
  ExtensionMethod::AddClipEvent(animator, "run", "CallBack", 45, nullptr);
  ASSERT_EQ(clip->events.size(), 3u);
  EXPECT_FLOAT_EQ(clip->events[0].time, 0.5f);
  EXPECT_EQ(clip->events[0].stringParameter, "hit");
  EXPECT_EQ(clip->events[1].intParameter, 2);
  EXPECT_FALSE(clip->events[2].stringParameter);
  ExtensionMethod::RemoveClipEvent(animator, "run", "CallBack");
  ASSERT_EQ(clip->events.size(), 1u);
  EXPECT_EQ(clip->events[0].functionName, "Step");
  ExtensionMethod::ClearClipEvents(animator, "walk");
  EXPECT_TRUE(log.Contains("当前状态机中无该动画:walk"));
}

namespace {
// A minimal RGBA PNG of the given rows (top row first).
std::string Png(int w, int h, const std::vector<Image::Pixel>& topDown) {
  auto be = [](std::string& s, uint32_t v) {
    for (int i = 3; i >= 0; --i) s.push_back(static_cast<char>((v >> (i * 8)) & 0xff));
  };
  auto chunk = [&](std::string& out, const char* type, const std::string& data) {
    be(out, static_cast<uint32_t>(data.size()));
    std::string td = std::string(type, 4) + data;
    out += td;
    be(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(td.data()), static_cast<uInt>(td.size()))));
  };
  std::string ihdr;
  be(ihdr, static_cast<uint32_t>(w));
  be(ihdr, static_cast<uint32_t>(h));
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);
  std::string raw;
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);
    for (int x = 0; x < w; ++x) {
      auto p = topDown[static_cast<size_t>(y * w + x)];
      raw += {static_cast<char>(p.r), static_cast<char>(p.g), static_cast<char>(p.b), static_cast<char>(p.a)};
    }
  }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string z(size, '\0');
  compress(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
           static_cast<uLong>(raw.size()));
  z.resize(size);
  std::string out("\x89PNG\r\n\x1a\n", 8);
  chunk(out, "IHDR", ihdr);
  chunk(out, "IDAT", z);
  chunk(out, "IEND", "");
  return out;
}
}  // namespace

TEST(ImageHelpers, ClipBlankKeepsTheVisibleRectangle) {
  Image empty = Image::Blank(4, 3);
  auto whole = Texture2DExtension::ClipBlank(empty);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->width, 4);
  EXPECT_EQ(whole->height, 3);
  Image one = Image::Blank(4, 3);
  one.at(2, 1) = {9, 9, 9, 1};
  auto dot = Texture2DExtension::ClipBlank(one);
  ASSERT_TRUE(dot);
  EXPECT_EQ(dot->width, 1);
  EXPECT_EQ(dot->height, 1);
  EXPECT_EQ(dot->at(0, 0), (Image::Pixel{9, 9, 9, 1}));
  // From file bytes: a 3 x 2 image whose top-right pixel alone is visible.
  std::vector<Image::Pixel> rows(6);
  rows[2] = {255, 0, 0, 255};
  auto fromFile = Texture2DExtension::ClipBlank(Png(3, 2, rows), 0, 0);
  ASSERT_TRUE(fromFile);
  EXPECT_EQ(fromFile->width, 1);
  EXPECT_EQ(fromFile->at(0, 0), (Image::Pixel{255, 0, 0, 255}));
  EXPECT_FALSE(Texture2DExtension::ClipBlank(std::string("not an image"), 1, 1));
}

TEST(ImageHelpers, ScaleSamplesBilinearly) {
  Image src = Image::Blank(2, 1);
  src.at(0, 0) = {0, 0, 0, 255};
  src.at(1, 0) = {200, 200, 200, 255};
  Image big = Texture2DExtension::ScaleTexture(src, 4, 1);
  EXPECT_EQ(big.width, 4);
  EXPECT_EQ(big.at(0, 0).r, 0);
  EXPECT_EQ(big.at(2, 0).r, 100);
}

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
  EXPECT_FALSE(CameraExtension::IsInView(cam, {0, 0, -10}));
  EXPECT_FALSE(CameraExtension::IsInView(cam, {100, 0, 10}));
}
