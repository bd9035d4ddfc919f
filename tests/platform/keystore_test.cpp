// The device key store: keys by name, kept in owner-only files or in memory.
#include "platform/engine/keystore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "tests/support/fixture.h"

namespace fs = std::filesystem;

namespace {

class KeyStoreTest : public testsupport::EngineTest {
 protected:
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Only the permission bits are kept; st_mode also carries the file type. If stat fails the test
  // is marked failed and the zeroed struct gives 0.
  static mode_t Mode(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
  }
};

TEST_F(KeyStoreTest, MemoryKeysAreStablePerNameAndGoneAfterReset) {
  auto a = engine::KeyStore::GetOrCreateKey("accounts");
  auto b = engine::KeyStore::GetOrCreateKey("other");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(engine::KeyStore::GetOrCreateKey("accounts"), a);
  // Two names never share a key.
  EXPECT_NE(*a, *b);
  EXPECT_TRUE(engine::KeyStore::folder().empty());

  // Starts an empty memory store. The same name must then get different bytes, which also shows
  // that a key is not derived from its name.
  engine::KeyStore::UseMemory();
  auto again = engine::KeyStore::GetOrCreateKey("accounts");
  ASSERT_TRUE(again);
  EXPECT_NE(*again, *a);
}

TEST_F(KeyStoreTest, FileKeyIsOwnerOnlyAndSurvivesARestart) {
  const fs::path dir = fs::path(TempDir()) / "data" / "keystore";
  engine::KeyStore::SetFolder(dir.string());
  auto key = engine::KeyStore::GetOrCreateKey("accounts");
  ASSERT_TRUE(key);

  const fs::path file = dir / "accounts.key";
  EXPECT_EQ(Mode(dir), 0700u);
  EXPECT_EQ(Mode(file), 0600u);
  const std::string bytes = Read(file);
  // Stops the test on a wrong size, because the comparison below reads 32 bytes from the buffer.
  ASSERT_EQ(bytes.size(), 32u);
  EXPECT_EQ(0, std::memcmp(bytes.data(), key->data(), 32));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1) << "no temporary left";

  engine::KeyStore::SetFolder(dir.string() + "/");  // a fresh store on the same folder
  EXPECT_EQ(engine::KeyStore::GetOrCreateKey("accounts"), key);
}

TEST_F(KeyStoreTest, DamagedKeyFileIsReportedAndLeftAlone) {
  const fs::path dir = fs::path(TempDir()) / "keystore";
  fs::create_directories(dir);
  // The temporary stream closes at the end of this statement, so the five bytes are on disk before
  // the store looks for the key.
  std::ofstream(dir / "accounts.key", std::ios::binary) << "short";
  engine::KeyStore::SetFolder(dir.string());

  EXPECT_FALSE(engine::KeyStore::GetOrCreateKey("accounts"));
  EXPECT_TRUE(log.Contains("does not hold a key"));
  // A new key written over the damaged file would destroy whatever could still be recovered from
  // it.
  EXPECT_EQ(Read(dir / "accounts.key"), "short");
}

TEST_F(KeyStoreTest, NamesThatCouldLeaveTheFolderAreRefused) {
  const fs::path dir = fs::path(TempDir()) / "keystore";
  engine::KeyStore::SetFolder(dir.string());
  for (const char* name : {"", ".hidden", "../escape", "a/b", "a b", "..", "名"}) {
    // Without this, the message logged for an earlier name would satisfy the check for the next
    // one.
    log.Clear();
    EXPECT_FALSE(engine::KeyStore::GetOrCreateKey(name)) << name;
    EXPECT_TRUE(log.Contains("invalid key name")) << name;
  }
  // Setting the folder does not create it, and a refused name is turned away before anything is
  // made on disk.
  EXPECT_FALSE(fs::exists(dir));
  // A dot inside a name is accepted, while the leading dot of ".hidden" is not.
  EXPECT_TRUE(engine::KeyStore::GetOrCreateKey("ok-name_1.v2"));
}

}  // namespace
