define("c/recordView", ["@quorvane/resourceUrl/logo"], function (logo) {
  return { logo: logo };
});
