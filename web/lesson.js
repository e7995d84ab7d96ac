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

// The #ex= hash of a lesson's file (a name in the list); throws when it
// cannot be read.
export async function fileHash(file) {
  const r = await fetch(`course/${encodeURIComponent(file)}`);
  if (!r.ok) throw new Error(`HTTP ${r.status}`);
  return `#ex=${b64url(await packSource(await r.text()))}`;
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
