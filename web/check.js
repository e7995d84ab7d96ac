// The checker in the page: an exercise's tests run on a program by the
// same C++ code as tamrel-check (src/check, in the run worker's build:
// src/web/check.cpp), in a worker of its own that is ended after, so
// that a check never touches the run on the screen. The results are the
// objects tamrel-check --json writes, without "file".
import "./protocol.js";

const enc = new TextEncoder();

// An exercise as the checker reads it: its JSON text (a string as given,
// an object as JSON.stringify writes it).
export function exerciseText(ex) {
  if (typeof ex === "string") return ex;
  if (ex && typeof ex === "object") return JSON.stringify(ex);
  throw new TypeError("an exercise is its JSON text or an object");
}

// A promise of the results of every test of ex on the program: {source}
// (its text, assembled by the checker) or {com} (an image's bytes). A
// bad exercise rejects with the checker's message, which names the field.
// One check runs at a time (a host's or the page's), the others wait.
let before = Promise.resolve();
export function check(ex, program) {
  const text = exerciseText(ex);
  const source = typeof program.source === "string";
  const bytes = source ? enc.encode(program.source) : new Uint8Array(program.com);
  const done = before.then(() => checkIn(text, bytes, source));
  before = done.catch(() => {});
  return done;
}

function checkIn(text, bytes, source) {
  return new Promise((resolve, reject) => {
    const w = new Worker("worker.js");
    w.onerror = (e) => {
      w.terminate();
      reject(new Error(`the checker failed: ${e.message || "its worker did not load"}`));
    };
    w.onmessage = (e) => {
      const m = e.data;
      if (m.type === "ready") {
        w.postMessage({type: "check", exercise: enc.encode(text), program: bytes, source});
      } else if (m.type === "checked") {
        w.terminate();
        if (m.error !== undefined) reject(new Error(`the exercise: ${m.error}`));
        else resolve(m.results);
      }
    };
  });
}
