/*
 * Wraps one SQLite prepared statement: compiles it, binds values, steps it and reads columns of
 * the current row. The methods share one handle, which stays null for text that holds no
 * statement; binding and stepping check for that. The column readers do not, and need a step that
 * has just given a row.
 */
#include "Dastrel/Sources/SqliteStore/SQLiteStatement.h"

#include "Dastrel/Sources/SqliteStore/SQLiteResult.h"
#include "Platform/Foundation/UTF8.h"

#include <sqlite3.h>

#include <limits>

namespace dastrel {

namespace {

// The failure of `code` on `database`, with the errno of the file call behind it.
SQLiteResult failure(int code, sqlite3* database) {
    return SQLiteResult(code, database ? sqlite3_system_errno(database) : 0);
}

}  // namespace

SQLiteStatement::SQLiteStatement(std::string_view sql, sqlite3* database) {
    // SQLite takes the length as an int, so longer text is refused before the cast below could
    // turn it negative, which SQLite would read as "up to the first NUL".
    if (sql.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) throw SQLiteResult(SQLITE_TOOBIG);
    int code = sqlite3_prepare_v3(database, sql.data(), static_cast<int>(sql.size()), 0, &statement_, nullptr);
    if (code != SQLITE_OK) {
        // The destructor does not run when a constructor throws, so cleanup happens here;
        // finalizing a null handle does nothing.
        sqlite3_finalize(statement_);
        statement_ = nullptr;
        throw failure(code, database);
    }
}

SQLiteStatement::~SQLiteStatement() { sqlite3_finalize(statement_); }

void SQLiteStatement::bind(const std::vector<SQLiteValue>& params) {
    if (statement_ == nullptr) return;
    // Three values for two parameters bind the first two; one value for two parameters binds only
    // the first and leaves the second as it was.
    int count = std::min<std::size_t>(params.size(), static_cast<std::size_t>(parameterCount()));
    for (int i = 0; i < count; ++i) {
        const SQLiteValue& value = params[static_cast<std::size_t>(i)];
        int index = i + 1;
        switch (value.kind()) {
            case SQLiteValue::Kind::string: {
                const std::string& text = value.stringValue();
                // SQLITE_TRANSIENT makes SQLite copy the text at once, so the values need not
                // outlive this call although stepping comes later.
                sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            }
            case SQLiteValue::Kind::number: sqlite3_bind_double(statement_, index, value.numberValue()); break;
            case SQLiteValue::Kind::boolean: sqlite3_bind_int(statement_, index, value.booleanValue() ? 1 : 0); break;
            case SQLiteValue::Kind::null: sqlite3_bind_null(statement_, index); break;
        }
    }
}

std::int32_t SQLiteStatement::columnCount() const {
    return statement_ == nullptr ? 0 : sqlite3_column_count(statement_);
}

std::vector<std::string> SQLiteStatement::columnNames() const {
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < columnCount(); ++i) {
        const char* name = sqlite3_column_name(statement_, i);
        names.push_back(name == nullptr ? std::string() : platform::foundation::replacingInvalidUTF8(name));
    }
    return names;
}

int SQLiteStatement::parameterCount() const {
    return statement_ == nullptr ? 0 : sqlite3_bind_parameter_count(statement_);
}

void SQLiteStatement::execute() {
    while (stepForRow()) {}
}

void SQLiteStatement::execute(const std::vector<SQLiteValue>& params) {
    if (statement_ != nullptr) {
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so the
        // reset must come before bind.
        sqlite3_reset(statement_);
        // Parameters this call does not bind must not keep an earlier call's values.
        if (params.size() < static_cast<std::size_t>(parameterCount())) sqlite3_clear_bindings(statement_);
    }
    bind(params);
    execute();
}

void SQLiteStatement::rewind() {
    if (statement_ == nullptr) return;
    // The code repeats the last step's failure, which its caller has already been told of.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

SQLiteValue SQLiteStatement::value(std::int32_t column) const {
    // The storage class is read before text() can convert the value, because SQLite leaves the
    // type undefined after a conversion.
    switch (sqlite3_column_type(statement_, column)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: return SQLiteValue::number(sqlite3_column_double(statement_, column));
        case SQLITE_NULL: return SQLiteValue::null();
        default: return SQLiteValue::string(text(column));
    }
}

std::string SQLiteStatement::text(std::int32_t column) const {
    // The text is fetched before its length: the fetch may convert the value to UTF-8, and the
    // byte count must be that of the converted form.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    if (bytes == nullptr) return std::string();
    int length = sqlite3_column_bytes(statement_, column);
    return platform::foundation::replacingInvalidUTF8(std::string_view(bytes, static_cast<std::size_t>(length)));
}

std::int32_t SQLiteStatement::integer(std::int32_t column) const { return sqlite3_column_int(statement_, column); }

void SQLiteStatement::stepExpectingRow() {
    if (statement_ == nullptr) throw SQLiteResult(SQLITE_DONE);
    int code = sqlite3_step(statement_);
    // SQLITE_DONE is a failure here too, unlike in stepForRow: fetch has nothing to hand its
    // reader without a row.
    if (code != SQLITE_ROW) throw failure(code, sqlite3_db_handle(statement_));
}

bool SQLiteStatement::stepForRow() {
    if (statement_ == nullptr) return false;
    int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    throw failure(code, sqlite3_db_handle(statement_));
}

}  // namespace dastrel
