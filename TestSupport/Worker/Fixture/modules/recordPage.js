// The demo application's record page: a quick action on a record (a page reference "standard__quickAction"
// whose state names a "recordId") shows the record through its type's layout, read from the worker's record
// data service (the encrypted store first, so it opens offline), and an edit form of the layout's editable
// fields. Saving hands the changed fields to the data service's "updateRecord", which changes the stored
// record and queues a draft; the draft manager uploads it at once when the device is online, later when
// it is not, and the page says which. Every other page reference goes to the page runtime's own route.
// Loaded after "c/page" (a preload module of the demo application).
define("c/recordPage", [], function () {
  var pageRoute = window.VWR.route;
  var checkEvery = 1000;
  var shown = null;  // {pageRef, record, layout, draftId}

  function plugins() { return globalThis.__cumulex.plugins; }
  function describe(error) {
    if (typeof error === "string") return error;
    if (error && typeof error.error === "string") return error.error;
    if (error && error.message) return error.message;
    return JSON.stringify(error);
  }
  // Calls the worker through the draft-queue proxy: `name` of the draft manager, or "invokeAdapter".
  function callWorker(name, args) {
    return new Promise(function (resolve, reject) {
      plugins().DastrelDraftQueue.callProxyMethod(name, JSON.stringify(args), resolve, reject);
    });
  }
  function invokeAdapter(adapterId, config) {
    return callWorker("invokeAdapter", [adapterId, config]).then(function (text) {
      var answer = JSON.parse(text);
      if (answer.error) throw new Error(describe(answer.error));
      return answer.data;
    });
  }
  function queue() { return callWorker("getQueue", []).then(JSON.parse); }
  function draftFor(state, recordId) {
    var items = (state && state.items) || [];
    for (var i = 0; i < items.length; i++) if (items[i].targetId === recordId) return items[i];
    return null;
  }

  function element(tag, attributes, text) {
    var node = document.createElement(tag);
    Object.keys(attributes || {}).forEach(function (name) { node.setAttribute(name, attributes[name]); });
    if (text !== undefined && text !== null) node.textContent = text;
    return node;
  }
  function valueOf(record, field) {
    var entry = record.fields && record.fields[field];
    if (!entry) return "";
    return entry.displayValue !== null && entry.displayValue !== undefined ? entry.displayValue :
           entry.value === null || entry.value === undefined ? "" : String(entry.value);
  }
  function layoutFields(layout) {
    var fields = [];
    ((layout && layout.sections) || []).forEach(function (section) { fields = fields.concat(section.fields || []); });
    return fields;
  }
  // "LogACall" of "Account.LogACall" as "Log A Call".
  function actionTitle(actionName) {
    var name = String(actionName || "").split(".").pop();
    return name.replace(/([a-z])([A-Z])/g, "$1 $2").replace(/([A-Z])([A-Z][a-z])/g, "$1 $2")
      .replace(/^./, function (first) { return first.toUpperCase(); });
  }
  function isView(actionName) { return /(^|\.)view$/i.test(actionName || ""); }
  function isEdit(actionName) { return /(^|\.)edit$/i.test(actionName || ""); }

  var style = "" +
    "body { margin: 0; background: #f3f2f2; font: 16px/1.4 sans-serif; color: #181818; }" +
    "#fixture-image { display: none; }" +
    ".record-page { padding: 12px 16px 24px; }" +
    ".record-header { display: flex; align-items: center; gap: 12px; background: #fff; border-radius: 8px; padding: 12px; }" +
    ".record-badge { width: 40px; height: 40px; border-radius: 6px; background: #7f8de1; color: #fff;" +
    " display: flex; align-items: center; justify-content: center; font-weight: bold; font-size: 20px; }" +
    ".record-type { font-size: 13px; color: #706e6b; } .record-name { font-size: 20px; font-weight: bold; margin: 0; }" +
    ".record-card { background: #fff; border-radius: 8px; padding: 4px 12px 12px; margin-top: 12px; }" +
    ".record-card h2 { font-size: 14px; color: #706e6b; font-weight: normal; margin: 8px 0; text-transform: uppercase; }" +
    ".record-field { border-bottom: 1px solid #dddbda; padding: 6px 0; } .record-field:last-child { border-bottom: none; }" +
    ".record-label { font-size: 12px; color: #706e6b; } .record-value { min-height: 22px; }" +
    ".record-form label { display: block; font-size: 12px; color: #706e6b; margin-top: 8px; }" +
    ".record-form input, .record-form select { width: 100%; box-sizing: border-box; font-size: 16px; padding: 6px 8px;" +
    " border: 1px solid #c9c7c5; border-radius: 4px; background: #fff; }" +
    ".record-save { margin-top: 12px; width: 100%; font-size: 16px; padding: 8px; border: none; border-radius: 4px;" +
    " background: #0176d3; color: #fff; } .record-save:disabled { background: #c9c7c5; }" +
    ".record-status { margin: 12px 0 0; padding: 8px 12px; border-radius: 8px; background: #fff; font-size: 14px; }" +
    ".record-status:empty { display: none; } .record-status.waiting { color: #8c4b02; }" +
    ".record-status.done { color: #04844b; } .record-status.failed { color: #ba0517; }";

  function root() {
    var main = document.querySelector("main[vwr-root]") || document.body.appendChild(document.createElement("main"));
    main.setAttribute("vwr-root", "");
    main.textContent = "";
    if (!document.getElementById("record-page-style")) {
      document.head.appendChild(element("style", { id: "record-page-style" }, style));
    }
    return main;
  }

  function setStatus(text, kind) {
    var status = document.getElementById("record-status");
    if (!status) return;
    status.textContent = text;
    status.className = "record-status" + (kind ? " " + kind : "");
  }

  // Tells where the record's edit is: waiting on this device, failed, or (once it left the queue) on the
  // server; looks again while it waits.
  function followDraft(recordId, saved) {
    queue().then(function (state) {
      if (!shown || shown.pageRef.state.recordId !== recordId) return;
      var draft = draftFor(state, recordId);
      if (!draft) {
        if (saved || shown.draftId) setStatus("Saved and uploaded to the server.", "done");
        shown.draftId = null;
        return;
      }
      shown.draftId = draft.id;
      if (draft.state === "error") {
        setStatus("Saved on this device; the upload failed" +
                  (draft.error && draft.error.statusText ? ": " + draft.error.statusText : "") + ".", "failed");
        return;
      }
      setStatus(draft.state === "uploading" ? "Saved on this device; uploading..." :
                "Saved on this device as a draft; it uploads when you are online.", "waiting");
      setTimeout(function () { followDraft(recordId, true); }, checkEvery);
    }, function () {});
  }

  function renderDetails(card, record, fields) {
    card.textContent = "";
    card.appendChild(element("h2", {}, "Details"));
    fields.forEach(function (field) {
      var row = card.appendChild(element("div", { "class": "record-field", "data-field": field.apiName }));
      row.appendChild(element("div", { "class": "record-label" }, field.label));
      row.appendChild(element("div", { "class": "record-value", id: "value-" + field.apiName }, valueOf(record, field.apiName)));
    });
  }

  function renderForm(form, record, fields, onSave) {
    form.appendChild(element("h2", {}, "Edit"));
    fields.filter(function (field) { return field.editable; }).forEach(function (field) {
      var id = "edit-" + field.apiName;
      form.appendChild(element("label", { "for": id }, field.label));
      var input;
      if (field.type === "picklist") {
        input = element("select", { id: id, name: field.apiName });
        (field.picklistValues || []).forEach(function (choice) {
          input.appendChild(element("option", { value: choice.value }, choice.label));
        });
      } else {
        input = element("input", { id: id, name: field.apiName, type: field.type === "phone" ? "tel" : "text" });
      }
      input.value = record.fields && record.fields[field.apiName] ? String(record.fields[field.apiName].value || "") : "";
      form.appendChild(input);
    });
    form.appendChild(element("button", { type: "submit", id: "record-save", "class": "record-save" }, "Save"));
    form.addEventListener("submit", function (event) {
      event.preventDefault();
      onSave(form);
    });
  }

  function save(form, recordId, fields) {
    var changes = {};
    var record = shown.record;
    fields.filter(function (field) { return field.editable; }).forEach(function (field) {
      var input = form.elements[field.apiName];
      var before = record.fields && record.fields[field.apiName] ? String(record.fields[field.apiName].value || "") : "";
      if (input && input.value !== before) changes[field.apiName] = input.value;
    });
    if (!Object.keys(changes).length) {
      setStatus("Nothing to save.", "");
      return;
    }
    var button = document.getElementById("record-save");
    button.disabled = true;
    setStatus("Saving...", "");
    invokeAdapter("updateRecord", { recordId: recordId, fields: changes }).then(function (saved) {
      shown.record = saved;
      document.getElementById("record-name").textContent = valueOf(saved, "Name") || recordId;
      renderDetails(document.getElementById("record-details"), saved, layoutFields(shown.layout));
      button.disabled = false;
      followDraft(recordId, true);
    }, function (error) {
      button.disabled = false;
      setStatus("Not saved: " + describe(error), "failed");
    });
  }

  function showRecord(pageRef) {
    var recordId = pageRef.state.recordId;
    var actionName = pageRef.attributes && pageRef.attributes.actionName;
    var objectApiName = pageRef.state.objectApiName || (pageRef.attributes && pageRef.attributes.objectApiName);
    shown = { pageRef: pageRef, record: null, layout: null, draftId: null };
    var current = shown;
    var main = root();
    var page = main.appendChild(element("div", { "class": "record-page", "data-record-id": recordId }));
    var record;
    return invokeAdapter("getRecord", { recordId: recordId, fields: [] }).then(function (found) {
      record = found;
      objectApiName = objectApiName || record.apiName;
      return invokeAdapter("getLayout", { objectApiName: objectApiName }).then(null, function () { return null; });
    }).then(function (layout) {
      if (shown !== current) return;
      renderRecord(page, record, layout, actionName, objectApiName, recordId);
    }).then(null, function (error) {
      if (shown !== current) return;
      page.appendChild(element("p", { "class": "record-status failed", id: "record-status", role: "status" },
                               "This record cannot be shown: " + describe(error)));
    });
  }

  // The record's header, its details through the layout's fields, the edit form of view and edit actions,
  // and the line that tells where an edit is.
  function renderRecord(page, record, layout, actionName, objectApiName, recordId) {
    shown.record = record;
    shown.layout = layout;
    var fields = layoutFields(layout);
    if (!fields.length) {
      // Without its layout (never primed, and no network) the record's own fields, each editable.
      fields = Object.keys(record.fields || {}).map(function (name) {
        return { apiName: name, label: name, type: "string", editable: true };
      });
    }
    var header = page.appendChild(element("div", { "class": "record-header" }));
    header.appendChild(element("div", { "class": "record-badge" }, (record.apiName || objectApiName || "?").charAt(0)));
    var titles = header.appendChild(element("div"));
    var kind = (layout && layout.label) || record.apiName || objectApiName;
    titles.appendChild(element("div", { "class": "record-type" },
                               isView(actionName) || isEdit(actionName) ? kind : kind + " \u00b7 " + actionTitle(actionName)));
    titles.appendChild(element("h1", { "class": "record-name", id: "record-name" }, valueOf(record, "Name") || recordId));
    // Right under the header, where it is seen without scrolling.
    page.appendChild(element("p", { "class": "record-status", id: "record-status", role: "status" }));
    if (!isEdit(actionName)) {
      renderDetails(page.appendChild(element("div", { "class": "record-card", id: "record-details" })), record, fields);
    } else {
      page.appendChild(element("div", { id: "record-details", hidden: "" }));
    }
    if (isView(actionName) || isEdit(actionName)) {
      var form = page.appendChild(element("form", { "class": "record-card record-form", id: "record-edit" }));
      renderForm(form, record, fields, function (edited) { save(edited, recordId, fields); });
    }
    followDraft(recordId, false);
  }

  window.VWR.route = function (pageRef, options) {
    if (pageRef && pageRef.type === "standard__quickAction" && pageRef.state && pageRef.state.recordId) {
      window.VWR.lastRouteOptions = options;
      return showRecord(pageRef);
    }
    shown = null;
    return pageRoute(pageRef, options);
  };
  return window.VWR.route;
});
