/*
 * Answers requests for compact layouts from the cache where every name has an unexpired entry, and
 * otherwise downloads the missing ones. A download takes two requests in sequence: the layouts,
 * then the name fields of the object types their reference fields point to, which are written into
 * those fields before the layouts are cached. Each lookup that needs the network is a Call kept in
 * pending_ until fetchCompleted removes it or the destructor answers it. Callbacks hold the
 * service weakly and the Call strongly, and completions run with no mutex held.
 */
#include "Hestrand/Classes/DataServices/CompactLayoutDataService.h"

#include "Hestrand/Classes/DataServices/CompactLayoutDataServiceError.h"
#include "Hestrand/Classes/DataServices/JSONCoding.h"
#include "Hestrand/Classes/DataServices/LayoutCacheEntries.h"
#include "Hestrand/Classes/DataServices/MetaText.h"
#include "Hestrand/Classes/DataServices/MetadataRequest.h"
#include "Hestrand/Classes/Models/ObjectQualifiedApiNameInfo.h"
#include "Platform/Dispatch/OnceCallback.h"
#include "Platform/Foundation/JSON.h"

namespace hestrand {

using platform::foundation::Data;
using platform::foundation::ErrorPtr;
using platform::foundation::JSON;
using platform::foundation::makeError;
using tessaline::LogLevel;

namespace {

constexpr const char* kCompactLayoutsPath = "/services/data/v53.0/compactLayouts";
constexpr const char* kQueryPath = "/services/data/v53.0/query";
constexpr const char* kOperation = "getCompactLayoutFromNetwork(_:completion:)";

// The object types that the top-level reference fields point to, each as an escaped XOQL literal,
// joined by ","; a single empty literal when there are none.
std::string referenceTypeFields(const std::vector<ObjectCompactLayoutInfo>& layouts) {
    std::vector<std::string> literals;
    for (const auto& layout : layouts) {
        for (const auto& field : layout.layoutFields) {
            // Fields of other types, or without a target, are left out. Duplicates are kept, so
            // two fields pointing to the same object type give its literal twice.
            if (field->fieldType() == "reference" && field->referenceTo())
                literals.push_back(xoqlStringLiteral(*field->referenceTo()));
        }
    }
    return literals.empty() ? "''" : joinNames(literals, ",");
}

// Points each reference field at the name of the record it refers to. With the entry "Account" to
// "Name", a field that refers to "Account" through the relationship "Owner" gets the API name
// "Owner.Name". Fields are reached through pointers, so the change takes effect although the
// layouts are const.
void updateReferenceTypeFields(const std::map<std::string, std::string>& entityApiNames,
                               const std::vector<ObjectCompactLayoutInfo>& layouts) {
    for (const auto& layout : layouts) {
        for (const auto& [objectType, nameField] : entityApiNames) {
            for (const auto& field : layout.layoutFields) {
                if (field->referenceTo() == objectType && field->relationshipName()) {
                    field->setApiName(*field->relationshipName() + "." + nameField);
                }
            }
        }
    }
}

}  // namespace

// The state of one lookup, shared by pending_ and the network callbacks. The two cached lists are
// filled before the first request and only read afterwards, so they need no lock; fetched is set
// by a callback and is guarded by the mutex.
struct CompactLayoutDataService::Call {
    std::uint64_t id = 0;
    platform::dispatch::OnceCallback<void(std::optional<std::vector<ObjectCompactLayoutInfo>>,
                                          std::optional<KObjectsDataServiceError>)>
        completion;
    // Holds just the unexpired entries, while allCached also has the expired ones as a fallback
    // when no download arrives.
    std::vector<ObjectCompactLayoutInfo> fresh;
    std::vector<ObjectCompactLayoutInfo> allCached;
    std::mutex mutex;  // guards fetched
    std::optional<std::vector<ObjectCompactLayoutInfo>> fetched;
};

std::shared_ptr<CompactLayoutDataService> CompactLayoutDataService::create(
    RequiredAPI api, double cacheTimeout, std::shared_ptr<platform::foundation::Clock> clock) {
    return std::shared_ptr<CompactLayoutDataService>(
        new CompactLayoutDataService(std::move(api), cacheTimeout, std::move(clock)));
}

CompactLayoutDataService::CompactLayoutDataService(RequiredAPI api, double cacheTimeout,
                                                   std::shared_ptr<platform::foundation::Clock> clock)
    : network_(std::move(api.network)),
      cache_(std::move(api.cache)),
      logger_(std::move(api.logger)),
      cacheTimeout_(cacheTimeout),
      clock_(std::move(clock)) {}

// Answers the lookups still in flight, since their callbacks can no longer lock the service and
// return without calling the completion. A call whose layouts have arrived gets those plus its
// fresh ones, even though the name fields were not filled in; any other call gets everything
// cached, expired or not.
CompactLayoutDataService::~CompactLayoutDataService() {
    std::map<std::uint64_t, std::shared_ptr<Call>> pending;
    {
        std::lock_guard lock(mutex_);
        // Taking the map out under the lock lets the completions below run without holding it.
        pending.swap(pending_);
    }
    for (auto& [id, call] : pending) {
        std::vector<ObjectCompactLayoutInfo> layouts;
        {
            std::lock_guard lock(call->mutex);
            layouts = call->fetched ? *call->fetched : call->allCached;
            if (call->fetched) layouts.insert(layouts.end(), call->fresh.begin(), call->fresh.end());
        }
        finish(call, std::move(layouts), std::nullopt);
    }
}

void CompactLayoutDataService::compactLayoutForApiName(const std::vector<std::string>& apiNames,
                                                       CompactLayoutCompletion completion) {
    auto call = std::make_shared<Call>();
    if (completion) call->completion = decltype(call->completion)(std::move(completion));
    for (const auto& name : apiNames) {
        auto cached = load(kKeyPrefix + name);
        if (!cached) continue;
        // The copy into fresh must come before the next line, which moves the layout away.
        if (!cached->expired) call->fresh.push_back(cached->layout);
        call->allCached.push_back(std::move(cached->layout));
    }
    // Each name adds at most one layout, so equal counts mean that every name was fresh. An empty
    // list of names also ends here, with an empty result.
    if (call->fresh.size() == apiNames.size()) return finish(call, call->fresh, std::nullopt);

    const auto missing = namesWithoutLayout(apiNames, call->fresh);
    {
        std::lock_guard lock(mutex_);
        // Registered before anything is sent, so the entry is there for fetchCompleted to erase
        // even if the answer comes at once.
        call->id = nextCallId_++;
        pending_.emplace(call->id, call);
    }
    getCompactLayoutFromNetwork(call, missing);
}

std::optional<CompactLayoutDataService::CachedLayout> CompactLayoutDataService::load(const std::string& key) {
    auto entry = loadLayoutEntry<CompactLayoutCacheEntry>(
        *cache_, *logger_, key, [](const JSON& json) { return CompactLayoutCacheEntry::fromJSON(json); });
    if (!entry) return std::nullopt;
    // An entry exactly as old as the timeout still counts as fresh: with a timeout of 60 seconds,
    // 60 is fresh and 61 is expired.
    const bool expired = clock_->now().secondsSince(entry->downloadedTime) > cacheTimeout_;
    return CachedLayout{expired, std::move(entry->compactLayout)};
}

void CompactLayoutDataService::getCompactLayoutFromNetwork(const std::shared_ptr<Call>& call,
                                                           const std::vector<std::string>& names) {
    auto request = makeMetadataRequest(kCompactLayoutsPath, joinNames(names, ","));
    // Without a request the caller gets all cached layouts, expired ones included, and no error.
    if (!request) return fetchCompleted(call, std::nullopt, std::nullopt);
    network_->sendRequest(
        *request, [weak = weak_from_this(), call, names](std::optional<Data> data, ErrorPtr error, auto) {
            // The strong reference keeps the service alive to the end of the callback, including
            // the call to queryNameFields.
            auto self = weak.lock();
            if (!self) return;  // The destructor has answered the call.
            // Data decides here: an error is looked at only when no data came.
            if (!data) {
                if (error)
                    self->log(std::string(kOperation) + ": Network request error:  " + error->description(),
                              LogLevel::error);
                return self->fetchCompleted(call, std::nullopt, KObjectsDataServiceError::network());
            }
            auto results = decodeJSONWith<CompactLayoutResults>(
                *data, [](const JSON& json) { return CompactLayoutResults::fromJSON(json); });
            if (results.isFailure()) {
                self->log(std::string(kOperation) + ": Failed to decode: " + results.error()->description(),
                          LogLevel::error);
                return self->fetchCompleted(call, std::nullopt, KObjectsDataServiceError::decoding());
            }
            {
                // Stored before the second request goes out, so that the destructor can hand over
                // these layouts if the service goes away in between.
                std::lock_guard lock(call->mutex);
                call->fetched = results.value().layouts;
            }
            const auto references = referenceTypeFields(results.value().layouts);
            self->log(std::string(kOperation) +
                          ": Getting qualified API names for reference type fields contained in the " +
                          joinNames(names, ", ") + " compactLayout(s) - " + references,
                      LogLevel::info);
            self->queryNameFields(call, names, references);
        });
}

// Runs the second request, which asks for the name field of each referenced object type. REQUIRES:
// call->fetched is set. From here on a failure is only logged: the caller still gets the
// downloaded layouts, with their API names as they came, and no error.
void CompactLayoutDataService::queryNameFields(const std::shared_ptr<Call>& call, const std::vector<std::string>& names,
                                               const std::string& references) {
    const std::string query =
        "SELECT EntityDefinition.QualifiedApiName, QualifiedApiName, IsNameField FROM FieldDefinition "
        "WHERE EntityDefinition.QualifiedApiName IN (" +
        references + ") AND IsNameField = true";
    auto fetched = [&call] {
        std::lock_guard lock(call->mutex);
        return *call->fetched;
    }();
    // Capturing this directly is enough, because the lambda is used only before this method
    // returns, while the calling callback holds the service.
    auto failed = [this, call, fetched](const ErrorPtr& error) {
        log(std::string(kOperation) + ": Qualified API Name network request failed: " + error->description(),
            LogLevel::error);
        fetchCompleted(call, fetched, std::nullopt);
    };
    auto request = makeMetadataRequest(kQueryPath, query);
    if (!request) return failed(makeError(CompactLayoutDataServiceError(CompactLayoutDataServiceError::Kind::network)));
    network_->sendRequest(
        *request, [weak = weak_from_this(), call, names, fetched](std::optional<Data> data, ErrorPtr error, auto) {
            auto self = weak.lock();
            if (!self) return;  // The destructor has answered the call.
            if (!data && !error)
                error = makeError(CompactLayoutDataServiceError(CompactLayoutDataServiceError::Kind::network));
            // An error takes precedence here even when data came with it. The check above has made
            // sure that data is present whenever error is null.
            auto info = error ? platform::foundation::Result<ObjectQualifiedApiNameInfo>::failure(error)
                              : decodeJSONWith<ObjectQualifiedApiNameInfo>(
                                    *data, [](const JSON& json) { return ObjectQualifiedApiNameInfo::fromJSON(json); });
            if (info.isFailure()) {
                self->log(std::string(kOperation) +
                              ": Qualified API Name network request failed: " + info.error()->description(),
                          LogLevel::error);
                // Returning before saveCompactLayouts keeps layouts without the looked-up names
                // out of the cache, so a later lookup does not take them for finished ones.
                return self->fetchCompleted(call, fetched, std::nullopt);
            }
            updateReferenceTypeFields(info.value().entityApiNames(), fetched);
            self->log(std::string(kOperation) +
                          ": Updated qualified API names for reference type fields contained in the " +
                          joinNames(names, ", ") + " compactLayout(s) - " + metaText(info.value().entityApiNames()),
                      LogLevel::info);
            // The caller is answered first, so encoding and writing to the cache do not delay the
            // completion.
            self->fetchCompleted(call, fetched, std::nullopt);
            self->saveCompactLayouts(fetched);
        });
}

// Ends a lookup that went to the network. The result has the downloaded layouts first and the
// fresh ones after them, not the order of the request: for A, B and C with only B fresh, the
// downloaded A and C come before B.
void CompactLayoutDataService::fetchCompleted(const std::shared_ptr<Call>& call,
                                              std::optional<std::vector<ObjectCompactLayoutInfo>> fetched,
                                              std::optional<KObjectsDataServiceError> error) {
    {
        // The lock covers just the erase, so a completion may call the service again without
        // deadlock.
        std::lock_guard lock(mutex_);
        pending_.erase(call->id);
    }
    if (fetched) {
        fetched->insert(fetched->end(), call->fresh.begin(), call->fresh.end());
        return finish(call, std::move(*fetched), std::nullopt);
    }
    if (error)
        log("compactLayoutForApiName(_:completion:): Network request error:  " + error->description(), LogLevel::error);
    // The cached layouts go along with the error, so a completion can receive both and should not
    // take an error to mean that there are no layouts.
    finish(call, call->allCached, std::move(error));
}

void CompactLayoutDataService::finish(const std::shared_ptr<Call>& call, std::vector<ObjectCompactLayoutInfo> layouts,
                                      std::optional<KObjectsDataServiceError> error) {
    call->completion(std::move(layouts), std::move(error));
}

void CompactLayoutDataService::saveCompactLayouts(const std::vector<ObjectCompactLayoutInfo>& layouts) {
    for (const auto& layout : layouts) {
        auto data = encodeJSON(CompactLayoutCacheEntry{layout, clock_->now()}.toJSON());
        if (data.isFailure()) {
            log("save(key:compactLayout:): Failed to encode: " + data.error()->description(), LogLevel::error);
            // A layout that does not encode is skipped, and the others are still saved.
            continue;
        }
        // The key must be built as in compactLayoutForApiName, from the prefix and the object's
        // name, or the entry would not be found again.
        cache_->save(data.value(), kKeyPrefix + layout.objectType);
    }
}

void CompactLayoutDataService::log(const std::string& message, LogLevel level) const { logger_->log(message, level); }

}  // namespace hestrand
