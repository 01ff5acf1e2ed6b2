// Test doubles of the host capabilities the feature flag code calls: an in-memory cache that can refuse
// writes, a recording logger, a recording instrumentation and a scripted network.
//
// Thread safety: every double guards its state with a mutex.
#pragma once

#include "Tessaline/Cache.h"
#include "Tessaline/Instrumentation.h"
#include "Tessaline/Logger.h"
#include "Tessaline/Network.h"

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace venhallow::testing {

// Keeps entries in a map and refuses writes for chosen keys. A test fills refusedKeys beforehand
// to exercise the failure path and reads entries and saves afterwards.
class MemoryCache : public tessaline::Cache {
public:
    bool save(const platform::foundation::Data& data, const std::string& key) override {
        std::lock_guard lock(mutex_);
        // Counted before the refusal check, so saves is the number of attempts, not of stored
        // entries.
        ++saves;
        // A refused write leaves an earlier entry of the same key as it was.
        if (refusedKeys.count(key)) return false;
        entries[key] = data;
        return true;
    }
    std::optional<platform::foundation::Data> load(const std::string& key) override {
        std::lock_guard lock(mutex_);
        auto it = entries.find(key);
        if (it == entries.end()) return std::nullopt;
        return it->second;
    }
    bool remove(const std::string& key) override {
        std::lock_guard lock(mutex_);
        // True only when an entry was there to erase.
        return entries.erase(key) > 0;
    }
    void clear() override {
        std::lock_guard lock(mutex_);
        // Leaves saves and refusedKeys alone, so the count runs on and refused keys stay refused.
        entries.clear();
    }

    std::map<std::string, platform::foundation::Data> entries;
    std::set<std::string> refusedKeys;
    int saves = 0;

private:
    std::mutex mutex_;
};

// Keeps each message with its level in call order, so a test can check both together.
class RecordingLogger : public tessaline::Logger {
public:
    void log(const std::string& message, tessaline::LogLevel level) override {
        std::lock_guard lock(mutex_);
        lines.emplace_back(message, level);
    }
    std::vector<std::pair<std::string, tessaline::LogLevel>> lines;

private:
    std::mutex mutex_;
};

// Files each kind of call in a list of its own. The manager's toggle events arrive through the
// one-argument logEvent() and so land in events; those logged with a transaction argument do not
// appear there.
class RecordingInstrumentation : public tessaline::Instrumentation {
public:
    std::string startTransaction(const tessaline::InstrumentationEvent& event) override {
        std::lock_guard lock(mutex_);
        started.push_back(event);
        // The event is stored first, so numbering starts at 1: the first call returns
        // "transaction-1", the second "transaction-2".
        return "transaction-" + std::to_string(started.size());
    }
    void stopTransaction(const std::string& transactionID) override {
        std::lock_guard lock(mutex_);
        // The ID is not checked against those handed out, so an unknown or repeated one is
        // recorded as well.
        stopped.push_back(transactionID);
    }
    void stopTransaction(const std::string& transactionID,
                         const std::optional<tessaline::InstrumentationEvent>& event) override {
        std::lock_guard lock(mutex_);
        stoppedWithEvent.emplace_back(transactionID, event);
    }
    void logEvent(const tessaline::InstrumentationEvent& event) override {
        std::lock_guard lock(mutex_);
        events.push_back(event);
    }
    void logEvent(const tessaline::InstrumentationEvent& event,
                  const std::optional<std::string>& transactionID) override {
        std::lock_guard lock(mutex_);
        eventsInTransaction.emplace_back(event, transactionID);
    }

    std::vector<tessaline::InstrumentationEvent> started;
    std::vector<std::string> stopped;
    std::vector<std::pair<std::string, std::optional<tessaline::InstrumentationEvent>>> stoppedWithEvent;
    std::vector<tessaline::InstrumentationEvent> events;
    std::vector<std::pair<tessaline::InstrumentationEvent, std::optional<std::string>>> eventsInTransaction;

private:
    std::mutex mutex_;
};

// Answers each request at once with the next scripted answer, recording the request.
class ScriptedNetwork : public tessaline::Network {
public:
    // One scripted reply; both fields reach the completion as they are, so a test sets data for a
    // success or error for a failure.
    struct Answer {
        std::optional<platform::foundation::Data> data;
        platform::foundation::ErrorPtr error;
    };

    // Picks the answer when the request arrives, even if it is delivered later, so the first
    // request gets the first answer whatever order the held ones are run in.
    void sendRequest(const tessaline::NetRequest& request, SendRequestCompletion completion) override {
        Answer answer;
        {
            // Covers the bookkeeping but not the completion below, which may send another request;
            // that would lock this non-recursive mutex a second time.
            std::lock_guard lock(mutex_);
            requests.push_back(request);
            if (!answers.empty()) {
                answer = answers.front();
                answers.pop_front();
            } else {
                // Once the script has run out, a request fails with "no answer" instead of leaving
                // its caller waiting.
                answer.error = platform::foundation::makeError(platform::foundation::GenericError("no answer"));
            }
            if (holdAnswers) {
                // Captures copies, since answer and completion end with this call. It runs without
                // the lock, and a completion that sends another request may append to held, so
                // move the list out before running it.
                held.push_back([answer, completion] { completion(answer.data, answer.error, std::nullopt); });
                return;
            }
        }
        completion(answer.data, answer.error, std::nullopt);
    }
    // Always fails with "unused"; it neither records the request nor consumes a scripted answer.
    void performNetworkRequest(const tessaline::NetworkRequest&, PerformRequestCompletion completion) override {
        completion(std::nullopt, platform::foundation::makeError(platform::foundation::GenericError("unused")));
    }

    // Consumed from the front, one per sendRequest() call.
    std::deque<Answer> answers;
    std::vector<tessaline::NetRequest> requests;
    // When set, answers wait in `held` until the test runs them.
    bool holdAnswers = false;
    // Entries stay here after being run; the test removes them itself.
    std::vector<std::function<void()>> held;

private:
    std::mutex mutex_;
};

}  // namespace venhallow::testing
