/*
 * Builds the script that gives a page its `__cumulex` object: a frozen table of functions per
 * plugin, plus `deliver` for callbacks from native code. A call turns its arguments into wire
 * items ({c} for a function's id, {j} for JSON text, {x} for a value that fails to stringify, {}
 * for undefined) and posts them with the token and a random page id. Two or more functions in one
 * call form a group that the first delivery removes; a lone function stays registered and can be
 * called repeatedly. Without the message handler, or when `__cumulex` exists, the script does
 * nothing.
 */
#include "Outside/Cumulex/WebViewRuntimeScript.h"

#include "Platform/Foundation/JSON.h"

namespace outside::cumulex {

namespace {

using platform::foundation::JSON;

// The runtime, called with its configuration: {"token": text, "plugins": [{"namespace", "methods"}]}.
constexpr const char* kRuntime = R"JS((function (config) {
  'use strict';
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.cumulex;
  if (!handler || window.__cumulex) return;
  const post = handler.postMessage.bind(handler);
  const pageId = Array.from(crypto.getRandomValues(new Uint32Array(4)), n => n.toString(16)).join('-');
  const callbacks = new Map();
  let nextCallbackId = 1;

  function wireArgument(value, ids) {
    if (typeof value === 'function') {
      const id = nextCallbackId++;
      callbacks.set(id, {fn: value, group: null});
      ids.push(id);
      return {c: id};
    }
    if (value === undefined) return {};
    try {
      const json = JSON.stringify(value);
      return json === undefined ? {} : {j: json};
    } catch (error) {
      return {x: String(error)};
    }
  }

  function call(ns, method, args) {
    const ids = [];
    const wire = args.map(value => wireArgument(value, ids));
    if (ids.length > 1) for (const id of ids) callbacks.get(id).group = ids;
    return post({t: config.token, p: pageId, ns: ns, m: method, a: wire}).then(reply => {
      if (reply && 'e' in reply) throw reply.e;
      return reply && 'v' in reply ? reply.v : undefined;
    });
  }

  function deliver(forPage, id, valuesJSON) {
    const entry = forPage === pageId ? callbacks.get(id) : undefined;
    if (!entry) return false;
    if (entry.group) for (const other of entry.group) callbacks.delete(other);
    const values = JSON.parse(valuesJSON).map(value => 'v' in value ? value.v : undefined);
    try {
      entry.fn.apply(undefined, values);
    } catch (error) {
      setTimeout(() => { throw error; });
    }
    return true;
  }

  const plugins = {};
  for (const plugin of config.plugins) {
    const methods = {};
    for (const method of plugin.methods) {
      methods[method] = (...args) => call(plugin.namespace, method, args);
    }
    plugins[plugin.namespace] = Object.freeze(methods);
  }
  Object.defineProperty(window, '__cumulex', {
    value: Object.freeze({plugins: Object.freeze(plugins), deliver: deliver}),
    writable: false, configurable: false, enumerable: false,
  });
}))JS";

}  // namespace

std::string webViewRuntimeScript(const std::vector<PluginMethods>& plugins, const std::string& token) {
    JSON table = JSON::array();
    for (const auto& plugin : plugins) {
        JSON methods = JSON::array();
        // Just the names go to the page; the bound functions stay on the native side.
        for (const auto& method : plugin.methods) methods.push_back(method.first);
        table.push_back(JSON{{"namespace", plugin.pluginNamespace}, {"methods", std::move(methods)}});
    }
    JSON config{{"token", token}, {"plugins", std::move(table)}};
    return std::string(kRuntime) + "(" + config.dump(-1, ' ', true) + ");\n";
}

}  // namespace outside::cumulex
