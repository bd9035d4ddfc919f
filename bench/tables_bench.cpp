// Loading all eighteen shipped configuration tables from their assets (Base64, AES-256-ECB,
// JSON, binding into records), beside a plain OpenSSL Base64 decode and AES decrypt of the same
// asset bytes, and that decrypt followed by a full parse with the same JSON parser (simdjson's
// DOM parser, which checks and indexes the whole text). All report the asset bytes per second.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <simdjson.h>

#include <chrono>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "bench/side_by_side.h"
#include "core/Loader.h"
#include "data/ConfigModel.h"
#include "data/ConfigTables.h"
#include "data/TableKeys.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/engine/resources.h"
#include "platform/engine/text.h"

namespace {

struct Asset {
  std::string key;
  std::string base64;
};

std::string LoadTableText(std::string_view name) {
  auto asset = Loader::LoadAsset<engine::TextAsset>(name);
  return asset ? asset->text() : std::string();
}

// The shipped assets and their keys; empty when the resources are not there.
const std::vector<Asset>& Assets() {
  static const std::vector<Asset> assets = [] {
    engine::Log::SetEnabled(false);
    engine::Resources::SetRoots(engine::SplitNonEmpty(TORVESSA_RESOURCE_DIRS, ':'));
    std::vector<Asset> out;
    if (!Loader::Init()) return out;
    ConfigTables::ForEach([&]<class C>() {
      std::string name;
      if constexpr (std::is_same_v<C, SysGlobalController>) name = "SysGlobal";
      else name = std::remove_cvref_t<decltype(C::GetList().front())>::ReflectClass().name;
      auto key = TableKeys::Get(name);
      out.push_back({key.value_or(""), LoadTableText(name)});
    });
    return out;
  }();
  return assets;
}

int64_t AssetBytes() {
  int64_t bytes = 0;
  for (const Asset& a : Assets()) bytes += static_cast<int64_t>(a.base64.size());
  return bytes;
}

// Drops every loaded table, so that the next use of each loads it afresh.
void Unload() {
  ConfigTables::Reset();
  ConfigModel::SetConfigsLoadFunc(LoadTableText);
}

// Loads every unloaded table; the number of records.
size_t Load() {
  size_t records = 0;
  ConfigTables::ForEach([&]<class C>() {
    if constexpr (std::is_same_v<C, SysGlobalController>) {
      benchmark::DoNotOptimize(C::main().hangCeiling);
      ++records;
    } else {
      records += C::GetList().size();
    }
  });
  return records;
}

void BM_LoadAllTables(benchmark::State& state) {
  if (Assets().size() != 18) {
    state.SkipWithError("the shipped tables are missing");
    return;
  }
  size_t records = 0;
  for (auto _ : state) {
    Unload();
    records = Load();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * AssetBytes());
  state.counters["records"] = static_cast<double>(records);
  state.counters["asset_bytes"] = static_cast<double>(AssetBytes());
}

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// EVP Base64 decode and AES-256-ECB decrypt; the plaintext size, or -1.
int PlainDecrypt(const Asset& a, std::string& cipher, std::string& plain, EVP_CIPHER_CTX* ctx) {
  cipher.resize(a.base64.size() / 4 * 3);
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(cipher.data()),
                          reinterpret_cast<const unsigned char*>(a.base64.data()), static_cast<int>(a.base64.size()));
  if (n < 0) return -1;
  for (size_t i = a.base64.size(); i > 0 && a.base64[i - 1] == '='; --i) --n;
  plain.resize(static_cast<size_t>(n) + EVP_MAX_BLOCK_LENGTH);
  auto* out = reinterpret_cast<unsigned char*>(plain.data());
  int len = 0, tail = 0;
  const bool ok = EVP_DecryptInit_ex(ctx, EVP_aes_256_ecb(), nullptr,
                                     reinterpret_cast<const unsigned char*>(a.key.data()), nullptr) == 1 &&
                  EVP_DecryptUpdate(ctx, out, &len, reinterpret_cast<const unsigned char*>(cipher.data()), n) == 1 &&
                  EVP_DecryptFinal_ex(ctx, out + len, &tail) == 1;
  return ok ? len + tail : -1;
}

// The bare decrypt of every asset, and that decrypt followed by a full parse, with the buffers
// kept from call to call; false when a table does not decrypt or parse (`fault` says which).
struct PlainTables {
  std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx{EVP_CIPHER_CTX_new()};
  simdjson::dom::parser parser;
  std::string cipher, plain;
  const char* fault = "";

  bool Decrypt() {
    for (const Asset& a : Assets()) {
      if (PlainDecrypt(a, cipher, plain, ctx.get()) < 0) return Failed("a table does not decrypt");
      benchmark::DoNotOptimize(plain.data());
    }
    return true;
  }

  bool DecryptAndParse() {
    for (const Asset& a : Assets()) {
      const int n = PlainDecrypt(a, cipher, plain, ctx.get());
      if (n < 0) return Failed("a table does not decrypt");
      // The plaintext buffer has the parser's padding to spare (plus one cipher block).
      plain.resize(static_cast<size_t>(n));
      plain.reserve(static_cast<size_t>(n) + simdjson::SIMDJSON_PADDING);
      simdjson::dom::element root;
      if (parser.parse(plain.data(), plain.size(), false).get(root) != simdjson::SUCCESS)
        return Failed("a table does not parse");
      benchmark::DoNotOptimize(root);
    }
    return true;
  }

  bool Failed(const char* why) {
    fault = why;
    return false;
  }
};

void BM_PlainOpenSslDecrypt(benchmark::State& state) {
  if (Assets().size() != 18) {
    state.SkipWithError("the shipped tables are missing");
    return;
  }
  PlainTables tables;
  for (auto _ : state) {
    if (!tables.Decrypt()) {
      state.SkipWithError(tables.fault);
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * AssetBytes());
}

void BM_PlainDecryptAndParse(benchmark::State& state) {
  if (Assets().size() != 18) {
    state.SkipWithError("the shipped tables are missing");
    return;
  }
  PlainTables tables;
  for (auto _ : state) {
    if (!tables.DecryptAndParse()) {
      state.SkipWithError(tables.fault);
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * AssetBytes());
}

// The load, the bare decrypt and the decrypt with a full parse interleaved in every iteration,
// so that a machine busy with other work slows all three alike. The tables of the previous
// iteration are dropped before the clock runs, as the decrypt keeps its buffers: both sides time
// only the work on the bytes. "ratio" is the load over the bare decrypt, "ratio_parse" the decrypt
// with the parse over the bare decrypt.
void BM_LoadBesideDecrypt(benchmark::State& state) {
  if (Assets().size() != 18) {
    state.SkipWithError("the shipped tables are missing");
    return;
  }
  PlainTables tables;
  using bench::Clock;
  Clock::duration decrypt{}, load{}, parse{};
  for (auto _ : state) {
    Unload();
    const auto t0 = Clock::now();
    const bool decrypted = tables.Decrypt();
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(Load());
    const auto t2 = Clock::now();
    const bool parsed = tables.DecryptAndParse();
    const auto t3 = Clock::now();
    if (!decrypted || !parsed) {
      state.SkipWithError(tables.fault);
      return;
    }
    decrypt += t1 - t0;
    load += t2 - t1;
    parse += t3 - t2;
  }
  bench::ReportSideBySide<std::milli>(state, "decrypt", decrypt, "load", load);
  const double n = static_cast<double>(state.iterations());
  state.counters["decrypt_parse_ms"] = n > 0 ? std::chrono::duration<double, std::milli>(parse).count() / n : 0;
  state.counters["ratio_parse"] = decrypt.count() > 0 ? static_cast<double>(parse.count()) / static_cast<double>(decrypt.count()) : 0;
}

}  // namespace

BENCHMARK(BM_LoadBesideDecrypt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAllTables)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainOpenSslDecrypt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDecryptAndParse)->Unit(benchmark::kMillisecond);
