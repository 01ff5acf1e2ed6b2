// Whether a data service's downloaded list is usable: none stored, stored but older than the cache
// timeout (or without a download time), or fresh.
#pragma once

#include <string_view>

namespace hestrand {

enum class CacheState { empty, expired, valid };

constexpr std::string_view cacheStateName(CacheState state) {
    switch (state) {
        case CacheState::empty: return "empty";
        case CacheState::expired: return "expired";
        case CacheState::valid: return "valid";
    }
    return "empty";
}

}  // namespace hestrand
