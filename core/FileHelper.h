#pragma once
// Paths inside the writable data folder, folder walks, whole-file reads and writes, copies,
// deletions, sizes and digests. Walks list a folder's files first, then its subfolders, and
// descend depth first; a symbolic link is listed as a file and never walked into.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/async/task.h"

struct FileHelper {
  using Bytes = std::vector<uint8_t>;

  // The writable data folder as the engine reports it.
  static std::string ROOT_PATH();
  // ROOT_PATH + "/" + sub + "/", with forward slashes throughout.
  static std::string DataPath(std::string_view sub);
  // Every backslash becomes "/".
  static std::string FormatPath(std::string path);
  // Drops one trailing "/".
  static std::string FormatDir(std::string path);
  static std::string GetPlatformFolder();
  static bool Exists(const std::string& fullName);

  // Appends the files directly inside `path`.
  static void GetFileName(const std::string& path, std::vector<std::string>& fileNames);
  // Appends every file below `path`.
  static void GetDirectory(const std::string& path, std::vector<std::string>& fileNames);
  // Every file below `path` whose extension (with its dot, any case) is listed, each without
  // its first withStart.size() characters. The entries of `extensions` are lower-cased.
  static std::vector<std::string> GetFiles(const std::string& path, std::vector<std::string>& extensions,
                                           std::string_view withStart = {});
  static std::string GetDirectoryParent(const std::string& path);
  // Creates the folder with its missing parents; true when it exists afterwards.
  static bool CreateDir(const std::string& sdir, bool isSetAttr = false);

  // Whole-file writes replace any old content; the synchronous forms create missing folders.
  static bool CreateOrReplaceFile(const std::string& path, std::string_view text);
  static bool CreateOrReplaceFile(const std::string& path, const Bytes& data);
  static async::Task<bool> CreateOrReplaceFileAsync(std::string filename, std::string data);
  static async::Task<bool> CreateOrReplaceFileAsync(std::string filename, Bytes bytes);

  // Reads give nothing for a missing file.
  static std::optional<std::string> ReadAllText(const std::string& path);
  static async::Task<std::optional<std::string>> ReadAllTextAsync(std::string filename);
  static std::optional<Bytes> ReadAllBytes(const std::string& filename);
  static async::Task<std::optional<Bytes>> ReadAllBytesAsync(std::string filename);
  // 0 for a missing file.
  static int64_t GetFileSize(const std::string& filename);
  static async::Task<int64_t> GetFileSizeAsync(std::string filename);
  // The bytes from `position` to the end; nothing (logged) when `position` lies outside the file.
  static std::optional<Bytes> ReadBytes(const std::string& filename, int position);
  static async::Task<std::optional<Bytes>> ReadBytesAsync(std::string filename, int position);

  // MD5 as 32 lower-case hex characters.
  static std::string GetMD5(const Bytes& buffer);
  static std::optional<std::string> GetMD5(const std::string& filePath);
  static async::Task<std::optional<std::string>> GetMD5Async(std::string filePath);

  // True when the file existed and was deleted.
  static bool DeleteFile(const std::string& fullName);
  // Deletes each file and subfolder inside the folder; the folder stays.
  static void DeleteAllFile(const std::string& fullName);
  // Deletes every file below the folder, then (deleteEmpty) the emptied subfolders.
  static void DeleteAllFile(const std::string& fullName, bool deleteEmpty);
  // As above, one file per frame; progress(i, n) after file i of n.
  static async::Task<void> DeleteAllFileAsync(std::string fullName, bool deleteEmpty,
                                              std::function<void(int, int)> progress = {});
  // Removes empty folders bottom-up, so nested empty chains go in one call.
  static void DeleteAllEmptyFolder(const std::string& fullName, bool deleteSelf);
  // Deletes a folder with everything in it. A failed deletion is logged and the rest goes on.
  static void DeleteDir(const std::string& file);

  // Copies refuse a destination inside the source; failures are logged and give false.
  static bool CopyDir(const std::string& sourceFolder, const std::string& destFolder, bool isCopyRootDir = false);
  // Merges the source's contents into the destination (overwriting files).
  static bool CopyFolder(const std::string& sourceFolder, const std::string& destFolder);
  // Copies the source folder itself to destination/<source name>.
  static bool CopyFolder2(const std::string& sourceFolder, const std::string& destFolder);

  // Total size of the files below a folder, only those with a listed extension when `exts`
  // is given (its entries are lower-cased); progress(total so far) after each file.
  static async::Task<int64_t> CalcTotalSize(std::string fullName, std::vector<std::string>* exts = nullptr,
                                            std::function<void(int64_t)> progress = {});
};
