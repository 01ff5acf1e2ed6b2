// Quality-of-service classes of queues, from most to least urgent.
//
// `standard` is the platform's default class. The class names a global queue and is recorded on the
// queues made with it; this stand-in does not schedule by it.
#pragma once

namespace platform::dispatch {

enum class QualityOfService { userInteractive, userInitiated, standard, utility, background };

}  // namespace platform::dispatch
