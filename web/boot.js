// Runs in the page's head, before its first paint and its modules.
"use strict";
// A page that will open an exercise (its link, or the first lesson on a
// very first visit: no link and nothing kept, not in a host's frame)
// shows the exercise's pane from the first paint (exercise.css), so that
// its coming moves nothing; exercise.js fills the pane, or lets it go.
(function () {
  let first = false;
  try {
    first = window.top === window && localStorage.getItem("tamrel.visited") === null &&
            localStorage.getItem("tamrel.source") === null;
  } catch (e) { /* no storage: no first visit to know of */ }
  const h = location.hash;
  if (location.protocol !== "file:" && (/^#(?:ex=|.*&ex=|lesson=\d+$)/.test(h) || (first && h === "")))
    document.documentElement.dataset.opens = "exercise";
})();
// A browser does not load the page's modules from a file:// address:
// there, the status line says what to do instead.
if (location.protocol === "file:") {
  document.addEventListener("DOMContentLoaded", () => {
    document.getElementById("status").textContent =
      "This page needs a web server: run  python3 -m http.server -d build-web/web 8000  " +
      "in the source folder, then open http://localhost:8000/";
  });
}
