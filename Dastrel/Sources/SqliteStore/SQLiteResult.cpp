#include "Dastrel/Sources/SqliteStore/SQLiteResult.h"

#include "Platform/Foundation/UTF8.h"

#include <sqlite3.h>

namespace dastrel {

std::string SQLiteResult::description() const {
    const char* message = sqlite3_errstr(rawValue_);
    if (message == nullptr || !platform::foundation::isValidUTF8(message)) return "Unknown error";
    return message;
}

void SQLiteResult::expectOk(std::int32_t code) {
    if (code != ok) throw SQLiteResult(code);
}

}  // namespace dastrel
