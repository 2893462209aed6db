// What every panel does alike: reading its form, showing the engine's
// message beside the control it is about, and the busy line with its
// progress and its Cancel button.
import { Cancelled, Engine } from './engine.js';

// What every panel starts with: its form, an engine of its own (a worker,
// so that cancelling one panel's work leaves the others'), the busy line,
// and run(state, work, undo), which computes `state`: it clears the form's
// messages, puts the state in the address (`commit`) and runs work(stale)
// as the panel's one job. A refusal shows the engine's message beside the
// control that `rules` tie it to (or `fallback`), after undo() has taken
// away what the panel showed; a cancelled or replaced job shows nothing.
// Then the busy line goes and the computation counts as finished.
export function panelParts(section, { commit, rules, fallback }) {
  const form = section.querySelector('form');
  const engine = new Engine();
  const busy = new Busy(section.querySelector('.busy'), engine);
  const jobs = new Jobs(engine);
  async function run(state, work, undo = () => {}) {
    clearMessages(form);
    commit(state);
    await jobs.run(async (stale) => {
      try {
        await work(stale);
      } catch (error) {
        if (stale() || error instanceof Cancelled) return;
        undo();
        showMessage(form, error.message, rules, fallback);
      } finally {
        if (!stale()) {
          busy.hide();
          finished(section);
        }
      }
    });
  }
  return { form, engine, busy, run };
}

// Wires the form's submit to `compute` and gives the controller's show:
// fill the form from an address's state, then compute.
export function formController(form, keys, compute) {
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    compute(readForm(form, keys));
  });
  return {
    show: (state) => {
      fillForm(form, state);
      compute(state);
    },
  };
}

// The form's controls' texts, by name, as typed: the engine reads them as
// the program reads its arguments.
function readForm(form, keys) {
  const state = {};
  for (const key of keys) state[key] = form.elements[key].value.trim();
  return state;
}

export function fillForm(form, state) {
  for (const [key, value] of Object.entries(state)) {
    const control = form.elements[key];
    if (!control) continue;
    if (control.tagName === 'SELECT' && ![...control.options].some((o) => o.value === value)) {
      // A name the list does not hold still reaches the engine, which
      // answers with its message.
      control.append(new Option(value, value));
    }
    control.value = value;
  }
}

function clearMessages(form) {
  for (const message of form.querySelectorAll('.message')) message.textContent = '';
  for (const control of form.querySelectorAll('[aria-invalid]')) control.removeAttribute('aria-invalid');
}

// Shows `text` beside the control that `rules` ([pattern, name] pairs, the
// first match wins) tie it to, or beside `fallback`.
function showMessage(form, text, rules, fallback) {
  const name = rules.find(([pattern]) => pattern.test(text))?.[1] ?? fallback;
  const control = form.elements[name];
  const message = form.querySelector(`#${control.id}-message`);
  message.textContent = text;
  control.setAttribute('aria-invalid', 'true');
  return control;
}

// The busy line of a panel: appears when work has taken longer than a
// blink, says what is going on and for how long, and offers Cancel.
class Busy {
  constructor(element, engine) {
    this.element = element;
    this.engine = engine;
    this.element.innerHTML = '';
    this.progress = document.createElement('progress');
    this.text = document.createElement('span');
    this.cancelButton = document.createElement('button');
    this.cancelButton.type = 'button';
    this.cancelButton.textContent = 'Cancel';
    this.cancelButton.addEventListener('click', () => this.engine.cancel());
    this.element.append(this.progress, this.text, this.cancelButton);
    this.element.setAttribute('role', 'status');
    this.timer = 0;
  }

  // Starts or updates the line: `what` is the stage; `fraction` (0 to 1)
  // makes the bar determinate.
  show(what, fraction) {
    this.what = what;
    if (fraction === undefined) this.progress.removeAttribute('value');
    else this.progress.value = fraction;
    if (!this.started) {
      this.started = performance.now();
      this.timer = setInterval(() => this.tick(), 250);
      this.reveal = setTimeout(() => { this.element.hidden = false; }, 150);
    }
    this.tick();
  }

  tick() {
    const seconds = (performance.now() - this.started) / 1000;
    this.text.textContent = seconds >= 1 ? `${this.what} (${seconds.toFixed(0)} s)` : this.what;
  }

  hide() {
    clearInterval(this.timer);
    clearTimeout(this.reveal);
    this.started = 0;
    this.element.hidden = true;
  }
}

// Runs `work` as the panel's one job: a newer job cancels an older one
// still running. work(stale) is handed a test of whether a newer job has
// taken over.
class Jobs {
  constructor(engine) {
    this.engine = engine;
    this.current = 0;
    this.running = false;
  }

  async run(work) {
    if (this.running) this.engine.cancel();
    const id = ++this.current;
    this.running = true;
    try {
      return await work(() => id !== this.current);
    } finally {
      if (id === this.current) this.running = false;
    }
  }
}

export function element(tag, attributes = {}, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes)) {
    if (key === 'class') node.className = value;
    else if (key === 'text') node.textContent = value;
    else node.setAttribute(key, value);
  }
  node.append(...children);
  return node;
}

export function note(text) {
  return element('p', { class: 'note', text });
}

// Counts the panel's finished computations (data-computed), answers and
// refusals alike, so that a reader (the browser tests) can wait for the next.
function finished(section) {
  section.dataset.computed = String(Number(section.dataset.computed ?? 0) + 1);
}
