define("@quorvane/label/app", [], function () { return "{{text}}"; });
