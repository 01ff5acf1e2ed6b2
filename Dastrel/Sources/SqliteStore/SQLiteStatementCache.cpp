/*
 * Lends out prepared statements by exact SQL text and takes them back for reuse. A request moves
 * an entry out of the list into a lease, and the end of the lease puts it at the front.
 */
#include "Dastrel/Sources/SqliteStore/SQLiteStatementCache.h"

namespace dastrel {

// Clearing the other lease's owner leaves only this one to give the statement back.
SQLiteStatementCache::Lease::Lease(Lease&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)), sql_(std::move(other.sql_)), statement_(std::move(other.statement_)) {}

SQLiteStatementCache::Lease::~Lease() {
    if (owner_ && statement_) owner_->giveBack(std::move(sql_), std::move(statement_));
}

SQLiteStatementCache::Lease SQLiteStatementCache::statement(std::string_view sql) {
    for (auto entry = kept_.begin(); entry != kept_.end(); ++entry) {
        if (entry->first != sql) continue;
        auto statement = std::move(entry->second);
        auto text = std::move(entry->first);
        kept_.erase(entry);
        return Lease(this, std::move(text), std::move(statement));
    }
    auto statement = std::make_unique<SQLiteStatement>(sql, database_);
    // Without an owner the lease destroys its statement instead of returning it: a text of 4096
    // bytes is kept, one of 4097 is not.
    if (sql.size() > kLongestText) return Lease(nullptr, std::string(), std::move(statement));
    return Lease(this, std::string(sql), std::move(statement));
}

void SQLiteStatementCache::giveBack(std::string sql, std::unique_ptr<SQLiteStatement> statement) {
    // A statement left between rows would otherwise keep its read snapshot.
    statement->rewind();
    for (auto entry = kept_.begin(); entry != kept_.end(); ++entry) {
        if (entry->first == sql) {
            kept_.erase(entry);
            break;
        }
    }
    kept_.emplace_front(std::move(sql), std::move(statement));
    if (kept_.size() > kCapacity) kept_.pop_back();
}

}  // namespace dastrel
