/*
 * Holds the preferences in a map in memory and mirrors them to one JSON file. Open picks the path
 * and Load fills the map from it; reads then touch only the map, while setters change the map
 * first and then rewrite the whole file through Write. An empty path, as before Open or after
 * Close, makes Write do nothing, so the map alone carries the values. Failed writes are logged and
 * not reported to the caller.
 */
#include "engine/Prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Log.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

std::string& PathRef() {
    static std::string p;
    return p;
}

// One write may accept only part of the data, so the loop moves on by the n bytes taken, and
// repeats a call that a signal interrupted. Empty data succeeds without a write.
bool WriteAll(int fd, const std::string& data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::map<std::string, Prefs::Value>& Prefs::Values() {
    static std::map<std::string, Value> v;
    return v;
}

const std::string& Prefs::Path() {
    return PathRef();
}

void Prefs::Open(const std::string& directory) {
    Values().clear();
    PathRef().clear();
    if (directory.empty()) return;
    std::error_code ec;
    fs::create_directories(directory, ec);
    PathRef() = (fs::path(directory) / "prefs.json").string();
    Load();
}

void Prefs::Close() {
    Values().clear();
    PathRef().clear();
}

void Prefs::Load() {
    const auto& path = PathRef();
    std::ifstream in(path, std::ios::binary);
    if (!in) return;  // first run
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        auto j = nlohmann::json::parse(ss.str());
        if (!j.is_object()) throw std::runtime_error("not an object");
        for (auto& [k, v] : j.items()) {
            if (v.is_number_integer()) {
                // Read wide first so the range check sees the full number: 2147483648 is refused
                // here, where a direct cast to int would change it.
                auto n = v.get<long long>();
                if (n < INT32_MIN || n > INT32_MAX)
                    throw std::runtime_error("integer out of range");
                Values()[k] = static_cast<int>(n);
            } else if (v.is_string()) {
                Values()[k] = v.get<std::string>();
            } else {
                throw std::runtime_error("value of '" + k + "' is neither integer nor text");
            }
        }
    } catch (const std::exception& e) {
        // Entries ahead of the bad one are already in the map, so it is emptied to avoid keeping
        // half a store.
        Values().clear();
        std::string aside = path + ".corrupt-" + std::to_string(std::time(nullptr));
        std::error_code ec;
        fs::rename(path, aside, ec);
        Log::Error("preferences at " + path + " are unreadable (" + e.what() +
                   "); moved aside to " + aside + " and started a fresh store");
    }
}

void Prefs::Write() {
    const auto& path = PathRef();
    if (path.empty()) return;
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : Values()) {
        if (auto* i = std::get_if<int>(&v))
            j[k] = *i;
        else
            j[k] = std::get<std::string>(v);
    }
    std::string data = j.dump();
    std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        Log::Error("cannot write preferences " + tmp + ": " + std::strerror(errno));
        return;
    }
    // The data must reach the disk before the rename, or a power cut could leave the final name on
    // an incomplete file.
    bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        Log::Error("cannot save preferences " + path + ": " + std::strerror(errno));
        ::unlink(tmp.c_str());
    }
}

bool Prefs::HasKey(const std::string& key) {
    return Values().count(key) > 0;
}

int Prefs::GetInt(const std::string& key, int def) {
    auto it = Values().find(key);
    if (it == Values().end()) return def;
    // A key that holds text counts as absent here, so the caller gets def; GetString treats
    // integers likewise.
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    return def;
}

std::string Prefs::GetString(const std::string& key, const std::string& def) {
    auto it = Values().find(key);
    if (it == Values().end()) return def;
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return def;
}

void Prefs::SetInt(const std::string& key, int value) {
    Values()[key] = value;
    Write();
}

void Prefs::SetString(const std::string& key, const std::string& value) {
    Values()[key] = value;
    Write();
}

void Prefs::DeleteKey(const std::string& key) {
    // erase returns 0 for an unknown key, which spares a rewrite of the file.
    if (Values().erase(key)) Write();
}

void Prefs::DeleteAll() {
    Values().clear();
    Write();
}

void Prefs::Save() {
    Write();
}

}  // namespace engine
