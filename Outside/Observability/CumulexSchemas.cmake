# The schema messages of bridge plugins (one per known plugin), reported by the per-plugin logger.
# Included at the end of CMakeLists.txt, after the layer exists.
set(OBSERVABILITY_CUMULEX_SCHEMAS
  Schemas/Qv_Cumulex_AppReviewService.proto
  Schemas/Qv_Cumulex_BarcodeScanner.proto
  Schemas/Qv_Cumulex_BiometricsService.proto
  Schemas/Qv_Cumulex_CalendarService.proto
  Schemas/Qv_Cumulex_ContactsService.proto
  Schemas/Qv_Cumulex_DocumentScanner.proto
  Schemas/Qv_Cumulex_GeofencingService.proto
  Schemas/Qv_Cumulex_LocationService.proto
  Schemas/Qv_Cumulex_NfcService.proto)

target_sources(OutsideObservability PRIVATE ${OBSERVABILITY_CUMULEX_SCHEMAS})
protobuf_generate(
  TARGET OutsideObservability
  LANGUAGE cpp
  PROTOS ${OBSERVABILITY_CUMULEX_SCHEMAS}
  PROTOC_OUT_DIR ${OBSERVABILITY_GENERATED_DIR})
