// A plugin of the bridge: a set of native methods that script reaches under the plugin's namespace
// (`__cumulex.plugins.<namespace>.<method>`).
//
// Thread safety: bind() is called once per bridge the plugin is attached to, on the thread that
// creates the bridge. The bound methods run where the bridge runs them (a script context's queue);
// a plugin that needs its own queue moves the work there.
#pragma once

#include "Outside/Cumulex/Binder.h"
#include "Outside/Cumulex/Export.h"

#include <string>

namespace outside::cumulex {

class OUTSIDE_CUMULEX_EXPORT Plugin {
public:
    virtual ~Plugin() = default;

    // The namespace script reaches the plugin's methods under, e.g. "DastrelSqliteStore". Each plugin
    // names its own; a plugin without a name of its own uses its type's name ("JSLoggerPlugin").
    virtual std::string pluginNamespace() const = 0;

    // Binds the plugin's methods.
    virtual void bind(Binder& binder) = 0;
};

}  // namespace outside::cumulex
