// A result code of the SQLite library, and the error of every failure that SQLite reports, with the
// operating system's error number when the failure came from a file call.
//
// Its description is the library's English message for the code ("Unknown error" when that is not
// valid UTF-8). As an error it belongs to the domain "Dastrel.SQLiteResult" with the code as its number.
#pragma once

#include "Dastrel/Export.h"
#include "Platform/Foundation/Error.h"

#include <cstdint>
#include <optional>
#include <string>

namespace dastrel {

class DASTREL_EXPORT SQLiteResult : public platform::foundation::Error {
public:
    static constexpr const char* kDomain = "Dastrel.SQLiteResult";
    static constexpr std::int32_t ok = 0;
    static constexpr std::int32_t row = 100;
    static constexpr std::int32_t done = 101;

    explicit SQLiteResult(std::int32_t rawValue, int systemErrno = 0) : rawValue_(rawValue), systemErrno_(systemErrno) {}

    std::int32_t rawValue() const { return rawValue_; }
    // The errno of the file call that failed (ENOSPC, EIO, ...); 0 when none is known.
    int systemErrno() const { return systemErrno_; }
    std::string description() const override;
    // What the failure means for the device or the store's file, in words ("No space left on this
    // device."): for a full disk (the code, or ENOSPC and EDQUOT whatever the code), a file that cannot be
    // read, written or opened, a damaged file, no memory. Nothing for the other codes, the statements' own
    // mistakes (a syntax error, a constraint), which their number names.
    std::optional<std::string> reasonText() const;

    // Throws SQLiteResult(code) unless the code is 0.
    static void expectOk(std::int32_t code);

private:
    std::int32_t rawValue_;
    int systemErrno_;
};

}  // namespace dastrel
