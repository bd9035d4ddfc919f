/*
 * Sends each line, while logging is on, to one process-wide sink, or to stderr with its level in
 * front when no sink is set. The switch and the sink are globals without a lock, so they must not
 * change while another thread logs.
 */
#include "platform/engine/log.h"

#include <cstdio>

namespace engine {
namespace {

bool g_enabled = true;
Log::Sink g_sink;

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    case LogLevel::Exception: return "exception";
  }
  return "?";
}

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
  if (!g_enabled) return;
  LogLine line{level, std::string(text)};
  if (g_sink) {
    g_sink(line);
  } else {
    std::fprintf(stderr, "[%s] %s\n", LevelName(level), line.text.c_str());
  }
}

void Log::Exception(std::string_view where, std::string_view what) {
  std::string text(where);
  text += ": ";
  text += what;
  Write(LogLevel::Exception, text);
}

bool Log::enabled() { return g_enabled; }
void Log::SetEnabled(bool on) { g_enabled = on; }
void Log::SetSink(Sink sink) { g_sink = std::move(sink); }
void Log::Reset() {
  g_enabled = true;
  g_sink = nullptr;
}

LogCapture::LogCapture() {
  // The sink keeps a bare pointer to this object, so it must be removed before the object goes.
  Log::SetSink([this](const LogLine& line) { lines_.push_back(line); });
}

// Goes back to stderr, not to the sink set before; ending a nested capture also stops the outer
// one.
LogCapture::~LogCapture() { Log::SetSink(nullptr); }

bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

size_t LogCapture::Count(std::string_view fragment) const {
  size_t n = 0;
  for (const auto& line : lines_)
    if (line.text.find(fragment) != std::string::npos) ++n;
  return n;
}

}  // namespace engine
