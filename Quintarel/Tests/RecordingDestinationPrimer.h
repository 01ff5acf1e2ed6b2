// Test doubles of chunked priming: a destination primer that records the record ids of every request
// and answers later on a global queue (failing the request numbered `failOn`, from 1, and never
// answering the one numbered `holdOn`), and a record-name lookup that answers every asked id with a name (none for the call numbered `failOn`).
#pragma once

#include "Almsbury/Interfaces/DestinationPriming.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/Error.h"
#include "Quintarel/Classes/Services/RecordNameDastrelExecuting.h"
#include "Tessaline/Record.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace quintarel::testing {

// The request numbers are compared after the request is recorded, so they start at 1 and the
// default 0 for failOn or holdOn matches no request. The queued answers use this object, so it
// must outlive them.
class RecordingDestinationPrimer : public almsbury::DestinationPriming {
public:
    explicit RecordingDestinationPrimer(int failOn = 0, int holdOn = 0) : failOn_(failOn), holdOn_(holdOn) {}

    using DestinationPriming::prime;
    void prime(const std::vector<tessaline::AnyDestination>& destinations, Completion completion) override {
        std::vector<std::string> ids;
        for (const auto& destination : destinations) {
            // A destination that isn't a record is skipped, so the recorded list can be shorter
            // than the request. A request without records is still recorded, as an empty list.
            if (auto record = destination.as<tessaline::Record>()) ids.push_back(record->id());
        }
        std::lock_guard lock(mutex_);
        requests_.push_back(ids);
        // Counts this request before taking the maximum: if a second request arrives before the
        // first is answered, inFlight_ goes from 1 to 2 and maxInFlight_ becomes 2.
        maxInFlight_ = std::max(maxInFlight_, ++inFlight_);
        const bool fail = static_cast<int>(requests_.size()) == failOn_;
        if (static_cast<int>(requests_.size()) == holdOn_) {
            // The completion is kept but not called, and inFlight_ isn't lowered again. With
            // holdOn 1, a second request therefore already brings maxInFlight() to 2.
            held_.push_back(std::move(completion));
            return;
        }
        platform::dispatch::DispatchQueue::global()->async([this, fail, completion = std::move(completion)] {
            {
                // The count drops and the lock is released before the completion runs. A
                // completion that primes the next batch at once would otherwise block on this
                // non-recursive mutex, and its request would count as overlapping this one.
                std::lock_guard lock(mutex_);
                --inFlight_;
            }
            completion(fail ? platform::foundation::Result<void>::failure(
                                  platform::foundation::makeError(platform::foundation::GenericError("primer failed")))
                            : platform::foundation::Result<void>::success());
        });
    }

    std::vector<std::vector<std::string>> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    int maxInFlight() const {
        std::lock_guard lock(mutex_);
        return maxInFlight_;
    }

private:
    const int failOn_;
    const int holdOn_;
    mutable std::mutex mutex_;
    std::vector<std::vector<std::string>> requests_;
    std::vector<Completion> held_;
    int inFlight_ = 0;
    int maxInFlight_ = 0;
};

class RecordingNameLookup : public RecordNameDastrelExecuting {
public:
    struct Call {
        std::vector<std::string> ids;
        std::size_t primesStarted;  // priming requests made when this lookup was asked
    };

    RecordingNameLookup(std::shared_ptr<const RecordingDestinationPrimer> primer, int failOn = 0)
        : primer_(std::move(primer)), failOn_(failOn) {}

    void getRecordNames(const std::string& entityType, const std::vector<tessaline::Record>& records,
                        NamesCompletion completion) const override {
        // Taken before mutex_ is locked, so the primer's lock and this one are never held
        // together.
        Call call{{}, primer_->requests().size()};
        std::vector<DastrelRecordModel> models;
        for (const auto& record : records) {
            call.ids.push_back(record.id());
            // The name follows from the id: record "a1" is named "Name a1". The models are built
            // for a failing call too, then dropped in favour of nullopt.
            models.push_back(DastrelRecordModel{entityType, {{"Name " + record.id()}, {""}}, record.id(),
                                                "2024-01-31T09:15:00.123Z"});
        }
        bool fail = false;
        {
            std::lock_guard lock(mutex_);
            calls_.push_back(call);
            fail = static_cast<int>(calls_.size()) == failOn_;
        }
        // Captures values and not this object, so the answer can still arrive after the lookup is
        // gone.
        platform::dispatch::DispatchQueue::global()->async([fail, models, completion = std::move(completion)] {
            completion(fail ? std::nullopt : std::optional(models));
        });
    }

    std::vector<Call> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    const std::shared_ptr<const RecordingDestinationPrimer> primer_;
    const int failOn_;
    mutable std::mutex mutex_;
    // Mutable, like the mutex, because getRecordNames is const and yet has to record the call.
    mutable std::vector<Call> calls_;
};

}  // namespace quintarel::testing
