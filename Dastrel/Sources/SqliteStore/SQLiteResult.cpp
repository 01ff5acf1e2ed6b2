/*
 * Turns SQLite result codes into exceptions and readable text: the library's own message as the
 * description, and a short reason for failures of the device or file.
 */
#include "Dastrel/Sources/SqliteStore/SQLiteResult.h"

#include "Platform/Foundation/UTF8.h"

#include <sqlite3.h>

#include <cerrno>

namespace dastrel {

std::string SQLiteResult::description() const {
    const char* message = sqlite3_errstr(rawValue_);
    if (message == nullptr || !platform::foundation::isValidUTF8(message)) return "Unknown error";
    return message;
}

std::optional<std::string> SQLiteResult::reasonText() const {
    // The errno is checked first because a full disk can surface under another code: SQLITE_IOERR
    // with ENOSPC gives the space message, not the read or write one.
    if (systemErrno_ == ENOSPC || systemErrno_ == EDQUOT) return "No space left on this device.";
    switch (rawValue_) {
        case SQLITE_FULL: return "No space left on this device.";
        case SQLITE_IOERR: return "The device could not read or write the store's file.";
        case SQLITE_CANTOPEN: return "The store's file could not be opened.";
        case SQLITE_READONLY: return "The store's file cannot be written.";
        case SQLITE_CORRUPT: return "The store's file is damaged.";
        case SQLITE_NOMEM: return "The device ran out of memory.";
        default: return std::nullopt;
    }
}

void SQLiteResult::expectOk(std::int32_t code) {
    if (code != ok) throw SQLiteResult(code);
}

}  // namespace dastrel
