/*
 * Reports plugin log messages and task runs to the instrumentation of an observability session. A
 * message becomes one event if its level passes. A task opens an activity when it starts, which
 * waits in `logActivities_` under a key made of plugin, version and task name until the end call
 * takes it out and closes it. Events and closings run on `reportQueue_`, while `mutex_` guards the
 * session, level and open activities.
 */
#include "Wrenmoor/CumulexO11YLogger.h"

#include "Evrander/CumulexLoggerUtils.h"
#include "Platform/Foundation/JSON.h"
#include "Wrenmoor/CumulexPluginProtoMessage.h"

#include <google/protobuf/message.h>

#include <charconv>
#include <limits>

namespace wrenmoor {

namespace {

using evrander::CumulexLoggerUtils;
using platform::foundation::JSON;

}  // namespace

CumulexO11YLogger::CumulexO11YLogger(std::shared_ptr<outside::observability::InstrumentedSession> instrumentedSession,
                                     evrander::CumulexLogLevel level,
                                     std::shared_ptr<platform::dispatch::DispatchQueue> reportQueue)
    : reportQueue_(reportQueue
                       ? std::move(reportQueue)
                       : platform::dispatch::DispatchQueue::global(platform::dispatch::QualityOfService::background)),
      currentLogLevel_(level) {
    // Goes through the setter so that the instrumentation is derived from the session in one
    // place.
    setInstrumentedSession(std::move(instrumentedSession));
}

evrander::CumulexLogLevel CumulexO11YLogger::currentLogLevel() const {
    std::lock_guard guard(mutex_);
    return currentLogLevel_;
}

void CumulexO11YLogger::setCurrentLogLevel(evrander::CumulexLogLevel level) {
    std::lock_guard guard(mutex_);
    currentLogLevel_ = level;
}

std::shared_ptr<outside::observability::InstrumentedSession> CumulexO11YLogger::instrumentedSession() const {
    std::lock_guard guard(mutex_);
    return instrumentedSession_;
}

void CumulexO11YLogger::setInstrumentedSession(std::shared_ptr<outside::observability::InstrumentedSession> session) {
    // Fetched before the lock is taken, so the session's code does not run while `mutex_` is held.
    // A null session clears both fields, after which `log` and cumulexTaskStarted return early.
    auto instrumentation = session ? session->instrumentation(kOwnerType) : nullptr;
    std::lock_guard guard(mutex_);
    instrumentedSession_ = std::move(session);
    instrumentation_ = std::move(instrumentation);
}

std::shared_ptr<outside::observability::Instrumentation> CumulexO11YLogger::instrumentation() const {
    std::lock_guard guard(mutex_);
    return instrumentation_;
}

void CumulexO11YLogger::log(const std::string& pluginId, const std::string& pluginVersion, const std::string& taskName,
                            const std::string& message, evrander::CumulexLogLevel level) {
    // The local name hides the method, hence `this->`. The copy also keeps the instrumentation
    // alive for the queued work if the session is replaced meanwhile.
    auto instrumentation = this->instrumentation();
    if (!instrumentation) return;
    // Higher raw values are dropped: with the current level at 2, a message of level 3 is left out
    // and one of level 2 passes.
    if (evrander::rawValue(level) > evrander::rawValue(currentLogLevel())) return;
    std::shared_ptr<google::protobuf::Message> schemaMessage = makeCumulexPluginProtoMessage(
        pluginId, {pluginVersion, taskName, evrander::description(level) + "-" + message, "", 0});
    if (!schemaMessage) return;
    // Captures no `this`, so the event is still recorded if the logger is destroyed first.
    reportQueue_->async([instrumentation, schemaMessage] { instrumentation->recordEvent(*schemaMessage, {}); });
}

void CumulexO11YLogger::cumulexTaskStarted(const std::string& pluginId, const std::string& pluginVersion,
                                           const std::string& taskName) {
    auto instrumentation = this->instrumentation();
    if (!instrumentation) return;
    const auto key = generateO11YActivityId(pluginId, pluginVersion, taskName);
    // Declared before the guard and so destroyed after it: a replaced activity is let go once the
    // mutex is free.
    std::shared_ptr<outside::observability::Activity> abandoned;
    std::lock_guard guard(mutex_);
    auto found = logActivities_.find(key);
    if (found != logActivities_.end()) {
        abandoned = std::move(found->second);  // released unended
        logActivities_.erase(found);
    }
    logActivities_[key] = instrumentation->startActivity(taskName, {});
}

void CumulexO11YLogger::cumulexTaskEnded(const std::string& pluginId, const std::string& pluginVersion,
                                         const std::string& taskName, const std::optional<JSON>& taskResults,
                                         const std::shared_ptr<const evrander::CumulexPluginFailure>& failure) {
    std::shared_ptr<outside::observability::Activity> activity;
    {
        // Taking the activity out under the lock lets only one end call close it; a second one, or
        // one without a start, returns here.
        std::lock_guard guard(mutex_);
        auto found = logActivities_.find(generateO11YActivityId(pluginId, pluginVersion, taskName));
        if (found == logActivities_.end()) return;
        activity = std::move(found->second);
        logActivities_.erase(found);
    }
    CumulexPluginMessageFields fields{pluginVersion, taskName, "", "", 0};
    if (taskResults && taskResults->is_object() && !taskResults->empty()) {
        auto barcodeType = taskResults->find(CumulexLoggerUtils::PluginResultParameterIdMap::barcodeType);
        if (barcodeType != taskResults->end() && barcodeType->is_string())
            fields.barcodeType = barcodeType->get<std::string>();
        auto count = taskResults->find(CumulexLoggerUtils::PluginResultParameterIdMap::itemCount);
        // A count that getInt cannot read becomes 0, the same as a missing one.
        if (count != taskResults->end()) fields.itemCount = getInt(*count).value_or(0);
    }
    std::shared_ptr<google::protobuf::Message> message = makeCumulexPluginProtoMessage(pluginId, fields);
    if (!message) return;
    // Needs a logger owned by a shared_ptr. If the logger is gone when the work runs, nothing is
    // recorded, unlike in `log`.
    std::weak_ptr<CumulexO11YLogger> weakSelf = weak_from_this();
    reportQueue_->async([weakSelf, activity, message, failure] {
        if (!weakSelf.lock()) return;
        if (!failure) return activity->stop(*message);
        // Stopping comes last, after the message and the error have been added to the open
        // activity.
        activity->attach(*message);
        activity->recordError(*failure);
        activity->stop();
    });
}

// Reads strings as they are and other values through their JSON text, so 12, "12" and "+12" all
// give 12. 3.0, "12a", "-1", "++1", an empty string and 4294967296, one above the largest value,
// give nothing.
std::optional<std::uint32_t> CumulexO11YLogger::getInt(const std::optional<JSON>& value) {
    if (!value) return std::nullopt;
    std::string text = value->is_string() ? value->get<std::string>() : value->dump();
    std::string_view digits = text;
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '-' || digits.front() == '+') return std::nullopt;
    std::uint32_t number = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number, 10);
    // from_chars stops at the first character that is not a digit, so the end has to be checked as
    // well as the error.
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return number;
}

// Plugin "p", version "1" and task "scan" give "p_1_scan". Two runs of the same task share a key,
// which is why a new start replaces an activity that is still open.
std::string CumulexO11YLogger::generateO11YActivityId(const std::string& pluginId, const std::string& pluginVersion,
                                                      const std::string& taskName) {
    return pluginId + "_" + pluginVersion + "_" + taskName;
}

}  // namespace wrenmoor
