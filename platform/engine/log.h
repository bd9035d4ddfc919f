#pragma once
// Engine log: lines go to registered sinks (stderr by default) only while logging is enabled.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error, Exception };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  using Sink = std::function<void(const LogLine&)>;

  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }
  // An exception caught at a dispatch boundary: `where` tells which callback threw.
  static void Exception(std::string_view where, std::string_view what);
  static void Write(LogLevel level, std::string_view text);

  // Engine logging switch (off on device builds).
  static bool enabled();
  static void SetEnabled(bool on);

  // Replaces every sink; an empty sink restores stderr output.
  static void SetSink(Sink sink);
  static void Reset();
};

// Collects log lines for inspection; installs itself as the sink while alive.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& lines() const { return lines_; }
  bool Contains(std::string_view fragment) const;
  size_t Count(std::string_view fragment) const;
  void Clear() { lines_.clear(); }

 private:
  std::vector<LogLine> lines_;
};

}  // namespace engine
