#include "Db.h"

#include <pthread.h>
#include <sched.h>

#include <chrono>

#include "Log.h"

namespace devserver {

Stmt::Stmt(Db& db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}

Stmt::~Stmt() {
    if (stmt_) db_.Return(stmt_);
}

Stmt& Stmt::Bind(int index, int64_t value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) db_.Fail("bind");
    return *this;
}

Stmt& Stmt::Bind(int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string may be gone before Step
    // runs.
    if (sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK)
        db_.Fail("bind");
    return *this;
}

Stmt& Stmt::BindNull(int index) {
    if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) db_.Fail("bind");
    return *this;
}

bool Stmt::Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    db_.Fail("step");
}

void Stmt::Run() {
    while (Step()) {
    }
}

std::string Stmt::Text(int column) const {
    // The text must be fetched before its byte count, as fetching may convert it. A NULL column
    // gives an empty string; IsNull tells the two apart.
    const unsigned char* p = sqlite3_column_text(stmt_, column);
    if (!p) return {};
    return std::string(reinterpret_cast<const char*>(p),
                       static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

Db::Db(const std::string& path) {
    int rc =
        sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still hands back a handle, which holds the message and has to be
        // closed after that is read.
        std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw DbError("cannot open database " + path + ": " + msg);
    }
    sqlite3_busy_timeout(db_, 2000);
    sqlite3_extended_result_codes(db_, 1);
}

Db::~Db() {
    // Only statements back in the cache are finalized; one still held by a Stmt would keep
    // sqlite3_close from closing the connection.
    for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

Stmt Db::Prepare(std::string_view sql) {
    std::string key(sql);
    auto it = cache_.find(key);
    if (it != cache_.end()) {
        sqlite3_stmt* stmt = it->second;
        // Taken out while in use, so a nested Prepare of the same SQL gets a statement of its own;
        // the multimap then keeps both.
        cache_.erase(it);
        return Stmt(*this, stmt);
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, key.c_str(), static_cast<int>(key.size()),
                           SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
        Fail("prepare");
    sqlOf_[stmt] = std::move(key);
    return Stmt(*this, stmt);
}

void Db::Return(sqlite3_stmt* stmt) {
    // The reset ends the statement's read and its hold on the database; clearing the bindings
    // keeps old values out of the next use.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    cache_.emplace(sqlOf_[stmt], stmt);
}

void Db::ExecScript(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "unknown";
        sqlite3_free(err);
        throw DbError(std::string("sql script failed: ") + msg);
    }
}

void Db::Fail(const char* what) const {
    throw DbError(std::string("sqlite ") + what + ": " + sqlite3_errmsg(db_));
}

Transaction::Transaction(Db& db) : db_(db) {
    db_.Prepare("BEGIN IMMEDIATE").Run();
}

Transaction::~Transaction() {
    if (!done_) {
        try {
            db_.Prepare("ROLLBACK").Run();
        } catch (...) {
            // A failed rollback leaves SQLite to roll back itself when the next statement runs.
        }
    }
}

void Transaction::Commit() {
    db_.Prepare("COMMIT").Run();
    // Reached only if COMMIT did not throw, so the destructor still tries to roll back after a
    // failed commit.
    done_ = true;
}

Checkpointer::Checkpointer(Db& game, const std::string& path, int pages, int maxPages)
    : game_(game), pages_(pages), maxPages_(maxPages) {
    // A log that grew once (a burst of writes) is cut back when it starts again.
    auto size = game_.Prepare("PRAGMA page_size");
    int64_t pageBytes = size.Step() ? size.Int(0) : 4096;
    game_.ExecScript(
        ("PRAGMA journal_size_limit=" + std::to_string(pageBytes * maxPages_)).c_str());
    // Replaces the connection's own checkpoints after each commit.
    sqlite3_wal_hook(game_.Handle(), &Checkpointer::OnCommit, this);
    thread_ = std::thread([this, path] { Loop(path); });
}

Checkpointer::~Checkpointer() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
    sqlite3_wal_hook(game_.Handle(), nullptr, nullptr);
}

int Checkpointer::Runs() const {
    std::lock_guard lock(mutex_);
    return runs_;
}

int Checkpointer::OnCommit(void* self, sqlite3* db, const char* name, int pages) {
    auto* c = static_cast<Checkpointer*>(self);
    if (pages >= c->maxPages_) {
        // The thread has not kept up: copy the log back here, and have it start again.
        int rc = sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
        if (rc == SQLITE_BUSY) {
            // The thread holds the checkpoint and runs only when this one leaves the core
            // idle: a moment off at each commit while the log is over its bound lets it end.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } else if (rc != SQLITE_OK) {
            Log(std::string("checkpoint on the game's thread failed: ") + sqlite3_errmsg(db));
        }
        return SQLITE_OK;
    }
    if (pages >= c->pages_) {
        {
            std::lock_guard lock(c->mutex_);
            c->due_ = true;
        }
        c->wake_.notify_one();
    }
    return SQLITE_OK;
}

void Checkpointer::Loop(const std::string& path) {
    // Copying pages only when the game's thread leaves the core idle: on a server pinned
    // to one core the checkpoint must not take the game's time slices.
    sched_param idle{};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        Log(std::string("checkpoints disabled: cannot open ") + path + ": " +
            (db ? sqlite3_errmsg(db) : "out of memory"));
        sqlite3_close(db);
        return;
    }
    // A connection reads the file's header (and learns that it is in WAL mode) on first use.
    sqlite3_exec(db, "PRAGMA journal_mode", nullptr, nullptr, nullptr);
    std::unique_lock lock(mutex_);
    while (!stop_) {
        wake_.wait_for(lock, std::chrono::seconds(1), [this] { return due_ || stop_; });
        if (stop_) break;
        // Cleared before unlocking, so a commit during the copy raises it again and leads to
        // another round.
        due_ = false;
        lock.unlock();
        // PASSIVE never blocks the game's writes; frames it cannot copy yet wait for the next.
        int rc =
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        if (rc != SQLITE_OK && rc != SQLITE_BUSY)
            Log(std::string("checkpoint failed: ") + sqlite3_errmsg(db));
        lock.lock();
        ++runs_;
    }
    lock.unlock();
    sqlite3_close(db);
}

}  // namespace devserver
