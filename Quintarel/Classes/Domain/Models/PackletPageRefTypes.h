// The page types of the offline screens: the offline home, one object type's offline records and its
// offline search.
//
// Thread safety: constants.
#pragma once

namespace quintarel {

struct PackletPageRefTypes {
    PackletPageRefTypes() = delete;

    static constexpr const char* home = "native__packletHome";
    static constexpr const char* objectHome = "native__packletObjectHome";
    static constexpr const char* search = "native__packletSearch";
};

}  // namespace quintarel
