// Undo and redo over whole sets of values, as the window keeps them.
export class History {
  constructor(limit = 200) {
    this.limit = limit;
    this.past = [];
    this.future = [];
  }

  // The values before a change, kept for Undo.
  record(values) {
    const last = this.past[this.past.length - 1];
    if (last && JSON.stringify(last) === JSON.stringify(values)) return;
    this.past.push(structuredClone(values));
    if (this.past.length > this.limit) this.past.shift();
    this.future = [];
  }

  undo(current) {
    if (this.past.length === 0) return null;
    this.future.push(structuredClone(current));
    return this.past.pop();
  }

  redo(current) {
    if (this.future.length === 0) return null;
    this.past.push(structuredClone(current));
    return this.future.pop();
  }
}
