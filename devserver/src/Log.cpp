/*
 * Writes each event as one UTC-stamped line to standard error or to a size-bounded file, or passes
 * the bare line to an installed callback. The mutex, stream, callback and file state are
 * function-local statics, so they are ready at first use whatever the start-up order. Each public
 * call takes the mutex before touching them.
 */
#include "Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace devserver {

namespace {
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
struct FileState {
    std::string path;
    int64_t maxBytes = 0;
    int keep = 0;
    int64_t written = 0;  // bytes in the current file
};
FileState& File() {
    static FileState f;
    return f;
}

// Called with the lock held, before a line that would pass the bound.
void Rotate() {
    FileState& f = File();
    std::fclose(Out());
    Out() = stderr;
    // Renames run from the highest number down, so none overwrites a file still to be moved: with
    // keep 3, .2 goes to .3, .1 to .2, and then the live file to .1.
    for (int k = f.keep - 1; k >= 1; --k)
        std::rename((f.path + "." + std::to_string(k)).c_str(),
                    (f.path + "." + std::to_string(k + 1)).c_str());
    if (f.keep > 0) std::rename(f.path.c_str(), (f.path + ".1").c_str());
    std::FILE* next = std::fopen(f.path.c_str(), f.keep > 0 ? "a" : "w");
    if (!next) {
        std::fprintf(stderr, "cannot reopen the log file %s; logging to standard error\n",
                     f.path.c_str());
        f.path.clear();
        return;
    }
    Out() = next;
    f.written = 0;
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
        // The sink runs under the lock, so it must not call Log itself.
        Sink()(line);
        return;
    }
    std::string out = stamp;
    out += line;
    out += '\n';
    FileState& f = File();
    // An empty file takes a line of any length. With a bound of 100, 90 bytes written and 20 to
    // add, 110 passes it and the file rotates first.
    if (Out() != stderr && f.maxBytes > 0 && f.written > 0 &&
        f.written + int64_t(out.size()) > f.maxBytes)
        Rotate();
    f.written += int64_t(out.size());
    std::fwrite(out.data(), 1, out.size(), Out());
    std::fflush(Out());
}

bool SetLogFile(const std::string& path, int64_t maxBytes, int keep) {
    if (path.empty()) {
        std::lock_guard lock(Mutex());
        if (Out() != stderr) std::fclose(Out());
        Out() = stderr;
        File() = {};
        return true;
    }
    // Opened before the old output is closed, so a failure leaves logging as it was.
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) return false;
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::lock_guard lock(Mutex());
    if (Out() != stderr) std::fclose(Out());
    Out() = f;
    File() = {path, maxBytes, keep, size > 0 ? int64_t(size) : 0};
    return true;
}

void SetLogSink(std::function<void(std::string_view)> sink) {
    std::lock_guard lock(Mutex());
    Sink() = std::move(sink);
}

}  // namespace devserver
