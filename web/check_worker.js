// The checker's worker (check.js starts it): checker.wasm (src/web/check.cpp)
// runs an exercise's tests on a program when a "check" message comes and
// posts the verdicts. A worker that has checked checks nothing else (the
// page ends it): the machine's state is the check's. The checker's runs
// never reach the console, so none of the run worker's functions is here.
"use strict";

self.addEventListener("message", (e) => {
  const m = e.data;
  if (!m || m.type !== "check") return;
  const put = (which, b) => {
    const at = _check_in(which, b.length);  // first: the memory may grow, and HEAPU8 with it
    HEAPU8.set(b, at);
  };
  put(0, m.exercise);
  put(1, m.program);
  const ok = _check_go(m.source ? 1 : 0);
  const p = _check_out();
  const text = new TextDecoder().decode(HEAPU8.subarray(p, p + _check_out_size()));
  postMessage({type: "checked", ...(ok ? {results: JSON.parse(text)} : {error: text})});
});

var Module = {
  print: () => {},
  printErr: (t) => console.error(t),
  onRuntimeInitialized: () => postMessage({type: "ready"}),
};
importScripts("checker.js");
