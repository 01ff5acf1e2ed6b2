/*
 * Supplies the schema history of the record store as one map from schema version to an ordered
 * list of SQL statements. SQLiteConnection's constructor walks such a map after its set-up
 * actions, skips versions at or below the file's user_version, and runs each remaining one in a
 * transaction that ends by setting user_version. A new database, which reports 0, therefore runs
 * 240000 and then 244000, while one at 240000 runs the second list alone. Each string holds a
 * single statement, because prepare compiles only the first statement of its text.
 */
#include "Dastrel/Sources/SqliteStore/Migrations.h"

namespace dastrel {

// Order matters inside a version as well as between versions. 240000 creates its tables before the
// indexes on them, and its plain CREATE statements would fail on a second run, so it relies on the
// user_version check. 244000 moves three partial indexes from ObjectInfoRepresentation keys to
// RecordRepresentation keys. The serviceresource index keeps its name, so its DROP must come
// first: otherwise CREATE INDEX IF NOT EXISTS would find the old index and silently leave its old
// WHERE clause in place. A further version needs a higher number that still fits 32 bits, since
// user_version is read back as an int32.
const SQLiteConnection::Migrations& MIGRATIONS() {
    // Never destroyed: a store may still be opened on a worker thread while the process exits.
    static const auto* migrations = new SQLiteConnection::Migrations{
        {240000,
         {
             "-- The primary table for data in the DEFAULT segment\nCREATE TABLE dastrel_data (\n  key TEXT PRIMARY "
             "KEY,\n  data TEXT NOT NULL,\n  metadata JSON\n);",
             "-- The primary table for data in segments other than DEFAULT\n-- and which do not have a dedicated "
             "table\nCREATE TABLE dastrel_internal (\n  namespace TEXT NOT NULL,\n  key TEXT NOT NULL,\n  data TEXT "
             "NOT NULL,\n  metadata JSON,\n  PRIMARY KEY (namespace, key)\n);",
             "-- The table for draft actions created by the draft-aware mobile environment\nCREATE TABLE "
             "dastrel_env_drafts (\n  key TEXT PRIMARY KEY,\n  data TEXT NOT NULL\n);",
             "-- The table for draft local to server id mappings\nCREATE TABLE dastrel_env_draft_id_map (\n  key TEXT "
             "PRIMARY KEY,\n  data TEXT NOT NULL\n);",
             "CREATE INDEX idx_dastrel_data_uiapi_record_id\nON dastrel_data (json_extract(data, '$.id'))\nWHERE\n  "
             "key LIKE 'UiApi::RecordRepresentation:%'\n  AND json_extract(data, '$.id') IS NOT NULL;",
             "CREATE INDEX idx_dastrel_data_uiapi_record_apiname\nON dastrel_data (json_extract(data, "
             "'$.apiName'))\nWHERE\n  key LIKE 'UiApi::RecordRepresentation:%'\n  AND json_extract(data, '$.apiName') "
             "IS NOT NULL;",
             "CREATE INDEX idx_dastrel_data_uiapi_objectinfo_apiname\nON dastrel_data (json_extract(data, "
             "'$.apiName'))\nWHERE\n  key LIKE 'UiApi::ObjectInfoRepresentation:%'\n  AND json_extract(data, "
             "'$.apiName') IS NOT NULL;",
             "CREATE INDEX idx_dastrel_data_uiapi_objectinfo_keyprefix\nON dastrel_data (json_extract(data, "
             "'$.keyPrefix'))\nWHERE\n  key LIKE 'UiApi::ObjectInfoRepresentation:%'\n  AND json_extract(data, "
             "'$.keyPrefix') IS NOT NULL;",
             "CREATE INDEX idx_dastrel_data_uiapi_serviceresource_relatedrecordid\nON dastrel_data (json_extract(data, "
             "'$.fields.RelatedRecordId.value'))\nWHERE\n  key LIKE 'UiApi::ObjectInfoRepresentation:%'\n  AND "
             "json_extract(data, '$.apiName') = 'ServiceResource';",
             "CREATE INDEX idx_dastrel_data_uiapi_assigned_resource_service_appointment_id\nON "
             "dastrel_data(json_extract(data, '$.fields.ServiceAppointmentId.value'))\nWHERE\n  key LIKE "
             "'UiApi::ObjectInfoRepresentation:%'\n  AND json_extract(data, '$.apiName') = 'AssignedResource';",
             "CREATE INDEX idx_dastrel_data_uiapi_assigned_resource_service_resource_id\nON "
             "dastrel_data(json_extract(data, '$.fields.ServiceResourceId.value'))\nWHERE\n  key LIKE "
             "'UiApi::ObjectInfoRepresentation:%'\n  AND json_extract(data, '$.apiName') = 'AssignedResource';",
         }},
        {244000,
         {
             "DROP INDEX IF EXISTS idx_dastrel_data_uiapi_serviceresource_relatedrecordid;",
             "DROP INDEX IF EXISTS idx_dastrel_data_uiapi_assigned_resource_service_appointment_id;",
             "DROP INDEX IF EXISTS idx_dastrel_data_uiapi_assigned_resource_service_resource_id;",
             "CREATE INDEX IF NOT EXISTS idx_dastrel_data_uiapi_serviceresource_relatedrecordid\nON dastrel_data "
             "(json_extract(data, '$.fields.RelatedRecordId.value'))\nWHERE\n  key LIKE "
             "'UiApi::RecordRepresentation:%'\n  AND json_extract(data, '$.apiName') = 'ServiceResource';",
             "CREATE INDEX IF NOT EXISTS idx_dastrel_data_uiapi_assignedresource_serviceappointmentid\nON "
             "dastrel_data(json_extract(data, '$.fields.ServiceAppointmentId.value'))\nWHERE\n  key LIKE "
             "'UiApi::RecordRepresentation:%'\n  AND json_extract(data, '$.apiName') = 'AssignedResource';",
             "CREATE INDEX IF NOT EXISTS idx_dastrel_data_uiapi_assignedresource_serviceresourceid\nON "
             "dastrel_data(json_extract(data, '$.fields.ServiceResourceId.value'))\nWHERE\n  key LIKE "
             "'UiApi::RecordRepresentation:%'\n  AND json_extract(data, '$.apiName') = 'AssignedResource';",
         }},
    };
    // The reference stays valid until the process ends, and the map is const once built. Options
    // holds its migrations by value, so a connection walks its own copy.
    return *migrations;
}

}  // namespace dastrel
