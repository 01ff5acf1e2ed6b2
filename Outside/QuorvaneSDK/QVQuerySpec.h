// Which entries of a soup a query selects. The exact-match spec selects the entries whose value at `path`
// equals `matchKey`, ordered by the value at `orderPath`; `pageSize` is the size of one page of results.
//
// Thread safety: a value type.
#pragma once

#include "Outside/QuorvaneSDK/Export.h"

#include <cstddef>
#include <string>

namespace outside::quorvanesdk {

struct OUTSIDE_QUORVANE_SDK_EXPORT QVQuerySpec {
    enum class Order { ascending, descending };

    static QVQuerySpec exactMatch(std::string path, std::string matchKey, std::string orderPath, Order order,
                                  std::size_t pageSize) {
        return QVQuerySpec{std::move(path), std::move(matchKey), std::move(orderPath), order, pageSize};
    }

    std::string path;
    std::string matchKey;
    std::string orderPath;
    Order order = Order::ascending;
    std::size_t pageSize = 10;
};

}  // namespace outside::quorvanesdk
