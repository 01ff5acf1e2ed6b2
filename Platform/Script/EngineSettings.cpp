/*
 * Sets and reads the engine's just-in-time option; a failed read counts as on, so an unknown state
 * is not reported as off.
 */
#include "Platform/Script/EngineSettings.h"

#include <jsc/jsc.h>

#include <stdexcept>

namespace platform::script {

void applyScriptEngineSettings() {
    if (!jsc_options_set_boolean(JSC_OPTIONS_USE_JIT, FALSE)) {
        throw std::runtime_error("The script engine refused to turn its just-in-time compiler off");
    }
}

bool scriptEngineCompilesJustInTime() {
    gboolean value = TRUE;
    if (!jsc_options_get_boolean(JSC_OPTIONS_USE_JIT, &value)) return true;
    return value != FALSE;
}

}  // namespace platform::script
