/*
 * Does single-file work through the private Read and Write helpers and through std::filesystem
 * calls that report into an error_code instead of throwing. Text and bytes share the same binary
 * path. The coroutines wait for a frame and then read the whole file synchronously, so a large
 * file still occupies the frame it is read in.
 */
#include "core/FileExtensiton.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/async/scheduler.h"
#include "platform/engine/log.h"

namespace fs = std::filesystem;

namespace {

void Fail(std::string_view what, const std::string& path, const std::string& why) {
  engine::Log::Error(std::string("FileExtensiton.").append(what).append(" ").append(path).append(": ").append(why));
}

template <class Data>
bool Write(const std::string& path, const Data& data) {
  // Binary mode keeps the bytes as given, and trunc drops old content at open, before any new byte
  // goes out.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  // Closing flushes the buffer, so an error that only appears then, such as a full disk, still
  // reaches the check below.
  if (out) out.close();
  if (!out) {
    Fail("Write", path, "cannot write");
    return false;
  }
  return true;
}

std::optional<std::string> Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Fail("Read", path, "cannot open");
    return std::nullopt;
  }
  // The buffer reports a failed read (a folder, an I/O error) by throwing, not through the stream.
  try {
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure& e) {
    Fail("Read", path, e.what());
    return std::nullopt;
  }
}

}  // namespace

bool FileExtensiton::Exists(const std::string& path) {
  std::error_code ec;
  // A failed status query gives false, so a path that cannot be examined counts as absent.
  return fs::is_regular_file(path, ec);
}

bool FileExtensiton::Copy(const std::string& sourceFileName, const std::string& destFileName, bool overwrite) {
  std::error_code ec;
  auto options = overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none;
  if (!fs::copy_file(sourceFileName, destFileName, options, ec) || ec) {
    Fail("Copy", sourceFileName, destFileName + ": " + (ec ? ec.message() : "not copied"));
    return false;
  }
  return true;
}

bool FileExtensiton::Copy(const std::string& sourceFileName, const std::string& destFileName) {
  return Copy(sourceFileName, destFileName, false);
}

bool FileExtensiton::Move(const std::string& sourceFileName, const std::string& destFileName, bool autoCreateDir) {
  std::error_code ec;
  fs::path target(destFileName);
  // A failure here is not reported by itself, as later calls overwrite ec; it is left to surface
  // in the rename.
  if (autoCreateDir && target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  // rename can silently replace an existing file, hence this test. symlink_status does not follow
  // links, so a dangling link at the target counts as existing too.
  if (fs::exists(fs::symlink_status(target, ec))) {
    Fail("Move", sourceFileName, destFileName + " exists");
    return false;
  }
  fs::rename(sourceFileName, target, ec);
  // rename cannot cross file systems, so the move becomes a copy followed by removing the source.
  // remove sets ec afresh; if it fails, the error is reported below and the copy stays at the
  // target.
  if (ec == std::errc::cross_device_link) {
    if (!Copy(sourceFileName, destFileName, false)) return false;
    fs::remove(sourceFileName, ec);
  }
  if (ec) {
    Fail("Move", sourceFileName, destFileName + ": " + ec.message());
    return false;
  }
  return true;
}

bool FileExtensiton::Delete(const std::string& path) {
  std::error_code ec;
  // For a missing path remove returns false with ec clear, so ec is tested and not the return
  // value.
  fs::remove(path, ec);
  if (ec) {
    Fail("Delete", path, ec.message());
    return false;
  }
  return true;
}

bool FileExtensiton::WriteAllText(const std::string& path, std::string_view contents) { return Write(path, contents); }

std::optional<std::string> FileExtensiton::ReadAllText(const std::string& path) {
  auto text = Read(path);
  if (text && text->starts_with("\xEF\xBB\xBF")) text->erase(0, 3);
  return text;
}

bool FileExtensiton::WriteAllBytes(const std::string& path, const Bytes& bytes) { return Write(path, bytes); }

std::optional<FileExtensiton::Bytes> FileExtensiton::ReadAllBytes(const std::string& path) {
  auto data = Read(path);
  if (!data) return std::nullopt;
  return Bytes(data->begin(), data->end());
}

bool FileExtensiton::SetAttributes(const std::string& path, FileAttributes fileAttributes) {
  std::error_code ec;
  // ReadOnly is tested as a bit. The two branches are not exact inverses: mode 664 becomes 444
  // when read-only, then 644 when normal.
  if (static_cast<int>(fileAttributes) & static_cast<int>(FileAttributes::ReadOnly)) {
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove, ec);
  } else {
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ec);
  }
  if (ec) {
    Fail("SetAttributes", path, ec.message());
    return false;
  }
  return true;
}

async::Task<std::optional<FileExtensiton::Bytes>> FileExtensiton::ReadAllBytesSync(std::string path) {
  co_await async::NextFrame();
  // Tested after the wait, so the file is judged at the time of reading, and a missing one gives
  // nothing without the error Read would log.
  if (!Exists(path)) co_return std::nullopt;
  co_return ReadAllBytes(path);
}

async::Task<std::optional<std::string>> FileExtensiton::ReadAllTextAsync(std::string path) {
  auto bytes = co_await ReadAllBytesSync(std::move(path));
  if (!bytes) co_return std::nullopt;
  co_return std::string(bytes->begin(), bytes->end());
}
