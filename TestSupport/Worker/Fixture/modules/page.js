// The page runtime: renders a page reference into <main vwr-root>, holds an image of the instance host
// (which the page's image watcher rewrites to "nativeimage") and offers the helpers tests call.
define("c/page", ["@quorvane/label/app"], function (label) {
  function render(pageRef) {
    var root = document.querySelector("main[vwr-root]") || document.body.appendChild(document.createElement("main"));
    root.setAttribute("vwr-root", "");
    root.textContent = "";
    [label, pageRef.type, pageRef.attributes && pageRef.attributes.actionName, pageRef.state && pageRef.state.recordId]
      .forEach(function (text) { if (text) root.appendChild(document.createTextNode(text)); });
  }

  // Added after the load event, when the page's image watcher observes the document.
  window.addEventListener("load", function () {
    var image = document.createElement("img");
    image.id = "fixture-image";
    image.src = location.origin + "/fixture/image.png";
    document.body.appendChild(image);
  });

  window.VWR = window.VWR || {};
  // Resolves once the page shows `pageRef`; rejects for the type "fixture__missing". The options
  // received last are kept for tests to read.
  window.VWR.route = function (pageRef, options) {
    window.VWR.lastRouteOptions = options;
    if (pageRef.type === "fixture__missing") return Promise.reject(new Error("No page for fixture__missing"));
    render(pageRef);
    return Promise.resolve();
  };

  function plugins() { return globalThis.__cumulex.plugins; }
  window.fixture = {
    navigate: function (json, replace) { return plugins().Navigation.navigate(json, replace); },
    toast: function (toast) { return plugins().ToastPlugin.showToast(toast); },
    // Calls the draft manager's `name` with `args` through the draft-queue proxy; a promise of the
    // answer's text.
    callDraftQueue: function (name, args) {
      return new Promise(function (resolve, reject) {
        plugins().DastrelDraftQueue.callProxyMethod(name, JSON.stringify(args || []), resolve, reject);
      });
    },
    fail: function (message) { return plugins().Lifecycle.error(message); }
  };
  return window.VWR.route;
});
