// One load handed to the module loading task center: the configured loader, the specifiers, the
// caller's instrumentation context and the completion that receives the load's errors.
//
// Thread safety: a value; `work` may be called once from any thread.
#pragma once

#include "Corvessa/Export.h"
#include "Corvessa/Module/RecursiveModuleLoader.h"
#include "Platform/Foundation/UUID.h"

#include <functional>
#include <memory>
#include <set>
#include <string>

namespace corvessa {

struct CORVESSA_EXPORT ModuleLoadingTask {
    platform::foundation::UUID taskID;
    std::shared_ptr<RecursiveModuleLoader> recursiveLoader;
    std::set<std::string> specifiers;
    ModuleDownloader::Context context;
    std::function<void(RecursiveModuleLoader::Errors)> completion;

    // Runs the load and calls `done` once with its errors, on the thread where the load ends.
    void work(std::function<void(RecursiveModuleLoader::Errors)> done) const {
        recursiveLoader->loadModules(specifiers, context, std::move(done));
    }
};

}  // namespace corvessa
