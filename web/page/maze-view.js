// The maze on a canvas, in the colours of maze_render's pictures: walls
// black, paths white, the route Okabe–Ito orange, a white margin two cells
// wide, an arrow into the entrance and one out of every exit. The whole maze
// lives in an offscreen image at one pixel per cell; each frame copies only
// the part in view, scaled up without smoothing, so a 2001 × 2001 maze pans
// and zooms as smoothly as a small one.

const MARGIN = 2;

// The colours of maze_render(1), and the search's two blues.
const PALETTE = {
  wall: [0, 0, 0],
  path: [255, 255, 255],
  route: [230, 159, 0],
  other: [128, 128, 128],
  reached: [204, 229, 245], // cells the search has reached
  frontier: [86, 180, 233], // Okabe–Ito sky blue: the layer reached last
};
const ROUTE_CSS = 'rgb(230, 159, 0)';

export class MazeView {
  constructor(canvas) {
    this.canvas = canvas;
    this.ctx = canvas.getContext('2d');
    this.rows = 0;
    this.cols = 0;
    this.scale = 1; // CSS pixels per cell
    this.left = 0; // the cell coordinate (margin included) at the canvas's left edge
    this.top = 0;
    this.pending = false;
    new ResizeObserver(() => this.resize()).observe(canvas);
    this.listen();
  }

  // Takes the shape and the openings of a maze text (maze_generate's or
  // maze_solve's: one line per row, one byte per cell) and fits it in view:
  // an image all margin, whose cells paintText then paints.
  setMaze(text) {
    const lines = text.endsWith('\n') ? text.slice(0, -1).split('\n') : text.split('\n');
    this.rows = lines.length;
    this.cols = lines[0].length;
    this.width = this.cols + 2 * MARGIN;
    this.height = this.rows + 2 * MARGIN;
    this.image = new ImageData(this.width, this.height);
    this.image.data.fill(255);
    this.openings = findOpenings(lines);
    this.offscreen = new OffscreenCanvas(this.width, this.height);
    this.offscreen.getContext('2d').putImageData(this.image, 0, 0);
    this.dirty = null;
    this.fit();
  }

  paint(r, c, [red, green, blue]) {
    const at = ((r + MARGIN) * this.width + c + MARGIN) * 4;
    const data = this.image.data;
    data[at] = red;
    data[at + 1] = green;
    data[at + 2] = blue;
    data[at + 3] = 255;
    const d = this.dirty;
    if (d) {
      if (r < d.r0) d.r0 = r;
      if (r > d.r1) d.r1 = r;
      if (c < d.c0) d.c0 = c;
      if (c > d.c1) d.c1 = c;
    }
  }

  // Colours the cells at `offsets` (into the maze text, newlines counted) as
  // `kind`: 'reached', 'frontier', 'route' or 'path'.
  paintOffsets(offsets, kind, from = 0, to = offsets.length) {
    const line = this.cols + 1;
    this.dirty ??= { r0: Infinity, r1: -1, c0: Infinity, c1: -1 };
    for (let i = from; i < to; ++i) this.paint(Math.floor(offsets[i] / line), offsets[i] % line, PALETTE[kind]);
  }

  // Paints every cell as the text `text` has it (a solved maze: the route);
  // redraw shows it.
  paintText(text) {
    this.dirty = { r0: 0, r1: this.rows - 1, c0: 0, c1: this.cols - 1 };
    const line = this.cols + 1;
    for (let r = 0; r < this.rows; ++r)
      for (let c = 0; c < this.cols; ++c) this.paint(r, c, colourOf(text.charCodeAt(r * line + c)));
  }

  // Copies the painted cells into the offscreen image and draws.
  redraw() {
    const d = this.dirty;
    if (d && d.r1 >= 0) {
      this.offscreen.getContext('2d').putImageData(
        this.image, 0, 0, d.c0 + MARGIN, d.r0 + MARGIN, d.c1 - d.c0 + 1, d.r1 - d.r0 + 1);
    }
    this.dirty = null;
    this.request();
  }

  fit() {
    const { clientWidth: w, clientHeight: h } = this.canvas;
    if (!this.width || !w || !h) return;
    this.scale = Math.min(w / this.width, h / this.height);
    this.left = (this.width - w / this.scale) / 2;
    this.top = (this.height - h / this.scale) / 2;
    this.request();
  }

  // Zooms by `factor` about the canvas point (x, y) in CSS pixels.
  zoom(factor, x = this.canvas.clientWidth / 2, y = this.canvas.clientHeight / 2) {
    const fitScale = Math.min(this.canvas.clientWidth / this.width, this.canvas.clientHeight / this.height);
    const scale = Math.min(Math.max(this.scale * factor, fitScale / 2), 64);
    const cx = this.left + x / this.scale;
    const cy = this.top + y / this.scale;
    this.scale = scale;
    this.left = cx - x / scale;
    this.top = cy - y / scale;
    this.request();
  }

  // Pans by (dx, dy) CSS pixels.
  pan(dx, dy) {
    this.left -= dx / this.scale;
    this.top -= dy / this.scale;
    this.request();
  }

  resize() {
    const ratio = devicePixelRatio || 1;
    const w = Math.round(this.canvas.clientWidth * ratio);
    const h = Math.round(this.canvas.clientHeight * ratio);
    if (w === 0 || h === 0) return;
    if (this.canvas.width !== w || this.canvas.height !== h) {
      const first = this.canvas.width === 0 || !this.sized;
      this.canvas.width = w;
      this.canvas.height = h;
      this.sized = true;
      if (first) this.fit();
    }
    this.request();
  }

  request() {
    if (this.pending) return;
    this.pending = true;
    requestAnimationFrame(() => {
      this.pending = false;
      this.draw();
    });
  }

  draw() {
    const { ctx, canvas } = this;
    const ratio = canvas.width / Math.max(canvas.clientWidth, 1);
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.fillStyle = '#f4f6f8';
    ctx.fillRect(0, 0, canvas.width, canvas.height);
    if (!this.offscreen) return;
    const s = this.scale * ratio;
    // Only the cells in view are copied.
    const x0 = Math.max(0, Math.floor(this.left));
    const y0 = Math.max(0, Math.floor(this.top));
    const x1 = Math.min(this.width, Math.ceil(this.left + canvas.width / s));
    const y1 = Math.min(this.height, Math.ceil(this.top + canvas.height / s));
    if (x1 > x0 && y1 > y0) {
      ctx.imageSmoothingEnabled = false;
      ctx.drawImage(this.offscreen, x0, y0, x1 - x0, y1 - y0,
        (x0 - this.left) * s, (y0 - this.top) * s, (x1 - x0) * s, (y1 - y0) * s);
    }
    this.fillArrows(ctx, s, this.left, this.top);
  }

  // The arrows at the openings, at `scale` pixels per cell with the cell
  // coordinate (left, top) at the context's origin.
  fillArrows(ctx, scale, left, top) {
    ctx.fillStyle = ROUTE_CSS;
    for (const arrow of this.openings) {
      ctx.beginPath();
      arrow.forEach(([x, y], i) => {
        const px = (x + MARGIN - left) * scale;
        const py = (y + MARGIN - top) * scale;
        if (i === 0) ctx.moveTo(px, py);
        else ctx.lineTo(px, py);
      });
      ctx.closePath();
      ctx.fill();
    }
  }

  // The picture at `scale` pixels per cell, margin and arrows included, as
  // a PNG Blob.
  async png(scale) {
    const canvas = new OffscreenCanvas(this.width * scale, this.height * scale);
    const ctx = canvas.getContext('2d');
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(this.offscreen, 0, 0, canvas.width, canvas.height);
    this.fillArrows(ctx, scale, 0, 0);
    return canvas.convertToBlob({ type: 'image/png' });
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

function colourOf(byte) {
  if (byte === 88) return PALETTE.wall; // X
  if (byte === 32) return PALETTE.path;
  if (byte === 46) return PALETTE.route; // .
  return PALETTE.other;
}

// The arrows, as maze_render draws them: an opening is a border cell that
// holds a path or the route; the first in the top row is the entrance, the
// others exits. Each arrow is a triangle as deep as the margin and three
// cells wide, centred on its opening: into the entrance from the margin's
// outer edge, out of an exit from the maze's edge (on the bottom for an
// exit in the last row, else the left or right side, else the top).
// Points are cell coordinates of the maze (the margin is negative).
function findOpenings(lines) {
  const rows = lines.length;
  const cols = lines[0].length;
  const open = (r, c) => lines[r][c] === ' ' || lines[r][c] === '.';
  const arrows = [];
  let entrance = -1;
  for (let c = 0; c < cols; ++c) if (open(0, c)) { entrance = c; break; }
  const down = (x, top) => [[x - 1, top], [x + 2, top], [x + 0.5, top + MARGIN]];
  const up = (x, bottom) => [[x - 1, bottom], [x + 2, bottom], [x + 0.5, bottom - MARGIN]];
  const left = (y, right) => [[right, y - 1], [right, y + 2], [right - MARGIN, y + 0.5]];
  const right = (y, leftEdge) => [[leftEdge, y - 1], [leftEdge, y + 2], [leftEdge + MARGIN, y + 0.5]];
  if (entrance >= 0) arrows.push(down(entrance, -MARGIN));
  for (let r = 0; r < rows; ++r) {
    for (let c = 0; c < cols; ++c) {
      const border = r === 0 || r === rows - 1 || c === 0 || c === cols - 1;
      if (!border || !open(r, c) || (r === 0 && c === entrance)) continue;
      if (r === rows - 1) arrows.push(down(c, rows));
      else if (c === 0) arrows.push(left(r, 0));
      else if (c === cols - 1) arrows.push(right(r, cols));
      else arrows.push(up(c, 0));
    }
  }
  return arrows;
}
