#pragma once
// The device's key-value preference store: integers and texts by key.
// Every change is written through atomically (temporary file, fsync, rename),
// so a kill at any instant leaves either the old or the new store on disk.
#include <map>
#include <string>
#include <variant>

namespace engine {

class Prefs {
  public:
    // An empty directory keeps the store in memory only (tests).
    static void Open(const std::string& directory);
    static void Close();
    static const std::string& Path();

    static bool HasKey(const std::string& key);
    static int GetInt(const std::string& key, int defaultValue = 0);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetInt(const std::string& key, int value);
    static void SetString(const std::string& key, const std::string& value);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes are immediate; Save exists for callers that want to say so.
    static void Save();

  private:
    using Value = std::variant<int, std::string>;
    static void Load();
    static void Write();
    static std::map<std::string, Value>& Values();
};

}  // namespace engine
