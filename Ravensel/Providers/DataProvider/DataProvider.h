// Where native components get their data: one record, an object type's metadata, and the rows of a list
// query. Components never talk to a store directly; the host hands one DataProvider to the page host,
// which puts it into every ComponentContext.
//
// Each operation takes a RavenselCachePolicy and the page's instrumentation transaction id, and calls its
// completion exactly once, with the value or with the provider's own error. The completion may be kept
// beyond the call and may run on any thread; callers that change UI state move to the main queue
// themselves. (Waiting callers build on these completion forms.)
//
// Thread safety: implementations accept calls from any thread.
#pragma once

#include "Kestrimo/UVM/FreeJSONValue.h"
#include "Platform/Foundation/Result.h"
#include "Ravensel/Export.h"
#include "Ravensel/Providers/DataProvider/Models/ObjectRepresentation.h"
#include "Ravensel/Providers/DataProvider/Models/QueryData.h"
#include "Ravensel/Providers/DataProvider/Models/RavenselCachePolicy.h"
#include "Ravensel/Providers/DataProvider/Models/RecordRepresentation.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ravensel {

class RAVENSEL_EXPORT DataProvider {
public:
    template <class T>
    using Completion = std::function<void(platform::foundation::Result<T>)>;

    virtual ~DataProvider() = default;

    // The record `recordId` of type `objectType` with the named fields: a RecordRepresentation whose
    // recordId and objectType identify it and whose `fields` hold the requested fields.
    virtual void record(const std::string& objectType, const std::string& recordId,
                        const std::vector<std::string>& fields, RavenselCachePolicy cachePolicy,
                        const std::optional<std::string>& transactionId,
                        Completion<RecordRepresentation> completion) = 0;

    // The labels and theme of the object type.
    virtual void objectInfo(const std::string& objectType, RavenselCachePolicy cachePolicy,
                            const std::optional<std::string>& transactionId,
                            Completion<ObjectRepresentation> completion) = 0;

    // The raw response of the list query: somewhere in it a member "edges" holding a list of objects, each
    // with a "node" object that has an "Id" text and, per requested field, an object with "value" and
    // "displayValue" (the shape the list parsers read).
    virtual void query(const QueryData& query, RavenselCachePolicy cachePolicy,
                       const std::optional<std::string>& transactionId,
                       Completion<kestrimo::FreeJSONObject> completion) = 0;
};

}  // namespace ravensel
