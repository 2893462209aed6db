// What every panel does alike: reading its form, showing the engine's
// message beside the control it is about, and the busy line with its
// progress and its Cancel button.
import { Cancelled, Engine } from './engine.js';

// What every panel starts with: its form, an engine of its own (a worker,
// so that cancelling one panel's work leaves the others'), the busy line
// and the runner of its one job.
export function panelParts(section) {
  const engine = new Engine();
  return {
    form: section.querySelector('form'),
    engine,
    busy: new Busy(section.querySelector('.busy'), engine),
    jobs: new Jobs(engine),
  };
}

// Wires the form's submit to `compute` and gives the controller's show
// (fill the form from an address's state, then compute) and state.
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
    state: () => readForm(form, keys),
  };
}

// The form's controls' texts, by name, as typed: the engine reads them as
// the program reads its arguments.
export function readForm(form, keys) {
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

export function clearMessages(form) {
  for (const message of form.querySelectorAll('.message')) message.textContent = '';
  for (const control of form.querySelectorAll('[aria-invalid]')) control.removeAttribute('aria-invalid');
}

// Shows `text` beside the control that `rules` ([pattern, name] pairs, the
// first match wins) tie it to, or beside `fallback`.
export function showMessage(form, text, rules, fallback) {
  const name = rules.find(([pattern]) => pattern.test(text))?.[1] ?? fallback;
  const control = form.elements[name];
  const message = form.querySelector(`#${control.id}-message`);
  message.textContent = text;
  control.setAttribute('aria-invalid', 'true');
  return control;
}

// The busy line of a panel: appears when work has taken longer than a
// blink, says what is going on and for how long, and offers Cancel.
export class Busy {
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
// still running. Resolves to work's result, or to undefined when the job was
// cancelled or replaced.
export class Jobs {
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
    } catch (error) {
      if (error instanceof Cancelled || id !== this.current) return undefined;
      throw error;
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
export function finished(section) {
  section.dataset.computed = String(Number(section.dataset.computed ?? 0) + 1);
}
