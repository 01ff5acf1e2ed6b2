// The data service handed out before the worker is ready: it records every call and calls nothing.
//
// takeState() moves the recorded calls out; DataService replays them (TTLs, invokes, uploads,
// subscriptions). A later time-to-live call replaces an earlier one, whose completion then runs after
// the later one's. After forwardTo(successor), calls recorded since the hand-over and every later call
// go straight to the successor (or fail with DataServiceError::unknown once the successor is gone), so
// nothing reaching a stale reference is lost.
//
// Thread safety: every operation may be called from any thread; one mutex serialises the recording and
// no callback runs under it. Held by std::shared_ptr.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/Core/AdapterAnswerProviding.h"
#include "Dastrel/Sources/Core/DataServiceProtocol.h"
#include "Dastrel/Sources/Core/DataServiceStateProviding.h"

#include <memory>
#include <mutex>
#include <optional>

namespace dastrel {

class DASTREL_EXPORT BatchingDataService final : public DataServiceProtocol,
                                                 public DataServiceStateProviding,
                                                 public AdapterAnswerProviding {
public:
    static std::shared_ptr<BatchingDataService> create();
    BatchingDataService() = default;
    BatchingDataService(const BatchingDataService&) = delete;
    BatchingDataService& operator=(const BatchingDataService&) = delete;

    using DataServiceProtocol::executeAdapter;
    using DataServiceProtocol::invokeAdapter;
    using DataServiceProtocol::subscribeToAdapter;

    // Unlike DataService, results after a true from `callback` still reach it; the library's
    // subscription ends once the unsubscribe takes effect.
    std::function<void()> executeAdapter(const std::string& adapterId, const std::string& config,
                                         const std::optional<AdapterRequestContext>& requestContext,
                                         ExecuteCallback callback) override;
    void invokeAdapter(const std::string& adapterId, const std::string& config,
                       const std::optional<AdapterRequestContext>& requestContext, AdapterCallback callback) override;
    // Recorded, and replayed, as an invoke whose result is the answer; after the hand-over, forwarded unmapped
    // to a successor that hands answers over so.
    void invokeAdapterForAnswer(const std::string& adapterId, const std::string& config,
                                const std::optional<AdapterRequestContext>& requestContext,
                                AdapterAnswerCallback callback) override;
    void invokeAdapterWithMetadata(const std::string& adapterId, const std::string& config, const Metadata& metadata,
                                   AdapterCallback callback) override;
    void invokeAdapterWithDraftToReplace(const std::string& adapterId, const std::string& config,
                                         const std::string& draftIdToReplace, AdapterCallback callback) override;
    // The returned closure, called before the hand-over, drops the recorded subscription; called after,
    // it ends the subscription the successor made from it.
    std::function<void()> subscribeToAdapter(const std::string& adapterId, const std::string& config,
                                             const std::optional<AdapterRequestContext>& requestContext,
                                             AdapterCallback callback) override;
    void setUiApiRecordTTL(int ttl, std::function<void()> completion) override;
    void setMetadataTTL(int ttl, std::function<void()> completion) override;
    void createContentDocumentAndVersion(const CreateContentDocumentAndVersionConfig& config,
                                         const std::optional<Metadata>& metadata, AdapterCallback callback) override;
    void createContentVersion(const CreateContentVersionConfig& config, const std::optional<Metadata>& metadata,
                              AdapterCallback callback) override;

    DataServiceState takeState() override;

    // From now on, hands every call to `successor`, starting with those recorded since takeState().
    void forwardTo(std::weak_ptr<DataServiceProtocol> successor);

    // The last values given, kept across takeState().
    std::optional<int> recordTTL() const;
    std::optional<int> metadataTTL() const;

private:
    // While recording, runs `record` under the lock, so a hand-over cannot fall between the check and
    // the record; after it, `forward` with the successor, or `gone` once it no longer exists, unlocked.
    template <class Record, class Forward, class Gone>
    void route(Record record, Forward forward, Gone gone);
    // Records a subscription and returns the closure that drops it. REQUIRES: lock_ held.
    std::function<void()> recordSubscription(const std::string& adapterId, const std::string& config,
                                             const std::optional<AdapterRequestContext>& requestContext,
                                             AdapterCallback callback);
    static void replayOnto(DataServiceProtocol& successor, DataServiceState state);

    mutable std::mutex lock_;
    DataServiceState state_;
    std::optional<int> recordTTL_;
    std::optional<int> metadataTTL_;
    bool forwarding_ = false;
    std::weak_ptr<DataServiceProtocol> successor_;
};

}  // namespace dastrel
