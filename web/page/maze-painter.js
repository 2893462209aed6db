// The maze panel's canvas, drawn off the page's thread: a worker that holds
// the maze and draws it into the canvas that maze-view.js hands it
// (transferControlToOffscreen), so that a maze of any size the engine makes
// costs the page's thread nothing but messages. In the colours of
// maze_render's pictures: walls black, paths white, the route Okabe–Ito
// orange, a white margin two cells wide, an arrow into the entrance and
// one out of every exit. The maze is held as a byte a cell; each frame
// computes only the pixels in view, each the cell its centre falls on (as
// a picture scaled without smoothing), so that a large maze pans and zooms
// as smoothly as a small one. The search spreads over it layer by layer,
// then the route shows.
//
// Messages in (from maze-view.js):
//   { canvas }                          the canvas to draw in, first
//   { size: { width, height, ratio } }  the canvas's box in CSS pixels
//   { expect: port, id }                the next maze comes on port (from the
//                                       engine's worker): { text, solved,
//                                       cells, layers }, UTF-8 bytes of
//                                       maze_generate's and maze_solve's texts
//                                       and mazeSearch's record; its news
//                                       carries id
//   { play: speed }                     its search, at `speed` layers a second
//   { speed }, { replay: true }, { skip: true }, { stop: true }
//   { zoom: { factor, x, y } }, { pan: { dx, dy } }, { fit: true }
//   { id, png: scale }, { id, download: 'text' | 'solved' }
// Messages out:
//   { scene, drawn: true }              the maze is painted, its search begins
//   { scene, reached: { steps, cells } }
//                                       the search's progress, as it is drawn
//   { scene, finished: { cells, layers, route } }
//                                       the search is over and the route shown
//   { id, blob }                        the PNG or the text asked for

const MARGIN = 2;

// The colours of maze_render(1), and the search's two blues; and the
// canvas's own background beyond the margin.
const PALETTE = {
  wall: [0, 0, 0],
  path: [255, 255, 255],
  route: [230, 159, 0],
  other: [128, 128, 128],
  reached: [204, 229, 245], // cells the search has reached
  frontier: [86, 180, 233], // Okabe–Ito sky blue: the layer reached last
};
const BACKGROUND = [244, 246, 248];
const ROUTE_CSS = 'rgb(230, 159, 0)';

// Each cell is held as a byte, the index of its kind in KINDS: a quarter
// of the memory of its pixel, and the search's progress is a byte written.
const KINDS = ['wall', 'path', 'route', 'other', 'reached', 'frontier'];
const KIND = Object.fromEntries(KINDS.map((kind, i) => [kind, i]));
// The kind of each byte of a maze text.
const KIND_OF_BYTE = new Uint8Array(256).fill(KIND.other);
KIND_OF_BYTE[88] = KIND.wall; // X
KIND_OF_BYTE[32] = KIND.path;
KIND_OF_BYTE[46] = KIND.route; // .

// A colour as the 32 bits of one pixel of an ImageData (RGBA in memory,
// read as a little-endian word).
const word = ([red, green, blue]) => (red | (green << 8) | (blue << 16) | (255 << 24)) >>> 0;
const KIND_WORDS = Uint32Array.from(KINDS, (kind) => word(PALETTE[kind]));
const MARGIN_WORD = word(PALETTE.path);
const BACKGROUND_WORD = word(BACKGROUND);

const state = {
  canvas: null,
  ctx: null,
  ratio: 1,
  cssWidth: 0,
  cssHeight: 0,
  sized: false,
  scene: null, // { text, solved, cells, layers, route }
  rows: 0,
  cols: 0,
  width: 0, // of the picture in cells, margin included
  height: 0,
  kinds: null, // one byte a cell, row by row
  openings: [],
  frame: null, // the canvas's pixels, { image, words }
  scale: 1, // CSS pixels per cell
  left: 0, // the cell coordinate (margin included) at the canvas's left edge
  top: 0,
  pending: false,
  speed: 1,
  animation: 0,
  id: 0, // the scene's, for its news
};

self.onmessage = ({ data }) => {
  if (data.canvas) {
    state.canvas = data.canvas;
    state.ctx = state.canvas.getContext('2d');
  } else if (data.size) {
    resize(data.size);
  } else if (data.expect) {
    data.expect.onmessage = ({ data: scene }) => {
      data.expect.close();
      stopSearch();
      state.id = data.id;
      setScene(scene);
      news({ drawn: true });
    };
  } else if (data.play !== undefined) {
    state.speed = data.play;
    if (state.scene) playSearch();
  } else if (data.speed !== undefined) {
    state.speed = data.speed;
  } else if (data.replay) {
    if (state.scene) playSearch();
  } else if (data.skip) {
    if (state.animation) finishSearch();
  } else if (data.stop) {
    stopSearch();
  } else if (data.zoom) {
    zoom(data.zoom.factor, data.zoom.x, data.zoom.y);
  } else if (data.pan) {
    pan(data.pan.dx, data.pan.dy);
  } else if (data.fit) {
    fit();
  } else if (data.png !== undefined) {
    png(data.png).then((blob) => self.postMessage({ id: data.id, blob }));
  } else if (data.download) {
    const bytes = state.scene?.[data.download];
    self.postMessage({ id: data.id, blob: new Blob(bytes ? [bytes] : [], { type: 'text/plain' }) });
  }
};

// News of the maze shown, marked as that maze's.
function news(message) {
  self.postMessage({ scene: state.id, ...message });
}

// Takes a maze (maze_generate's text: one line per row, one byte per cell,
// every line as long) and paints its cells.
function setScene(scene) {
  const { text } = scene;
  const cols = text.indexOf(10);
  state.scene = { ...scene, route: routeOf(scene.solved) };
  state.cols = cols;
  state.rows = text.length / (cols + 1);
  state.width = state.cols + 2 * MARGIN;
  state.height = state.rows + 2 * MARGIN;
  state.kinds = new Uint8Array(state.rows * state.cols);
  state.openings = findOpenings(text, state.rows, state.cols);
  paintText(text);
  fit();
}

// The offsets of the route's cells ('.') in a solved maze's text.
function routeOf(solved) {
  let count = 0;
  for (let i = 0; i < solved.length; ++i) if (solved[i] === 46) ++count;
  const route = new Uint32Array(count);
  for (let i = 0, k = 0; i < solved.length; ++i) if (solved[i] === 46) route[k++] = i;
  return route;
}

// Paints every cell as the text has it.
function paintText(text) {
  const { rows, cols, kinds } = state;
  const line = cols + 1;
  for (let r = 0; r < rows; ++r) {
    const from = r * line;
    const to = r * cols;
    for (let c = 0; c < cols; ++c) kinds[to + c] = KIND_OF_BYTE[text[from + c]];
  }
}

// Paints the cells at `offsets` (into the maze text, newlines counted)
// from `from` up to `to` as `kind`.
function paintOffsets(offsets, kind, from = 0, to = offsets.length) {
  const { cols, kinds } = state;
  const line = cols + 1;
  const k = KIND[kind];
  for (let i = from; i < to; ++i) {
    const r = Math.floor(offsets[i] / line);
    kinds[offsets[i] - r] = k; // r * cols + (offset - r * line)
  }
}

// The search's layers (the cells in the order the search reached them, and
// where each distance from the entrance starts), one after another at the
// chosen speed, the newest in the frontier's blue; then the route.
function playSearch() {
  stopSearch();
  const { cells, layers, text } = state.scene;
  const last = layers.length - 1; // layers[last] === cells.length
  paintText(text);
  request();
  let shown = 0;
  let frontier = 0;
  let clock = performance.now();
  let budget = 0;
  const frame = (now) => {
    budget += ((now - clock) / 1000) * state.speed;
    clock = now;
    const target = Math.min(last, shown + Math.floor(budget));
    budget -= target - shown;
    if (target > shown) {
      paintOffsets(cells, 'reached', layers[frontier], layers[shown]);
      paintOffsets(cells, 'frontier', layers[shown], layers[target]);
      frontier = shown;
      shown = target;
      request();
      news({ reached: { steps: shown - 1, cells: layers[shown] } });
    }
    if (shown < last) state.animation = requestAnimationFrame(frame);
    else finishSearch();
  };
  state.animation = requestAnimationFrame(frame);
}

function finishSearch() {
  stopSearch();
  const { cells, layers, text, route } = state.scene;
  paintText(text);
  paintOffsets(cells, 'reached', 0, layers[layers.length - 1]);
  // The route over the reached cells.
  paintOffsets(route, 'route');
  request();
  news({ finished: { cells: layers[layers.length - 1], layers: layers.length - 1, route: route.length } });
}

function stopSearch() {
  if (state.animation) cancelAnimationFrame(state.animation);
  state.animation = 0;
}

function fit() {
  const { cssWidth: w, cssHeight: h } = state;
  if (!state.width || !w || !h) return;
  state.scale = Math.min(w / state.width, h / state.height);
  state.left = (state.width - w / state.scale) / 2;
  state.top = (state.height - h / state.scale) / 2;
  request();
}

// Zooms by `factor` about the canvas point (x, y) in CSS pixels.
function zoom(factor, x = state.cssWidth / 2, y = state.cssHeight / 2) {
  if (!state.width) return;
  const fitScale = Math.min(state.cssWidth / state.width, state.cssHeight / state.height);
  const scale = Math.min(Math.max(state.scale * factor, fitScale / 2), 64);
  const cx = state.left + x / state.scale;
  const cy = state.top + y / state.scale;
  state.scale = scale;
  state.left = cx - x / scale;
  state.top = cy - y / scale;
  request();
}

// Pans by (dx, dy) CSS pixels.
function pan(dx, dy) {
  state.left -= dx / state.scale;
  state.top -= dy / state.scale;
  request();
}

// The canvas's box changed: as many pixels as it shows, no more.
function resize({ width, height, ratio }) {
  state.cssWidth = width;
  state.cssHeight = height;
  state.ratio = ratio || 1;
  const w = Math.round(width * state.ratio);
  const h = Math.round(height * state.ratio);
  if (!state.canvas || w === 0 || h === 0) return;
  if (state.canvas.width !== w || state.canvas.height !== h) {
    state.canvas.width = w;
    state.canvas.height = h;
    if (!state.sized) fit();
    state.sized = true;
  }
  request();
}

function request() {
  if (state.pending || !state.canvas) return;
  state.pending = true;
  requestAnimationFrame(() => {
    state.pending = false;
    draw();
  });
}

// Fills `words`, a picture `w` pixels wide and `h` high, with the cells
// that its pixels' centres fall on at `s` pixels per cell, the cell
// coordinate (left, top) (margin included) at its corner: the cells'
// colours, the margin's white around them, the background beyond. Only
// the pixels asked for are computed, one lookup each, whatever the maze.
function render(words, w, h, s, left, top) {
  const { rows, cols, kinds } = state;
  // The maze column of each pixel column: -1 in the margin, -2 beyond it.
  const column = new Int32Array(w);
  for (let x = 0; x < w; ++x) {
    const c = Math.floor(left + (x + 0.5) / s) - MARGIN;
    column[x] = c >= 0 && c < cols ? c : c >= -MARGIN && c < cols + MARGIN ? -1 : -2;
  }
  for (let y = 0; y < h; ++y) {
    const r = Math.floor(top + (y + 0.5) / s) - MARGIN;
    const at = y * w;
    if (r < -MARGIN || r >= rows + MARGIN) {
      words.fill(BACKGROUND_WORD, at, at + w);
    } else if (r < 0 || r >= rows) {
      for (let x = 0; x < w; ++x) words[at + x] = column[x] === -2 ? BACKGROUND_WORD : MARGIN_WORD;
    } else {
      const base = r * cols;
      for (let x = 0; x < w; ++x) {
        const c = column[x];
        words[at + x] = c >= 0 ? KIND_WORDS[kinds[base + c]] : c === -1 ? MARGIN_WORD : BACKGROUND_WORD;
      }
    }
  }
}

function draw() {
  const { ctx, canvas } = state;
  const w = canvas.width;
  const h = canvas.height;
  if (!state.kinds) {
    ctx.fillStyle = '#f4f6f8';
    ctx.fillRect(0, 0, w, h);
    return;
  }
  if (state.frame?.image.width !== w || state.frame?.image.height !== h) {
    const image = new ImageData(w, h);
    state.frame = { image, words: new Uint32Array(image.data.buffer) };
  }
  const s = state.scale * state.ratio;
  render(state.frame.words, w, h, s, state.left, state.top);
  ctx.putImageData(state.frame.image, 0, 0);
  fillArrows(ctx, s, state.left, state.top);
}

// The arrows at the openings, at `scale` pixels per cell with the cell
// coordinate (left, top) at the context's origin.
function fillArrows(ctx, scale, left, top) {
  ctx.fillStyle = ROUTE_CSS;
  for (const arrow of state.openings) {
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
// a PNG Blob; painted a band of rows at a time, so that a large maze needs
// no second copy of its picture.
async function png(scale) {
  const canvas = new OffscreenCanvas(state.width * scale, state.height * scale);
  const ctx = canvas.getContext('2d');
  const band = Math.max(1, Math.min(canvas.height, Math.floor((1 << 22) / canvas.width)));
  const image = new ImageData(canvas.width, band);
  const words = new Uint32Array(image.data.buffer);
  for (let y = 0; y < canvas.height; y += band) {
    render(words, canvas.width, band, scale, 0, y / scale);
    ctx.putImageData(image, 0, y);
  }
  fillArrows(ctx, scale, 0, 0);
  return canvas.convertToBlob({ type: 'image/png' });
}

// The arrows, as maze_render draws them: an opening is a border cell that
// holds a path or the route; the first in the top row is the entrance, the
// others exits. Each arrow is a triangle as deep as the margin and three
// cells wide, centred on its opening: into the entrance from the margin's
// outer edge, out of an exit from the maze's edge (on the bottom for an
// exit in the last row, else the left or right side, else the top).
// Points are cell coordinates of the maze (the margin is negative). Only
// the border is read.
function findOpenings(text, rows, cols) {
  const line = cols + 1;
  const open = (r, c) => text[r * line + c] === 32 || text[r * line + c] === 46;
  const arrows = [];
  let entrance = -1;
  for (let c = 0; c < cols; ++c) if (open(0, c)) { entrance = c; break; }
  const down = (x, top) => [[x - 1, top], [x + 2, top], [x + 0.5, top + MARGIN]];
  const up = (x, bottom) => [[x - 1, bottom], [x + 2, bottom], [x + 0.5, bottom - MARGIN]];
  const left = (y, right) => [[right, y - 1], [right, y + 2], [right - MARGIN, y + 0.5]];
  const right = (y, leftEdge) => [[leftEdge, y - 1], [leftEdge, y + 2], [leftEdge + MARGIN, y + 0.5]];
  if (entrance >= 0) arrows.push(down(entrance, -MARGIN));
  const border = (r, c) => {
    if (!open(r, c) || (r === 0 && c === entrance)) return;
    if (r === rows - 1) arrows.push(down(c, rows));
    else if (c === 0) arrows.push(left(r, 0));
    else if (c === cols - 1) arrows.push(right(r, cols));
    else arrows.push(up(c, 0));
  };
  for (let c = 0; c < cols; ++c) border(0, c);
  for (let r = 1; r < rows - 1; ++r) {
    border(r, 0);
    if (cols > 1) border(r, cols - 1);
  }
  if (rows > 1) for (let c = 0; c < cols; ++c) border(rows - 1, c);
  return arrows;
}
