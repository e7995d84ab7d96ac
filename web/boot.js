// Runs before the page's modules, which a browser does not load from a
// file:// address: there, the status line says what to do instead.
"use strict";
if (location.protocol === "file:") {
  document.getElementById("status").textContent =
    "This page needs a web server: run  python3 -m http.server -d build-web/web 8000  " +
    "in the source folder, then open http://localhost:8000/";
}
