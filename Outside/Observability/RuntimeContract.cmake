# The web runtime's side of the framework: sessions, instrumentations, activities, personal-data
# sanitising, the in-memory session and the runtime's schema messages. Included at the end of
# CMakeLists.txt, after the layer and its tests exist.
set(OBSERVABILITY_RUNTIME_SCHEMAS
  Schemas/Qv_Corvessa_AppPriming.proto
  Schemas/Qv_Corvessa_Http.proto
  Schemas/Qv_Corvessa_ModuleBundleDownload.proto
  Schemas/Qv_Corvessa_ModuleDownload.proto
  Schemas/Qv_Corvessa_ModuleInvalidation.proto
  Schemas/Qv_Corvessa_ModuleLoad.proto
  Schemas/Qv_Corvessa_ResourceDownload.proto)

target_sources(OutsideObservability PRIVATE
  GdprSanitizing.cpp
  InMemoryInstrumentedSession.cpp
  ${OBSERVABILITY_RUNTIME_SCHEMAS})
protobuf_generate(
  TARGET OutsideObservability
  LANGUAGE cpp
  PROTOS ${OBSERVABILITY_RUNTIME_SCHEMAS}
  PROTOC_OUT_DIR ${OBSERVABILITY_GENERATED_DIR})

target_sources(OutsideObservabilityTests PRIVATE Tests/RuntimeContractTests.cpp)
