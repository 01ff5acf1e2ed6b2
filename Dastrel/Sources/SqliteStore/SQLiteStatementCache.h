// The prepared statements one connection keeps for reuse, by their SQL text. A text asked for again gets
// the statement compiled the first time, reset and with its bindings cleared, so the statements the store
// runs for every batch and query (an upsert, a keyed read) are compiled once per connection instead of
// once per call. At most kCapacity statements are kept, the least recently used going first, and a text
// longer than kLongestText is compiled for its use alone: what callers send cannot make the cache hold
// much. A kept statement is lent out while it is in use; asking for its text meanwhile compiles a second
// statement, which replaces the first when it comes back.
//
// Thread safety: none inside; used with its connection from one thread at a time. The cache must go
// before its database handle is closed, and every lease before the cache.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/SqliteStore/SQLiteStatement.h"

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

struct sqlite3;

namespace dastrel {

class DASTREL_EXPORT SQLiteStatementCache {
public:
    static constexpr std::size_t kCapacity = 16;
    static constexpr std::size_t kLongestText = 4096;

    // A statement lent out of the cache; it goes back, reset and unbound, when the lease goes.
    class Lease {
    public:
        Lease(Lease&& other) noexcept;
        Lease& operator=(Lease&&) = delete;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease();

        SQLiteStatement& operator*() const { return *statement_; }
        SQLiteStatement* operator->() const { return statement_.get(); }

    private:
        friend class SQLiteStatementCache;
        Lease(SQLiteStatementCache* owner, std::string sql, std::unique_ptr<SQLiteStatement> statement)
            : owner_(owner), sql_(std::move(sql)), statement_(std::move(statement)) {}

        // Null for a statement that is not to be kept.
        SQLiteStatementCache* owner_;
        std::string sql_;
        std::unique_ptr<SQLiteStatement> statement_;
    };

    explicit SQLiteStatementCache(sqlite3* database) : database_(database) {}
    SQLiteStatementCache(const SQLiteStatementCache&) = delete;
    SQLiteStatementCache& operator=(const SQLiteStatementCache&) = delete;

    // The kept statement of `sql`, or a newly compiled one (kept when it comes back, unless the text is
    // too long). Throws SQLiteResult when compiling fails; nothing is kept then.
    Lease statement(std::string_view sql);
    // The number of statements kept (not counting those lent out).
    std::size_t keptCount() const { return kept_.size(); }

private:
    void giveBack(std::string sql, std::unique_ptr<SQLiteStatement> statement);

    sqlite3* database_;
    // Most recently returned first.
    std::list<std::pair<std::string, std::unique_ptr<SQLiteStatement>>> kept_;
};

}  // namespace dastrel
