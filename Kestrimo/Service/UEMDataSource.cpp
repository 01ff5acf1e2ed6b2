/*
 * Converts between data sources and their text through one table, searched in either direction.
 */
#include "Kestrimo/Service/UEMDataSource.h"

#include <array>
#include <utility>

namespace kestrimo {

namespace {

// A new enumerator needs a row here and a larger array size; without a row, neither lookup finds
// it.
constexpr std::array<std::pair<UEMDataSource, std::string_view>, 5> kRawValues{{
    {UEMDataSource::Remote, "remote"},
    {UEMDataSource::Local, "local"},
    {UEMDataSource::Org, "org"},
    {UEMDataSource::Dynamic, "dynamic"},
    {UEMDataSource::Builder, "builder"},
}};

}  // namespace

std::optional<UEMDataSource> uemDataSourceFromRawValue(std::string_view rawValue) {
    for (const auto& [source, text] : kRawValues) {
        if (text == rawValue) return source;
    }
    return std::nullopt;
}

std::string rawValue(UEMDataSource source) {
    for (const auto& [candidate, text] : kRawValues) {
        if (candidate == source) return std::string(text);
    }
    // Only a value without a table row gets here.
    return {};
}

}  // namespace kestrimo
