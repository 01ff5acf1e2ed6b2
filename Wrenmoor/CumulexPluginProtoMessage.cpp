/*
 * Turns a plugin id and a set of plain fields into a filled protobuf message. The function at the
 * end compares the id with the known ones in turn and hands the fields to one of three fillers,
 * which differ only in whether they also set an item count or a barcode type. Nothing is kept
 * between calls, and the caller owns the returned message through the protobuf base class.
 */
#include "Wrenmoor/CumulexPluginProtoMessage.h"

#include "Evrander/CumulexLoggerUtils.h"
#include "Outside/Observability/Schemas/Qv_Cumulex_AppReviewService.pb.h"
#include "Outside/Observability/Schemas/Qv_Cumulex_BarcodeScanner.pb.h"
#include "Outside/Observability/Schemas/Qv_Cumulex_BiometricsService.pb.h"
#include "Outside/Observability/Schemas/Qv_Cumulex_CalendarService.pb.h"
#include "Outside/Observability/Schemas/Qv_Cumulex_ContactsService.pb.h"
#include "Outside/Observability/Schemas/Qv_Cumulex_DocumentScanner.pb.h"
#include "Outside/Observability/Schemas/Qv_Cumulex_GeofencingService.pb.h"
#include "Outside/Observability/Schemas/Qv_Cumulex_LocationService.pb.h"
#include "Outside/Observability/Schemas/Qv_Cumulex_NfcService.pb.h"

namespace wrenmoor {

namespace {

using Ids = evrander::CumulexLoggerUtils::PluginIdMap;
namespace schema = outside::observability;

// M must have these three setters, or the instantiation fails to compile. The item count and
// barcode type are ignored here, even when the caller filled them in.
template <class M>
std::unique_ptr<google::protobuf::Message> plain(const CumulexPluginMessageFields& fields) {
    auto message = std::make_unique<M>();
    message->set_plugin_version(fields.pluginVersion);
    message->set_task_name(fields.taskName);
    message->set_message(fields.message);
    return message;
}

// The count is copied as it stands, so a field left at its default of 0 reads the same as a
// reported count of zero.
template <class M>
std::unique_ptr<google::protobuf::Message> counted(const CumulexPluginMessageFields& fields) {
    auto message = std::make_unique<M>();
    message->set_plugin_version(fields.pluginVersion);
    message->set_task_name(fields.taskName);
    message->set_item_count(fields.itemCount);
    message->set_message(fields.message);
    return message;
}

// An empty barcode type is passed on as an empty text, not refused.
std::unique_ptr<google::protobuf::Message> barcode(const CumulexPluginMessageFields& fields) {
    auto message = std::make_unique<schema::Qv_Cumulex_BarcodeScanner>();
    message->set_plugin_version(fields.pluginVersion);
    message->set_task_name(fields.taskName);
    message->set_barcode_type(fields.barcodeType);
    message->set_message(fields.message);
    return message;
}

}  // namespace

std::unique_ptr<google::protobuf::Message> makeCumulexPluginProtoMessage(const std::string& pluginId,
                                                                         const CumulexPluginMessageFields& fields) {
    // A new plugin needs its schema header included above and a line here naming the filler that
    // matches its schema's setters; an id without a line falls through to null.
    if (pluginId == Ids::appReviewServiceId) return plain<schema::Qv_Cumulex_AppReviewService>(fields);
    if (pluginId == Ids::barcodeScannerId) return barcode(fields);
    if (pluginId == Ids::biometricsServiceId) return plain<schema::Qv_Cumulex_BiometricsService>(fields);
    if (pluginId == Ids::calendarServiceId) return counted<schema::Qv_Cumulex_CalendarService>(fields);
    if (pluginId == Ids::contactsServiceId) return counted<schema::Qv_Cumulex_ContactsService>(fields);
    if (pluginId == Ids::documentScannerId) return counted<schema::Qv_Cumulex_DocumentScanner>(fields);
    if (pluginId == Ids::geofencingServiceId) return counted<schema::Qv_Cumulex_GeofencingService>(fields);
    if (pluginId == Ids::locationServiceId) return plain<schema::Qv_Cumulex_LocationService>(fields);
    if (pluginId == Ids::nfcServiceId) return counted<schema::Qv_Cumulex_NfcService>(fields);
    return nullptr;
}

}  // namespace wrenmoor
