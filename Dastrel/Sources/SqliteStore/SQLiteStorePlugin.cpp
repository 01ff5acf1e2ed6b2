// The store's bridge methods: each decodes its arguments with the bridge and calls the store operation
// of the same meaning. Answers reach script through the callbacks, from the store's queues.
#include "Dastrel/Sources/SqliteStore/SQLiteStore.h"

#include "Dastrel/Sources/SqliteStore/SQLiteOperationText.h"

#include "Outside/Cumulex/Binder.h"

namespace dastrel {

using outside::cumulex::Callback;

void SQLiteStore::bind(outside::cumulex::Binder& binder) {
    auto self = shared_from_this();
    binder.bind("query", [self](std::string sql, std::vector<SQLiteValue> params, Callback<SQLiteResultSet> onResult,
                                Callback<std::string> onError) {
        self->query(
            std::move(sql), std::move(params), [onResult](const SQLiteResultSet& result) { onResult(result); },
            [onError](const std::string& error) { onError(error); });
    });
    binder.bind("batchOperations", [self](std::vector<SQLiteOperation> operations,
                                          Callback<std::optional<std::string>> onCompletion) {
        self->batchOperations(std::move(operations),
                              [onCompletion](const std::optional<std::string>& error) { onCompletion(error); });
    });
    binder.bind("registerOnChangedListener", [self](Callback<std::vector<SQLiteStoreChange>> listener) {
        return self->registerOnChangedListener(
            [listener](const std::vector<SQLiteStoreChange>& changes) { listener(changes); });
    });
    binder.bind("unsubscribeOnChangedListener", [self](std::string id) { self->unregisterOnChangedListener(id); });
}

}  // namespace dastrel
