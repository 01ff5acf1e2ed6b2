// A network for tests that answers each sent request from a script, recording the request. An answer
// scripted for the request's path (percent-encoded, without the query) wins; otherwise the next answer
// of the queue is used up; with neither, the request fails with a transport error. Answers run inline on
// the sending thread, unless the test holds them until it runs them itself. `performNetworkRequest`
// always fails.
//
// Thread safety: may be used from any thread; the script and the records are guarded by the network's
// own mutex, and completions run outside it.
#pragma once

#include "Tessaline/Network.h"

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class ScriptedNetwork : public tessaline::Network {
public:
    struct Answer {
        std::optional<platform::foundation::Data> data;
        platform::foundation::ErrorPtr error;
    };

    void sendRequest(const tessaline::NetRequest& request, SendRequestCompletion completion) override;
    void performNetworkRequest(const tessaline::NetworkRequest& request, PerformRequestCompletion completion) override;

    // Answers every later request for `path` with `data` and `error`.
    void answer(const std::string& path, std::optional<platform::foundation::Data> data,
                platform::foundation::ErrorPtr error = nullptr);
    // Replaces the queue of answers that requests for unscripted paths use up in turn.
    void setAnswers(std::deque<Answer> answers);
    // When set, answers wait in `held()` until the test runs them.
    void setHoldAnswers(bool hold);

    // Every request sent so far, oldest first.
    std::vector<tessaline::NetRequest> requests() const;
    // The percent-encoded paths of `requests()`.
    std::vector<std::string> paths() const;
    // The answers held so far, each delivering its answer to its request's completion when run.
    std::vector<std::function<void()>> held() const;

private:
    // The answer for `request`, using up a queued one when its path has none. REQUIRES: mutex_ held.
    Answer nextAnswer(const tessaline::NetRequest& request);

    mutable std::mutex mutex_;
    std::map<std::string, Answer> answersByPath_;
    std::deque<Answer> answers_;
    std::vector<tessaline::NetRequest> requests_;
    bool holdAnswers_ = false;
    std::vector<std::function<void()>> held_;
};

}  // namespace testsupport
