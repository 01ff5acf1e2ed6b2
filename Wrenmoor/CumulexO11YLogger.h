// The logger the system gives bridge plugins: turns their reports into observability telemetry. Each
// log line within the current level becomes the plugin's schema message (text "<LEVEL>-<message>");
// each task between cumulexTaskStarted and cumulexTaskEnded becomes an activity, ended with the
// plugin's schema message (carrying its result parameters) or with the plugin's failure.
//
// Plugins without a schema message (ids outside CumulexLoggerUtils::PluginIdMap) get no log lines, and
// their activities are dropped unended. A second start of the same plugin, version and task abandons
// the first activity (releases it unended). An activity whose logger is gone before its end is reported
// is never ended.
//
// Thread safety: every operation may be called from any thread; the running activities are guarded by
// a mutex, and the reporting runs on the report queue (the global background queue by default).
#pragma once

#include "Evrander/CumulexLogger.h"
#include "Outside/Observability/Activity.h"
#include "Outside/Observability/Instrumentation.h"
#include "Outside/Observability/InstrumentedSession.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Wrenmoor/Export.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace wrenmoor {

class WRENMOOR_EXPORT CumulexO11YLogger : public evrander::CumulexLogger,
                                          public std::enable_shared_from_this<CumulexO11YLogger> {
public:
    // The owner type under which the logger's instrumentation is asked of the session.
    static constexpr const char* kOwnerType = "CumulexO11YLogger";

    CumulexO11YLogger(std::shared_ptr<outside::observability::InstrumentedSession> instrumentedSession,
                      evrander::CumulexLogLevel level,
                      std::shared_ptr<platform::dispatch::DispatchQueue> reportQueue = nullptr);
    CumulexO11YLogger(const CumulexO11YLogger&) = delete;
    CumulexO11YLogger& operator=(const CumulexO11YLogger&) = delete;

    evrander::CumulexLogLevel currentLogLevel() const override;
    void setCurrentLogLevel(evrander::CumulexLogLevel level) override;

    std::shared_ptr<outside::observability::InstrumentedSession> instrumentedSession() const;
    // Also replaces the instrumentation used by later log lines and task starts.
    void setInstrumentedSession(std::shared_ptr<outside::observability::InstrumentedSession> session);

    void log(const std::string& pluginId, const std::string& pluginVersion, const std::string& taskName,
             const std::string& message, evrander::CumulexLogLevel level) override;
    void cumulexTaskStarted(const std::string& pluginId, const std::string& pluginVersion,
                            const std::string& taskName) override;
    void cumulexTaskEnded(const std::string& pluginId, const std::string& pluginVersion, const std::string& taskName,
                          const std::optional<platform::foundation::JSON>& taskResults,
                          const std::shared_ptr<const evrander::CumulexPluginFailure>& failure) override;

    // The value as an unsigned 32-bit number: a number or a text of decimal digits; nothing for
    // anything else (negative, fractional, too large, not numeric, absent).
    static std::optional<std::uint32_t> getInt(const std::optional<platform::foundation::JSON>& value);

private:
    static std::string generateO11YActivityId(const std::string& pluginId, const std::string& pluginVersion,
                                              const std::string& taskName);
    std::shared_ptr<outside::observability::Instrumentation> instrumentation() const;

    std::shared_ptr<platform::dispatch::DispatchQueue> reportQueue_;
    mutable std::mutex mutex_;
    evrander::CumulexLogLevel currentLogLevel_;
    std::shared_ptr<outside::observability::InstrumentedSession> instrumentedSession_;
    std::shared_ptr<outside::observability::Instrumentation> instrumentation_;
    std::map<std::string, std::shared_ptr<outside::observability::Activity>> logActivities_;
};

}  // namespace wrenmoor
