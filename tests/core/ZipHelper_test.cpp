/*
 * Checks that text survives compression into Base64 GZip and back, and that raw bytes do the same.
 * Zlib itself reads one stream as an outside check, so a matching mistake in both directions
 * cannot pass. Empty text has its own rule, and damaged input must give no value instead of
 * partial text.
 */
#include "core/ZipHelper.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "tests/support/fixture.h"

namespace {

using ZipHelperTest = testsupport::EngineTest;

// An independent reader: zlib's gzip-aware inflate with automatic header detection.
std::string GunzipWithZlib(const ZipHelper::Bytes& gz) {
  z_stream z{};
  EXPECT_EQ(inflateInit2(&z, 15 + 32), Z_OK);
  // The buffer is fixed at 64 KiB; a longer text would not reach Z_STREAM_END and the check below
  // would fail.
  std::string out(1 << 16, '\0');
  z.next_in = const_cast<Bytef*>(gz.data());
  z.avail_in = static_cast<uInt>(gz.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  inflateEnd(&z);
  return out;
}

TEST_F(ZipHelperTest, TextRoundTrips) {
  std::string repeated;
  for (int i = 0; i < 500; ++i) repeated += "炮台攻击 tower " + std::to_string(i) + "\n";
  // The last text contains zero bytes, so its length is given explicitly; otherwise it would end
  // at the first one.
  for (const std::string& text : {std::string("a"), std::string("{\"id\":1,\"name\":\"测试\"}"),
                                  std::string("中文文本，含标点。"), repeated, std::string("\0x\0", 3)}) {
    std::string zipped = ZipHelper::GZipCompressString(text);
    EXPECT_TRUE(zipped.starts_with("H4sI")) << "a GZip stream starts 1f 8b 08";
    EXPECT_EQ(ZipHelper::GZipDecompressString(zipped), text);
  }
  // The limit includes the third that Base64 adds.
  EXPECT_LT(ZipHelper::GZipCompressString(repeated).size(), repeated.size() / 4);
}

TEST_F(ZipHelperTest, EmptyTextStaysEmpty) {
  EXPECT_EQ(ZipHelper::GZipCompressString(""), "");
  EXPECT_EQ(ZipHelper::GZipDecompressString(""), "");
  EXPECT_EQ(ZipHelper::GZipCompressString("", false), "");
}

TEST_F(ZipHelperTest, PlainBase64WhenNotCompressing) {
  EXPECT_EQ(ZipHelper::GZipCompressString("hello", false), "aGVsbG8=");
  EXPECT_EQ(ZipHelper::GZipCompressString("你", false), "5L2g");
  EXPECT_EQ(ZipHelper::GZipDecompressString("aGVsbG8=", false), "hello");
  // A line break inside the Base64 is skipped.
  EXPECT_EQ(ZipHelper::GZipDecompressString("aGVs\nbG8h", false), "hello!");
}

TEST_F(ZipHelperTest, StreamsAreStandardGZip) {
  ZipHelper::Bytes raw{'s', 't', 'o', 'r', 'e', 'd'};
  ZipHelper::Bytes gz = ZipHelper::Compress(raw);
  // A GZip header takes 10 bytes and its trailer 8, so no stream is shorter. The assertion also
  // guards the indexing below.
  ASSERT_GE(gz.size(), 18u);
  EXPECT_EQ(gz[0], 0x1f);
  EXPECT_EQ(gz[1], 0x8b);
  EXPECT_EQ(GunzipWithZlib(gz), "stored");
  EXPECT_EQ(ZipHelper::Decompress(gz), raw);
  // Compressing no bytes still makes a real stream, since decompressing no bytes at all is
  // refused.
  EXPECT_EQ(ZipHelper::Decompress(ZipHelper::Compress({})), ZipHelper::Bytes{});
}

TEST_F(ZipHelperTest, DamagedInputGivesNothing) {
  std::string good = ZipHelper::GZipCompressString("some stored row");
  ZipHelper::Bytes gz = ZipHelper::Compress({'a', 'b', 'c', 'd', 'e', 'f', 'g'});
  // Cuts the four length bytes and one checksum byte.
  ZipHelper::Bytes truncated(gz.begin(), gz.end() - 5);
  ZipHelper::Bytes corrupt = gz;
  corrupt[corrupt.size() - 1] ^= 0xff;  // breaks the length trailer

  // In turn: bad characters, a wrong length, missing padding, padding in the middle, and valid
  // Base64 that holds no GZip stream.
  for (const char* text : {"not base64!", "abc", "aGVsbG8", "aG=sbG8=", "aGVsbG8="})
    EXPECT_FALSE(ZipHelper::GZipDecompressString(text)) << text;
  EXPECT_FALSE(ZipHelper::Decompress(truncated));
  EXPECT_FALSE(ZipHelper::Decompress(corrupt));
  EXPECT_FALSE(ZipHelper::Decompress({}));
  EXPECT_TRUE(log.Contains("ZipHelper"));
  EXPECT_EQ(ZipHelper::GZipDecompressString(good), "some stored row");
}

}  // namespace
