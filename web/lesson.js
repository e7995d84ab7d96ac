// A lesson of the built-in course by its number: the link a diagnostic
// gives (#lesson=N, the editor's) becomes the lesson's exercise link
// (#ex=, exercise.js's), from the list the page's build writes
// (examples/course/course.json: each lesson's number and file).
import {b64url} from "./link.js";
import {packSource} from "./source.js";

export const lessonLink = /^#lesson=(\d+)$/;

// The #ex= hash of lesson n, or null when the course has none.
export async function lessonHash(n) {
  try {
    const list = await (await fetch("examples/course/course.json")).json();
    const l = list.find((e) => e.lesson === n);
    if (!l) return null;
    const r = await fetch(`examples/course/${encodeURIComponent(l.file)}`);
    if (!r.ok) return null;
    return `#ex=${b64url(await packSource(await r.text()))}`;
  } catch (e) {
    return null;
  }
}
