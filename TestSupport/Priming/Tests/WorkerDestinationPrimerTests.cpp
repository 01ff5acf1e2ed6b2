// The test destination primer over a priming service double: the one unit of work it enqueues, and when
// and how it completes for each way the session reports.
#include "TestSupport/Priming/WorkerDestinationPrimer.h"

#include "Dastrel/Sources/Priming/PrimingError.h"
#include "Dastrel/Sources/Priming/PrimingEventHandler.h"
#include "Tessaline/Record.h"

#include <gtest/gtest.h>

namespace testsupport {
namespace {

using dastrel::PrimingError;
using platform::foundation::Result;
using Code = PrimingError::ErrorCode;

// Keeps the enqueued requests; the test reports to the session's handler by hand.
class RecordingSession : public dastrel::PrimingSession {
public:
    explicit RecordingSession(std::vector<dastrel::PrimingRequest>& requests) : requests_(requests) {}
    void enqueue(const dastrel::PrimingRequest& request, Completion completion) override {
        requests_.push_back(request);
        completion(Result<void>::success());
    }
    void cancel(Completion completion) override { completion(Result<void>::success()); }

private:
    std::vector<dastrel::PrimingRequest>& requests_;
};

class RecordingService : public dastrel::PrimingService {
public:
    explicit RecordingService(bool refuses) : refuses_(refuses) {}
    void createPrimingSession(const dastrel::PrimingSessionConfig& config, SessionCompletion completion) override {
        using Made = Result<std::shared_ptr<dastrel::PrimingSession>>;
        if (refuses_) return completion(Made::failure(platform::foundation::makeError(kRefusal)));
        handler = config.eventHandler;
        completion(Made::success(std::make_shared<RecordingSession>(requests)));
    }

    static inline const PrimingError kRefusal{Code::unknown, "Unable to create priming session"};
    std::shared_ptr<dastrel::PrimingEventHandler> handler;
    std::vector<dastrel::PrimingRequest> requests;

private:
    const bool refuses_;
};

// One report of the session: primed ids, or an error.
struct Event {
    std::vector<std::string> ids;
    std::optional<PrimingError> error;
};

tessaline::AnyDestination record(const std::string& id, std::optional<std::string> type) {
    return tessaline::AnyDestination(tessaline::Record(id, std::move(type), std::nullopt, {}));
}

TEST(WorkerDestinationPrimerTest, CompletesOnceEveryRecordIsReportedWithTheFirstFailure) {
    const std::vector<tessaline::AnyDestination> records{record("a1", "Account"), record("c1", "Contact"),
                                                         record("a2", "Account"), record("x", std::nullopt)};
    const PrimingError unavailable(Code::serviceUnavailable, "HTTP 500", {"c1"});
    const PrimingError later(Code::serviceUnavailable, "HTTP 404", {"a2"});
    const PrimingError refused(Code::preconditionError, "Unsupported priming work");
    struct Case {
        std::string name;
        std::vector<tessaline::AnyDestination> destinations;
        std::vector<Event> events;
        bool refuses;
        // The completions after prime() returned, then after each event ("" for none).
        std::vector<std::string> completions;
        bool enqueued;
    };
    const std::vector<Case> cases{
        {"all primed over two reports", records, {{{"a1"}, {}}, {{"c1", "a2"}, {}}}, false, {"", "", "success"}, true},
        {"the first failure, once the rest are in", records,
         {{{}, unavailable}, {{"a1"}, {}}, {{}, later}, {{"a1", "a2"}, {}}}, false, {"", "", "", "HTTP 500", ""}, true},
        {"an error naming no record ends the request", records, {{{}, refused}, {{"a1", "c1", "a2"}, {}}}, false,
         {"", "Unsupported priming work", ""}, true},
        {"no records", {record("x", std::nullopt)}, {}, false, {"success"}, false},
        {"a refused session", records, {}, true, {"Unable to create priming session"}, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        std::string heard;
        auto take = [&heard] { return std::exchange(heard, ""); };
        auto service = std::make_shared<RecordingService>(test.refuses);
        WorkerDestinationPrimer primer([service] { return service; });
        primer.prime(test.destinations, [&heard](Result<void> result) {
            heard += result.isSuccess() ? "success" : result.error()->description();
        });
        std::vector<std::string> completions{take()};
        for (const auto& event : test.events) {
            if (event.error) service->handler->onError(*event.error);
            else service->handler->onPrimed(event.ids);
            completions.push_back(take());
        }
        EXPECT_EQ(completions, test.completions);
        const std::vector<dastrel::PrimingRequest> expected{
            {{"Account", {{"a1", "a2"}, {}}}, {"Contact", {{"c1"}, {}}}}};
        EXPECT_EQ(service->requests, test.enqueued ? expected : std::vector<dastrel::PrimingRequest>{});
    }
}

TEST(WorkerDestinationPrimerTest, WithoutAPrimingServiceTheRequestFails) {
    WorkerDestinationPrimer primer([] { return nullptr; });
    std::string outcome;
    primer.prime({record("a1", "Account")}, [&](Result<void> result) {
        outcome = result.isSuccess() ? "success" : result.error()->description();
    });
    EXPECT_EQ(outcome, "The worker has no priming service");
}

}  // namespace
}  // namespace testsupport
