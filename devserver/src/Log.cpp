/*
 * Stamps each line with UTC time to the millisecond and writes it to a single output shared by all
 * threads. One mutex guards both the output and the sink, so lines do not mix and neither is
 * swapped during a write.
 */
#include "Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace devserver {

namespace {
// Function-local statics are built on first use, so logging also works while other static objects
// are being constructed.
std::mutex& Mutex() {
    static std::mutex m;
    return m;
}
std::function<void(std::string_view)>& Sink() {
    static std::function<void(std::string_view)> sink;
    return sink;
}
std::FILE*& Out() {
    static std::FILE* out = stderr;
    return out;
}
}  // namespace

void Log(std::string_view line) {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    int ms = int(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[40];
    size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &tm);
    std::snprintf(stamp + n, sizeof stamp - n, ".%03d ", ms);
    std::lock_guard lock(Mutex());
    if (Sink()) {
        // The sink gets the line without its stamp and runs under the lock, so it must not call
        // Log itself.
        Sink()(line);
        return;
    }
    std::string out = stamp;
    out += line;
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), Out());
    std::fflush(Out());
}

bool SetLogFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) return false;
    std::lock_guard lock(Mutex());
    // An earlier log file is closed, but stderr is left open. A path that fails to open returns
    // before this, leaving the current output in place.
    if (Out() != stderr) std::fclose(Out());
    Out() = f;
    return true;
}

void SetLogSink(std::function<void(std::string_view)> sink) {
    std::lock_guard lock(Mutex());
    Sink() = std::move(sink);
}

}  // namespace devserver
