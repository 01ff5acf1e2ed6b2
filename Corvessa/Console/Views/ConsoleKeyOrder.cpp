/*
 * Sorts keys by their composed form but hands back the original spellings, by pairing each key
 * with its NFC text.
 */
#include "Corvessa/Console/Views/ConsoleKeyOrder.h"

#include "Platform/Foundation/UnicodeText.h"

#include <algorithm>
#include <utility>

namespace corvessa {

void sortInCanonicalOrder(std::vector<std::string>& keys) {
    // UTF-8 of NFC text compares bytewise in code point order.
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(keys.size());
    // The NFC text is finished before the pair's constructor takes the key; std::move alone moves
    // nothing.
    for (auto& key : keys) keyed.emplace_back(platform::foundation::normalizedNFC(key), std::move(key));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keys.size(); ++i) keys[i] = std::move(keyed[i].second);
}

}  // namespace corvessa
