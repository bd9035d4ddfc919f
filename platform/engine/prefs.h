#pragma once
// The key-value preferences store: int, float and text values by key, kept in one SQLite file
// (or in memory). Every change is written through at once, so a crash loses nothing already
// stored. A change the file cannot take at once (another connection holds its lock) is kept:
// reads give it, a later change of the same key replaces it, the frame loop tries it again
// and closing the store waits for it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Prefs {
 public:
  // Opens the store file, or creates it whole (folder 0700, file 0600, private to the user)
  // when it is missing. A file that is not a readable store, an empty or damaged one included,
  // is left untouched (no log or index file is left beside it) and reported in `error`; the
  // store then stays closed and in memory. An index that no longer matches its table is
  // rebuilt from the table's rows (logged): a damaged key index would otherwise let a change
  // add a second row and a delete miss the first.
  static bool Open(const std::string& path, std::string* error = nullptr);
  // A fresh store in memory only, with the default waits and checks (tests).
  static void UseMemory();
  // Writes what waits for the store (waiting up to the closing wait), then closes it.
  static void Close();
  static bool persistent();
  // How long one write waits for another connection's lock on the main thread (a fraction of a
  // frame, 4 ms by default), and how long opening and closing wait (2 s by default). Tests
  // change them.
  static void SetBusyTimeout(int attemptMilliseconds, int closeMilliseconds = 2000);
  // Whether opening compares every index with its table (on by default; benchmarks time the
  // open without it).
  static void SetCheckIndexes(bool check);

  static int GetInt(std::string_view key, int defaultValue = 0);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  // True once the store file holds the change. False when it could not be written yet: the
  // change is taken all the same (reads give it) and written by a later attempt.
  static bool SetInt(std::string_view key, int value);
  static bool SetFloat(std::string_view key, float value);
  static bool SetString(std::string_view key, std::string_view value);
  static bool HasKey(std::string_view key);
  static bool DeleteKey(std::string_view key);
  static bool DeleteAll();
  // One more attempt at the changes that wait for the store (the frame loop calls it every
  // frame); true when nothing waits any more. After a failed attempt, later changes do not wait
  // for the lock themselves: they join the changes that wait for this call.
  static bool Save();
  static std::vector<std::string> Keys();
};

}  // namespace engine
