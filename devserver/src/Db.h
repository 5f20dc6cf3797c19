// A small RAII layer over SQLite: one connection, prepared statements with bound
// values (never SQL text built from input), transactions that roll back unless committed.
#pragma once

#include <sqlite3.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

namespace devserver {

class DbError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class Db;

class Stmt {
  public:
    Stmt(Db& db, sqlite3_stmt* stmt);
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    Stmt(Stmt&& other) noexcept : db_(other.db_), stmt_(other.stmt_) { other.stmt_ = nullptr; }
    ~Stmt();

    Stmt& Bind(int index, int64_t value);
    Stmt& Bind(int index, int value) { return Bind(index, static_cast<int64_t>(value)); }
    Stmt& Bind(int index, bool value) { return Bind(index, static_cast<int64_t>(value ? 1 : 0)); }
    Stmt& Bind(int index, std::string_view value);
    Stmt& Bind(int index, const char* value) { return Bind(index, std::string_view(value)); }
    Stmt& Bind(int index, const std::string& value) { return Bind(index, std::string_view(value)); }
    Stmt& BindNull(int index);

    // Steps once: true while a row is available.
    bool Step();
    // Runs a statement that returns no rows.
    void Run();
    int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
    std::string Text(int column) const;
    bool IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

  private:
    Db& db_;
    sqlite3_stmt* stmt_;
};

class Db {
  public:
    explicit Db(const std::string& path);
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    ~Db();

    // Prepared statements are cached by their (constant) SQL text.
    Stmt Prepare(std::string_view sql);
    // Runs constant SQL (schema scripts); never called with text that came from input.
    void ExecScript(const char* sql);
    int64_t LastInsertId() const { return sqlite3_last_insert_rowid(db_); }
    int Changes() const { return sqlite3_changes(db_); }
    [[noreturn]] void Fail(const char* what) const;
    sqlite3* Handle() const { return db_; }

  private:
    friend class Stmt;
    void Return(sqlite3_stmt* stmt);
    sqlite3* db_ = nullptr;
    std::unordered_multimap<std::string, sqlite3_stmt*> cache_;
    std::unordered_map<sqlite3_stmt*, std::string> sqlOf_;
};

// BEGIN IMMEDIATE on construction; ROLLBACK in the destructor unless Commit() ran.
class Transaction {
  public:
    explicit Transaction(Db& db);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();
    void Commit();

  private:
    Db& db_;
    bool done_ = false;
};

// Copies a file database's write-ahead log back into the file (and syncs both) on its own
// thread and connection, so the game's thread never waits for the disk. It runs when the
// log has grown by `pages` or once a second, whichever comes first; the game's connection
// then no longer checkpoints itself. That thread runs only when the core is otherwise
// idle, so a flood of writes could starve it: once the log holds `maxPages`, the game's
// thread copies it back itself (or, while the thread holds the checkpoint, leaves it the
// core for a moment at each commit) and the log starts again from its beginning, cut back
// to that size, so the log never holds much more than `maxPages`.
class Checkpointer {
  public:
    Checkpointer(Db& game, const std::string& path, int pages = 1000, int maxPages = 4000);
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;
    ~Checkpointer();
    int Runs() const;  // checkpoints done, for tests

  private:
    void Loop(const std::string& path);
    static int OnCommit(void* self, sqlite3*, const char*, int pages);
    Db& game_;
    int pages_, maxPages_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool due_ = false, stop_ = false;
    int runs_ = 0;
    std::thread thread_;
};

}  // namespace devserver
