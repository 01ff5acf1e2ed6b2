// The network traffic inspector for developers: while recording, it keeps a record of every request the
// SDK's REST client sends (and so of the network provider's, which sends through it), except those its
// ignore rule drops; it shows what it keeps on a list screen of its own.
//
// Nothing is recorded until start(). A record holds method, URL, status, times and sizes only
// (QVTrafficRecord); the query of the URL is kept, so callers put no secret into a URL. At most
// kMaxRecords are kept, the oldest go first.
//
// Thread safety: any thread. presentRecordedRequests() runs on the main thread.
#pragma once

#include "Outside/QuorvaneSDK/Export.h"
#include "Outside/QuorvaneSDK/QVTrafficRecord.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace outside::quorvanesdk {

class OUTSIDE_QUORVANE_SDK_EXPORT QVTrafficInspector {
public:
    // True for a request not to record. An empty function turns the rule off.
    using IgnoreRule = std::function<bool(const QVTrafficRecord&)>;

    static constexpr std::size_t kMaxRecords = 500;

    // The inspector of the process.
    static QVTrafficInspector& shared();

    QVTrafficInspector() = default;
    QVTrafficInspector(const QVTrafficInspector&) = delete;
    QVTrafficInspector& operator=(const QVTrafficInspector&) = delete;

    void start();
    void stop();
    bool isRecording() const;
    // Replaces the ignore rule; it stays in place across stop() and start().
    void setIgnoreRule(IgnoreRule rule);
    // Forgets every record, and every request already under way: their records are dropped when they end
    // (a change of user clears the inspector, so the next user sees nothing of the previous one's).
    void clear();
    // The records kept, oldest first.
    std::vector<QVTrafficRecord> records() const;

    // The clearing a request starts in: read when it is sent, handed back with its record.
    std::uint64_t epoch() const;
    // Keeps `record` of a request sent in `epoch` when recording, the inspector was not cleared since, and
    // the ignore rule does not drop it. Called by the REST client.
    void record(const QVTrafficRecord& record, std::uint64_t epoch);

    // Presents the list of records (QVTrafficListView) over the key window's topmost screen; nothing when
    // there is no key window. REQUIRES: main thread.
    void presentRecordedRequests();

private:
    mutable std::mutex mutex_;
    bool recording_ = false;
    IgnoreRule ignoreRule_;
    std::deque<QVTrafficRecord> records_;
    std::uint64_t epoch_ = 0;  // how often clear() ran
};

}  // namespace outside::quorvanesdk
