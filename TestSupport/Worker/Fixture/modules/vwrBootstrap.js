// The runtime loader. Modules are AMD definitions: `define` runs each factory at once with the values
// of its (already defined) dependencies.
(function () {
  var defined = globalThis.__vwrModules || (globalThis.__vwrModules = {});
  if (!globalThis.define) {
    globalThis.define = function (specifier, dependencies, factory) {
      defined[specifier] = factory.apply(null, dependencies.map(function (name) { return defined[name]; }));
    };
  }

  function describe(error) {
    if (typeof error === "string") return error;
    return error instanceof Error ? String(error) : JSON.stringify(error);
  }

  // A module's value, defined first when it is not yet: its URL and code come from the module plugin
  // ("getModuleURL", then "getModule" answering {"status": 200, "data": code}), and the code is
  // evaluated. Rejects with the failure's text.
  function requireModule(specifier) {
    if (Object.prototype.hasOwnProperty.call(defined, specifier)) return Promise.resolve(defined[specifier]);
    var modules = globalThis.__cumulex.plugins.ModuleManagementPlugin;
    return new Promise(function (resolve, reject) {
      function fail(error) { reject(describe(error)); }
      modules.getModuleURL(specifier, function (url) {
        modules.getModule(url, function (json) {
          try {
            var answer = JSON.parse(json);
            if (answer.status !== 200) throw new Error("status " + answer.status);
            (0, eval)(answer.data);
            resolve(defined[specifier]);
          } catch (error) {
            fail(error);
          }
        }, fail);
      }, fail);
    });
  }
  globalThis.define.requireModule = requireModule;

  // In a worker: load the worker's own module. A broken load is logged and reported as a null
  // environment.
  function loadRootComponent() {
    var specifier = globalThis.VWR.rootComponent;
    requireModule(specifier).then(null, function (reason) {
      globalThis.__cumulex.plugins.JSLoggerPlugin.logError("vwr/bootstrap could not load " + specifier + ": " + reason);
      try { onEnvironmentReady(null); } catch (refused) { /* the refusal is logged natively */ }
    });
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
