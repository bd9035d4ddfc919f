/*
 * Hands out random keys by name, making a key the first time its name is asked for. GetOrCreateKey
 * checks the name, looks in the map of known keys, and then either draws a key for the memory
 * store or lets FileKey read or create a file. Mode, folder and map form one state, which
 * SetFolder and UseMemory replace as a whole. Failures are logged and give no key.
 */
#include "platform/engine/keystore.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include "platform/engine/application.h"
#include "platform/engine/log.h"

namespace engine {
namespace {

enum class Mode { DataFolder, Folder, Memory };

struct State {
  Mode mode = Mode::DataFolder;
  std::string folder;
  std::map<std::string, KeyStore::Key, std::less<>> keys;  // the memory store, else a cache by path
};

State& S() {
  static auto* s = new State();
  return *s;
}

// Reads errno, so call it before anything else can change that.
void Fail(std::string_view what, const std::string& path) {
  Log::Error("key store: " + std::string(what) + " " + path + ": " + std::strerror(errno));
}

// The name becomes part of a file path, so it must not leave the folder: "../x" fails on its first
// character and "a/b" on the slash.
bool ValidName(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

std::optional<KeyStore::Key> RandomKey() {
  KeyStore::Key key;
  if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) {
    Log::Error("key store: no random bytes for a new key");
    return std::nullopt;
  }
  return key;
}

// Closes a descriptor when it goes out of scope.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

enum class ReadResult { Ok, Missing, Failed };

ReadResult ReadKey(const std::string& path, KeyStore::Key& out) {
  // O_NOFOLLOW makes the open fail when the key file itself is a symbolic link.
  Fd f{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
  if (f.fd < 0) {
    // Only an absent file lets FileKey make a new key; one that exists but cannot be opened ends
    // in failure.
    if (errno == ENOENT) return ReadResult::Missing;
    Fail("cannot open", path);
    return ReadResult::Failed;
  }
  // One byte more than a key, so a file that is too long is noticed instead of being cut to size.
  uint8_t buf[sizeof(KeyStore::Key) + 1];
  size_t got = 0;
  while (got < sizeof(buf)) {
    const ssize_t n = ::read(f.fd, buf + got, sizeof(buf) - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Fail("cannot read", path);
      OPENSSL_cleanse(buf, sizeof(buf));
      return ReadResult::Failed;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  const bool sized = got == out.size();
  if (sized) std::memcpy(out.data(), buf, out.size());
  // Wipes the stack copy on the good and the wrong-size path alike; unlike a plain memset, this
  // call is not optimized away.
  OPENSSL_cleanse(buf, sizeof(buf));
  if (!sized) {
    Log::Error("key store: " + path + " does not hold a key (" + std::to_string(got) + " bytes); left as it is");
    return ReadResult::Failed;
  }
  return ReadResult::Ok;
}

// A write may take only part of the data, so the loop moves on by what was accepted and retries
// after a signal.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool EnsureFolder(const std::string& folder) {
  std::error_code ec;
  const std::filesystem::path dir(folder);
  // Errors here are not reported on their own, since the mkdir below then fails and logs the
  // reason. Only the last folder is created with mode 0700.
  if (dir.has_parent_path()) std::filesystem::create_directories(dir.parent_path(), ec);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    Fail("cannot create", folder);
    return false;
  }
  return true;
}

// Writes the key under a temporary name and links it into place, so a key file is either
// whole or absent and an existing one is never replaced.
enum class CreateResult { Ok, Exists, Failed };

CreateResult CreateKeyFile(const std::string& path, const KeyStore::Key& key) {
  static unsigned counter = 0;
  // Process id and counter keep the temporary names of different processes and calls apart.
  const std::string tmp = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
  {
    Fd f{::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
    if (f.fd < 0) {
      Fail("cannot create", tmp);
      return CreateResult::Failed;
    }
    // The sync comes before the link, so the final name is not given to bytes still waiting to
    // reach the disk.
    if (!WriteAll(f.fd, key.data(), key.size()) || ::fsync(f.fd) != 0) {
      Fail("cannot write", tmp);
      ::unlink(tmp.c_str());
      return CreateResult::Failed;
    }
  }
  const int linked = ::link(tmp.c_str(), path.c_str());
  // The unlink that follows may change errno, so the link's own error is kept for the checks and
  // the log.
  const int linkErr = errno;
  ::unlink(tmp.c_str());
  if (linked == 0) return CreateResult::Ok;
  errno = linkErr;
  if (linkErr == EEXIST) return CreateResult::Exists;
  Fail("cannot store", path);
  return CreateResult::Failed;
}

std::optional<KeyStore::Key> FileKey(const std::string& folder, const std::string& path) {
  KeyStore::Key key;
  // The second round is for losing a race: if another process links its key first, this one drops
  // its own and reads that file, so both use the same key.
  for (int attempt = 0; attempt < 2; ++attempt) {
    switch (ReadKey(path, key)) {
      case ReadResult::Ok: return key;
      case ReadResult::Failed: return std::nullopt;
      case ReadResult::Missing: break;
    }
    if (!EnsureFolder(folder)) return std::nullopt;
    auto fresh = RandomKey();
    if (!fresh) return std::nullopt;
    switch (CreateKeyFile(path, *fresh)) {
      case CreateResult::Ok: return fresh;
      case CreateResult::Failed: return std::nullopt;
      case CreateResult::Exists: break;  // made meanwhile elsewhere: read that one
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<KeyStore::Key> KeyStore::GetOrCreateKey(std::string_view name) {
  if (!ValidName(name)) {
    Log::Error("key store: invalid key name \"" + std::string(name) + "\"");
    return std::nullopt;
  }
  State& s = S();
  const std::string dir = folder();
  // Files are cached by full path, so a changed data folder does not return a key from the old
  // one.
  const std::string where = s.mode == Mode::Memory ? std::string(name) : dir + "/" + std::string(name) + ".key";
  if (auto it = s.keys.find(where); it != s.keys.end()) return it->second;
  std::optional<Key> key = s.mode == Mode::Memory ? RandomKey() : FileKey(dir, where);
  // Failures are not cached, so the next call tries again.
  if (key) s.keys.emplace(where, *key);
  return key;
}

void KeyStore::SetFolder(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // Cached keys go with the old state. Trailing slashes are gone by now: "/a/b//" becomes "/a/b",
  // while "/" stays.
  S() = State{Mode::Folder, std::move(path), {}};
}

// Drops the keys held so far, so calling it again makes new keys for the same names.
void KeyStore::UseMemory() { S() = State{Mode::Memory, {}, {}}; }

std::string KeyStore::folder() {
  switch (S().mode) {
    case Mode::DataFolder: return Application::dataPath() + "/keystore";
    case Mode::Folder: return S().folder;
    case Mode::Memory: break;
  }
  return {};
}

}  // namespace engine
