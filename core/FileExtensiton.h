#pragma once
// Thin wrappers over single-file operations. Failures are results: false or nothing, with a
// log line naming the path.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/async/task.h"

// The attribute flags a file or folder can be given; on this platform read-only clears the
// write permissions and normal restores the owner's.
enum class FileAttributes : int { ReadOnly = 1, Normal = 128 };

struct FileExtensiton {
  using Bytes = std::vector<uint8_t>;

  // A regular file (or a link to one) exists at the path.
  static bool Exists(const std::string& path);
  static bool Copy(const std::string& sourceFileName, const std::string& destFileName, bool overwrite);
  // Fails when the target exists.
  static bool Copy(const std::string& sourceFileName, const std::string& destFileName);
  // Fails when the target exists. autoCreateDir creates the target's folder first.
  static bool Move(const std::string& sourceFileName, const std::string& destFileName, bool autoCreateDir);
  // Removes a file, a symbolic link (never what it points to) or an empty folder; true when
  // nothing is left there.
  static bool Delete(const std::string& path);
  static bool WriteAllText(const std::string& path, std::string_view contents);
  // The whole text, a UTF-8 byte-order mark dropped; nothing when unreadable or missing.
  static std::optional<std::string> ReadAllText(const std::string& path);
  static bool WriteAllBytes(const std::string& path, const Bytes& bytes);
  static std::optional<Bytes> ReadAllBytes(const std::string& path);
  static bool SetAttributes(const std::string& path, FileAttributes fileAttributes);

  // Asynchronous reads (complete in a later frame): nothing when the file is missing.
  static async::Task<std::optional<Bytes>> ReadAllBytesSync(std::string path);
  static async::Task<std::optional<std::string>> ReadAllTextAsync(std::string path);
};
