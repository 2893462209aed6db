// Mazes: maze_generate's maze, maze_solve's route, and the breadth-first
// search behind it spreading layer by layer from the entrance, on a canvas
// that pans and zooms.
import { MazeView } from './maze-view.js';
import { formController, panelParts } from './ui.js';

const messageRules = [
  [/\bROWS\b/, 'rows'],
  [/\bCOLS\b/, 'cols'],
  [/seed/i, 'seed'],
  [/algorithm/i, 'algorithm'],
];

// The speed control's 0 to 100 as search layers per second: 1 to 2^20,
// evenly on a log scale. Until the user moves it, each maze's search is set
// to take about SEARCH_SECONDS.
const layersPerSecond = (slider) => Math.round(2 ** ((Number(slider) / 100) * 20));
const sliderFor = (perSecond) => Math.round(Math.min(Math.max(Math.log2(Math.max(perSecond, 1)) / 20, 0), 1) * 100);
const SEARCH_SECONDS = 5;

export default {
  name: 'maze',
  keys: ['seed', 'rows', 'cols', 'algorithm'],
  defaults: { seed: '7', rows: '41', cols: '81', algorithm: 'backtracker' },
  init(section, { commit }) {
    const { form, engine, busy, run } = panelParts(section, { commit, rules: messageRules, fallback: 'rows' });
    const canvas = section.querySelector('#maze-canvas');
    const status = section.querySelector('#maze-status');
    const speed = section.querySelector('#maze-speed');
    const speedText = section.querySelector('#maze-speed-text');
    const replay = section.querySelector('#maze-replay');
    const view = new MazeView(canvas);
    const downloads = ['#maze-download-text', '#maze-download-solved', '#maze-download-png'].map((s) => section.querySelector(s));
    let maze = null; // { state, text, solved, search, route }
    let animation = 0;

    const showSpeed = () => {
      speedText.textContent = `${layersPerSecond(speed.value)} layers a second`;
      speed.setAttribute('aria-valuetext', speedText.textContent);
    };
    let speedChosen = false;
    speed.addEventListener('input', () => {
      speedChosen = true;
      showSpeed();
    });
    showSpeed();

    function enable(on) {
      for (const button of [...downloads, replay]) button.disabled = !on;
    }
    enable(false);

    function compute(state) {
      stopSearch();
      return run(
        state,
        async (stale) => {
          busy.show(`Generating a ${state.rows} × ${state.cols} maze…`, 0);
          const text = await engine.call('mazeGenerate', { ...state });
          if (stale()) return;
          busy.show('Solving it…', 1 / 3);
          const solved = await engine.call('mazeSolve', text);
          if (stale()) return;
          busy.show('Recording the search’s layers…', 2 / 3);
          const search = await engine.call('mazeSearch', text);
          if (stale()) return;
          busy.show('Drawing…', 1);
          maze = { state, text, solved, search, route: routeOf(solved) };
          view.setMaze(text);
          canvas.dataset.maze = 'drawn';
          enable(true);
          playSearch();
        },
        () => {
          status.textContent = '';
        },
      );
    }

    // The search's layers (mazeSearch: the cells in the order the search
    // reached them, and where each distance from the entrance starts), one
    // after another at the chosen speed, the newest in the frontier's blue;
    // then the route.
    function playSearch() {
      const { cells, layers } = maze.search;
      const last = layers.length - 1; // layers[last] === cells.length
      if (!speedChosen) {
        speed.value = String(sliderFor(last / SEARCH_SECONDS));
        showSpeed();
      }
      view.paintText(maze.text);
      view.redraw();
      delete canvas.dataset.route;
      replay.textContent = 'Skip the search';
      let shown = 0;
      let frontier = 0;
      let clock = performance.now();
      let budget = 0;
      const frame = (now) => {
        budget += ((now - clock) / 1000) * layersPerSecond(speed.value);
        clock = now;
        const target = Math.min(last, shown + Math.floor(budget));
        budget -= target - shown;
        if (target > shown) {
          view.paintOffsets(cells, 'reached', layers[frontier], layers[shown]);
          view.paintOffsets(cells, 'frontier', layers[shown], layers[target]);
          frontier = shown;
          shown = target;
          view.redraw();
          status.textContent = `The search has reached every cell up to ${shown - 1} steps from the entrance (${layers[shown]} cells).`;
        }
        if (shown < last) animation = requestAnimationFrame(frame);
        else finishSearch();
      };
      animation = requestAnimationFrame(frame);
    }

    function finishSearch() {
      animation = 0;
      replay.textContent = 'Replay the search';
      const { cells, layers } = maze.search;
      view.paintText(maze.text);
      view.paintOffsets(cells, 'reached', 0, layers[layers.length - 1]);
      // The route over the reached cells.
      view.paintOffsets(maze.route, 'route');
      view.redraw();
      canvas.dataset.route = 'shown';
      status.textContent = `${maze.state.rows} × ${maze.state.cols} maze, seed ${maze.state.seed}, ${maze.state.algorithm}: ` +
        `the search reached ${layers[layers.length - 1]} cells in ${layers.length - 1} layers; the shortest route has ${maze.route.length} cells.`;
    }

    function stopSearch() {
      if (animation) cancelAnimationFrame(animation);
      animation = 0;
      replay.textContent = 'Replay the search';
    }

    replay.addEventListener('click', () => {
      if (!maze) return;
      if (animation) {
        stopSearch();
        finishSearch();
      } else {
        playSearch();
      }
    });
    section.querySelector('#maze-zoom-in').addEventListener('click', () => view.zoom(1.5));
    section.querySelector('#maze-zoom-out').addEventListener('click', () => view.zoom(1 / 1.5));
    section.querySelector('#maze-fit').addEventListener('click', () => view.fit());

    const name = () => `maze-${maze.state.rows}x${maze.state.cols}-seed${maze.state.seed}-${maze.state.algorithm}`;
    downloads[0].addEventListener('click', () => save(new Blob([maze.text], { type: 'text/plain' }), `${name()}.txt`));
    downloads[1].addEventListener('click', () => save(new Blob([maze.solved], { type: 'text/plain' }), `${name()}-solved.txt`));
    downloads[2].addEventListener('click', async () => {
      // maze_render's default scale: the longer side within 1024 pixels.
      const longer = Math.max(view.width, view.height);
      save(await view.png(Math.max(1, Math.floor(1024 / longer))), `${name()}.png`);
    });

    return {
      ...formController(form, this.keys, compute),
      visible: () => view.resize(),
    };
  },
};

// The offsets of the route's cells ('.') in a solved maze's text.
function routeOf(solved) {
  const route = [];
  for (let i = 0; i < solved.length; ++i) if (solved.charCodeAt(i) === 46) route.push(i);
  return route;
}

function save(blob, filename) {
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = filename;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}
