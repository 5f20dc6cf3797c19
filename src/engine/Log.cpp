/*
 * Sends each log line to stderr, to an optional size-limited file and to subscribers. The short
 * severity methods all funnel into Write, which echoes the formatted text when its rank reaches
 * the echo level, then calls each subscriber whatever the level. One process-wide State holds the
 * settings, the file and the subscribers. Its mutex is held for the whole of a write, so lines
 * from several threads don't mix.
 */
#include "engine/Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>

namespace engine {
namespace {

struct State {
    std::mutex mutex;
    std::map<Log::Token, Log::Subscriber> subscribers;
    Log::Token next = 0;
    bool echo = true;
    LogType echoLevel = LogType::Log;
    std::ofstream file;
    std::string path;
    std::size_t maxBytes = 0;
    std::size_t written = 0;  // bytes in the current file
};

State& S() {
    static State* s = new State;  // never destroyed: threads may log during exit
    return *s;
}

// Error, Exception and Assert share the top rank, so a minimum of Assert still lets errors
// through.
int Rank(LogType t) {
    switch (t) {
        case LogType::Log:
            return 0;
        case LogType::Warning:
            return 1;
        default:
            return 2;
    }
}

std::string Stamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    const int ms =
        static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[40];
    const std::size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &tm);
    std::snprintf(stamp + n, sizeof stamp - n, ".%03d ", ms);
    return stamp;
}

// Called with the lock held.
void WriteFile(State& s, const std::string& text) {
    const std::string line = Stamp() + text + '\n';
    // With a limit of 100 and 80 bytes written, a 30 byte line starts a new file. An empty file is
    // never rotated, so a line longer than the limit is still written whole.
    if (s.maxBytes > 0 && s.written > 0 && s.written + line.size() > s.maxBytes) {
        s.file.close();
        std::error_code ec;
        std::filesystem::rename(s.path, s.path + ".1", ec);
        s.file.open(s.path, std::ios::trunc);
        s.written = 0;
        if (!s.file.is_open()) return;
    }
    s.file << line << std::flush;
    s.written += line.size();
}

}  // namespace

const char* Log::TypeName(LogType t) {
    switch (t) {
        case LogType::Log:
            return "info";
        case LogType::Warning:
            return "warning";
        case LogType::Error:
            return "error";
        case LogType::Exception:
            return "exception";
        case LogType::Assert:
            return "assert";
    }
    return "?";
}

void Log::Write(LogType type, std::string_view message, std::string_view stackTrace) {
    LogLine line{type, std::string(message), std::string(stackTrace)};
    auto& s = S();
    std::lock_guard lock(s.mutex);
    if ((s.echo || s.file.is_open()) && Rank(type) >= Rank(s.echoLevel)) {
        std::string text = std::string("[") + TypeName(type) + "] " + line.message;
        if (!line.stackTrace.empty()) text += "\n" + line.stackTrace;
        if (s.echo) std::fprintf(stderr, "%s\n", text.c_str());
        if (s.file.is_open()) WriteFile(s, text);
    }
    // Still under the lock, which is not recursive: a subscriber must not subscribe or unsubscribe
    // from inside its call.
    for (auto& [t, sub] : s.subscribers) sub(line);
}

void Log::Info(std::string_view m) {
    Write(LogType::Log, m);
}
void Log::Warning(std::string_view m) {
    Write(LogType::Warning, m);
}
void Log::Error(std::string_view m) {
    Write(LogType::Error, m);
}
void Log::Exception(std::string_view m, std::string_view st) {
    Write(LogType::Exception, m, st);
}
void Log::Assert(std::string_view m) {
    Write(LogType::Assert, m);
}

Log::Token Log::Subscribe(Subscriber sub) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    // Tokens start at 1 and count up without reuse, so the map calls subscribers in the order they
    // joined.
    s.subscribers[++s.next] = std::move(sub);
    return s.next;
}

// Waits for a write in progress on another thread, so once this returns the subscriber is not
// running any more. An unknown token is ignored.
void Log::Unsubscribe(Token t) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.subscribers.erase(t);
}

void Log::SetEchoToStderr(bool on) {
    std::lock_guard lock(S().mutex);
    S().echo = on;
}

void Log::SetEchoLevel(LogType minimum) {
    std::lock_guard lock(S().mutex);
    S().echoLevel = minimum;
}

void Log::SetFile(const std::string& path, std::size_t maxBytes) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.file.close();
    s.path = path;
    s.maxBytes = maxBytes;
    s.written = 0;
    if (path.empty()) return;
    s.file.open(path, std::ios::app);
    // The file is appended to, so its existing size counts towards the limit; if the size can't be
    // read, counting starts at 0.
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec) s.written = static_cast<std::size_t>(size);
}

}  // namespace engine
