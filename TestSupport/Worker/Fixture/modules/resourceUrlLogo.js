define("@quorvane/resourceUrl/logo", [], function () {
  return '/resource/1234567890123/logo.png';
});
