/*
 * Walks, copies, deletes and digests folder trees, leaving the single-file work to FileExtensiton.
 * List underlies the walks: it reads one folder and separates real folders from everything else,
 * so the recursion cannot loop through a link. Copies pass CopyChecked before CopyContents
 * recurses. Deletions gather names first and remove afterwards, so no directory iterator is open
 * on a folder while its entries go.
 */
#include "core/FileHelper.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "core/FileExtensiton.h"
#include "platform/async/scheduler.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/engine/text.h"

namespace fs = std::filesystem;

namespace {

// Follows links, so a link to a folder passes here but not in IsRealDir. A failed query gives
// false.
bool IsDir(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

// A real folder, not a link to one.
bool IsRealDir(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(fs::symlink_status(p, ec));
}

// One folder's entries: links and everything that is not a real folder count as files.
void List(const std::string& path, std::vector<std::string>* files, std::vector<std::string>* dirs) {
  std::error_code ec;
  // increment(ec) is used because ++ would throw. An error ends the loop, and entries found before
  // it stay in the vectors.
  for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
    std::vector<std::string>* into = IsRealDir(it->path()) ? dirs : files;
    // A null vector means the caller does not want that kind of entry.
    if (into) into->push_back(FileHelper::FormatPath(it->path().string()));
  }
  if (ec) engine::Log::Error("FileHelper: cannot list " + path + ": " + ec.message());
}

std::vector<std::string> Subfolders(const std::string& path) {
  std::vector<std::string> dirs;
  List(path, nullptr, &dirs);
  return dirs;
}

// `inner` is `outer` or lies below it, links resolved.
bool IsWithin(const fs::path& inner, const fs::path& outer) {
  std::error_code ec;
  // weakly_canonical resolves the part of a path that exists and normalises the rest, so a target
  // that has not been created yet can be compared.
  fs::path a = fs::weakly_canonical(fs::absolute(inner, ec), ec);
  fs::path b = fs::weakly_canonical(fs::absolute(outer, ec), ec);
  // Compares whole components, so /a/bc is not taken to lie below /a/b.
  auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  // Having used up outer means inner is the same folder or below it. A trailing slash gives outer
  // an empty last component: /a/b/ against /a/b/c stops at that empty component, which still
  // counts as used up.
  return ib == b.end() || (std::next(ib) == b.end() && ib->empty());
}

bool CopyContents(const std::string& source, const std::string& dest) {
  // An existing folder is accepted, which is what makes the copy a merge.
  if (!FileHelper::CreateDir(dest)) return false;
  std::vector<std::string> files, dirs;
  List(source, &files, &dirs);
  // The first failure ends the copy, and what was already copied stays. Copying follows links, so
  // a link to a file arrives as a regular file.
  for (const auto& f : files)
    if (!FileExtensiton::Copy(f, (fs::path(dest) / fs::path(f).filename()).string(), true)) return false;
  for (const auto& d : dirs)
    if (!CopyContents(d, (fs::path(dest) / fs::path(d).filename()).string())) return false;
  return true;
}

bool CopyChecked(const std::string& source, const fs::path& target) {
  if (!IsDir(source)) {
    engine::Log::Error("FileHelper: copy source " + source + " is not a folder");
    return false;
  }
  // Tested before anything is created, because a destination below the source would be listed as
  // one of its subfolders and copied into itself again. IsWithin accepts equal paths, so copying a
  // folder onto itself is refused as well.
  if (IsWithin(target, source)) {
    engine::Log::Error("FileHelper: cannot copy " + source + " into itself (" + target.string() + ")");
    return false;
  }
  return CopyContents(source, target.string());
}

std::string Hex(const unsigned char* data, size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    // High half first: byte 0xA7 gives index 10, "a", and then index 7, "7".
    out += kDigits[data[i] >> 4];
    out += kDigits[data[i] & 15];
  }
  return out;
}

}  // namespace

std::string FileHelper::ROOT_PATH() { return engine::Application::dataPath(); }

std::string FileHelper::DataPath(std::string_view sub) {
  // Slashes are not collapsed: under root "/d", sub "a\b" gives "/d/a/b/" but sub "/a" gives
  // "/d//a/".
  return FormatPath(ROOT_PATH() + "/" + std::string(sub) + "/");
}

std::string FileHelper::FormatPath(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::string FileHelper::FormatDir(std::string path) {
  // Only "/" is recognised, so a path with backslashes must go through FormatPath first, as
  // CopyFolder2 does. The root "/" becomes empty.
  if (!path.empty() && path.back() == '/') path.pop_back();
  return path;
}

std::string FileHelper::GetPlatformFolder() { return engine::Application::platformName(); }

bool FileHelper::Exists(const std::string& fullName) { return FileExtensiton::Exists(fullName); }

void FileHelper::GetFileName(const std::string& path, std::vector<std::string>& fileNames) {
  List(path, &fileNames, nullptr);
}

void FileHelper::GetDirectory(const std::string& path, std::vector<std::string>& fileNames) {
  std::vector<std::string> dirs;
  List(path, &fileNames, &dirs);
  for (const auto& d : dirs) GetDirectory(d, fileNames);
}

std::vector<std::string> FileHelper::GetFiles(const std::string& path, std::vector<std::string>& extensions,
                                              std::string_view withStart) {
  for (auto& e : extensions) e = engine::AsciiLower(e);
  std::vector<std::string> all, out;
  GetDirectory(path, all);
  for (auto& f : all) {
    std::string ext = engine::AsciiLower(fs::path(f).extension().string());
    // An empty extension list matches nothing here, whereas CalcTotalSize takes it as no filter.
    if (std::find(extensions.begin(), extensions.end(), ext) == extensions.end()) continue;
    // withStart counts only by its length and is not compared with the path: "/d/a/b.txt" with
    // "/d/" gives "a/b.txt". The min is needed because substr throws when its start lies beyond
    // the end.
    out.push_back(f.substr(std::min(withStart.size(), f.size())));
  }
  return out;
}

std::string FileHelper::GetDirectoryParent(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::absolute(path, ec).lexically_normal();
  // A trailing slash leaves an empty file name after normalising, so "/a/b/" is cut to "/a/b"
  // first, and both spellings give "/a".
  if (!p.has_filename()) p = p.parent_path();
  return FormatPath(p.parent_path().string());
}

bool FileHelper::CreateDir(const std::string& sdir, bool isSetAttr) {
  // An existing folder returns before isSetAttr is looked at, so its attributes stay as they are.
  if (IsDir(sdir)) return true;
  std::error_code ec;
  fs::create_directories(sdir, ec);
  // The folder itself is checked, since create_directories also returns false when the folder
  // already exists, for instance when something else made it in the meantime.
  if (ec || !IsDir(sdir)) {
    engine::Log::Error("FileHelper: cannot create " + sdir + (ec ? ": " + ec.message() : std::string()));
    return false;
  }
  if (isSetAttr) FileExtensiton::SetAttributes(sdir, FileAttributes::Normal);
  return true;
}

namespace {
bool MakeParent(const std::string& path) {
  fs::path parent = fs::path(path).parent_path();
  // A bare file name has no parent and needs no folder.
  return parent.empty() || FileHelper::CreateDir(parent.string());
}
}  // namespace

bool FileHelper::CreateOrReplaceFile(const std::string& path, std::string_view text) {
  return MakeParent(path) && FileExtensiton::WriteAllText(path, text);
}

bool FileHelper::CreateOrReplaceFile(const std::string& path, const Bytes& data) {
  return MakeParent(path) && FileExtensiton::WriteAllBytes(path, data);
}

async::Task<bool> FileHelper::CreateOrReplaceFileAsync(std::string filename, std::string data) {
  // Passing Bytes selects the overload below, whose task is handed straight back.
  return CreateOrReplaceFileAsync(std::move(filename), Bytes(data.begin(), data.end()));
}

async::Task<bool> FileHelper::CreateOrReplaceFileAsync(std::string filename, Bytes bytes) {
  co_await async::NextFrame();
  co_return FileExtensiton::WriteAllBytes(filename, bytes);
}

std::optional<std::string> FileHelper::ReadAllText(const std::string& path) {
  // Without this test a missing file would be logged as an error by FileExtensiton.
  if (!Exists(path)) return std::nullopt;
  return FileExtensiton::ReadAllText(path);
}

async::Task<std::optional<std::string>> FileHelper::ReadAllTextAsync(std::string filename) {
  return FileExtensiton::ReadAllTextAsync(std::move(filename));
}

std::optional<FileHelper::Bytes> FileHelper::ReadAllBytes(const std::string& filename) {
  if (!Exists(filename)) return std::nullopt;
  return FileExtensiton::ReadAllBytes(filename);
}

async::Task<std::optional<FileHelper::Bytes>> FileHelper::ReadAllBytesAsync(std::string filename) {
  return FileExtensiton::ReadAllBytesSync(std::move(filename));
}

int64_t FileHelper::GetFileSize(const std::string& filename) {
  // A result of 0 can mean missing, unreadable or truly empty.
  if (!Exists(filename)) return 0;
  std::error_code ec;
  auto size = fs::file_size(filename, ec);
  return ec ? 0 : static_cast<int64_t>(size);
}

async::Task<int64_t> FileHelper::GetFileSizeAsync(std::string filename) {
  co_await async::NextFrame();
  co_return GetFileSize(filename);
}

std::optional<FileHelper::Bytes> FileHelper::ReadBytes(const std::string& filename, int position) {
  auto all = ReadAllBytes(filename);
  if (!all) return std::nullopt;
  // The end itself is a valid position: for a 10-byte file, 10 gives an empty buffer and 11 gives
  // nothing.
  if (position < 0 || static_cast<size_t>(position) > all->size()) {
    engine::Log::Error("FileHelper: position " + std::to_string(position) + " lies outside " + filename);
    return std::nullopt;
  }
  all->erase(all->begin(), all->begin() + position);
  return all;
}

async::Task<std::optional<FileHelper::Bytes>> FileHelper::ReadBytesAsync(std::string filename, int position) {
  co_await async::NextFrame();
  co_return ReadBytes(filename, position);
}

std::string FileHelper::GetMD5(const Bytes& buffer) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // EVP_Digest returns 1 on success and sets size to the digest's length, 16 for MD5. Failure
  // gives an empty string, which the file overload passes on, so its nullopt means only that the
  // file could not be read.
  if (EVP_Digest(buffer.data(), buffer.size(), digest, &size, EVP_md5(), nullptr) != 1) {
    engine::Log::Error("FileHelper: MD5 unavailable");
    return {};
  }
  return Hex(digest, size);
}

std::optional<std::string> FileHelper::GetMD5(const std::string& filePath) {
  auto bytes = ReadAllBytes(filePath);
  if (!bytes) return std::nullopt;
  return GetMD5(*bytes);
}

async::Task<std::optional<std::string>> FileHelper::GetMD5Async(std::string filePath) {
  auto bytes = co_await ReadAllBytesAsync(std::move(filePath));
  if (!bytes) co_return std::nullopt;
  co_return GetMD5(*bytes);
}

bool FileHelper::DeleteFile(const std::string& fullName) {
  // FileExtensiton::Delete succeeds on a missing path and also takes empty folders, so this test
  // is what makes true mean that a file was there.
  if (!Exists(fullName)) return false;
  return FileExtensiton::Delete(fullName);
}

void FileHelper::DeleteAllFile(const std::string& fullName) {
  if (!IsDir(fullName)) return;
  std::vector<std::string> files, dirs;
  List(fullName, &files, &dirs);
  for (const auto& f : files) FileExtensiton::Delete(f);
  for (const auto& d : dirs) DeleteDir(d);
}

void FileHelper::DeleteAllFile(const std::string& fullName, bool deleteEmpty) {
  if (!IsDir(fullName)) return;
  std::vector<std::string> files;
  GetDirectory(fullName, files);
  for (const auto& f : files) FileExtensiton::Delete(f);
  // false keeps fullName itself, even if it is now empty.
  if (deleteEmpty) DeleteAllEmptyFolder(fullName, false);
}

async::Task<void> FileHelper::DeleteAllFileAsync(std::string fullName, bool deleteEmpty,
                                                 std::function<void(int, int)> progress) {
  if (!IsDir(fullName)) co_return;
  std::vector<std::string> files;
  // The list is fixed before the first deletion, so files that appear during later frames are
  // kept, and so are the folders holding them.
  GetDirectory(fullName, files);
  const int n = static_cast<int>(files.size());
  for (int i = 0; i < n; ++i) {
    FileExtensiton::Delete(files[static_cast<size_t>(i)]);
    co_await async::NextFrame();  // one deletion per frame keeps the screen live
    // i is the index of the file just handled, so three files report 0, 1 and 2 of 3, also when a
    // deletion failed.
    if (progress) progress(i, n);
  }
  if (deleteEmpty) DeleteAllEmptyFolder(fullName, false);
}

void FileHelper::DeleteAllEmptyFolder(const std::string& fullName, bool deleteSelf) {
  if (!IsDir(fullName)) return;
  // depths[k] holds the folders k levels below fullName. Slot 0 is for fullName itself and stays
  // empty when it must be kept.
  std::vector<std::vector<std::string>> depths;
  depths.push_back(deleteSelf ? std::vector<std::string>{fullName} : std::vector<std::string>{});
  std::vector<std::string> level = Subfolders(fullName);
  while (!level.empty()) {
    std::vector<std::string> next;
    for (const auto& d : level) {
      auto sub = Subfolders(d);
      next.insert(next.end(), sub.begin(), sub.end());
    }
    depths.push_back(std::move(level));
    level = std::move(next);
  }
  // Deepest level first, so a parent is tested after its children are gone: with only folders in
  // a/b/c, c goes, then b, then a.
  for (auto depth = depths.rbegin(); depth != depths.rend(); ++depth) {
    for (const auto& d : *depth) {
      std::error_code ec;
      // Subfolders are real folders already, but fullName passed IsDir, which follows links, so
      // IsRealDir keeps a link in slot 0 from being removed.
      if (IsRealDir(d) && fs::is_empty(d, ec) && !ec) FileExtensiton::Delete(d);
    }
  }
}

void FileHelper::DeleteDir(const std::string& file) {
  std::error_code ec;
  auto status = fs::symlink_status(file, ec);
  if (fs::is_symlink(status)) {
    FileExtensiton::Delete(file);  // the link goes, never what it points to
    return;
  }
  if (!fs::is_directory(status)) return;
  // Removing entries needs write permission on the folder, so the owner's is restored before the
  // contents go.
  FileExtensiton::SetAttributes(file, FileAttributes::Normal);
  std::vector<std::string> files, dirs;
  List(file, &files, &dirs);
  for (const auto& f : files) FileExtensiton::Delete(f);
  for (const auto& d : dirs) DeleteDir(d);
  // Only an empty folder can be removed, so if something inside could not be deleted, this fails
  // and is logged too.
  FileExtensiton::Delete(file);
}

bool FileHelper::CopyDir(const std::string& sourceFolder, const std::string& destFolder, bool isCopyRootDir) {
  return isCopyRootDir ? CopyFolder2(sourceFolder, destFolder) : CopyFolder(sourceFolder, destFolder);
}

bool FileHelper::CopyFolder(const std::string& sourceFolder, const std::string& destFolder) {
  return CopyChecked(sourceFolder, destFolder);
}

bool FileHelper::CopyFolder2(const std::string& sourceFolder, const std::string& destFolder) {
  // With a trailing slash filename() would be empty and the contents would land in destFolder
  // itself. "/a/src/" into "/b" therefore gives "/b/src".
  fs::path name = fs::path(FormatDir(FormatPath(sourceFolder))).filename();
  return CopyChecked(sourceFolder, fs::path(destFolder) / name);
}

async::Task<int64_t> FileHelper::CalcTotalSize(std::string fullName, std::vector<std::string>* exts,
                                               std::function<void(int64_t)> progress) {
  if (!IsDir(fullName)) co_return 0;
  std::vector<std::string> files;
  GetDirectory(fullName, files);
  if (exts && !exts->empty()) {
    for (auto& e : *exts) e = engine::AsciiLower(e);
    std::erase_if(files, [exts](const std::string& f) {
      return std::find(exts->begin(), exts->end(), engine::AsciiLower(fs::path(f).extension().string())) == exts->end();
    });
  }
  int64_t total = 0;
  for (const auto& f : files) {
    // Each size waits for a frame of its own, so the walk's cost grows in frames with the number
    // of files. A file that has vanished since the listing adds 0.
    total += co_await GetFileSizeAsync(f);
    if (progress) progress(total);
  }
  co_return total;
}
