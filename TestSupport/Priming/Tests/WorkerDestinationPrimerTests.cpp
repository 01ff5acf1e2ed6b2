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

// Keeps the enqueued requests, or refuses them as a session whose worker is gone; the test reports to the
// session's handler by hand.
class RecordingSession : public dastrel::PrimingSession {
public:
    // The list belongs to the service, so requests from successive sessions collect in one place
    // and outlive the session that took them.
    RecordingSession(std::vector<dastrel::PrimingRequest>& requests, bool gone) : requests_(requests), gone_(gone) {}
    // Completes before it returns. A session that is gone records nothing, so a refused request
    // never shows up in the list.
    void enqueue(const dastrel::PrimingRequest& request, Completion completion) override {
        if (gone_) return completion(Result<void>::failure(platform::foundation::makeError(kGone)));
        requests_.push_back(request);
        completion(Result<void>::success());
    }
    void cancel(Completion completion) override { completion(Result<void>::success()); }

    static inline const PrimingError kGone{Code::serviceUnavailable, "The priming worker is gone"};

private:
    std::vector<dastrel::PrimingRequest>& requests_;
    const bool gone_;
};

// Answers at once, on the caller's stack. A refusal leaves the handler null and the session count
// unchanged.
class RecordingService : public dastrel::PrimingService {
public:
    explicit RecordingService(bool refuses) : refuses_(refuses) {}
    void createPrimingSession(const dastrel::PrimingSessionConfig& config, SessionCompletion completion) override {
        using Made = Result<std::shared_ptr<dastrel::PrimingSession>>;
        if (refuses_) return completion(Made::failure(platform::foundation::makeError(kRefusal)));
        // Kept so that the test can play the session's part; a later session's handler replaces
        // it.
        handler = config.eventHandler;
        ++sessionsMade;
        // The count already includes this session: with sessionsGone at 1, the first compares 1 <=
        // 1 and is gone, the second 2 <= 1 and works.
        completion(Made::success(std::make_shared<RecordingSession>(requests, sessionsMade <= sessionsGone)));
    }

    static inline const PrimingError kRefusal{Code::unknown, "Unable to create priming session"};
    std::shared_ptr<dastrel::PrimingEventHandler> handler;
    std::vector<dastrel::PrimingRequest> requests;
    int sessionsMade = 0;
    int sessionsGone = 0;  // how many of the first sessions refuse every enqueue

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
    // The types alternate to show that ids are grouped by type. "x" has no type, so it is neither
    // enqueued nor waited for.
    const std::vector<tessaline::AnyDestination> records{record("a1", "Account"), record("c1", "Contact"),
                                                         record("a2", "Account"), record("x", std::nullopt)};
    // The ids in the third argument say which records failed. The last error names none, and so
    // concerns the whole request.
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
    // In the second case "c1" fails first, "a1" is primed, and the failure of "a2" settles the
    // last open record, so the completion comes then and carries "HTTP 500", not "HTTP 404". The
    // fourth report finds nothing waiting and adds "". That makes five entries: one for prime()
    // and four for the events.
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
        // Empties the text on each look, so an entry holds only what was heard since the previous
        // one. As the callback appends, a request completed twice within one step would show up as
        // doubled text.
        auto take = [&heard] { return std::exchange(heard, ""); };
        auto service = std::make_shared<RecordingService>(test.refuses);
        WorkerDestinationPrimer primer([service] { return service; });
        primer.prime(test.destinations, [&heard](Result<void> result) {
            heard += result.isSuccess() ? "success" : result.error()->description();
        });
        // Taken before any event, to catch completions made inside prime() itself, as with no
        // records or a refused session.
        std::vector<std::string> completions{take()};
        for (const auto& event : test.events) {
            if (event.error) service->handler->onError(*event.error);
            else service->handler->onPrimed(event.ids);
            completions.push_back(take());
        }
        EXPECT_EQ(completions, test.completions);
        // One request for both types, with the ids of a type in the order the destinations were
        // given.
        const std::vector<dastrel::PrimingRequest> expected{
            {{"Account", {{"a1", "a2"}, {}}}, {"Contact", {{"c1"}, {}}}}};
        // Comparing the whole list also catches a second enqueue, or one made where none belongs.
        EXPECT_EQ(service->requests, test.enqueued ? expected : std::vector<dastrel::PrimingRequest>{});
    }
}

// Requests in flight together, each with its own completion text.
class SharedSessionTest : public ::testing::Test {
protected:
    void prime(const std::string& name, std::vector<tessaline::AnyDestination> destinations) {
        primer.prime(destinations, [this, name](Result<void> result) {
            // One list for all requests, so the tests check the order of completions as well as
            // their results.
            heard.push_back(name + ": " + (result.isSuccess() ? "success" : result.error()->description()));
        });
    }

    std::shared_ptr<RecordingService> service = std::make_shared<RecordingService>(false);
    // The lambda reads the fixture's member at each call, so a test that assigns a new service
    // changes what the primer gets next.
    WorkerDestinationPrimer primer{[this] { return service; }};
    std::vector<std::string> heard;
};

TEST_F(SharedSessionTest, RequestsShareOneSessionAndHearOnlyTheirOwnIds) {
    prime("first", {record("a1", "Account"), record("a2", "Account")});
    prime("second", {record("c1", "Contact")});
    // Only the second request asked for "c1", so it alone fails; the "a1" report then leaves the
    // first still waiting for "a2".
    service->handler->onError(PrimingError(Code::serviceUnavailable, "HTTP 500", {"c1"}));
    service->handler->onPrimed({"a1"});
    EXPECT_EQ(heard, (std::vector<std::string>{"second: HTTP 500"}));
    prime("third", {record("a3", "Account")});
    // One report settles two requests, the first by its last open id and the third by its only
    // one; they complete in the order they were primed.
    service->handler->onPrimed({"a2", "a3"});
    EXPECT_EQ(heard, (std::vector<std::string>{"second: HTTP 500", "first: success", "third: success"}));
    EXPECT_EQ(service->sessionsMade, 1);
    // Three requests over one session: each prime() enqueues its own rather than merging with
    // those in flight.
    EXPECT_EQ(service->requests.size(), 3u);
}

TEST_F(SharedSessionTest, AnErrorNamingNoRecordEndsEveryWaitingRequest) {
    prime("first", {record("a1", "Account")});
    prime("second", {record("c1", "Contact")});
    service->handler->onError(PrimingError(Code::preconditionError, "Unsupported priming work"));
    EXPECT_EQ(heard, (std::vector<std::string>{"first: Unsupported priming work", "second: Unsupported priming work"}));
}

TEST_F(SharedSessionTest, ASessionThatCannotEnqueueFailsTheRequestAndIsReplaced) {
    // Makes only the first session refuse, so the second prime() succeeds only if the primer drops
    // that session and asks for another.
    service->sessionsGone = 1;
    prime("first", {record("a1", "Account")});
    prime("second", {record("a2", "Account")});
    // By now the handler is the one given with the second session; the first request has already
    // failed inside prime().
    service->handler->onPrimed({"a2"});
    EXPECT_EQ(heard, (std::vector<std::string>{"first: The priming worker is gone", "second: success"}));
    EXPECT_EQ(service->sessionsMade, 2);
}

TEST_F(SharedSessionTest, ANewServiceGetsANewSession) {
    prime("first", {record("a1", "Account")});
    service->handler->onPrimed({"a1"});
    service = std::make_shared<RecordingService>(false);
    prime("second", {record("a2", "Account")});
    service->handler->onPrimed({"a2"});
    EXPECT_EQ(heard, (std::vector<std::string>{"first: success", "second: success"}));
    // This counts on the replacement service alone: the primer did not go on using the session it
    // held from the old one.
    EXPECT_EQ(service->sessionsMade, 1);
}

TEST(WorkerDestinationPrimerTest, WithoutAPrimingServiceTheRequestFails) {
    // The null becomes an empty service pointer, as when the worker offers no service yet. The
    // request must fail with a message rather than stay unanswered.
    WorkerDestinationPrimer primer([] { return nullptr; });
    std::string outcome;
    primer.prime({record("a1", "Account")}, [&](Result<void> result) {
        outcome = result.isSuccess() ? "success" : result.error()->description();
    });
    EXPECT_EQ(outcome, "The worker has no priming service");
}

}  // namespace
}  // namespace testsupport
