// Why the document store refused a call. Descriptions are fixed per kind and never hold a value, a key or
// a query's arguments.
//
// Thread safety: immutable once made.
#pragma once

#include "Outside/QuorvaneSDK/Export.h"
#include "Platform/Foundation/Error.h"

#include <string>

namespace outside::quorvanesdk {

class OUTSIDE_QUORVANE_SDK_EXPORT VaultlynError : public platform::foundation::Error {
public:
    enum class Kind {
        unknownSoup,      // a soup that was never registered
        invalidQuery,     // a smart query or path the store cannot translate, or a bad soup name
        readOnlyQuery,    // a smart query that would write, attach a database or change a setting
        invalidArgument,  // a bound value that is no text, number, boolean or null
        invalidEntry,     // an entry that is no JSON object
        database,         // the database refused (opening, keying, a statement)
        closed,           // the store was closed (its user signed out or changed)
    };

    explicit VaultlynError(Kind kind, int databaseCode = 0) : kind_(kind), databaseCode_(databaseCode) {}

    Kind kind() const { return kind_; }
    // The database's result code for `database`; 0 otherwise.
    int databaseCode() const { return databaseCode_; }
    std::string description() const override;

private:
    Kind kind_;
    int databaseCode_;
};

}  // namespace outside::quorvanesdk
