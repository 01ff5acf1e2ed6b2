/*
 * Turns an error's kind into its fixed text; only the database kind adds a detail, so code 14
 * reads "The store's database failed with code 14".
 */
#include "Outside/QuorvaneSDK/VaultlynError.h"

namespace outside::quorvanesdk {

std::string VaultlynError::description() const {
    switch (kind_) {
        case Kind::unknownSoup: return "The soup does not exist";
        case Kind::invalidQuery: return "The smart query is not valid";
        case Kind::readOnlyQuery: return "A smart query may only read the store";
        case Kind::invalidArgument: return "A query argument is not a text, number, boolean or null";
        case Kind::invalidEntry: return "A soup entry is not a JSON object";
        case Kind::closed: return "The store is closed";
        case Kind::database: return "The store's database failed with code " + std::to_string(databaseCode_);
    }
    // Reached only when kind_ holds a value outside the enumerators, such as a cast integer.
    return "The store failed";
}

}  // namespace outside::quorvanesdk
