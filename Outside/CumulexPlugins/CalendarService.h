// The calendar bridge plugin ("calendarService"): this platform has no calendar store.
//
// Thread safety: made on any thread; see UnsupportedNativePlugin for calls.
#pragma once

#include "Outside/CumulexPlugins/UnsupportedNativePlugin.h"


namespace outside::cumulexplugins {

class OUTSIDE_CUMULEX_PLUGINS_EXPORT CalendarService : public UnsupportedNativePlugin {
public:
    CalendarService(std::shared_ptr<evrander::CumulexLogger> loggerDelegate);

};

}  // namespace outside::cumulexplugins
