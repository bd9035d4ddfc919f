#pragma once
// The device's key store: random 256-bit keys by name, created on first use. Keys live in
// files readable only by their owner (folder 0700, files 0600), one file "<name>.key" per
// key, by default under "<dataPath>/keystore"; or in memory only (tests).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class KeyStore {
 public:
  using Key = std::array<uint8_t, 32>;

  // The key of that name, made from fresh random bytes when there is none yet. nullopt (with
  // a log line) for a name other than letters, digits, '-', '_' and '.' (not first), or when
  // the key cannot be read or created; a key file that exists but is unreadable or of the
  // wrong size is left as it is.
  static std::optional<Key> GetOrCreateKey(std::string_view name);

  // Keys in files under folder from now on.
  static void SetFolder(std::string folder);
  // A fresh store in memory only.
  static void UseMemory();
  // The folder of the key files; empty while in memory.
  static std::string folder();
};

}  // namespace engine
