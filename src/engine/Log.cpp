#include "engine/Log.h"

#include <cstdio>
#include <ctime>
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
};

State& S() {
    static State* s = new State;  // never destroyed: threads may log during exit
    return *s;
}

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
        if (s.file.is_open()) s.file << text << '\n' << std::flush;
    }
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
    s.subscribers[++s.next] = std::move(sub);
    return s.next;
}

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

void Log::SetFile(const std::string& path) {
    std::lock_guard lock(S().mutex);
    S().file.close();
    if (!path.empty()) S().file.open(path, std::ios::app);
}

}  // namespace engine
