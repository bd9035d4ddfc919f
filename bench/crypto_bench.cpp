// Table decryption: Base64 -> AES-256-ECB -> JSON parse of a 1 MiB table, beside a plain EVP
// decrypt of the same ciphertext bytes.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "core/StringExtension.h"

namespace {

// TheTable fills this once, and the three timed loops read it: base64 goes to AesDecrypt,
// ciphertext to the bare EVP loop, and both are opened with the same key.
struct Table {
  std::string key;         // 32 characters: AES-256
  std::string json;        // the plain table, about 1 MiB
  std::string base64;      // the asset form
  std::string ciphertext;  // the decoded asset bytes
};

// Spells 16 random bytes as 32 lowercase hex digits, high half first: 0x3c adds '3', then 'c'. The
// cipher takes the characters themselves as its 32 key bytes, not the 16 bytes they spell.
std::string RandomKey() {
  std::array<unsigned char, 16> bytes{};
  RAND_bytes(bytes.data(), static_cast<int>(bytes.size()));
  static const char* digits = "0123456789abcdef";
  std::string key;
  for (unsigned char b : bytes) {
    key += digits[b >> 4];
    key += digits[b & 15];
  }
  return key;
}

// The static local is built on the first call and shared afterwards. Callers fetch it before their
// loops, which keeps the building out of the measured time.
const Table& TheTable() {
  static const Table table = [] {
    Table t;
    t.key = RandomKey();
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    int i = 0;
    // Each check serialises the whole array, so it runs once per 64 rows; the result passes
    // 1,048,576 bytes by less than one batch.
    while (rows.dump().size() < (1u << 20)) {
      for (int k = 0; k < 64; ++k, ++i) {
        rows.push_back({{"id", i},
                        {"name", "炮台" + std::to_string(i)},
                        {"atk", i * 7 % 1000},
                        {"speed", 0.25 * (i % 9)},
                        {"desc", "对最近的敌人造成伤害，升级后提升攻击力"},
                        {"cost", {i % 5, i % 7, i % 11}}});
      }
    }
    t.json = rows.dump();
    t.base64 = *StringExtension::AesEncrypt(t.json, t.key);
    t.ciphertext = *StringExtension::FromBase64(t.base64);
    return t;
  }();
  return table;
}

void BM_TableDecryptAndParse(benchmark::State& state) {
  const Table& t = TheTable();
  for (auto _ : state) {
    auto plain = StringExtension::AesDecrypt(t.base64, t.key);
    auto rows = nlohmann::ordered_json::parse(*plain);
    benchmark::DoNotOptimize(rows.size());
  }
  // The rate counts plain JSON bytes in all three benchmarks, so their figures compare directly
  // although the inputs differ in length.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(t.json.size()));
  state.counters["json_bytes"] = static_cast<double>(t.json.size());
}

void BM_TableDecrypt(benchmark::State& state) {
  const Table& t = TheTable();
  for (auto _ : state) {
    auto plain = StringExtension::AesDecrypt(t.base64, t.key);
    benchmark::DoNotOptimize(plain->size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(t.json.size()));
}

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

void BM_PlainEvpDecrypt(benchmark::State& state) {
  const Table& t = TheTable();
  // With padding on, EVP_DecryptUpdate may need one block more than its input, hence the 16 spare
  // bytes.
  std::string out(t.ciphertext.size() + 16, '\0');
  const auto* in = reinterpret_cast<const unsigned char*>(t.ciphertext.data());
  auto* dst = reinterpret_cast<unsigned char*>(out.data());
  const auto* key = reinterpret_cast<const unsigned char*>(t.key.data());
  for (auto _ : state) {
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    int n = 0, tail = 0;
    EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr, key, nullptr);
    EVP_DecryptUpdate(ctx.get(), dst, &n, in, static_cast<int>(t.ciphertext.size()));
    // Update holds back the last block until its padding can be checked: of 32 ciphertext bytes it
    // writes 16, and this call adds the remaining 0 to 15 after them.
    EVP_DecryptFinal_ex(ctx.get(), dst + n, &tail);
    benchmark::DoNotOptimize(n + tail);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(t.json.size()));
}

BENCHMARK(BM_TableDecryptAndParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableDecrypt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainEvpDecrypt)->Unit(benchmark::kMillisecond);

}  // namespace
