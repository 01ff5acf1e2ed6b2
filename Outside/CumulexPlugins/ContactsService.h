// The contacts bridge plugin ("contactsService"): this platform has no contacts store.
//
// Thread safety: made on any thread; see UnsupportedNativePlugin for calls.
#pragma once

#include "Outside/CumulexPlugins/UnsupportedNativePlugin.h"


namespace outside::cumulexplugins {

class OUTSIDE_CUMULEX_PLUGINS_EXPORT ContactsService : public UnsupportedNativePlugin {
public:
    ContactsService(std::function<void(std::shared_ptr<platform::ui::ViewController>)> presenter,
                    std::shared_ptr<evrander::CumulexLogger> loggerDelegate);

    // Shows the contact picker (one argument: the host decides the animation).
    const std::function<void(std::shared_ptr<platform::ui::ViewController>)> presenter;
};

}  // namespace outside::cumulexplugins
