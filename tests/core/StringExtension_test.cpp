/*
 * Checks the string helpers against fixed expected values: markup wrappers, digests, Base64, AES
 * and UTF-16 lengths. The AES tests build on the Base64 functions, since ciphertext travels as
 * Base64 text and is decoded here to look at its blocks. Malformed input must come back as an
 * empty optional, and the fixture's log is searched for the reason. Hex and Unhex convert between
 * raw bytes and readable test data.
 */
#include "core/StringExtension.h"

#include <string>

#include "tests/support/fixture.h"

namespace {

using SE = StringExtension;

class StringExtensionTest : public testsupport::EngineTest {};

// Writes two lowercase digits per byte, high half first, so byte 0x69 becomes "69". The loop
// variable is unsigned because a negative char would index in front of the digit table.
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Reads two digits per byte, so "00ff" gives the bytes 0x00 and 0xFF. An odd last digit is
// dropped, and std::stoi throws if a pair does not start with a hex digit.
std::string Unhex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// 32 bytes, the longest AES key size; its prefixes of 16 and 24 bytes supply the other two.
const std::string kTextKey(32, 'k');

TEST_F(StringExtensionTest, ColourWrappersUseToolkitMarkup) {
  struct Case {
    std::string (*wrap)(std::string_view);
    const char* hex;
  } cases[] = {{SE::Red, "FF0000"},    {SE::Title, "D9C921"}, {SE::Gold, "FEFE00"},
               {SE::Green, "00FF00"},  {SE::Yellow, "FFFF00"}, {SE::White, "FFFFFF"},
               {SE::Black, "000000"},  {SE::Blue, "0000FF"},  {SE::BlueSea, "00FFFF"},
               {SE::BlueDia, "2C7AD6"}, {SE::Gray, "666666"}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.wrap("金币x10"), std::string("[color=#") + c.hex + "]金币x10[/color]") << c.hex;
    EXPECT_EQ(c.wrap(""), "") << c.hex;
  }
  EXPECT_EQ(SE::Color("abc", "123ABC"), "[color=#123ABC]abc[/color]");
  EXPECT_EQ(SE::Color("abc", ""), "abc");
  EXPECT_EQ(SE::Color("", "FF0000"), "");
}

// A size of zero or below returns the text without tags.
TEST_F(StringExtensionTest, SizeMarkupOnlyForPositiveSizes) {
  EXPECT_EQ(SE::Size("abc", 30), "[size=30]abc[/size]");
  EXPECT_EQ(SE::Size("abc", 0), "abc");
  EXPECT_EQ(SE::Size("abc", -4), "abc");
  EXPECT_EQ(SE::Size("", 30), "");
}

TEST_F(StringExtensionTest, DigestCheckValues) {
  // The hex MD5 is uppercase and the SHA-256 lowercase. md5Base64 encodes the 16 raw digest bytes
  // and not their hex text, which gives 24 characters ending in "==".
  struct Case {
    const char* text;
    const char* md5;
    const char* md5Base64;
    const char* sha256;
  } cases[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E", "1B2M2Y8AsgTpgAmY7PhCfg==",
       "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72", "kAFQmDzST7DWlj99KOF/cg==",
       "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"密码123456", "05A18736D7AB7FE51EC668530C64A80C", "BaGHNterf+UexmhTDGSoDA==",
       "fe79bc2b02654c4c943df08ebc6574a5ba70658a3cec7330c79633b7005faf6c"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SE::GetMD5_32(c.text), c.md5) << c.text;
    // Digest bytes 4..11 are characters 8..23 of the 32-character form.
    EXPECT_EQ(SE::GetMD5_16(c.text), std::string(c.md5).substr(8, 16)) << c.text;
    EXPECT_EQ(SE::GetMD5_Base64(c.text), c.md5Base64) << c.text;
    EXPECT_EQ(SE::SHA256(c.text), c.sha256) << c.text;
  }
  EXPECT_EQ(SE::GetMD5_16(""), "8F00B204E9800998");
  EXPECT_EQ(SE::GetMD5_16("abc"), "3CD24FB0D6963F7D");
}

TEST_F(StringExtensionTest, Base64EncodesAndDecodesStandardForm) {
  // The bytes FF FE 3E split into the six-bit values 63, 63, 56, 62 and so give "//4+", which
  // covers both non-alphanumeric characters of the alphabet.
  struct Case {
    const char* plain;
    const char* encoded;
  } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"},
               {"\xff\xfe\x3e", "//4+"}, {"炮台", "54Ku5Y+w"}};
  for (const auto& c : cases) {
    EXPECT_EQ(SE::ToBase64(c.plain), c.encoded);
    EXPECT_EQ(SE::FromBase64(c.encoded), c.plain) << c.encoded;
  }
  // Line breaks are skipped between groups and at the end, so wrapped text decodes like unwrapped
  // text.
  EXPECT_EQ(SE::FromBase64("Zm9v\r\nYmFy\n"), "foobar");
}

TEST_F(StringExtensionTest, FromBase64RejectsMalformedText) {
  // Padding is required and may stand only at the very end: "Zm9" lacks it, and "Zg==Zg==" has
  // data after it. A byte outside the alphabet refuses the whole text.
  for (const char* bad : {"Zg=", "Zm9", "Z===", "====", "Zg==Zg==", "Zm=v", "Zm9v=", "Zm9*", "Zm9v\x80YmFy"}) {
    EXPECT_EQ(SE::FromBase64(bad), std::nullopt) << bad;
  }
  EXPECT_TRUE(log.Contains("not Base64"));
}

// Long texts go through the block decoder: every byte value at every place of a text of a few
// blocks either decodes as the alphabet says or, for anything but a data character, is refused
// (a blank shortens the text by one character, "=" before the end is misplaced).
TEST_F(StringExtensionTest, LongBase64TextsDecodeEveryCharacterOrRefuseIt) {
  static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  // 97 is odd, so the 150 values are all different: 13, 110, 207, 48 and so on. 150 bytes are 50
  // groups of three and encode to 200 characters.
  for (int i = 0; i < 150; ++i) bytes += static_cast<char>((i * 97 + 13) & 0xFF);
  const std::string text = SE::ToBase64(bytes);  // 200 characters, no padding
  ASSERT_EQ(SE::FromBase64(text), bytes);
  auto decode = [](const std::string& chars) {  // bit by bit, for data characters only
    std::string out;
    uint32_t acc = 0;
    int bits = 0;
    for (char c : chars) {
      // Six new bits are shifted in below the old ones. Bits pushed out at the top of acc were
      // already written, as at most 12 are pending at a time.
      acc = acc << 6 | static_cast<uint32_t>(alphabet.find(c));
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        out += static_cast<char>(acc >> bits & 0xFF);
      }
    }
    return out;
  };
  // Covers both ends and both sides of the step from 31 to 32. The last index, 199, is needed for
  // the case where "=" is valid padding.
  for (size_t at : {size_t{0}, size_t{5}, size_t{31}, size_t{32}, size_t{63}, size_t{100}, size_t{150}, size_t{199}}) {
    for (int c = 0; c < 256; ++c) {
      std::string changed = text;
      changed[at] = static_cast<char>(c);
      SCOPED_TRACE(testing::Message() << "character " << c << " at " << at);
      const auto got = SE::FromBase64(changed);
      // With "=" in the last place, 199 data characters remain. They carry 1194 bits, which are
      // 149 bytes and two spare bits; the spare bits are dropped whatever their value.
      if (alphabet.find(static_cast<char>(c)) != std::string::npos) EXPECT_EQ(got, decode(changed));
      else if (c == '=' && at + 1 == text.size()) EXPECT_EQ(got, decode(text.substr(0, at)));  // padding
      else EXPECT_EQ(got, std::nullopt);
    }
  }
  const std::string padded = SE::ToBase64(bytes.substr(0, 149));  // ends in "=="
  EXPECT_EQ(SE::FromBase64(padded), bytes.substr(0, 149));
  // The newline moves everything after character 64 by one place, so the decoder has to regroup
  // the characters and cannot rely on their position in the text.
  EXPECT_EQ(SE::FromBase64(padded.substr(0, 64) + "\n" + padded.substr(64)), bytes.substr(0, 149));
}

TEST_F(StringExtensionTest, AesMatchesStandardVectorsForEveryKeySize) {
  // The standard single-block vectors: plaintext 00112233...ff under keys 000102...; PKCS7
  // adds a second block of sixteen 0x10 bytes.
  struct Case {
    int keyBytes;
    const char* firstBlock;
    const char* base64;
  } cases[] = {
      {16, "69c4e0d86a7b0430d8cdb78070b4c55a", "acTg2Gp7BDDYzbeAcLTFWpVPZPLk6G6e7oLSAhZoSJk="},
      {24, "dda97ca4864cdfe06eaf70a0ec0d7191", "3al8pIZM3+Bur3Cg7A1xkT/nKGq95fA5Q9V3cCAlliY="},
      {32, "8ea2b7ca516745bfeafc49904b496089", "jqK3ylFnRb/q/EmQS0lgiZ87dQSSb4vTbjEY6QOkzUo="},
  };
  const std::string plain = Unhex("00112233445566778899aabbccddeeff");
  for (const auto& c : cases) {
    std::string key;
    // The key starts with a zero byte, so its length must come from the string's size and not from
    // a terminator.
    for (int i = 0; i < c.keyBytes; ++i) key += static_cast<char>(i);
    auto encrypted = SE::AesEncrypt(plain, key);
    ASSERT_TRUE(encrypted) << c.keyBytes;
    EXPECT_EQ(*encrypted, c.base64);
    // The first ciphertext block equals the single-block vector, so the encoded result carries no
    // prefix, such as an initialisation vector, ahead of the data.
    EXPECT_EQ(Hex(SE::FromBase64(*encrypted)->substr(0, 16)), c.firstBlock);
    EXPECT_EQ(SE::AesDecrypt(*encrypted, key), plain);
  }
}

TEST_F(StringExtensionTest, AesRoundTripsUtf8UnderTextKeys) {
  // A fixed ciphertext pins the format: a change of mode or padding could still pass the round
  // trips below.
  EXPECT_EQ(SE::AesEncrypt(R"({"id":1,"name":"炮台"})", kTextKey), "+BKEnUPzM/ortp59o83znKHjEtff6LEfYWY6cltJhrM=");
  for (size_t keyBytes : {16u, 24u, 32u}) {
    std::string key = kTextKey.substr(0, keyBytes);
    for (std::string text : {std::string("a"), std::string("sixteen bytes!!!"), std::string("战斗报告：伤害 12345，星级 3"),
                             std::string(1000, 'x')}) {
      auto encrypted = SE::AesEncrypt(text, key);
      ASSERT_TRUE(encrypted);
      // PKCS7 adds between 1 and 16 bytes. One byte of text gives 16, sixteen bytes give 32, and
      // 1000 bytes give 1008.
      EXPECT_EQ(SE::FromBase64(*encrypted)->size(), (text.size() / 16 + 1) * 16);
      EXPECT_EQ(SE::AesDecrypt(*encrypted, key), text);
    }
  }
}

TEST_F(StringExtensionTest, AesRejectsBadInputAsValues) {
  const std::string good = "+BKEnUPzM/ortp59o83znKHjEtff6LEfYWY6cltJhrM=";
  // Each row should fail at a different check. For "not whole blocks", 40 characters decode
  // cleanly to 30 bytes, which is no multiple of 16.
  struct Case {
    const char* what;
    std::string text;
    std::string key;
  } cases[] = {
      {"empty", "", kTextKey},
      {"blanks only", "  \n", kTextKey},
      {"not Base64", "not base64!", kTextKey},
      {"misplaced padding", "+BKEnUPzM/ortp59o83znK==EtfHjEtff6LEfYWY6cltJhrM=", kTextKey},
      {"truncated Base64", good.substr(0, good.size() - 1), kTextKey},
      {"not whole blocks", good.substr(0, 40), kTextKey},
      {"wrong key", good, std::string(32, 'j')},
      {"key of 31 bytes", good, kTextKey.substr(0, 31)},
      {"empty key", good, ""},
      // One block whose plaintext ends 03 02: not valid PKCS7.
      {"bad padding", "/zt2i/ZvjbIPe38HdGFRyg==", kTextKey},
      // The first block alone ends in '"', which is no padding byte.
      {"missing padding block", SE::ToBase64(SE::FromBase64(good)->substr(0, 16)), kTextKey},
  };
  for (const auto& c : cases) EXPECT_EQ(SE::AesDecrypt(c.text, c.key), std::nullopt) << c.what;
  EXPECT_EQ(SE::AesEncrypt("", kTextKey), std::nullopt);
  EXPECT_EQ(SE::AesEncrypt("text", "short key"), std::nullopt);
  // Failures are logged, but the key must not appear in the log.
  EXPECT_FALSE(log.Contains(kTextKey));
  EXPECT_TRUE(log.Contains("bad padding"));
  EXPECT_TRUE(log.Contains("16, 24 or 32 bytes"));
}

}  // namespace

TEST_F(StringExtensionTest, TextLengthsAreUtf16CodeUnits) {
  struct Case {
    std::string text;
    size_t units;
    std::u16string utf16;
  };
  const Case cases[] = {
      {"", 0, u""},
      {"ab", 2, u"ab"},
      {"龙王", 2, u"龙王"},
      {"a\U0001F409", 3, u"a\U0001F409"},  // a surrogate pair
      {"\xE9", 1, u"\uFFFD"},            // a lone lead byte
      {"\xF0\x9F\x90", 3, u"\uFFFD\uFFFD\uFFFD"},  // a cut four-byte sequence: one per byte
      {"\xED\xA0\x80", 3, u"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
  };
  // Utf16Length has to agree with the size of what ToUtf16 returns, malformed bytes included,
  // since each replacement character counts as one unit.
  for (const Case& c : cases) {
    EXPECT_EQ(StringExtension::Utf16Length(c.text), c.units) << c.text;
    EXPECT_EQ(StringExtension::ToUtf16(c.text), c.utf16) << c.text;
  }
  // The text has 1 + 2 + 1 units. A limit of 2 would cut the surrogate pair, so the prefix stops
  // at "a"; a limit beyond the end returns the whole text.
  const std::pair<size_t, std::string> prefixes[] = {
      {0, ""}, {1, "a"}, {2, "a"}, {3, "a\U0001F409"}, {4, "a\U0001F409龙"}, {9, "a\U0001F409龙"}};
  for (const auto& [units, prefix] : prefixes)
    EXPECT_EQ(StringExtension::Utf16Prefix("a\U0001F409龙", units), prefix) << units;
}
