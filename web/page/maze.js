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
    let maze = null; // { state, rows, cols, layers }
    let searching = false;

    // The painter's news of the search: its progress, then its end.
    const view = new MazeView(canvas, {
      reached({ steps, cells }) {
        status.textContent = `The search has reached every cell up to ${steps} steps from the entrance (${cells} cells).`;
      },
      finished({ cells, layers, route }) {
        searching = false;
        replay.textContent = 'Replay the search';
        canvas.dataset.route = 'shown';
        status.textContent = `${maze.state.rows} × ${maze.state.cols} maze, seed ${maze.state.seed}, ${maze.state.algorithm}: ` +
          `the search reached ${cells} cells in ${layers} layers; the shortest route has ${route} cells.`;
      },
    });
    const downloads = ['#maze-download-text', '#maze-download-solved', '#maze-download-png'].map((s) => section.querySelector(s));

    const showSpeed = () => {
      speedText.textContent = `${layersPerSecond(speed.value)} layers a second`;
      speed.setAttribute('aria-valuetext', speedText.textContent);
    };
    let speedChosen = false;
    speed.addEventListener('input', () => {
      speedChosen = true;
      showSpeed();
      view.setSpeed(layersPerSecond(speed.value));
    });
    showSpeed();

    function enable(on) {
      for (const button of [...downloads, replay]) button.disabled = !on;
    }
    enable(false);

    function searchStarts() {
      searching = true;
      replay.textContent = 'Skip the search';
      delete canvas.dataset.route;
    }

    // The engine's worker makes the maze, solves it and records the
    // search, and sends them as bytes to the painter's worker: nothing the
    // size of the maze passes through this thread.
    function compute(state) {
      view.stop();
      return run(
        state,
        async (stale) => {
          busy.show(`Generating a ${state.rows} × ${state.cols} maze…`, 0);
          const stages = ['Solving it…', 'Recording the search’s layers…'];
          const { port, drawn } = view.expect();
          const size = await engine.job('mazeScene', [{ ...state }], (stage) => {
            if (!stale()) busy.show(stages[stage - 1], stage / 3);
          }, port);
          if (stale()) return;
          busy.show('Drawing…', 1);
          await drawn;
          if (stale()) return;
          maze = { state, ...size };
          canvas.dataset.maze = 'drawn';
          enable(true);
          // Until the user moves the speed control, the search takes about
          // SEARCH_SECONDS.
          if (!speedChosen) {
            speed.value = String(sliderFor(size.layers / SEARCH_SECONDS));
            showSpeed();
          }
          searchStarts();
          view.play(layersPerSecond(speed.value));
        },
        () => {
          status.textContent = '';
        },
      );
    }

    replay.addEventListener('click', () => {
      if (!maze) return;
      if (searching) {
        view.skip();
      } else {
        searchStarts();
        view.replay();
      }
    });
    section.querySelector('#maze-zoom-in').addEventListener('click', () => view.zoom(1.5));
    section.querySelector('#maze-zoom-out').addEventListener('click', () => view.zoom(1 / 1.5));
    section.querySelector('#maze-fit').addEventListener('click', () => view.fit());

    const name = () => `maze-${maze.state.rows}x${maze.state.cols}-seed${maze.state.seed}-${maze.state.algorithm}`;
    downloads[0].addEventListener('click', async () => save(await view.download('text'), `${name()}.txt`));
    downloads[1].addEventListener('click', async () => save(await view.download('solved'), `${name()}-solved.txt`));
    downloads[2].addEventListener('click', async () => {
      // maze_render's default scale: the longer side within 1024 pixels.
      const longer = Math.max(maze.cols, maze.rows) + 4;
      save(await view.png(Math.max(1, Math.floor(1024 / longer))), `${name()}.png`);
    });

    return {
      ...formController(form, this.keys, compute),
      visible: () => view.resize(),
    };
  },
};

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
