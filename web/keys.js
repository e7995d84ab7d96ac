// Key input: the terminal sends what an xterm sends for each key, and the
// run reads those bytes as tamrel reads a terminal's
// (src/console/keys.cpp): a key gives the codes it gives natively, and one
// that gives none there (Shift+Up, Ctrl+Left, …) gives none here. Ctrl+C
// stops the run (with no text selected); Shift+Tab takes the focus out of
// the terminal. The row of keys under it (#keys) gives Esc, Tab, the
// arrows and the F keys, and its Ctrl (#ctrl) makes the next letter typed
// its control code. While the step debugger stands still, its keys (F10, F11,
// F5, F9) are its own, in the terminal too.
import {sends} from "./screen.js";

const encoder = new TextEncoder();

// debugs(ev): whether the key event is the debugger's now.
export function keyInput(screen, runner, debugs) {
  const xterm = screen.xterm;
  const ctrlKey = document.getElementById("ctrl");
  let ctrl = false;  // the on-screen Ctrl key is down

  const send = (bytes) => {
    if (runner.state === "running" || runner.state === "key") runner.keys(bytes);
  };
  const setCtrl = (on) => {
    ctrl = on;
    ctrlKey.setAttribute("aria-pressed", String(on));
  };

  xterm.attachCustomKeyEventHandler((ev) => {
    if (ev.ctrlKey && !ev.altKey && (ev.key === "c" || ev.key === "C")) {
      if (xterm.hasSelection()) return false;  // the browser copies it
      if (ev.type === "keydown") runner.stop();
      ev.preventDefault();
      return false;
    }
    if (debugs(ev)) return false;  // the debugger takes it (debug.js), the program gets nothing
    // Shift+Tab is no key: it takes the focus back out of the terminal.
    if (ev.key === "Tab" && ev.shiftKey && !ev.ctrlKey && !ev.altKey && !ev.metaKey) return false;
    if (ctrl && /^[a-z]$/i.test(ev.key) && !ev.ctrlKey && !ev.altKey && !ev.metaKey) {
      if (ev.type === "keydown") {
        setCtrl(false);
        send(Uint8Array.of(ev.key.toUpperCase().charCodeAt(0) - 0x40));
      }
      ev.preventDefault();
      return false;
    }
    return true;
  });
  xterm.onData((text) => send(encoder.encode(text)));

  for (const b of document.getElementById("keys").querySelectorAll("button")) {
    b.addEventListener("mousedown", (e) => e.preventDefault());  // the terminal keeps the focus
    b.addEventListener("click", () => {
      const k = b.dataset.key;
      if (k === "Ctrl") return setCtrl(!ctrl);
      send(encoder.encode(sends[k]));
      xterm.focus();
    });
  }
}
