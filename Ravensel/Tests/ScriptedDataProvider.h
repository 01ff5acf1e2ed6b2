// A data provider for ordering and failure cases: answers record and object-info calls at once, on the
// calling thread, with the record or object the test set (a failure when it set none), and counts and
// keeps each call's arguments. `answered` counts calls whose completion has returned.
#pragma once

#include "Platform/Foundation/Error.h"
#include "Ravensel/Providers/DataProvider/DataProvider.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ravensel::testing {

// Record and object-info calls run in three steps: under the mutex the arguments are noted and the
// scripted answer is copied, then the completion runs with the mutex free, and last `answered`
// goes up. The two getters take the same mutex and return copies, so a test can read the calls
// while another thread makes them. A query stands apart: it fails at once and is neither noted nor
// counted.
class ScriptedDataProvider final : public DataProvider {
public:
    struct RecordCall {
        std::string objectType, recordId;
        std::vector<std::string> fields;
        RavenselCachePolicy cachePolicy;
        std::optional<std::string> transactionId;
    };

    void record(const std::string& objectType, const std::string& recordId, const std::vector<std::string>& fields,
                RavenselCachePolicy cachePolicy, const std::optional<std::string>& transactionId,
                Completion<RecordRepresentation> completion) override {
        std::optional<RecordRepresentation> answer;
        {
            std::lock_guard lock(mutex_);
            recordCalls_.push_back({objectType, recordId, fields, cachePolicy, transactionId});
            answer = recordAnswer;
        }
        // The mutex is released by now because std::mutex is not recursive: a completion that
        // calls this provider again, or reads recordCalls(), would otherwise block its own thread.
        completion(answer ? platform::foundation::Result<RecordRepresentation>::success(*answer)
                          : platform::foundation::Result<RecordRepresentation>::failure(
                                platform::foundation::makeError(platform::foundation::GenericError("no record"))));
        // Counted after the completion, so a test that waits for this number also finds the
        // completion's effects in place. If a completion makes a further call, that inner call is
        // counted first.
        ++answered;
    }

    void objectInfo(const std::string& objectType, RavenselCachePolicy cachePolicy,
                    const std::optional<std::string>& transactionId,
                    Completion<ObjectRepresentation> completion) override {
        std::optional<ObjectRepresentation> answer;
        {
            std::lock_guard lock(mutex_);
            // The record call's type is reused here; the record id and the fields stay empty
            // because an object-info call has neither.
            objectInfoCalls_.push_back({objectType, "", {}, cachePolicy, transactionId});
            answer = objectAnswer;
        }
        completion(answer ? platform::foundation::Result<ObjectRepresentation>::success(*answer)
                          : platform::foundation::Result<ObjectRepresentation>::failure(
                                platform::foundation::makeError(platform::foundation::GenericError("no object"))));
        ++answered;
    }

    void query(const QueryData&, RavenselCachePolicy, const std::optional<std::string>&,
               Completion<kestrimo::FreeJSONObject> completion) override {
        completion(platform::foundation::Result<kestrimo::FreeJSONObject>::failure(
            platform::foundation::makeError(platform::foundation::GenericError("no query"))));
    }

    std::vector<RecordCall> recordCalls() const {
        std::lock_guard lock(mutex_);
        return recordCalls_;
    }
    std::vector<RecordCall> objectInfoCalls() const {
        std::lock_guard lock(mutex_);
        return objectInfoCalls_;
    }

    // Set before the calls are made.
    std::optional<RecordRepresentation> recordAnswer;
    std::optional<ObjectRepresentation> objectAnswer;
    std::atomic<int> answered = 0;

private:
    // Mutable because the const getters lock it too.
    mutable std::mutex mutex_;
    std::vector<RecordCall> recordCalls_;
    std::vector<RecordCall> objectInfoCalls_;
};

}  // namespace ravensel::testing
