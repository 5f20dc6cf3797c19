#pragma once
// The process-wide log: severities, subscribers on any thread, stderr and an optional file.
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogType { Log, Warning, Error, Exception, Assert };

struct LogLine {
    LogType type;
    std::string message;
    std::string stackTrace;
};

class Log {
  public:
    using Subscriber = std::function<void(const LogLine&)>;
    using Token = std::size_t;

    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Exception(std::string_view message, std::string_view stackTrace = {});
    static void Assert(std::string_view message);
    static void Write(LogType type, std::string_view message, std::string_view stackTrace = {});

    // Subscribers are called on the thread that wrote the line, under the log's lock:
    // they must be quick and must not write to the log themselves.
    static Token Subscribe(Subscriber s);
    static void Unsubscribe(Token t);

    // Where lines are echoed: stderr (on by default) and a file (none by default).
    static void SetEchoToStderr(bool on);
    // File lines carry a UTC timestamp. When the file passes `maxBytes` it becomes
    // `path.1` (replacing an older one) and a new file starts, so a log never grows unbounded.
    static constexpr std::size_t kDefaultMaxFileBytes = 1 << 20;
    static void SetFile(const std::string& path, std::size_t maxBytes = kDefaultMaxFileBytes);
    // Lines below this severity are not echoed (subscribers still see them).
    static void SetEchoLevel(LogType minimum);

    static const char* TypeName(LogType t);
};

}  // namespace engine
