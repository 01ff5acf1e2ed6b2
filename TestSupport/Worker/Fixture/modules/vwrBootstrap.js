// The runtime loader. Modules are AMD definitions: `define` runs each factory at once with the values
// of its (already defined) dependencies.
(function () {
  var defined = globalThis.__vwrModules || (globalThis.__vwrModules = {});
  if (!globalThis.define) {
    globalThis.define = function (specifier, dependencies, factory) {
      defined[specifier] = factory.apply(null, dependencies.map(function (name) { return defined[name]; }));
    };
  }

  // In a worker: fetch the worker's own module through the module plugin and evaluate it. A broken load
  // is logged and reported as a null environment.
  function loadRootComponent() {
    var plugins = globalThis.__cumulex.plugins;
    var specifier = globalThis.VWR.rootComponent;
    function fail(reason) {
      plugins.JSLoggerPlugin.logError("vwr/bootstrap could not load " + specifier + ": " + reason);
      try { onEnvironmentReady(null); } catch (refused) { /* the refusal is logged natively */ }
    }
    function describe(error) { return typeof error === "string" ? error : JSON.stringify(error); }
    plugins.ModuleManagementPlugin.getModuleURL(specifier, function (url) {
      plugins.ModuleManagementPlugin.getModule(url, function (json) {
        try {
          var answer = JSON.parse(json);
          if (answer.status !== 200) throw new Error("status " + answer.status);
          (0, eval)(answer.data);
        } catch (error) {
          fail(String(error));
        }
      }, function (error) { fail(describe(error)); });
    }, function (error) { fail(describe(error)); });
  }

  // In the page the preload modules run after this one: wait for the load event, then report the page
  // ready and idle.
  function announcePage() {
    window.addEventListener("load", function () {
      var plugins = globalThis.__cumulex.plugins;
      plugins.Lifecycle.ready();
      plugins.ObservabilityPlugin.idle(performance.now());
    });
  }

  if (typeof window === "undefined") loadRootComponent(); else announcePage();
})();
