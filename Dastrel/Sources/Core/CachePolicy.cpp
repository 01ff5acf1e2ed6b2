/*
 * Builds, compares and JSON-codes cache policies. Each factory sets the kind and only the payload
 * which that kind carries; equality and encoding then switch on the kind and ignore the other
 * fields. fromJSON() reverses toJSON() through the same factories, recursing for a nested base
 * policy, and the free to_json and from_json functions hook both into the JSON library.
 */
#include "Dastrel/Sources/Core/CachePolicy.h"

#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/JSONInteger.h"

#include <string>

namespace dastrel {

using platform::foundation::JSON;

namespace {

// These spellings must match the comparisons in fromJSON(); a new kind needs an entry in both
// places. The final return covers only a value outside the enumerators.
const char* typeText(CachePolicy::Kind kind) {
    switch (kind) {
        case CachePolicy::Kind::cacheAndNetwork: return "cache-and-network";
        case CachePolicy::Kind::staleWhileRevalidate: return "stale-while-revalidate";
        case CachePolicy::Kind::validAt: return "valid-at";
        case CachePolicy::Kind::cacheThenNetwork: return "cache-then-network";
        case CachePolicy::Kind::noCache: return "no-cache";
        case CachePolicy::Kind::onlyIfCached: return "only-if-cached";
    }
    return "no-cache";
}

}  // namespace

CachePolicy CachePolicy::cacheAndNetwork(std::optional<std::int64_t> staleDurationSeconds) {
    CachePolicy policy(Kind::cacheAndNetwork);
    // An absent duration stays distinct from 0, both in equality and in the JSON, where it is
    // written as null.
    policy.staleDurationSeconds_ = staleDurationSeconds;
    return policy;
}

CachePolicy CachePolicy::staleWhileRevalidate(std::int64_t staleDurationSeconds) {
    CachePolicy policy(Kind::staleWhileRevalidate);
    policy.staleDurationSeconds_ = staleDurationSeconds;
    return policy;
}

CachePolicy CachePolicy::validAt(std::int64_t timestamp, std::optional<CachePolicy> basePolicy) {
    CachePolicy policy(Kind::validAt);
    policy.timestamp_ = timestamp;
    // Held through a pointer because a class cannot contain itself by value. The pointee is const,
    // so copies of the policy can share it.
    if (basePolicy) policy.basePolicy_ = std::make_shared<const CachePolicy>(std::move(*basePolicy));
    return policy;
}

CachePolicy CachePolicy::cacheThenNetwork() { return CachePolicy(Kind::cacheThenNetwork); }
CachePolicy CachePolicy::noCache() { return CachePolicy(Kind::noCache); }
CachePolicy CachePolicy::onlyIfCached() { return CachePolicy(Kind::onlyIfCached); }

std::optional<CachePolicy> CachePolicy::basePolicy() const {
    if (!basePolicy_) return std::nullopt;
    return *basePolicy_;
}

bool CachePolicy::operator==(const CachePolicy& other) const {
    if (kind_ != other.kind_) return false;
    switch (kind_) {
        case Kind::cacheAndNetwork:
        case Kind::staleWhileRevalidate: return staleDurationSeconds_ == other.staleDurationSeconds_;
        // Comparing the optionals compares the nested policies by value, level by level, so bases
        // built separately can be equal. A policy with a base never equals one without.
        case Kind::validAt: return timestamp_ == other.timestamp_ && basePolicy() == other.basePolicy();
        default: return true;
    }
}

JSON CachePolicy::toJSON() const {
    JSON json = JSON::object();
    switch (kind_) {
        case Kind::cacheAndNetwork:
            json["staleDurationSeconds"] = staleDurationSeconds_ ? JSON(*staleDurationSeconds_) : JSON(nullptr);
            break;
        // The factory always sets this duration, so the 0 only unwraps the optional.
        case Kind::staleWhileRevalidate: json["staleDurationSeconds"] = staleDurationSeconds_.value_or(0); break;
        // A missing base leaves its key out instead of writing null. validAt(100,
        // cacheAndNetwork(30)) gives timestamp 100 and a basePolicy object with
        // staleDurationSeconds 30 and type "cache-and-network".
        case Kind::validAt:
            json["timestamp"] = timestamp_;
            if (basePolicy_) json["basePolicy"] = basePolicy_->toJSON();
            break;
        default: break;
    }
    json["type"] = typeText(kind_);
    return json;
}

CachePolicy CachePolicy::fromJSON(const JSON& json) {
    if (!json.is_object()) throw JSON::type_error::create(302, "CachePolicy must be an object", &json);
    auto type = platform::foundation::stringMember(json, "type");
    if (!type) throw JSON::type_error::create(302, "CachePolicy \"type\" must be text", &json);
    if (*type == "cache-and-network") {
        auto duration = json.find("staleDurationSeconds");
        if (duration != json.end()) {
            // Decoding is lenient here: a missing, null or non-integer duration gives a policy
            // without one, which also reads back the null that toJSON() writes.
            if (auto seconds = platform::foundation::integerValue<std::int64_t>(*duration))
                return cacheAndNetwork(*seconds);
        }
        return cacheAndNetwork();
    }
    if (*type == "cache-then-network") return cacheThenNetwork();
    if (*type == "no-cache") return noCache();
    if (*type == "only-if-cached") return onlyIfCached();
    if (*type == "stale-while-revalidate")
        return staleWhileRevalidate(platform::foundation::integerMember<std::int64_t>(json, "staleDurationSeconds"));
    if (*type == "valid-at") {
        std::int64_t timestamp = platform::foundation::integerMember<std::int64_t>(json, "timestamp");
        std::optional<CachePolicy> base;
        auto member = json.find("basePolicy");
        if (member != json.end()) {
            // A base that cannot be decoded is dropped and the outer policy survives: timestamp 5
            // with a basePolicy of unknown type becomes validAt(5) without a base. A bad
            // timestamp, read outside this try, still fails the whole decode.
            try {
                base = fromJSON(*member);
            } catch (const JSON::exception&) {
                base.reset();
            }
        }
        return validAt(timestamp, std::move(base));
    }
    throw JSON::other_error::create(501, "Unabled to decode enum.", &json);
}

void to_json(JSON& json, const CachePolicy& policy) { json = policy.toJSON(); }

// Decoding finishes before the assignment, so `policy` keeps its old value if fromJSON() throws.
void from_json(const JSON& json, CachePolicy& policy) { policy = CachePolicy::fromJSON(json); }

}  // namespace dastrel
