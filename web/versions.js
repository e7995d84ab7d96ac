// A link's source and the learner's own version of it (#versions): a
// reload of an edited link shows the edited text, and when a link's
// source and a text kept in the browser differ, the bar above the editor
// offers both ("Starter", the link's; "Your version", the kept one), with
// neither lost: the one not shown is kept too until another program is
// opened.
import {stored, store} from "./util.js";

const $ = (id) => document.getElementById(id);

export class Versions {
  constructor(program) {
    this.program = program;
    this.texts = null;  // {starter, mine: {text, link}, field} while the bar is shown
    this.switching = false;
    $("ver-starter").onclick = () => this.show("starter");
    $("ver-mine").onclick = () => this.show("mine");
    program.on("loaded", () => {
      if (!this.switching) this.close();
    });
    program.on("edited", () => this.keepOther());
  }

  // A link's source (its src= field) opens: the text kept for this link
  // wins over it, and any other text kept differs from it is offered
  // beside it. Gives whether the kept text was this link's (its input
  // is then kept too).
  open(starter, field, name) {
    const kept = {text: stored("tamrel.source"), link: stored("tamrel.link") || ""};
    const other = {text: stored("tamrel.other"), link: stored("tamrel.otherlink") || ""};
    const ours = kept.text !== null && kept.link === field;
    // The learner's version: a kept text that is not the starter, this
    // link's first.
    const all = [kept, other].filter((v) => v.text !== null && v.text !== starter);
    const mine = all.find((v) => v.link === field) || all[0] || null;
    this.close();
    this.name = name;
    this.switching = true;
    this.program.loadSource(ours ? kept.text : starter, name, field);
    this.switching = false;
    this.program.keep(this.program.editor.text());
    if (mine) {
      this.texts = {starter, mine, field};
      this.shown = ours && kept.text !== starter ? "mine" : "starter";
      this.keepOther();
      this.draw();
    }
    return ours;
  }

  show(which) {
    if (!this.texts || which === this.shown) return;
    // The text shown now, as edited, is the one to come back to.
    const now = this.program.editor.text();
    if (this.shown === "mine") this.texts.mine = {text: now, link: this.program.link};
    else this.texts.starter = now;
    this.shown = which;
    const t = this.texts;
    this.switching = true;
    if (which === "mine") this.program.loadSource(t.mine.text, this.name, t.mine.link);
    else this.program.loadSource(t.starter, this.name, t.field);
    this.switching = false;
    this.program.keep(this.program.editor.text());
    this.keepOther();
    this.draw();
  }

  // The version not shown, kept in storage beside the shown one.
  keepOther() {
    if (!this.texts) return;
    const o = this.shown === "mine" ? {text: this.texts.starter, link: this.texts.field} : this.texts.mine;
    store("tamrel.other", o.text);
    store("tamrel.otherlink", o.link);
  }

  draw() {
    const bar = $("versions");
    bar.hidden = !this.texts;
    if (!this.texts) return;
    $("ver-starter").setAttribute("aria-pressed", String(this.shown === "starter"));
    $("ver-mine").setAttribute("aria-pressed", String(this.shown === "mine"));
    $("ver-note").textContent = this.shown === "mine"
      ? "Your version of this link's program is shown; the link's own is kept too:"
      : "The link's program is shown; the text you had is kept too:";
  }

  close() {
    this.texts = null;
    this.draw();
  }
}
