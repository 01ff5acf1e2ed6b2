// A result code of the SQLite library, and the error of every failure that SQLite reports.
//
// Its description is the library's English message for the code ("Unknown error" when that is not
// valid UTF-8). As an error it belongs to the domain "Dastrel.SQLiteResult" with the code as its number.
#pragma once

#include "Dastrel/Export.h"
#include "Platform/Foundation/Error.h"

#include <cstdint>
#include <string>

namespace dastrel {

class DASTREL_EXPORT SQLiteResult : public platform::foundation::Error {
public:
    static constexpr const char* kDomain = "Dastrel.SQLiteResult";
    static constexpr std::int32_t ok = 0;
    static constexpr std::int32_t row = 100;
    static constexpr std::int32_t done = 101;

    explicit SQLiteResult(std::int32_t rawValue) : rawValue_(rawValue) {}

    std::int32_t rawValue() const { return rawValue_; }
    std::string description() const override;

    // Throws SQLiteResult(code) unless the code is 0.
    static void expectOk(std::int32_t code);

private:
    std::int32_t rawValue_;
};

}  // namespace dastrel
