// The page's layout: the splits between the panes (dragged, or moved by
// the arrow keys on a focused separator), the text size (Ctrl+ and Ctrl-,
// Ctrl+0, or the A− and A+ buttons), the light or dark theme, the tabs
// that show one pane at a time on a narrow screen, and the popups that lie
// over the panes. What the learner chose is kept in the browser.
import {stored, store} from "./util.js";

const $ = (id) => document.getElementById(id);
const body = document.body;
const narrow = matchMedia("(max-width: 760px)");

const sizes = [10, 11, 12, 13, 14, 16, 18, 20, 22, 24, 28, 32];  // the text sizes, in px
const defaultSize = 14;
const least = 15, most = 85;  // a split's place, in percent of its box

const clamp = (v) => Math.min(most, Math.max(least, v));

function kept(key) {
  try {
    return JSON.parse(stored(key) || "null");
  } catch (e) {
    return null;
  }
}

// ---------------------------------------------------------------- splits
// Each split sets a custom property on its box: the left column's width
// (--left, of the panes) or the editor's height (--upper, of its column).
const splits = {
  "split-main": {box: () => $("panes"), prop: "--left", key: "left", along: "x", first: () => $("left")},
  "split-debug": {box: () => $("left"), prop: "--upper", key: "upper", along: "y", first: () => $("source")},
};
const places = kept("tamrel.layout") || {};

function place(id, pct, keep = true) {
  const s = splits[id];
  pct = clamp(Math.round(pct * 10) / 10);
  s.box().style.setProperty(s.prop, `${pct}%`);
  if (s.key === "left") body.classList.add("sized");
  const sep = $(id);
  sep.setAttribute("aria-valuenow", String(Math.round(pct)));
  places[s.key] = pct;
  if (keep) store("tamrel.layout", JSON.stringify(places));
}

// Where a split is now, in percent of its box.
function now(id) {
  const s = splits[id];
  if (places[s.key] !== undefined) return places[s.key];
  const box = s.box().getBoundingClientRect(), first = s.first().getBoundingClientRect();
  return s.along === "x" ? (100 * first.width) / box.width : (100 * first.height) / box.height;
}

function split(id) {
  const s = splits[id];
  const sep = $(id);
  sep.setAttribute("aria-valuemin", String(least));
  sep.setAttribute("aria-valuemax", String(most));
  if (places[s.key] !== undefined) place(id, places[s.key], false);
  sep.addEventListener("keydown", (ev) => {
    const step = ev.shiftKey ? 10 : 2;
    const back = s.along === "x" ? "ArrowLeft" : "ArrowUp", on = s.along === "x" ? "ArrowRight" : "ArrowDown";
    let to = null;
    if (ev.key === back) to = now(id) - step;
    else if (ev.key === on) to = now(id) + step;
    else if (ev.key === "Home") to = least;
    else if (ev.key === "End") to = most;
    if (to === null) return;
    ev.preventDefault();
    place(id, to);
  });
  sep.addEventListener("pointerdown", (ev) => {
    if (ev.button !== 0) return;
    ev.preventDefault();
    sep.setPointerCapture(ev.pointerId);
    sep.classList.add("moving");
    // Where in the split it was taken, so that it moves with the pointer.
    const f = s.first().getBoundingClientRect();
    const grab = s.along === "x" ? ev.clientX - f.right : ev.clientY - f.bottom;
    const move = (e) => {
      const box = s.box().getBoundingClientRect(), first = s.first().getBoundingClientRect();
      const pct = s.along === "x" ? (100 * (e.clientX - grab - first.left)) / box.width
                                  : (100 * (e.clientY - grab - box.top)) / box.height;
      place(id, pct, false);
    };
    const up = () => {
      sep.classList.remove("moving");
      sep.removeEventListener("pointermove", move);
      store("tamrel.layout", JSON.stringify(places));
    };
    sep.addEventListener("pointermove", move);
    sep.addEventListener("lostpointercapture", up, {once: true});
  });
}

// ------------------------------------------------------------- text size
let xterm = null;
let size = Number(stored("tamrel.font")) || defaultSize;

function textSize(px, keep = true) {
  size = sizes.includes(px) ? px : defaultSize;
  document.documentElement.style.setProperty("--code", `${size}px`);
  if (xterm) xterm.options.fontSize = size;
  document.dispatchEvent(new Event("tamrel-textsize"));
  if (keep) store("tamrel.font", size === defaultSize ? null : String(size));
}

function bigger(by) {
  const i = sizes.indexOf(size);
  textSize(sizes[Math.min(sizes.length - 1, Math.max(0, i + by))]);
}

// Ctrl+ and Ctrl- (and Ctrl+0) are the page's wherever the focus is,
// the terminal's too: no program reads those keys.
function sizeKeys(ev) {
  if (!ev.ctrlKey || ev.altKey || ev.metaKey) return;
  const k = ev.key, c = ev.code;
  let by = null;
  if (k === "+" || k === "=" || c === "NumpadAdd") by = 1;
  else if (k === "-" || k === "_" || c === "NumpadSubtract") by = -1;
  else if (k === "0" || c === "Numpad0") by = 0;
  if (by === null) return;
  ev.preventDefault();
  ev.stopPropagation();
  if (by) bigger(by);
  else textSize(defaultSize);
}

// ----------------------------------------------------------------- theme
// The style sheets' light rules follow the choice: as written (the
// system's), always, or never.
const asWritten = new WeakMap();

function mediaRules(rules, fn) {
  for (const r of rules) {
    if (r instanceof CSSMediaRule) {
      fn(r);
      mediaRules(r.cssRules, fn);
    }
  }
}

function theme(choice, keep = true) {
  choice = choice === "light" || choice === "dark" ? choice : "";
  if (choice) document.documentElement.dataset.theme = choice;
  else delete document.documentElement.dataset.theme;
  for (const sheet of document.styleSheets) {
    let rules;
    try {
      rules = sheet.cssRules;
    } catch (e) {
      continue;  // another origin's: none here
    }
    mediaRules(rules, (r) => {
      if (!asWritten.has(r)) {
        if (!/prefers-color-scheme:\s*light/.test(r.media.mediaText)) return;
        asWritten.set(r, r.media.mediaText);
      }
      const text = asWritten.get(r);
      const always = text.replace(/\(prefers-color-scheme:\s*light\)/g, "all");
      r.media.mediaText = choice === "" ? text : choice === "light" ? always : "not all";
    });
  }
  $("theme").value = choice;
  document.dispatchEvent(new Event("tamrel-theme"));
  if (keep) store("tamrel.theme", choice || null);
}

// ------------------------------------------------------------------ tabs
// On a narrow screen each pane is its tab's panel, named by it; wide, a
// region named as it was at first (its label, not its heading's capitals).
const headed = new Map();

function tab(name) {
  body.dataset.tab = name;
  for (const t of document.querySelectorAll(".tabs [role=tab]")) {
    const on = t.dataset.tab === name;
    t.setAttribute("aria-selected", String(on));
    t.tabIndex = on ? 0 : -1;
    const p = $(t.getAttribute("aria-controls"));
    if (!headed.has(p)) headed.set(p, p.getAttribute("aria-labelledby"));
    if (narrow.matches) {
      p.setAttribute("role", "tabpanel");
      p.setAttribute("aria-labelledby", t.id);
    } else {
      p.removeAttribute("role");
      if (headed.get(p)) p.setAttribute("aria-labelledby", headed.get(p));
      else p.removeAttribute("aria-labelledby");  // its aria-label names it
    }
  }
}

function tabs() {
  const list = document.querySelector(".tabs");
  list.addEventListener("click", (ev) => {
    const t = ev.target.closest("[role=tab]");
    if (t) tab(t.dataset.tab);
  });
  list.addEventListener("keydown", (ev) => {
    const all = [...list.querySelectorAll("[role=tab]")].filter((t) => t.offsetParent !== null);
    const i = all.indexOf(document.activeElement);
    const by = {ArrowRight: 1, ArrowLeft: all.length - 1, Home: all.length - i, End: all.length - 1 - i}[ev.key];
    if (i < 0 || by === undefined) return;
    ev.preventDefault();
    const next = all[(i + by) % all.length];
    tab(next.dataset.tab);
    next.focus();
  });
  // On a narrow screen Run shows the terminal, Debug the editor (the
  // marked line, the step controls under it); before their own handlers,
  // so that the terminal can take the focus.
  document.addEventListener("click", (ev) => {
    if (!narrow.matches) return;
    const b = ev.target.closest && ev.target.closest("#run, #debug");
    if (!b) return;
    tab(b.id === "run" ? "terminal" : "editor");
    // A refused run (the source has errors) shows the editor at the fault.
    setTimeout(() => {
      if (!/nothing run$/.test($("status").textContent)) return;
      tab("editor");
      const c = document.querySelector("#source .cm-content");
      if (c) c.focus();
    });
  }, true);
  // An exercise opened shows its tab first; closed, its tab goes.
  const ex = $("exercise");
  new MutationObserver(() => {
    if (!ex.hidden) tab("exercise");
    else if (body.dataset.tab === "exercise") tab("editor");
  }).observe(ex, {attributes: true, attributeFilter: ["hidden"]});
  tab(ex.hidden ? "editor" : "exercise");
  narrow.addEventListener("change", () => tab(body.dataset.tab));
}

// ---------------------------------------------------------------- popups
// A popup lies over the panes, under the toolbar (whose foot --top keeps).
function popups() {
  const input = $("inputbox");
  const link = $("link");
  const bar = document.querySelector(".toolbar");
  const top = () => document.documentElement.style.setProperty("--top", `${bar.getBoundingClientRect().bottom}px`);
  new ResizeObserver(top).observe(bar);
  top();
  // Esc closes a popup (and gives the focus back to its control); so does
  // a press outside the link's.
  document.addEventListener("keydown", (ev) => {
    if (ev.key !== "Escape") return;
    const open = ev.target.closest && ev.target.closest("details.popper[open]");
    if (open) {
      open.open = false;
      open.querySelector("summary").focus();
    } else if (ev.target === link) {
      link.hidden = true;
      $("copy").focus();
    }
  });
  // A press outside the link's popup closes it, as one outside About
  // closes that; Input stays open (over the editor, not the terminal:
  // its text is typed beside the run) until its control, Esc, Run or Debug.
  document.addEventListener("pointerdown", (ev) => {
    if (!link.hidden && ev.target !== link && !$("copy").contains(ev.target)) link.hidden = true;
    const about = document.querySelector("details.about");
    if (about.open && !about.contains(ev.target)) about.open = false;
  });
  for (const id of ["run", "debug"]) $(id).addEventListener("click", () => (input.open = false));
}

// ----------------------------------------------------------- status texts
// A text cut to its box has its whole self as its title; a key read shows
// on the terminal's tab.
function titled(el, then = () => {}) {
  const set = () => {
    el.title = el.textContent;
    then(el.textContent);
  };
  new MutationObserver(set).observe(el, {childList: true, characterData: true, subtree: true});
  set();
}

// The step controls on a narrow screen sit over the tabs and the status
// bar, and the panes end where they begin (--bar-dbg: their height while
// they sit there), so nothing in sight in a pane is under them.
function below() {
  const set = () => {
    const h = $("panes").getBoundingClientRect().bottom;
    document.documentElement.style.setProperty("--below", `${Math.max(0, innerHeight - h)}px`);
  };
  new ResizeObserver(set).observe(document.querySelector(".statusbar"));
  new ResizeObserver(set).observe(document.querySelector(".tabs"));
  addEventListener("resize", set);
  set();
  const bar = (c) => {
    if (getComputedStyle(c).position === "fixed")
      document.documentElement.style.setProperty("--bar-dbg", `${c.getBoundingClientRect().height}px`);
  };
  const watch = () => {
    const c = document.querySelector("#debugger .dbg-controls");
    if (c) new ResizeObserver(() => bar(c)).observe(c);
  };
  new MutationObserver(watch).observe($("debugger"), {childList: true});
  watch();
}

// The toolbar's labels give way, the optional ones first, until its
// controls fit the window (last it takes a second row): none is ever cut off, whatever the text size,
// the font or the names in its lists.
function fit() {
  const bar = document.querySelector(".toolbar");
  const go = () => {
    if (narrow.matches) return void delete bar.dataset.fit;
    for (let level = 0; level <= 4; ++level) {
      bar.dataset.fit = String(level);
      if (bar.scrollWidth <= bar.clientWidth) return;
    }
  };
  const seen = new ResizeObserver(go);
  seen.observe(bar);
  for (const group of bar.children) seen.observe(group);
  document.addEventListener("tamrel-textsize", go);
  go();
}

export function panes(terminal) {
  xterm = terminal;
  for (const id of Object.keys(splits)) split(id);
  // Where the splits stand before any is moved, for screen readers.
  requestAnimationFrame(() => {
    for (const id of Object.keys(splits)) $(id).setAttribute("aria-valuenow", String(Math.round(now(id))));
  });
  textSize(size, false);
  addEventListener("keydown", sizeKeys, true);
  $("font-up").onclick = () => bigger(1);
  $("font-down").onclick = () => bigger(-1);
  theme(stored("tamrel.theme") || "", false);
  $("theme").onchange = () => theme($("theme").value);
  tabs();
  popups();
  titled($("status"), (t) => body.classList.toggle("wants-key", /waits for a key$/.test(t)));
  titled($("asminfo"));
  titled($("ver-note"));
  new MutationObserver(() => $("dbg-status") && titled($("dbg-status"))).observe($("debugger"), {childList: true});
  if ($("dbg-status")) titled($("dbg-status"));
  below();
  fit();
}
