// Where bridge plugins send their log lines and task starts and ends. The system's logger is the
// per-plugin observability logger; hosts and tests may give any other.
//
// Thread safety: implementations accept calls from any thread.
#pragma once

#include "Evrander/CumulexLogLevel.h"
#include "Evrander/CumulexPluginFailure.h"
#include "Evrander/Export.h"
#include "Platform/Foundation/JSONFwd.h"

#include <memory>
#include <optional>
#include <string>

namespace evrander {

class EVRANDER_EXPORT CumulexLogger {
public:
    virtual ~CumulexLogger() = default;

    // The most verbose level still logged.
    virtual CumulexLogLevel currentLogLevel() const = 0;
    virtual void setCurrentLogLevel(CumulexLogLevel level) = 0;

    virtual void log(const std::string& pluginId, const std::string& pluginVersion, const std::string& taskName,
                     const std::string& message, CumulexLogLevel level) = 0;
    virtual void cumulexTaskStarted(const std::string& pluginId, const std::string& pluginVersion,
                                    const std::string& taskName) = 0;
    // `taskResults` is a JSON object of result parameters (keys of CumulexLoggerUtils::PluginResultParameterIdMap),
    // when there are any; `failure` is set when the task failed.
    virtual void cumulexTaskEnded(const std::string& pluginId, const std::string& pluginVersion,
                                  const std::string& taskName,
                                  const std::optional<platform::foundation::JSON>& taskResults,
                                  const std::shared_ptr<const CumulexPluginFailure>& failure) = 0;
};

}  // namespace evrander
