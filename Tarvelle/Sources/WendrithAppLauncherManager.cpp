#include "Tarvelle/Sources/WendrithAppLauncherManager.h"

#include "Platform/Foundation/JSON.h"
#include "Tarvelle/Sources/AppLogger.h"
#include "Tessaline/Destination.h"
#include "Tessaline/PageReference.h"
#include "Tessaline/PageReferenceRepresentable.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace tarvelle {

namespace {

std::string typeName(const tessaline::Destination& destination) {
    const char* mangled = typeid(destination).name();
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                          &std::free);
    return status == 0 && demangled ? demangled.get() : mangled;
}

// The destination's kind, with its page reference when it has one.
std::string describe(const tessaline::Destination& destination) {
    auto text = typeName(destination);
    if (const auto* page = dynamic_cast<const tessaline::PageReferenceRepresentable*>(&destination)) {
        const auto& reference = page->pageReference();
        platform::foundation::JSON json{{"type", reference.type()}, {"attributes", reference.attributes()}};
        if (reference.state()) json["state"] = *reference.state();
        text += "(" + json.dump() + ")";
    }
    return text;
}

}  // namespace

void WendrithAppLauncherManager::go(const tessaline::Destination& to) {
    AppLogger::log("App is being asked to route to " + describe(to) + " but this is not implemented.",
                   LogType::info, kLogType);
}

}  // namespace tarvelle
