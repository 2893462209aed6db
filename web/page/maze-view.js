// The maze on a canvas that pans and zooms: the page's side of it. The
// drawing is done by a worker of its own (maze-painter.js), which the
// canvas is handed to, and the maze goes to it straight from the engine's
// worker, so that however large the maze, painting it, playing its search
// and copying what is in view never hold up the page: here only the
// canvas's box, the pointer, the wheel and the keys are read, and passed
// on as messages.

export class MazeView {
  // `on` takes the painter's news of the search of the maze shown last:
  // reached({ steps, cells }) as it spreads, and finished({ cells, layers,
  // route }) once the route shows.
  constructor(canvas, on) {
    this.canvas = canvas;
    this.painter = new Worker(new URL('./maze-painter.js', import.meta.url), { type: 'module' });
    const offscreen = canvas.transferControlToOffscreen();
    this.painter.postMessage({ canvas: offscreen }, [offscreen]);
    this.replies = new Map();
    this.nextId = 1;
    this.scene = 0; // news of an earlier maze is stale
    this.drawn = null;
    this.painter.onmessage = ({ data }) => {
      if (data.id !== undefined) {
        this.replies.get(data.id)?.(data.blob);
        this.replies.delete(data.id);
        return;
      }
      if (data.scene !== this.scene) return;
      if (data.drawn) this.drawn?.();
      else if (data.reached) on.reached(data.reached);
      else if (data.finished) on.finished(data.finished);
    };
    new ResizeObserver(() => this.resize()).observe(canvas);
    this.listen();
  }

  // Readies the painter for the next maze: `port` is where it is to be
  // sent (the engine's mazeScene job sends it there), and `drawn` resolves
  // once it is painted. The search waits for play().
  expect() {
    const channel = new MessageChannel();
    const id = ++this.scene;
    this.painter.postMessage({ expect: channel.port2, id }, [channel.port2]);
    const drawn = new Promise((resolve) => {
      this.drawn = resolve;
    });
    return { port: channel.port1, drawn };
  }

  // Plays the search of the maze shown at `speed` layers a second.
  play(speed) {
    this.painter.postMessage({ play: speed });
  }

  setSpeed(speed) {
    this.painter.postMessage({ speed });
  }

  replay() {
    this.painter.postMessage({ replay: true });
  }

  skip() {
    this.painter.postMessage({ skip: true });
  }

  stop() {
    this.painter.postMessage({ stop: true });
  }

  fit() {
    this.painter.postMessage({ fit: true });
  }

  // Zooms by `factor` about the canvas point (x, y) in CSS pixels (its
  // centre by default).
  zoom(factor, x, y) {
    this.painter.postMessage({ zoom: { factor, x, y } });
  }

  // Pans by (dx, dy) CSS pixels.
  pan(dx, dy) {
    this.painter.postMessage({ pan: { dx, dy } });
  }

  resize() {
    const { clientWidth: width, clientHeight: height } = this.canvas;
    if (width === 0 || height === 0) return;
    this.painter.postMessage({ size: { width, height, ratio: devicePixelRatio || 1 } });
  }

  // The picture at `scale` pixels per cell, margin and arrows included, as
  // a PNG Blob.
  png(scale) {
    return this.ask({ png: scale });
  }

  // The maze's text ('text') or the solved one ('solved') as a Blob.
  download(which) {
    return this.ask({ download: which });
  }

  ask(message) {
    return new Promise((resolve) => {
      const id = this.nextId++;
      this.replies.set(id, resolve);
      this.painter.postMessage({ id, ...message });
    });
  }

  // Dragging, the wheel and the keyboard move the view.
  listen() {
    const canvas = this.canvas;
    let drag = null;
    canvas.addEventListener('pointerdown', (event) => {
      drag = { x: event.clientX, y: event.clientY };
      canvas.setPointerCapture(event.pointerId);
      canvas.style.cursor = 'grabbing';
    });
    canvas.addEventListener('pointermove', (event) => {
      if (!drag) return;
      this.pan(event.clientX - drag.x, event.clientY - drag.y);
      drag = { x: event.clientX, y: event.clientY };
    });
    const end = () => {
      drag = null;
      canvas.style.cursor = '';
    };
    canvas.addEventListener('pointerup', end);
    canvas.addEventListener('pointercancel', end);
    canvas.addEventListener('wheel', (event) => {
      event.preventDefault();
      const box = canvas.getBoundingClientRect();
      this.zoom(Math.exp(-event.deltaY / 300), event.clientX - box.left, event.clientY - box.top);
    }, { passive: false });
    canvas.addEventListener('keydown', (event) => {
      const step = Math.min(canvas.clientWidth, canvas.clientHeight) / 8;
      const keys = {
        ArrowLeft: () => this.pan(step, 0),
        ArrowRight: () => this.pan(-step, 0),
        ArrowUp: () => this.pan(0, step),
        ArrowDown: () => this.pan(0, -step),
        '+': () => this.zoom(1.5),
        '=': () => this.zoom(1.5),
        '-': () => this.zoom(1 / 1.5),
        0: () => this.fit(),
      };
      const action = keys[event.key];
      if (action) {
        event.preventDefault();
        action();
      }
    });
  }
}
