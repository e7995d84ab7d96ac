// The step debugger's view parts: an element made with its properties and
// children, and a long list of text rows drawn only where in sight.

export const el = (tag, props = {}, ...kids) => {
  const e = Object.assign(document.createElement(tag), props);
  e.append(...kids);
  return e;
};

// A long list of fixed-height text rows in a scroll box; only the rows in
// sight are in the document.
export class Rows {
  constructor(box, row) {
    this.box = box;
    this.row = row;  // (index, element) fills a row element
    this.n = 0;
    this.keep = () => -1;  // the row to keep in sight when the box changes size, or -1
    this.inner = el("div", {className: "rows-inner"});
    box.append(this.inner);
    box.addEventListener("scroll", () => this.draw());
    new ResizeObserver(() => {
      const k = this.keep();
      if (k >= 0 && k < this.n) this.show(k);
      else this.draw();
    }).observe(box);
    // Another text size (panes.js): the rows' height is measured anew.
    document.addEventListener("tamrel-textsize", () => {
      this.h = 0;
      this.draw();
    });
  }

  height() {
    if (!this.h) {
      const probe = el("div", {className: "row", textContent: "0"});
      this.inner.append(probe);
      this.h = probe.getBoundingClientRect().height || 16;
      probe.remove();
    }
    return this.h;
  }

  set(n) {
    this.n = n;
    this.draw();
  }

  draw() {
    const h = this.height();
    this.inner.style.height = `${this.n * h}px`;
    const first = Math.max(0, Math.floor(this.box.scrollTop / h) - 2);
    const last = Math.min(this.n, Math.ceil((this.box.scrollTop + this.box.clientHeight) / h) + 2);
    // A row still in sight keeps its element, refilled: a click or a
    // focus on it is never lost to a redraw.
    const old = new Map();
    for (const r of this.inner.children) old.set(+r.dataset.index, r);
    const rows = [];
    for (let i = first; i < last; ++i) {
      const r = old.get(i) || el("div");
      r.className = "row";
      r.style.top = `${i * h}px`;
      r.dataset.index = i;
      this.row(i, r);
      rows.push(r);
    }
    const kids = this.inner.children;
    if (kids.length !== rows.length || rows.some((r, i) => kids[i] !== r)) this.inner.replaceChildren(...rows);
  }

  // Scrolls row i into sight (to the middle, when it was out of sight).
  show(i) {
    const h = this.height();
    const top = i * h;
    if (top < this.box.scrollTop || top + h > this.box.scrollTop + this.box.clientHeight)
      this.box.scrollTop = Math.max(0, top - this.box.clientHeight / 2);
    this.draw();
  }

  bottom() {
    this.box.scrollTop = this.box.scrollHeight;
    this.draw();
  }
}
