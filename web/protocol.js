// The messages between the page (runner.js, debug.js, check.js) and a
// run's Web Worker (worker.js, debug_worker.js) or the checker's
// (check_worker.js), both ways, with the names of the output's sources
// and the limits the page gives each run. A plain script: the page
// imports it as a module, the run's worker loads it with importScripts,
// and both read globalThis.tamrelProtocol. Each message has a `type`; a
// side ignores a type it does not know.
//
//   page -> worker
//     {type: "run", com, input, debug, keep, history}
//         runs com (a Uint8Array, or null: no argument, the banner); input,
//         when given, is the run's keys as a file's bytes, then its end;
//         debug (with a com) stops before the first instruction, in the
//         step debugger; keep and history are the limits below
//     {type: "keys", bytes}  what the terminal sent for a key (or a paste):
//         its bytes, as a terminal sends them
//     {type: "dbg", op, breaks, until, as}  the step debugger: op "step",
//         one instruction; "dos", on to just after the next INT 21h call;
//         "cont", on to a breakpoint or the end; the three stop at the
//         breakpoints (image offsets) in breaks; "back", one instruction
//         back; "runback", back to the last stop at one of breaks, or to
//         the start. "cont" with until (a number) stops once that many
//         instructions have run too, and says why as `as` (when given)
//     {type: "dbg", op: "pause"}  a "dos" or "cont" stops between pieces
//     {type: "dbg", op: "breaks", breaks}  the breakpoints change meanwhile
//     {type: "dbg", op: "lines", from, n}  the trace lines of the
//         instructions from `from` (numbered from 0) on, n at most
//     {type: "check", exercise, program, source}  (check.js, to
//         check_worker.js, the checker's worker) runs every test of the exercise
//         (its JSON's UTF-8) on program: a source's UTF-8 when source is
//         true, else an image
//     {type: "asm", parts}  (source.js, to asm_worker.js, the assembler's
//         worker) assembles a source: its UTF-8, the Uint8Arrays of parts
//         one after the other; one at a time
//     {type: "count", program, input, instructions, output}  (check.js, to
//         check_worker.js) runs the image program once with input (bytes)
//         and those limits, as a test wanting no output would run
//
//   worker -> page
//     {type: "asmed", bytes, map, diags, counted}  the assembly asked for:
//         its image, source map and diagnostic lines (as asm_go writes
//         them), with counted = {head, errors, warnings}: the first
//         diagnostics parsed and how many errors and warnings there are
//     {type: "ready"}  loaded, waiting for "run" (or "check")
//     {type: "out", bytes, own, skipped}  output, in order; own says whose
//         (see own); skipped bytes were written before these, past keep,
//         and are only counted
//     {type: "wait"}  a key read waits for a key
//     {type: "idle"}  the run will never write or read again (it waits
//         for Stop)
//     {type: "exit", status, memory, how, end, at}  the run has ended: its
//         exit status, the size its wasm memory grew to, how it ended in
//         tamrel's words (src/web/end.cpp), its end as an exercise's test
//         names it ("terminated", "endless", …; src/web/end.cpp), and the
//         image offset it ended at (an illegal instruction's, the endless
//         loop's, the image's end; else null)
//     {type: "dbg-list", text}  the listing, one line per instruction: at
//         the start and each time it is redone
//     {type: "dbg-stop", why, at, regs, executed, kept, tail, end, written}
//         stopped before the instruction at image offset at ("start",
//         "step", "break", "dos", "pause", "back") or ended ("end"); regs
//         are AX CX DX BX SP BP SI DI; executed instructions have run, of
//         which the last kept (history at most) have lines, tail the lines
//         of the last of them (64 at most); end is the run's last line
//         (null before the end); written, the bytes the run has written
//     {type: "dbg-lines", from, lines}  the lines asked for
//     {type: "checked", results, error}  the check's results, as
//         tamrel-check --json gives them (without "file"); or error, when
//         the exercise cannot be read (its message names the field)
//     {type: "counted", result, bytes}  the counted run's result (the
//         fields of a check's, test "run") and the bytes it wrote, up to
//         its output limit
//
//   inside the worker, events on self from debug_worker.js to worker.js
//     "flush"   post the output that waits
//     "rewind"  (detail: a byte count) the run went back and has written
//               that many bytes only
//
// The page ends a run early by ending its worker (Stop): everything posted
// before is the run's output.
"use strict";

globalThis.tamrelProtocol = Object.freeze({
  // Whose an "out" message's bytes are: the program's; tamrel's own texts
  // (CP932, shown so whatever code page the program's bytes are shown
  // in); standard error's.
  own: Object.freeze({program: 0, tamrel: 1, error: 2}),
  // The page keeps the first keep bytes of a run's output for saving (the
  // worker sends only the last bytes of the rest, to be drawn); the step
  // debugger keeps the trace lines of the last history instructions.
  limits: Object.freeze({keep: 64 << 20, history: 10000}),
});
