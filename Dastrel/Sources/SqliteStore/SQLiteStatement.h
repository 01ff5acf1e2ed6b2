// One prepared statement of a connection, released when the object goes.
//
// A statement belongs to the connection that prepared it and must go before that connection does. It is
// used from one thread at a time (the store's connection queue). Text is bound and read with explicit
// lengths, so text holding NUL characters is stored and read whole.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/SqliteStore/SQLiteValue.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace dastrel {

class DASTREL_EXPORT SQLiteStatement {
public:
    // Compiles the first statement of `sql`; what follows it is ignored. Throws SQLiteResult.
    // Text without any statement (empty, or only a comment) gives an empty statement that returns no
    // rows and executes nothing.
    SQLiteStatement(std::string_view sql, sqlite3* database);
    ~SQLiteStatement();
    SQLiteStatement(const SQLiteStatement&) = delete;
    SQLiteStatement& operator=(const SQLiteStatement&) = delete;

    // Binds the values to parameters 1, 2, ... in order. Values beyond the last parameter are ignored.
    void bind(const std::vector<SQLiteValue>& params);
    std::int32_t columnCount() const;
    std::vector<std::string> columnNames() const;
    int parameterCount() const;

    // Steps until the statement stops returning rows; throws SQLiteResult unless it ends with done.
    void execute();
    // Resets, binds `params` (parameters left without a value are cleared) and executes.
    void execute(const std::vector<SQLiteValue>& params);
    // Resets the statement and clears its bindings, ready for another use; releases what its last step
    // held (the read snapshot of a statement stopped between rows).
    void rewind();

    // Reads the current row's column as a value by its storage class. Integers and floats come back as
    // numbers, text as a string (ill-formed UTF-8 replaced), null as null, and a blob as a string of its
    // bytes.
    SQLiteValue value(std::int32_t column) const;
    std::string text(std::int32_t column) const;
    std::int32_t integer(std::int32_t column) const;

    // Steps once; calls `reader` for the row. Throws SQLiteResult of the step's code when there is no row.
    template <class T>
    T fetch(const std::function<T(const SQLiteStatement&)>& reader) {
        stepExpectingRow();
        return reader(*this);
    }

    // Steps while rows come, collecting the reader's results; throws SQLiteResult unless it ends with done.
    template <class T>
    std::vector<T> fetchAll(const std::function<T(const SQLiteStatement&)>& reader) {
        std::vector<T> rows;
        while (stepForRow()) rows.push_back(reader(*this));
        return rows;
    }

    sqlite3_stmt* handle() const { return statement_; }

private:
    void stepExpectingRow();
    // True when a row is ready, false when done; throws SQLiteResult for any other code.
    bool stepForRow();

    sqlite3_stmt* statement_ = nullptr;
};

}  // namespace dastrel
