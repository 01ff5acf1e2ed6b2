/*
 * Gives each of the six device features its bridge identity: a namespace, an id, a version and the
 * names of the methods a page may call. The constructors pass these to the UnsupportedNativePlugin
 * base, whose bind later offers one answering function for each name, so adding or dropping a name
 * in a list here changes what the page can call. Presenters, view controllers and the location
 * core are only stored in the plugin's const fields.
 */
#include "Outside/CumulexPlugins/BarcodeScannerPlugin.h"
#include "Outside/CumulexPlugins/BiometricsService.h"
#include "Outside/CumulexPlugins/CalendarService.h"
#include "Outside/CumulexPlugins/ContactsService.h"
#include "Outside/CumulexPlugins/LocationService.h"
#include "Outside/CumulexPlugins/NFCService.h"

namespace outside::cumulexplugins {

// In `presenter(std::move(presenter))` the name inside the parentheses is the parameter, which
// hides the field of the same name, so the argument is moved into the field.
BarcodeScannerPlugin::BarcodeScannerPlugin(Presenter presenter, std::shared_ptr<evrander::CumulexLogger> loggerDelegate,
                                           std::shared_ptr<platform::ui::ViewController> customScannerViewController)
    : UnsupportedNativePlugin("barcodeScanner", "BarcodeScanner", "1.0.0", {"beginCapture", "resumeCapture", "endCapture"},
                              std::move(loggerDelegate)),
      presenter(std::move(presenter)),
      customScannerViewController(std::move(customScannerViewController)) {}

BiometricsService::BiometricsService(std::shared_ptr<evrander::CumulexLogger> loggerDelegate)
    : UnsupportedNativePlugin("biometricsService", "BiometricsService", "1.0.0",
                              {"isBiometricsReady", "checkUserIsDeviceOwner"}, std::move(loggerDelegate)) {}

CalendarService::CalendarService(std::shared_ptr<evrander::CumulexLogger> loggerDelegate)
    : UnsupportedNativePlugin("calendarService", "CalendarService", "1.0.0",
                              {"getEvents", "addEvent", "updateEvent", "removeEvent"}, std::move(loggerDelegate)) {}

// An empty presenter or a null logger is accepted at this point, because the presenter is stored
// without being called.
ContactsService::ContactsService(std::function<void(std::shared_ptr<platform::ui::ViewController>)> presenter,
                                 std::shared_ptr<evrander::CumulexLogger> loggerDelegate)
    : UnsupportedNativePlugin("contactsService", "ContactsService", "1.0.0", {"getContacts"}, std::move(loggerDelegate)),
      presenter(std::move(presenter)) {}

// The core stays shared with whoever passed it in. The bound methods do not hold it, so binding
// the plugin does not prolong the core's life.
LocationService::LocationService(std::shared_ptr<evrander::CumulexLogger> loggerDelegate,
                                 std::shared_ptr<LocationServiceCore> locationServiceCore)
    : UnsupportedNativePlugin("locationService", "LocationService", "1.0.0",
                              {"getCurrentPosition", "startWatchingPosition", "stopWatchingPosition"},
                              std::move(loggerDelegate)),
      locationServiceCore(std::move(locationServiceCore)) {}

NFCService::NFCService(std::shared_ptr<evrander::CumulexLogger> loggerDelegate)
    : UnsupportedNativePlugin("nfcService", "NFCService", "1.0.0", {"read", "write", "erase"}, std::move(loggerDelegate)) {}

}  // namespace outside::cumulexplugins
