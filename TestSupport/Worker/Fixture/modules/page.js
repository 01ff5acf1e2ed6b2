// The page runtime: renders a page reference into <main vwr-root>.
define("c/page", ["@quorvane/label/app"], function (label) {
  function render(pageRef) {
    var root = document.querySelector("main[vwr-root]") || document.body.appendChild(document.createElement("main"));
    root.setAttribute("vwr-root", "");
    root.textContent = "";
    [label, pageRef.type, pageRef.attributes && pageRef.attributes.actionName, pageRef.state && pageRef.state.recordId]
      .forEach(function (text) { if (text) root.appendChild(document.createTextNode(text)); });
  }
  window.VWR = window.VWR || {};
  window.VWR.route = function (pageRef) {
    if (pageRef.type === "fixture__missing") return Promise.reject(new Error("No page for fixture__missing"));
    render(pageRef);
    return Promise.resolve();
  };
  return window.VWR.route;
});
