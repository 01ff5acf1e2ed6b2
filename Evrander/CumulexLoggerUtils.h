// The catalogue of bridge plugin ids and task-result keys, and the version lookup of a plugin's bundle.
//
// Thread safety: constants and a stateless function; safe from any thread.
#pragma once

#include "Evrander/Export.h"
#include "Platform/Foundation/Bundle.h"

#include <string>

namespace evrander {

class EVRANDER_EXPORT CumulexLoggerUtils {
public:
    // The "CFBundleShortVersionString" of `bundle` when it is a string; else "undefined".
    static std::string getPluginVersion(const platform::foundation::Bundle& bundle);

    struct PluginIdMap {
        static constexpr const char* appReviewServiceId = "AppReviewService";
        static constexpr const char* barcodeScannerId = "BarcodeScanner";
        static constexpr const char* biometricsServiceId = "BiometricsService";
        static constexpr const char* calendarServiceId = "CalendarService";
        static constexpr const char* contactsServiceId = "ContactsService";
        static constexpr const char* documentScannerId = "DocumentScanner";
        static constexpr const char* geofencingServiceId = "GeofencingService";
        static constexpr const char* locationServiceId = "LocationService";
        static constexpr const char* nfcServiceId = "NFCService";
    };

    struct PluginResultParameterIdMap {
        static constexpr const char* barcodeType = "barcode_type";
        static constexpr const char* itemCount = "item_count";
    };
};

}  // namespace evrander
