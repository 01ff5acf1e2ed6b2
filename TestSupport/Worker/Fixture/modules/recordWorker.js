// The record-data library of the worker: builds the environment object and reports it once through
// "onEnvironmentReady". `globalThis.__fixtureMode` (a test-only resource) bends it for one test.
// Records are read from the "DastrelSqliteStore" plugin; "getRecord" answers only the "only-if-cached"
// policy so far.
define("c/recordWorker", [], function () {
  var mode = globalThis.__fixtureMode || "normal";
  if (mode === "throwOnLoad") throw new Error("fixture mode throwOnLoad");
  var plugins = globalThis.__cumulex.plugins;

  function readRecord(recordId, onRecord, onError) {
    plugins.DastrelSqliteStore.query("SELECT data FROM dastrel_data WHERE key = ?",
      ["UiApi::RecordRepresentation:" + recordId],
      function (resultSet) { onRecord(resultSet.rows.length ? JSON.parse(resultSet.rows[0][0]) : null); },
      onError);
  }

  var adapters = {
    getRecord: function (config, cachePolicy, callback) {
      if (cachePolicy !== "only-if-cached") {
        callback({ error: "getRecord answers only the only-if-cached policy" });
        return;
      }
      readRecord(config.recordId,
        function (record) { callback(record ? { data: record } : { error: "Record not cached" }); },
        function (error) { callback({ error: String(error) }); });
    },
  };

  var ttl = { uiApiRecord: 0, metadata: 0 };
  var dastrelWorkerApi = {
    invokeAdapter: function (adapterId, config, callback, requestContext) {
      var adapter = adapters[adapterId];
      if (!adapter) {
        callback({ error: "Unknown adapter: " + adapterId });
        return;
      }
      var policy = requestContext && requestContext.cachePolicy && requestContext.cachePolicy.type;
      adapter(JSON.parse(config), policy, callback);
    },
    subscribeToAdapter: function (adapterId, config, callback) {
      callback({ error: "Unknown adapter: " + adapterId });
      return function () {};
    },
    invokeAdapterWithMetadata: function (adapterId, config, metadata, callback) {
      callback({ data: { metadata: metadata } });
    },
    invokeAdapterWithDraftToReplace: function (adapterId, config, draftId, callback) {
      callback({ data: { draftId: draftId } });
    },
    setUiApiRecordTTL: function (value) { ttl.uiApiRecord = value; return Promise.resolve(); },
    setMetadataTTL: function (value) { ttl.metadata = value; return Promise.resolve(); },
  };

  var listeners = [];
  var draftManager = {
    getQueue: function () { return Promise.resolve({ queueState: "stopped", items: [] }); },
    registerDraftQueueChangedListener: function (listener) {
      listeners.push(listener);
      return function () { listeners = listeners.filter(function (kept) { return kept !== listener; }); };
    },
  };

  var draftQueue = {
    processNextAction: function () { return Promise.resolve("NO_ACTION_TO_PROCESS"); },
  };

  var cumulexDraftQueue = {
    callProxyMethod: function (name, serializedArgs, resolve, reject) {
      try {
        Promise.resolve(draftManager[name].apply(draftManager, JSON.parse(serializedArgs))).then(
          function (result) { resolve(JSON.stringify(result)); },
          function (error) { reject({ error: String(error && error.message || error) }); });
      } catch (error) {
        reject({ error: String(error.message || error) });
      }
    },
  };

  var env = {
    dastrelWorkerApi: mode === "noDastrelApi" ? undefined : dastrelWorkerApi,
    draftManager: draftManager,
    draftQueue: mode === "noDraftQueue" ? undefined : draftQueue,
    cumulexDraftQueue: cumulexDraftQueue,
  };
  if (mode !== "noPrefetch") {
    var cancelled = {};
    env.prefetch = function (requestId, pageRefs, config, onStatus) {
      onStatus({ state: "running" });
      pageRefs.forEach(function (pageRef) {
        if (!cancelled[requestId]) {
          onStatus({ state: "rejected", address: pageRef, reasons: ["Unsupported page type"] });
        }
      });
      if (!cancelled[requestId]) onStatus({ state: "done" });
    };
    env.cancelPrefetch = function (requestId) { cancelled[requestId] = true; };
  }

  try {
    onEnvironmentReady(mode === "readyWithNull" ? null : env);
  } catch (refused) {
    globalThis.readyError = refused.message;
  }
  return env;
});
