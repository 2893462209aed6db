// The playground's frame: four panels, one shown at a time, and the address
// that holds the shown panel's inputs (#maze?seed=7&rows=41&cols=81&...), so
// that a view can be shared and reloaded. Each panel module gives its name,
// the keys of its state in address order, their defaults, and a
// controller: show(state) fills the form and computes, and the controller
// calls back `commit(state)` whenever the user computes something new.
import shuffles from './shuffles.js';
import maze from './maze.js';
import functions from './functions.js';
import numbers from './numbers.js';

const panels = [shuffles, maze, functions, numbers];
const byName = new Map(panels.map((panel) => [panel.name, panel]));
const controllers = new Map();
const shown = new Map(); // the state each panel last showed, as its address
const shownState = new Map(); // and as the state itself

function address(panel, state) {
  const pairs = [];
  for (const key of panel.keys) {
    const value = state[key] ?? panel.defaults[key];
    // Keys beyond the shared form (a tolerance) appear only when set.
    if (panel.optional?.includes(key) && value === panel.defaults[key]) continue;
    pairs.push(`${key}=${encodeURIComponent(value)}`);
  }
  return `#${panel.name}?${pairs.join('&')}`;
}

function parse(hash) {
  const [name, query = ''] = hash.replace(/^#/, '').split('?');
  const panel = byName.get(name) ?? panels[0];
  const params = new URLSearchParams(query);
  const state = {};
  for (const key of panel.keys) if (params.has(key)) state[key] = params.get(key);
  return { panel, state };
}

function controller(panel) {
  if (!controllers.has(panel.name)) {
    const section = document.getElementById(panel.name);
    controllers.set(
      panel.name,
      panel.init(section, {
        commit(state) {
          const where = address(panel, state);
          shown.set(panel.name, where);
          shownState.set(panel.name, { ...panel.defaults, ...state });
          if (location.hash !== where) history.replaceState(null, '', where);
        },
      }),
    );
  }
  return controllers.get(panel.name);
}

function route() {
  const { panel, state: given } = parse(location.hash);
  for (const other of panels) document.getElementById(other.name).hidden = other !== panel;
  for (const link of document.querySelectorAll('nav a')) {
    if (link.dataset.panel === panel.name) link.setAttribute('aria-current', 'page');
    else link.removeAttribute('aria-current');
  }
  const control = controller(panel);
  // A bare #maze (or the bare address, or a tab not yet opened) keeps what
  // the panel last computed, or shows its defaults: never the still-empty
  // form of a panel that has computed nothing yet.
  const state = Object.keys(given).length === 0
    ? (shownState.get(panel.name) ?? { ...panel.defaults })
    : { ...panel.defaults, ...given };
  const where = address(panel, state);
  if (location.hash !== where) history.replaceState(null, '', where);
  document.title = `${document.getElementById(`${panel.name}-title`).textContent} · etudes playground`;
  if (shown.get(panel.name) !== where) {
    shown.set(panel.name, where);
    shownState.set(panel.name, state);
    control.show(state);
  } else {
    control.visible?.();
  }
}

// The nav links keep the address of what each panel shows.
for (const link of document.querySelectorAll('nav a')) {
  link.addEventListener('click', (event) => {
    const where = shown.get(link.dataset.panel);
    if (where) {
      event.preventDefault();
      location.hash = where;
    }
  });
}

window.addEventListener('hashchange', route);
route();
