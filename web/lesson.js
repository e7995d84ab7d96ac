// The built-in course: its lessons as the page's build lists them
// (course/course.json beside the page: each lesson's number, file and
// title), for the Lesson menu (exercise.js), a diagnostic's link to a
// lesson (#lesson=N, the editor's) and a first visit (main.js). A lesson
// opens as its exercise's link (#ex=) would.
import {b64url} from "./link.js";
import {packSource} from "./source.js";

export const lessonLink = /^#lesson=(\d+)$/;

let list = null;  // a promise of the lessons, fetched once

// The course's lessons: [{lesson, file, title}], [] when there are none.
export function lessons() {
  if (!list)
    list = fetch("course/course.json").then((r) => (r.ok ? r.json() : []), () => [])
      .then((l) => (Array.isArray(l) ? l : []), () => []);
  return list;
}

const texts = new Map();  // a lesson's file -> a promise of its text, fetched once it is read
const files = new Map();  // a lesson's text -> its file, for those read

// A lesson's file's text; throws when it cannot be read (and is asked
// again the next time).
function fileText(file) {
  if (!texts.has(file)) {
    const p = fetch(`course/${encodeURIComponent(file)}`).then((r) => {
      if (!r.ok) throw new Error(`HTTP ${r.status}`);
      return r.text();
    }).then((t) => {
      files.set(t, file);
      return t;
    });
    p.catch(() => texts.delete(file));
    texts.set(file, p);
  }
  return texts.get(file);
}

// The #ex= hash of a lesson's file (a name in the list); throws when it
// cannot be read.
export async function fileHash(file) {
  return `#ex=${b64url(await packSource(await fileText(file)))}`;
}

// The file of the lesson whose exercise is text (an exercise's JSON text,
// as its file holds it), or null: the exercise opened is that lesson.
// known: at once, of the lessons read so far (one opened by the menu, a
// #lesson= link, a first visit); lessonOf: a promise, reading them all.
export const known = (text) => files.get(text) || null;

export async function lessonOf(text) {
  const all = await lessons();
  const got = await Promise.all(all.map((l) => fileText(l.file).then((t) => t === text, () => false)));
  const i = got.indexOf(true);
  return i < 0 ? null : all[i].file;
}

// The #ex= hash of lesson n, or null when the course has none.
export async function lessonHash(n) {
  const l = (await lessons()).find((e) => e.lesson === n);
  if (!l) return null;
  try {
    return await fileHash(l.file);
  } catch (e) {
    return null;
  }
}
