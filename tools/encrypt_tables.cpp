// Build-time table encryptor.
//
//   encrypt_tables <secrets.json> <Table.json> <out.txt>
//
// Checks the table's JSON against its record layout, then writes the text asset: Base64 of the
// AES-256-ECB (PKCS7) ciphertext of the compact UTF-8 JSON, under the table's key from the
// secrets file ("tableKeys", 32 characters used as their UTF-8 bytes). The table is named by
// the source's file name without extension. Exits 1 with a message on any fault and then leaves
// no output behind.
#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "tools/table_schema.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr size_t kKeyBytes = 32;

// Each step returns false and sets `error` on a fault.
struct Job {
  std::string error;

  bool Fail(std::string message) {
    error = std::move(message);
    return false;
  }

  bool ReadFile(const fs::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail("cannot read " + path.string());
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
  }

  bool ReadJson(const fs::path& path, Json& json) {
    std::string text;
    if (!ReadFile(path, text)) return false;
    try {
      json = Json::parse(text);
    } catch (const nlohmann::json::exception& e) {
      return Fail(path.string() + ": not JSON: " + e.what());
    }
    return true;
  }

  bool TableKey(const Json& secrets, const std::string& table, std::string& key) {
    const auto keys = secrets.find("tableKeys");
    if (keys == secrets.end() || !keys->is_object()) return Fail("secrets: no \"tableKeys\" object");
    const auto found = keys->find(table);
    if (found == keys->end() || !found->is_string()) return Fail("secrets: no key for " + table);
    key = found->get<std::string>();
    if (key.size() != kKeyBytes) return Fail("secrets: the key for " + table + " is not 32 bytes long");
    return true;
  }

  bool Encrypt(const std::string& plain, const std::string& key, std::string& cipher) {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    cipher.assign(plain.size() + EVP_MAX_BLOCK_LENGTH, '\0');
    int n = 0, tail = 0;
    auto* dst = reinterpret_cast<unsigned char*>(cipher.data());
    const bool ok = ctx &&
                    EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr,
                                       reinterpret_cast<const unsigned char*>(key.data()), nullptr) == 1 &&
                    EVP_EncryptUpdate(ctx.get(), dst, &n, reinterpret_cast<const unsigned char*>(plain.data()),
                                      static_cast<int>(plain.size())) == 1 &&
                    EVP_EncryptFinal_ex(ctx.get(), dst + n, &tail) == 1;
    if (!ok) return Fail("encryption failed");
    cipher.resize(static_cast<size_t>(n + tail));
    return true;
  }

  // Writes beside the target first, so a failed run never leaves a half-written asset.
  bool WriteAtomically(const fs::path& path, const std::string& text) {
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    fs::path temp = path;
    temp += ".tmp";
    {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      out << text;
      if (!out.flush()) return Fail("cannot write " + temp.string());
    }
    fs::rename(temp, path, ec);
    if (ec) return Fail("cannot write " + path.string() + ": " + ec.message());
    return true;
  }

  bool Run(const fs::path& secretsPath, const fs::path& sourcePath, const fs::path& outPath) {
    const std::string table = sourcePath.stem().string();
    const tableschema::Table* schema = tableschema::FindTable(table);
    if (!schema) return Fail(sourcePath.string() + ": no table is named " + table);

    Json secrets, records;
    std::string key, plain, cipher;
    if (!ReadJson(secretsPath, secrets) || !TableKey(secrets, table, key) || !ReadJson(sourcePath, records))
      return false;
    if (std::string fault = tableschema::CheckTable(*schema, records, false); !fault.empty())
      return Fail(sourcePath.string() + ": " + fault);
    try {
      plain = records.dump();
    } catch (const nlohmann::json::exception& e) {
      return Fail(sourcePath.string() + ": " + e.what());
    }
    return Encrypt(plain, key, cipher) && WriteAtomically(outPath, Base64(cipher));
  }

  static std::string Base64(const std::string& bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: encrypt_tables <secrets.json> <Table.json> <out.txt>\n";
    return 2;
  }
  Job job;
  if (job.Run(argv[1], argv[2], argv[3])) return 0;
  std::cerr << "encrypt_tables: " << job.error << "\n";
  std::error_code ec;
  std::filesystem::remove(argv[3], ec);
  return 1;
}
