// The record-data library of the worker: builds the environment object and reports it once through
// "onEnvironmentReady". Records live in the "DastrelSqliteStore" plugin under
// "UiApi::RecordRepresentation:<id>" and come from the platform's record REST routes through the
// "DastrelNetworkAdapter" plugin; object descriptions live in the store under
// "UiApi::ObjectInfoRepresentation:<apiName>" and record layouts under "UiApi::RecordLayoutRepresentation:
// <apiName>" (from the platform's layout route, kept when a record page is prefetched); "graphql" list
// queries are answered from the stored records; offline edits are draft actions kept in
// "dastrel_env_drafts" (read back when the worker starts, so a queue outlives the process) and uploaded by
// PATCH with the draft's id as "Idempotency-Key". The page reaches the data service's adapters through the
// draft-queue proxy ("invokeAdapter"). `globalThis.__fixtureMode` (a test-only resource) bends it for one
// test, as the table `testModes` says.
define("c/recordWorker", [], function () {
  var testModes = {
    normal: {},
    throwOnLoad: { throwOnLoad: true },
    readyWithNull: { readyWithNull: true },
    noDastrelApi: { omit: "dastrelWorkerApi" },
    noDraftQueue: { omit: "draftQueue" },
    noPrefetch: { omit: "prefetch" },
    prefetchNeverAnswers: { prefetchSilent: true },
    prefetchReportsTwice: { prefetchReportsTwice: true },
    promiseRejectsUndefined: { rejectsUndefined: true },
  };
  var bend = testModes[globalThis.__fixtureMode || "normal"] || {};
  if (bend.throwOnLoad) throw new Error("fixture mode throwOnLoad");
  var plugins = globalThis.__cumulex.plugins;

  function describe(error) {
    if (typeof error === "string") return error;
    if (error instanceof Error) return error.message;
    return JSON.stringify(error);
  }

  // MARK: - Store

  var recordTable = "dastrel_data";
  var draftTable = "dastrel_env_drafts";
  function recordKey(recordId) { return "UiApi::RecordRepresentation:" + recordId; }
  function objectInfoKey(apiName) { return "UiApi::ObjectInfoRepresentation:" + apiName; }
  function layoutKey(apiName) { return "UiApi::RecordLayoutRepresentation:" + apiName; }

  var store = {
    // The stored row of `key` parsed, or null.
    readKey: function (key, onValue, onError) {
      plugins.DastrelSqliteStore.query("SELECT data FROM dastrel_data WHERE key = ?", [key],
        function (resultSet) { onValue(resultSet.rows.length ? JSON.parse(resultSet.rows[0][0]) : null); },
        function (error) { onError(describe(error)); });
    },
    // The stored records of the object type `apiName`, parsed; read through the store's index of
    // records by type, so a list reads its type's records alone.
    readRecordsOfType: function (apiName, onRecords, onError) {
      plugins.DastrelSqliteStore.query("SELECT data FROM dastrel_data WHERE key LIKE '" + recordKey("") +
        "%' AND json_extract(data, '$.apiName') = ?", [apiName],
        function (resultSet) { onRecords(resultSet.rows.map(function (row) { return JSON.parse(row[0]); })); },
        function (error) { onError(describe(error)); });
    },
    // The stored rows of `keys` parsed, by key (absent keys left out), in one query.
    readKeys: function (keys, onRows, onError) {
      var marks = keys.map(function () { return "?"; }).join(",");
      plugins.DastrelSqliteStore.query("SELECT key, data FROM dastrel_data WHERE key IN (" + marks + ")", keys,
        function (resultSet) {
          var rows = {};
          resultSet.rows.forEach(function (row) { rows[row[0]] = JSON.parse(row[1]); });
          onRows(rows);
        },
        function (error) { onError(describe(error)); });
    },
    readRecord: function (recordId, onRecord, onError) {
      plugins.DastrelSqliteStore.query("SELECT data FROM dastrel_data WHERE key = ?", [recordKey(recordId)],
        function (resultSet) { onRecord(resultSet.rows.length ? JSON.parse(resultSet.rows[0][0]) : null); },
        function (error) { onError(describe(error)); });
    },
    // Writes the rows in one batch; `done` gets the error text or nothing.
    write: function (operation, done) { store.writeAll([operation], done); },
    // Writes every operation in one batch (one transaction: all of them or none).
    writeAll: function (operations, done) {
      operations.forEach(function (operation) { operation.context = {}; });
      plugins.DastrelSqliteStore.batchOperations(operations, function (error) {
        done(error === undefined || error === null ? null : describe(error));
      });
    },
    recordRows: function (records) {
      return { type: "upsert", table: recordTable, keyColumn: "key", conflictColumns: ["key"],
               columns: ["key", "data", "metadata"],
               rows: records.map(function (record) { return [recordKey(record.id), JSON.stringify(record), null]; }) };
    },
    draftRows: function (item) {
      return { type: "upsert", table: draftTable, keyColumn: "key", conflictColumns: ["key"],
               columns: ["key", "data"], rows: [[item.id, JSON.stringify(item)]] };
    },
    // Every stored draft action, parsed.
    readDrafts: function (onDrafts, onError) {
      plugins.DastrelSqliteStore.query("SELECT data FROM " + draftTable, [],
        function (resultSet) { onDrafts(resultSet.rows.map(function (row) { return JSON.parse(row[0]); })); },
        function (error) { onError(describe(error)); });
    },
    upsertRecord: function (record, done) { store.upsertRecords([record], done); },
    // Writes the records in one batch.
    upsertRecords: function (records, done) { store.write(store.recordRows(records), done); },
    upsertDraft: function (item, done) { store.write(store.draftRows(item), done); },
    deleteDraft: function (id, done) {
      store.write({ type: "delete", table: draftTable, keyColumn: "key", ids: [id] }, done);
    },
  };

  // MARK: - Network

  function recordPath(recordId) { return "/services/data/v58.0/ui-api/records/" + encodeURIComponent(recordId); }

  function networkFailure(error) {
    return { errorType: "networkAdapterError", message: (error && (error.message || error.type)) || "Network error" };
  }

  // GETs the record and stores it; `done` gets {data: record} or {error}.
  function fetchRecord(recordId, fields, done) {
    var queryParams = {};
    if (fields && fields.length) queryParams.fields = fields.join(",");
    plugins.DastrelNetworkAdapter.sendRequest(
      { method: "GET", path: recordPath(recordId), queryParams: queryParams, headers: {} },
      function (response) {
        if (response.status >= 400) return done({ error: "HTTP " + response.status });
        var record;
        try {
          record = JSON.parse(response.body);
        } catch (error) {
          return done({ error: "Invalid record: " + describe(error) });
        }
        store.upsertRecord(record, function (error) { done(error ? { error: error } : { data: record }); });
      },
      function (error) { done({ error: networkFailure(error) }); });
  }

  function layoutPath(apiName) { return "/services/data/v58.0/ui-api/layout/" + encodeURIComponent(apiName); }

  // GETs the object type's record layout and stores it; `done` gets {data: layout} or {error}.
  function fetchLayout(apiName, done) {
    plugins.DastrelNetworkAdapter.sendRequest(
      { method: "GET", path: layoutPath(apiName), queryParams: {}, headers: {} },
      function (response) {
        if (response.status >= 400) return done({ error: "HTTP " + response.status });
        var layout;
        try {
          layout = JSON.parse(response.body);
        } catch (error) {
          return done({ error: "Invalid layout: " + describe(error) });
        }
        store.write({ type: "upsert", table: recordTable, keyColumn: "key", conflictColumns: ["key"],
                      columns: ["key", "data", "metadata"], rows: [[layoutKey(apiName), JSON.stringify(layout), null]] },
                    function (error) { done(error ? { error: error } : { data: layout }); });
      },
      function (error) { done({ error: networkFailure(error) }); });
  }

  // MARK: - Adapters

  function readCached(recordId, done) {
    store.readRecord(recordId,
      function (record) { done(record ? { data: record } : { error: "Record not cached" }); },
      function (error) { done({ error: error }); });
  }

  // MARK: - List queries

  // The parts of a list query document that this library answers: the object type, the page size, the
  // node's field names, equality filters (joined by "and") and the ordering. Any other filter refuses
  // the query. Null when the text is no list query.
  function readListQuery(text) {
    var head = /^query \{ uiapi \{ query \{ ([A-Za-z_]\w*)\(first: (\d+), /.exec(text);
    var nodeStart = text.indexOf("{ edges { node { ");
    var whereStart = text.indexOf("where: {");
    var argumentsEnd = text.indexOf(') @category(name: "recordQuery")');
    var orderStart = text.lastIndexOf("orderBy: {", argumentsEnd);
    if (!head || nodeStart < 0 || whereStart < 0 || argumentsEnd < 0 || !/ \}\}\}\}\}\}$/.test(text)) return null;
    var where = text.slice(whereStart + 8, orderStart < 0 ? argumentsEnd : orderStart);
    var stringLiteral = '"(?:[^"\\\\]|\\\\.)*"';
    var equality = new RegExp("([A-Za-z_]\\w*): \\{eq: (" + stringLiteral + "|false|true)\\}", "g");
    var filters = [];
    var rest = where.replace(equality, function (whole, field, value) {
      filters.push({ field: field, value: JSON.parse(value) });
      return "";
    });
    if (/[:\[]/.test(rest)) return null;
    var order = [];
    var orderTerm = /([A-Za-z_]\w*): \{order: (ASC|DESC), nulls: LAST\}/g;
    var term;
    var orderText = orderStart < 0 ? "" : text.slice(orderStart, argumentsEnd);
    while ((term = orderTerm.exec(orderText))) order.push({ field: term[1], descending: term[2] === "DESC" });
    var selection = text.slice(nodeStart + 17, text.length - 7)
      .replace(new RegExp("@category\\(name: " + stringLiteral + "\\)", "g"), "")
      .replace(/\{ value, displayValue \}/g, "");
    return { objectType: head[1], first: Number(head[2]), filters: filters, order: order,
             fields: selection.split(/\s+/).filter(function (name) { return name && name !== "Id"; }) };
  }

  function fieldValue(record, field) {
    var entry = record.fields && record.fields[field];
    return entry && entry.value !== undefined ? entry.value : null;
  }

  function matches(record, filter) {
    if (filter.field === "IsDeleted") return fieldValue(record, "IsDeleted") !== !filter.value;
    var value = fieldValue(record, filter.field);
    return value !== null && String(value) === String(filter.value);
  }

  // Orders by the terms in turn; nulls last.
  function compareRecords(order) {
    return function (a, b) {
      for (var i = 0; i < order.length; i++) {
        var x = fieldValue(a, order[i].field), y = fieldValue(b, order[i].field);
        if (x === y) continue;
        if (x === null) return 1;
        if (y === null) return -1;
        var less = String(x) < String(y) ? -1 : 1;
        return order[i].descending ? -less : less;
      }
      return 0;
    };
  }

  function listNode(record, fields) {
    var node = { Id: record.id };
    fields.forEach(function (field) {
      var entry = (record.fields && record.fields[field]) || {};
      node[field] = { value: entry.value === undefined ? null : entry.value,
                      displayValue: entry.displayValue === undefined ? null : entry.displayValue };
    });
    return { node: node };
  }

  function answerListQuery(query, records) {
    var rows = records.filter(function (record) {
      return record.apiName === query.objectType && query.filters.every(function (filter) { return matches(record, filter); });
    });
    rows.sort(compareRecords(query.order));
    var result = {};
    result[query.objectType] = { edges: rows.slice(0, query.first).map(function (record) { return listNode(record, query.fields); }) };
    return { data: { uiapi: { query: result } } };
  }

  // The results of one "getRecords" group: [{result}] or [{error}] per id, in order. Stored records are
  // read in one query unless the policy skips the store; the others go through getRecord.
  function readGroup(recordIds, fields, cachePolicy, done) {
    var results = [];
    var left = recordIds.length;
    if (!left) return done(results);
    function settle(index, answer) {
      results[index] = answer.data ? { result: answer.data } : { error: answer.error };
      if (--left === 0) done(results);
    }
    function fetchEach(stored) {
      recordIds.forEach(function (recordId, index) {
        var record = stored[recordKey(recordId)];
        if (record) return settle(index, { data: record });
        adapters.getRecord({ recordId: recordId, fields: fields }, cachePolicy, function (answer) { settle(index, answer); });
      });
    }
    if (cachePolicy === "no-cache") return fetchEach({});
    store.readKeys(recordIds.map(recordKey), fetchEach, function () { fetchEach({}); });
  }

  var drafts = createDraftQueue();

  var adapters = {
    getRecord: function (config, cachePolicy, done) {
      if (cachePolicy === "only-if-cached") return readCached(config.recordId, done);
      if (cachePolicy === "no-cache") return fetchRecord(config.recordId, config.fields, done);
      store.readRecord(config.recordId,
        function (record) {
          if (record) done({ data: record }); else fetchRecord(config.recordId, config.fields, done);
        },
        function () { fetchRecord(config.recordId, config.fields, done); });
    },
    // Two forms: {"records": [{"recordIds", "optionalFields"}]} (each group read from the store in one
    // query, a missing record fetched) or {"recordIds", "fields"}; results in the order of the ids.
    getRecords: function (config, cachePolicy, done) {
      var groups = config.records || [{ recordIds: config.recordIds, optionalFields: config.fields }];
      var results = [];
      var left = groups.length;
      if (!left) return done({ data: { results: results } });
      groups.forEach(function (group, index) {
        readGroup(group.recordIds || [], group.optionalFields, cachePolicy, function (groupResults) {
          results[index] = groupResults;
          if (--left === 0) done({ data: { results: [].concat.apply([], results) } });
        });
      });
    },
    // {objectApiName}: the stored layout, else (unless "only-if-cached") the network's, then stored.
    getLayout: function (config, cachePolicy, done) {
      if (cachePolicy === "no-cache") return fetchLayout(config.objectApiName, done);
      store.readKey(layoutKey(config.objectApiName),
        function (layout) {
          if (layout) return done({ data: layout });
          if (cachePolicy === "only-if-cached") return done({ error: "Layout not cached" });
          fetchLayout(config.objectApiName, done);
        },
        function (error) { done({ error: error }); });
    },
    getObjectInfo: function (config, cachePolicy, done) {
      store.readKey(objectInfoKey(config.objectApiName),
        function (info) { done(info ? { data: info } : { error: "Object info not cached" }); },
        function (error) { done({ error: error }); });
    },
    graphql: function (config, cachePolicy, done) {
      var query = readListQuery(config.query);
      if (!query) return done({ error: "Unsupported query" });
      store.readRecordsOfType(query.objectType, function (records) { done(answerListQuery(query, records)); },
                        function (error) { done({ error: error }); });
    },
    updateRecord: function (config, cachePolicy, done) {
      drafts.update(config.recordId, config.fields, done);
    },
  };

  function isAdapter(adapterId) { return Object.prototype.hasOwnProperty.call(adapters, adapterId); }

  function runAdapter(adapterId, config, requestContext, done) {
    var adapter = isAdapter(adapterId) ? adapters[adapterId] : null;
    if (!adapter) return done({ error: "Unknown adapter: " + adapterId });
    var policy = requestContext && requestContext.cachePolicy && requestContext.cachePolicy.type;
    try {
      adapter(JSON.parse(config), policy, done);
    } catch (error) {
      done({ error: describe(error) });
    }
  }

  // Re-emits the record of `config` whenever a store change touches its key, until unsubscribed.
  function subscribeToAdapter(adapterId, config, callback, requestContext) {
    var live = true;
    function emit(answer) { if (live) callback(answer); }
    runAdapter(adapterId, config, requestContext, emit);
    var recordId = null;
    try {
      if (isAdapter(adapterId)) recordId = JSON.parse(config).recordId;
    } catch (unreadable) { /* answered by runAdapter */ }
    if (!recordId) return function () { live = false; };
    var listenerId = plugins.DastrelSqliteStore.registerOnChangedListener(function (changes) {
      var touched = changes.some(function (change) {
        return change.table === recordTable && change.keys.indexOf(recordKey(recordId)) >= 0;
      });
      if (touched) readCached(recordId, emit);
    });
    return function () {
      if (!live) return;
      live = false;
      plugins.DastrelSqliteStore.unsubscribeOnChangedListener(listenerId);
    };
  }

  function batchPath(recordIds) {
    return "/services/data/v58.0/ui-api/records/batch/" + recordIds.map(encodeURIComponent).join(",");
  }

  // GETs the records in one batch request; `done` gets {records, found: {id: record}, failed: {id:
  // message}}, keyed by the ids asked for.
  function fetchBatch(recordIds, done) {
    function allFailed(message) {
      var failed = Object.create(null);
      recordIds.forEach(function (recordId) { failed[recordId] = message; });
      done({ records: [], found: Object.create(null), failed: failed });
    }
    plugins.DastrelNetworkAdapter.sendRequest(
      { method: "GET", path: batchPath(recordIds), queryParams: {}, headers: {} },
      function (response) {
        if (response.status >= 400) return allFailed("HTTP " + response.status);
        var results;
        try {
          results = JSON.parse(response.body).results;
        } catch (error) {
          return allFailed("Invalid records: " + describe(error));
        }
        var answer = { records: [], found: Object.create(null), failed: Object.create(null) };
        recordIds.forEach(function (recordId, index) {
          var entry = results && results[index];
          if (entry && entry.statusCode < 400 && entry.result) {
            answer.records.push(entry.result);
            answer.found[recordId] = entry.result;
          } else {
            answer.failed[recordId] = "HTTP " + ((entry && entry.statusCode) || 500);
          }
        });
        done(answer);
      },
      function (error) { allFailed(describe(networkFailure(error))); });
  }

  // {enqueue(work), cancel()}: primes the records of "record-fields" work from the network into the
  // store, each object type's records in one request and one store batch, and reports to
  // `config.primingEventHandler`.
  function createPrimingSession(config) {
    var handler = config && config.primingEventHandler;
    var pending = {};
    function report(name, value) { if (handler && typeof handler[name] === "function") handler[name](value); }
    function claim(recordIds) {
      return recordIds.filter(function (recordId) {
        var mine = pending[recordId];
        delete pending[recordId];
        return mine;
      });
    }
    function finish(primed, failed) {
      var failedIds = claim(Object.keys(failed));
      if (primed.length) report("onPrimed", primed);
      if (failedIds.length) report("onError", { code: "service-unavailable", message: failed[failedIds[0]], ids: failedIds });
    }
    function primeGroup(group) {
      if (!group.ids.length) return;
      group.ids.forEach(function (recordId) { pending[recordId] = true; });
      fetchBatch(group.ids, function (answer) {
        if (!answer.records.length) return finish([], answer.failed);
        store.upsertRecords(answer.records, function (error) {
          var ids = answer.records.map(function (record) { return record.id; });
          if (!error) return finish(claim(ids), answer.failed);
          ids.forEach(function (recordId) { answer.failed[recordId] = error; });
          finish([], answer.failed);
        });
      });
    }
    return {
      enqueue: function (work) {
        if (!work || work.type !== "record-fields") {
          report("onError", { code: "precondition-error", message: "Unsupported priming work", ids: [] });
          return;
        }
        Object.keys(work.records).forEach(function (apiName) { primeGroup(work.records[apiName]); });
      },
      cancel: function () {
        var ids = Object.keys(pending);
        pending = {};
        if (ids.length) report("onError", { code: "canceled", message: "Priming session cancelled", ids: ids });
      },
    };
  }

  // The last time-to-live values received, in milliseconds; tests read them from the worker's context.
  var ttl = globalThis.__fixtureTimeToLive = { uiApiRecord: 0, metadata: 0 };
  var dastrelWorkerApi = {
    invokeAdapter: function (adapterId, config, callback, requestContext) {
      runAdapter(adapterId, config, requestContext, callback);
    },
    subscribeToAdapter: subscribeToAdapter,
    invokeAdapterWithMetadata: function (adapterId, config, metadata, callback) {
      callback({ data: { metadata: metadata } });
    },
    invokeAdapterWithDraftToReplace: function (adapterId, config, draftId, callback) {
      callback({ data: { draftId: draftId } });
    },
    setUiApiRecordTTL: function (value) { ttl.uiApiRecord = value; return Promise.resolve(); },
    setMetadataTTL: function (value) { ttl.metadata = value; return Promise.resolve(); },
    createPrimingSession: createPrimingSession,
  };

  // MARK: - Draft actions

  // The queue of draft actions: items {id, targetId, state, operationType, timestamp, metadata,
  // error?} plus the payload they upload ("fields") or the custom handler they run ("handlerId"). Every
  // item is stored in `draftTable` as it changes; the queue begins with the stored items (in the order
  // they were queued, an upload that a stopped process left "uploading" pending again), and every
  // operation waits until they are read.
  function createDraftQueue() {
    var queueState = "stopped";
    var items = [];
    var listeners = [];
    var executors = {};
    var nextNumber = 1;
    // A worker without a store (some tests bind none) begins empty.
    var loaded = new Promise(function (resolve) {
      if (!plugins.DastrelSqliteStore) return resolve();
      store.readDrafts(function (stored) {
        stored.sort(function (a, b) { return a.timestamp - b.timestamp || (a.id < b.id ? -1 : a.id > b.id ? 1 : 0); });
        stored.forEach(function (item) { if (item.state === "uploading") item.state = "pending"; });
        items = stored.concat(items);
        resolve();
      }, function () { resolve(); });
    });
    function afterLoad(work) { return loaded.then(work); }

    // A promise of `value`, or (test mode) one rejected without a reason.
    function settle(value) { return bend.rejectsUndefined ? Promise.reject(undefined) : Promise.resolve(value); }
    function copy(value) { return value === undefined ? undefined : JSON.parse(JSON.stringify(value)); }
    function state() { return { queueState: queueState, items: copy(items) }; }
    function notify(type, item) {
      var snapshot = state();
      listeners.slice().forEach(function (listener) { listener(snapshot, type, copy(item)); });
    }
    function find(id) {
      for (var i = 0; i < items.length; i++) if (items[i].id === id) return items[i];
      return null;
    }
    function missing(id) { return Promise.reject(new Error("No draft action " + id)); }
    function newItem(targetId, operationType, metadata) {
      return { id: "DRAFT-" + Date.now().toString(36) + "-" + nextNumber++, targetId: targetId, state: "pending",
               operationType: operationType, timestamp: Date.now(), metadata: metadata };
    }
    function remove(id, done) {
      items = items.filter(function (item) { return item.id !== id; });
      store.deleteDraft(id, done || function () {});
    }
    // Saves the changed item, tells the listeners, answers the item.
    function changed(item, type) {
      store.upsertDraft(item, function () {});
      notify(type, item);
      return settle(copy(item));
    }
    function add(item, done) {
      store.upsertDraft(item, function (error) {
        if (error) return done(error);
        items.push(item);
        notify("added", item);
        done(null);
      });
    }

    // Changes the local record and queues an "update" action that will PATCH the fields, both in one
    // store batch: the store never holds the one without the other.
    function update(recordId, fields, done) {
      afterLoad(function () {
        store.readRecord(recordId, function (record) {
          record = record || { id: recordId, apiName: "Unknown", fields: {} };
          Object.keys(fields).forEach(function (name) {
            record.fields[name] = { value: fields[name], displayValue: null };
          });
          var item = newItem(recordId, "update", { DASTREL_ACTION_METADATA_API_NAME: record.apiName });
          item.fields = fields;
          store.writeAll([store.recordRows([record]), store.draftRows(item)], function (error) {
            if (error) return done({ error: error });
            items.push(item);
            notify("added", item);
            done({ data: record });
          });
        }, function (error) { done({ error: error }); });
      });
    }

    function uploadError(response) {
      var texts = { 400: "Bad Request", 401: "Unauthorized", 404: "Not Found", 500: "Internal Server Error" };
      return { status: response.status, headers: response.headers, ok: false,
               statusText: texts[response.status] || "", bodyString: response.body };
    }

    // The PATCH names the action: a server that took it already (its answer was lost) does not apply it
    // again. The action leaves the store only after the server answered.
    function upload(item, resolve) {
      item.state = "uploading";
      notify("uploading", item);
      plugins.DastrelNetworkAdapter.sendRequest(
        { method: "PATCH", path: recordPath(item.targetId), queryParams: {},
          headers: { "Content-Type": "application/json", "Idempotency-Key": item.id },
          body: JSON.stringify({ fields: item.fields }) },
        function (response) {
          if (response.status >= 400) {
            item.state = "error";
            item.error = uploadError(response);
            changed(item, "failed");
            return resolve("ERROR");
          }
          item.state = "completed";
          remove(item.id, function () {
            notify("completed", item);
            resolve("SUCCESS");
          });
        },
        function () {
          item.state = "pending";
          changed(item, "updated");
          resolve("NETWORK_ERROR");
        });
    }

    function runCustom(item, resolve) {
      var executor = executors[item.handlerId];
      if (!executor) return resolve("BLOCKED_ON_ERROR");
      item.state = "uploading";
      notify("uploading", item);
      executor(copy(item), function (result) {
        if (result && result.type === "SUCCESS") {
          item.state = "completed";
          remove(item.id);
          notify("completed", item);
          return resolve("SUCCESS");
        }
        item.state = "error";
        changed(item, "failed");
        resolve(result && result.error && result.error.type === "NETWORK_ERROR" ? "NETWORK_ERROR" : "ERROR");
      });
    }

    // Once started, the queue uploads its actions from the head, one after another, until one does not
    // succeed (an error blocks it, a network error waits for the next start), it is empty or stopped.
    // Actions queued later wait for the next start or processNextAction.
    var draining = false;
    function drain() {
      if (draining || queueState !== "started") return;
      draining = true;
      draftQueue.processNextAction().then(function (result) {
        draining = false;
        if (result === "SUCCESS") drain();
      }, function () { draining = false; });
    }

    var draftManager = {
      getQueue: function () { return afterLoad(function () { return settle(state()); }); },
      removeDraftAction: function (id) {
        return afterLoad(function () {
          var item = find(id);
          if (!item) return missing(id);
          remove(id);
          notify("deleted", item);
          return settle(state());
        });
      },
      replaceAction: function (actionId, withId) {
        return afterLoad(function () {
          var item = find(actionId), replacement = find(withId);
          if (!item || !replacement) return missing(item ? withId : actionId);
          item.fields = replacement.fields;
          remove(withId);
          return changed(item, "updated");
        });
      },
      mergeActions: function (targetId, sourceId) {
        return afterLoad(function () {
          var target = find(targetId), source = find(sourceId);
          if (!target || !source) return missing(target ? sourceId : targetId);
          target.fields = Object.assign({}, target.fields, source.fields);
          remove(sourceId);
          return changed(target, "updated");
        });
      },
      setMetadata: function (actionId, metadata) {
        return afterLoad(function () {
          var item = find(actionId);
          if (!item) return missing(actionId);
          item.metadata = Object.assign({}, metadata);
          return changed(item, "updated");
        });
      },
      startQueue: function () { queueState = "started"; notify("started"); afterLoad(drain); },
      stopQueue: function () { queueState = "stopped"; notify("stopped"); },
      addCustomAction: function (handlerId, targetId, tag, metadata) {
        var item = newItem(targetId, "custom", Object.assign({}, metadata));
        item.handlerId = handlerId;
        return afterLoad(function () {
          return new Promise(function (resolve, reject) {
            add(item, function (error) { if (error) reject(new Error(error)); else resolve(copy(item)); });
          });
        });
      },
      setCustomActionExecutor: function (handlerId, executor) {
        executors[handlerId] = executor;
        return settle(function () { if (executors[handlerId] === executor) delete executors[handlerId]; });
      },
      registerDraftQueueChangedListener: function (listener) {
        listeners.push(listener);
        return function () { listeners = listeners.filter(function (kept) { return kept !== listener; }); };
      },
    };

    var draftQueue = {
      processNextAction: function () {
        if (bend.rejectsUndefined) return Promise.reject(undefined);
        return afterLoad(function () {
          var item = items[0];
          if (!item) return "NO_ACTION_TO_PROCESS";
          if (item.state === "uploading") return "ACTION_ALREADY_PROCESSING";
          if (item.state === "error") return "BLOCKED_ON_ERROR";
          return new Promise(function (resolve) {
            if (item.operationType === "custom") runCustom(item, resolve); else upload(item, resolve);
          });
        });
      },
    };

    return { draftManager: draftManager, draftQueue: draftQueue, update: update };
  }

  var cumulexDraftQueue = {
    // The page's calls: the draft manager's methods by name, and "invokeAdapter"(adapterId, config,
    // cachePolicy?) for the data service's adapters (resolved with the answer's JSON text, {data} or
    // {error}).
    callProxyMethod: function (name, serializedArgs, resolve, reject) {
      try {
        if (name === "invokeAdapter") {
          var args = JSON.parse(serializedArgs);
          return runAdapter(String(args[0]), JSON.stringify(args[1] || {}), { cachePolicy: { type: args[2] } },
                            function (answer) { resolve(JSON.stringify(answer)); });
        }
        Promise.resolve(drafts.draftManager[name].apply(drafts.draftManager, JSON.parse(serializedArgs))).then(
          function (result) { resolve(JSON.stringify(result)); },
          function (error) { reject({ error: describe(error) }); });
      } catch (error) {
        reject({ error: describe(error) });
      }
    },
  };

  // MARK: - Prefetch

  // Runs `work` over `items`, at most `limit` at a time, in order within each lane. Work that is done at
  // once (gives no promise) lets its lane go straight on to the next item.
  function forEachLimited(items, limit, work) {
    var next = 0;
    function lane() {
      try {
        while (next < items.length) {
          var pending = work(items[next++]);
          if (pending) return pending.then(lane);
        }
      } catch (error) {
        return Promise.reject(error);
      }
      return Promise.resolve();
    }
    var lanes = [];
    for (var i = 0; i < Math.max(1, limit || 1) && i < items.length; i++) lanes.push(lane());
    return Promise.all(lanes);
  }

  var runs = {};

  // The records a run fetches with one request and stores with one write.
  var prefetchChunkSize = 50;

  function quickActionRecordId(pageRef) {
    return pageRef && pageRef.type === "standard__quickAction" && pageRef.state && pageRef.state.recordId;
  }

  // The distinct records of the run's quick-action pages, in the order they first appear, in chunks of
  // prefetchChunkSize: record id to its chunk {ids, stored, answer}, fetched when a page first needs one
  // of the chunk's records (storedChunk). A record's pages (one a quick action) share its fetch.
  function chunkRecords(pageRefs) {
    var chunks = Object.create(null);
    var current = null;
    pageRefs.forEach(function (pageRef) {
      var recordId = quickActionRecordId(pageRef);
      if (!recordId || chunks[recordId]) return;
      if (!current || current.ids.length === prefetchChunkSize) current = { ids: [], stored: null, answer: null };
      current.ids.push(recordId);
      chunks[recordId] = current;
    });
    return chunks;
  }

  // Fetches the chunk's records in one batch request and stores those that came in one write; resolves
  // with {found: {id: record}, failed: {id: reason}}.
  function storeChunk(chunk) {
    return new Promise(function (resolve) {
      fetchBatch(chunk.ids, function (answer) {
        if (!answer.records.length) return resolve(answer);
        store.upsertRecords(answer.records, function (error) {
          if (error) Object.keys(answer.found).forEach(function (recordId) { answer.failed[recordId] = error; });
          resolve(error ? { found: Object.create(null), failed: answer.failed } : answer);
        });
      });
    });
  }

  // The run's record page module, loaded once a run.
  function loadView(run) {
    run.view = run.view || define.requireModule("c/recordView").then(function () { run.viewReady = true; });
    return run.view;
  }

  // The chunk fetched and stored once; `chunk.answer` holds the outcome from then on.
  function storedChunk(chunk) {
    chunk.stored = chunk.stored || storeChunk(chunk).then(function (answer) { chunk.answer = answer; });
    return chunk.stored;
  }

  // The page shows the record through its type's layout: kept, the record's page opens offline.
  // {ready, promise}; `ready` once the layout is stored (or could not be had), once a run. A layout
  // that was had serves the later runs too, so a sync's runs read it once a type; one that could not
  // be had is asked for again by the next run.
  var storedLayouts = Object.create(null);
  function layoutOf(run, apiName) {
    var layout = run.layouts[apiName] || storedLayouts[apiName];
    if (layout) return layout;
    layout = run.layouts[apiName] = { ready: false, promise: null };
    layout.promise = new Promise(function (resolve) {
      adapters.getLayout({ objectApiName: apiName }, undefined, resolve);
    }).then(function (answer) {
      layout.ready = true;
      if (answer && answer.data) storedLayouts[apiName] = layout;
    });
    return layout;
  }

  function reportPage(run, pageRef, recordId, answer) {
    if (answer.error) {
      run.report("address", { state: "rejected", address: pageRef, reasons: [describe(answer.error)] });
      return;
    }
    run.report("address", { state: "completed", address: pageRef });
    var photo = answer.data.fields && answer.data.fields.PhotoUrl && answer.data.fields.PhotoUrl.value;
    if (photo && !run.pictured[recordId]) {
      run.pictured[recordId] = true;
      run.report("images", [photo]);
    }
  }

  // Prefetches one page: reported at once (and nothing returned) when its record's chunk, the view module
  // and the record type's layout are already at hand, else a promise of the report.
  function prefetchPage(run, pageRef) {
    if (!run.live) return null;
    var recordId = quickActionRecordId(pageRef);
    if (!recordId) {
      run.report("address", { state: "rejected", address: pageRef, reasons: ["Unsupported page type"] });
      return null;
    }
    var chunk = run.chunks[recordId];
    if (!run.viewReady || !chunk.answer) {
      return loadView(run).then(function () { return storedChunk(chunk); })
        .then(function () { return prefetchPage(run, pageRef); });
    }
    var record = chunk.answer.found[recordId];
    var answer = record ? { data: record } : { error: chunk.answer.failed[recordId] || "Record not answered" };
    var layout = record && record.apiName ? layoutOf(run, record.apiName) : null;
    if (layout && !layout.ready) {
      return layout.promise.then(function () { reportPage(run, pageRef, recordId, answer); });
    }
    reportPage(run, pageRef, recordId, answer);
    return null;
  }

  function prefetch(requestId, pageRefs, config, onStatus, onAddressProcessed, onImageUrls) {
    var callbacks = { status: onStatus, address: onAddressProcessed, images: onImageUrls };
    var run = { live: true, view: null, viewReady: false, chunks: chunkRecords(pageRefs),
                layouts: Object.create(null), pictured: Object.create(null),
                report: function (kind, value) { if (run.live) callbacks[kind](value); } };
    runs[requestId] = run;
    if (bend.prefetchSilent) return;
    run.report("status", { state: "running" });
    var locale = config.additionalLocale ? define.requireModule("@quorvane/label/app") : Promise.resolve();
    locale.then(function () {
      return forEachLimited(pageRefs, config.maxConcurrent, function (pageRef) { return prefetchPage(run, pageRef); });
    }).then(function () {
      run.report("status", { state: "done" });
      if (bend.prefetchReportsTwice) {
        onAddressProcessed({ state: "completed", address: pageRefs[0] });
        onStatus({ state: "error", message: "reported after done" });
      }
    }, function (error) {
      run.report("status", { state: "error", message: describe(error) });
    }).then(function () { delete runs[requestId]; });
  }

  function cancelPrefetch(requestId) {
    var run = runs[requestId];
    if (!run) return;
    run.live = false;
    delete runs[requestId];
  }

  // MARK: - Ready

  var env = {
    dastrelWorkerApi: dastrelWorkerApi,
    draftManager: drafts.draftManager,
    draftQueue: drafts.draftQueue,
    cumulexDraftQueue: cumulexDraftQueue,
    prefetch: prefetch,
    cancelPrefetch: cancelPrefetch,
  };
  if (bend.omit) delete env[bend.omit];
  if (bend.omit === "prefetch") delete env.cancelPrefetch;

  try {
    onEnvironmentReady(bend.readyWithNull ? null : env);
  } catch (refused) {
    globalThis.readyError = refused.message;
  }
  return env;
});
