// The checker's worker (check.js starts it): checker.wasm (src/web/check.cpp)
// runs an exercise's tests on a program when a "check" message comes and
// posts the verdicts; a "count" message runs an image once with an input
// and limits (a host's run, counted) and posts its result and bytes. A worker that has checked checks nothing else (the
// page ends it): the machine's state is the check's. The checker's runs
// never reach the console, so none of the run worker's functions is here.
"use strict";

self.addEventListener("message", (e) => {
  const m = e.data;
  if (!m || (m.type !== "check" && m.type !== "count")) return;
  const put = (which, b) => {
    const at = _check_in(which, b.length);  // first: the memory may grow, and HEAPU8 with it
    HEAPU8.set(b, at);
  };
  if (m.type === "count") {
    put(1, m.program);
    put(2, m.input);
    _check_one(m.instructions, m.output);
    const p = _check_out(), b = _check_bytes();
    const result = JSON.parse(new TextDecoder().decode(HEAPU8.subarray(p, p + _check_out_size())));
    postMessage({type: "counted", result, bytes: HEAPU8.slice(b, b + _check_bytes_size())});
    return;
  }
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
