/*
 * Builds the script values that the priming service and session hand to the worker: the config for
 * the session factory and the unit of work for "enqueue". Native data is copied into new script
 * objects on each call. The two public functions check that they run on the context's queue, and
 * the helpers rely on that check.
 */
#include "Dastrel/Sources/Priming/WorkerPrimingExports.h"

#include "Dastrel/Sources/Priming/WorkerPrimingEventHandler.h"
#include "Platform/Script/ContextQueueAssertion.h"

namespace dastrel {

using platform::script::ScriptContext;
using platform::script::ScriptValue;

namespace {

ScriptValue textList(ScriptContext& context, const std::vector<std::string>& texts) {
    std::vector<ScriptValue> elements;
    elements.reserve(texts.size());
    for (const auto& text : texts) elements.push_back(ScriptValue::makeString(context, text));
    return ScriptValue::makeArray(context, elements);
}

ScriptValue makeRecordFieldPrimingWorkRecords(ScriptContext& context, const RecordIdsAndFields& records) {
    auto object = ScriptValue::makeObject(context);
    object.setProperty("ids", textList(context, records.ids), true);
    object.setProperty("fields", textList(context, records.fields), true);
    return object;
}

}  // namespace

ScriptValue makeWorkerPrimingSessionConfig(ScriptContext& context, const PrimingSessionConfig& config) {
    SCRIPT_ASSERT_ON_CONTEXT_QUEUE(context);
    auto object = ScriptValue::makeObject(context);
    // Without a handler the property is still set, with undefined as its value. With one, the
    // temporary native wrapper lives on through the script functions that scriptObject creates.
    auto handler = config.eventHandler ? WorkerPrimingEventHandler::make(config.eventHandler)->scriptObject(context)
                                       : ScriptValue::makeUndefined(context);
    object.setProperty("primingEventHandler", handler, true);
    return object;
}

// A request mapping "Account" to ids "1", "2" and field "Name" gives records {Account: {ids: ["1",
// "2"], fields: ["Name"]}}. An empty request gives an empty records object, still wrapped as work.
ScriptValue makeRecordFieldPrimingWork(ScriptContext& context, const PrimingRequest& request) {
    SCRIPT_ASSERT_ON_CONTEXT_QUEUE(context);
    auto records = ScriptValue::makeObject(context);
    for (const auto& [objectApiName, idsAndFields] : request) {
        records.setProperty(objectApiName, makeRecordFieldPrimingWorkRecords(context, idsAndFields), true);
    }
    auto work = ScriptValue::makeObject(context);
    work.setProperty("type", ScriptValue::makeString(context, "record-fields"), true);
    work.setProperty("records", records, true);
    return work;
}

}  // namespace dastrel
