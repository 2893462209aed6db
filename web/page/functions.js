// Functions: a sample function plotted from the engine's samples (as
// plot_function --data gives them), with its integral over the same range
// shaded and integrate's value, error estimate and verdict beside it.
import { axis, colours, fitCharts, makeChart } from './chart.js';
import { Engine } from './engine.js';
import { Busy, Jobs, clearMessages, finished, element, fillForm, note, readForm, showMessage } from './ui.js';

// Points sampled across the range.
const SAMPLES = 1000;
const DEFAULT_TOLERANCE = '1e-10'; // integrate's own default

const messageRules = [
  [/unknown function/i, 'name'],
  [/LOWER/, 'lower'],
  [/UPPER/, 'upper'],
  [/tolerance/i, 'tolerance'],
  [/jumps, bends|changes sign/, 'upper'],
];

export default {
  name: 'functions',
  keys: ['name', 'lower', 'upper', 'tolerance'],
  optional: ['tolerance'],
  defaults: { name: 'unknown_function_3', lower: '-10', upper: '10', tolerance: DEFAULT_TOLERANCE },
  init(section, { commit }) {
    const form = section.querySelector('form');
    const select = form.elements.name;
    const engine = new Engine();
    const busy = new Busy(section.querySelector('.busy'), engine);
    const jobs = new Jobs(engine);
    const chartBox = section.querySelector('#functions-chart');
    const caption = section.querySelector('#functions-caption');
    const integral = section.querySelector('#functions-integral');
    let catalogue = null; // the engine's functions(), by name

    async function list() {
      if (catalogue) return catalogue;
      catalogue = new Map();
      if (await engine.has('functions')) {
        for (const entry of await engine.call('functions')) catalogue.set(entry.name, entry);
        const chosen = select.value;
        select.textContent = '';
        for (const { name, description } of catalogue.values()) {
          const option = new Option(name, name);
          if (description) option.title = description;
          select.append(option);
        }
        if (chosen) fillForm(form, { name: chosen });
      }
      return catalogue;
    }

    async function compute(state) {
      clearMessages(form);
      commit(state);
      await jobs.run(async (stale) => {
        try {
          const has = {};
          for (const call of ['functions', 'sample', 'integrate', 'jumps']) has[call] = await engine.has(call);
          if (!has.sample || !has.integrate) {
            integral.replaceChildren(note('Plots and integrals need the engine’s sample and integrate calls, which this build does not have.'));
            return;
          }
          busy.show('Sampling and integrating…');
          const functions = await list();
          if (stale()) return;
          const { x, y } = await engine.call('sample', state.name, state.lower, state.upper, SAMPLES);
          if (stale()) return;
          const answer = await engine.call('integrate', state.name, state.lower, state.upper, state.tolerance);
          if (stale()) return;
          const jumps = has.jumps ? await engine.call('jumps', state.name, state.lower, state.upper) : null;
          if (stale()) return;
          plot(state, x, y, jumps, periodOf(functions.get(state.name)));
          showIntegral(state, answer, has);
        } catch (error) {
          if (stale() || error.name === 'Cancelled') return;
          showMessage(form, error.message, messageRules, 'name');
        } finally {
          if (!stale()) {
            busy.hide();
            finished(section);
          }
        }
      });
    }

    function plot(state, x, y, jumps, period) {
      const data = lineWithBreaks(x, y, jumps);
      const finite = data[1].filter((v) => v !== null);
      const low = Math.min(0, ...finite);
      const high = Math.max(0, ...finite);
      const pad = high > low ? (high - low) * 0.05 : 0.05;
      makeChart(
        chartBox,
        {
          height: 360,
          scales: { x: { time: false, range: [Number(state.lower), Number(state.upper)] }, y: { range: [low - pad, high + pad] } },
          legend: { show: false },
          cursor: { show: true, points: { show: false } },
          series: [
            {},
            {
              label: state.name,
              stroke: colours.blue,
              width: 2,
              fill: 'rgba(0, 114, 178, 0.16)',
              paths: brokenLine,
              points: { show: false },
            },
            {
              label: 'value at a jump',
              stroke: colours.blue,
              fill: colours.blue,
              paths: () => null,
              points: { show: true, size: 9, width: 1 },
            },
          ],
          axes: [
            { ...axis, label: 'x', ...(period ? piTicks() : {}) },
            { ...axis, label: 'y', size: 56 },
          ],
          hooks: { drawAxes: [(u) => drawZero(u)] },
        },
        data,
      );
      chartBox.dataset.plotted = state.name;
      caption.textContent = `${state.name} from ${state.lower} to ${state.upper}, ${x.length} samples; the shaded area is the integral` +
        (jumps ? (jumps.x.length ? ', dots mark the values at the jumps.' : '.') : '.');
    }

    function showIntegral(state, { value, estimate, met }, has) {
      const tolerance = state.tolerance || DEFAULT_TOLERANCE;
      const list = element(
        'dl',
        { class: 'integral' },
        element('dt', { text: 'Integral' }),
        element('dd', { id: 'functions-value', text: String(value) }),
        element('dt', { text: 'Error estimate' }),
        element('dd', { id: 'functions-estimate', text: String(estimate) }),
        element('dt', { text: 'Tolerance' }),
        element('dd', { id: 'functions-met', class: met ? 'met-yes' : 'met-no', text: met ? `${tolerance}: met` : `${tolerance}: not met` }),
      );
      integral.replaceChildren(list);
      if (!has.jumps) integral.append(note('Dots at the jumps need the engine’s jumps call, which this build does not have; the line is broken where one sample step leaps.'));
    }

    select.addEventListener('change', () => form.requestSubmit());
    form.addEventListener('submit', (event) => {
      event.preventDefault();
      compute(readForm(form, this.keys));
    });

    return {
      show: async (state) => {
        fillForm(form, state);
        await list().catch(() => {});
        fillForm(form, state);
        compute(state);
      },
      state: () => readForm(form, this.keys),
      visible: () => fitCharts(),
    };
  },
};

// uPlot's data: the samples, with the line broken at each jump. Given the
// engine's jumps { x, y }, a gap goes in at each jump and a dot at its
// value; a sample that lands on a jump is left to the dot. Without them,
// the line breaks wherever one sample step leaps far beyond its neighbours
// and beyond a twentieth of the plot's height: a drawing rule, so that no
// vertical stroke joins the two sides of a jump.
export function lineWithBreaks(x, y, jumps) {
  const xs = [];
  const ys = [];
  const dots = [];
  const push = (a, b, dot = null) => {
    xs.push(a);
    ys.push(b === null || !Number.isFinite(b) ? null : b);
    dots.push(dot);
  };
  if (jumps) {
    let j = 0;
    for (let i = 0; i < x.length; ++i) {
      while (j < jumps.x.length && jumps.x[j] < x[i]) {
        push(jumps.x[j], null, jumps.y[j]);
        ++j;
      }
      if (j < jumps.x.length && jumps.x[j] === x[i]) {
        push(x[i], null, jumps.y[j]);
        ++j;
      } else {
        push(x[i], y[i]);
      }
    }
    for (; j < jumps.x.length; ++j) push(jumps.x[j], null, jumps.y[j]);
    return [xs, ys, dots];
  }
  const finite = Array.from(y).filter(Number.isFinite);
  const height = finite.length ? Math.max(...finite) - Math.min(...finite) : 0;
  const step = (i) => (i >= 0 && i + 1 < y.length ? Math.abs(y[i + 1] - y[i]) : 0);
  for (let i = 0; i < x.length; ++i) {
    push(x[i], y[i]);
    const leap = step(i);
    if (i + 1 < x.length && leap > height / 20 && leap > 4 * Math.max(step(i - 1), step(i + 1)))
      push((x[i] + x[i + 1]) / 2, null);
  }
  return [xs, ys, dots];
}

// The period the engine gives for a function: its `period`, or else the
// one its description names ("of period 2*pi"); 0 for none.
function periodOf(entry) {
  if (!entry) return 0;
  if (typeof entry.period === 'number') return entry.period;
  return /period 2 ?\*? ?(pi|π)/i.test(entry.description ?? '') ? 2 * Math.PI : 0;
}

// uPlot's paths for the curve: the line lifted at every gap (null), and the
// area between each unbroken piece and y = 0. uPlot's own line joins gaps
// narrower than a pixel, which would draw the very stroke a jump must not
// have.
function brokenLine(u, seriesIndex, first, last) {
  const xs = u.data[0];
  const ys = u.data[seriesIndex];
  const stroke = new Path2D();
  const fill = new Path2D();
  const zero = u.valToPos(0, 'y', true);
  let piece = [];
  const flush = () => {
    if (piece.length === 0) return;
    piece.forEach(([px, py], i) => (i === 0 ? stroke.moveTo(px, py) : stroke.lineTo(px, py)));
    if (piece.length === 1) stroke.lineTo(piece[0][0] + 0.5, piece[0][1]);
    fill.moveTo(piece[0][0], zero);
    for (const [px, py] of piece) fill.lineTo(px, py);
    fill.lineTo(piece.at(-1)[0], zero);
    fill.closePath();
    piece = [];
  };
  for (let i = first; i <= last; ++i) {
    if (ys[i] === null || ys[i] === undefined) flush();
    else piece.push([u.valToPos(xs[i], 'x', true), u.valToPos(ys[i], 'y', true)]);
  }
  flush();
  return { stroke, fill };
}

// Ticks at multiples of π (or of π/2, π/4 when the range is short, of 2π,
// 4π… when it is long), labelled in π: for the periodic functions.
function piTicks() {
  return {
    splits: (u, axisIndex, min, max) => {
      let unit = Math.PI;
      while ((max - min) / unit > 12) unit *= 2;
      while ((max - min) / unit < 3) unit /= 2;
      const ticks = [];
      for (let k = Math.ceil(min / unit); k * unit <= max + 1e-12; ++k) ticks.push(k * unit);
      return ticks;
    },
    values: (u, ticks) => ticks.map(piLabel),
  };
}

function piLabel(value) {
  const quarters = Math.round((value / Math.PI) * 4);
  if (quarters === 0) return '0';
  let num = quarters;
  let den = 4;
  while (den > 1 && num % 2 === 0) {
    num /= 2;
    den /= 2;
  }
  const sign = num < 0 ? '−' : '';
  const n = Math.abs(num);
  return `${sign}${n === 1 ? '' : n}π${den === 1 ? '' : `/${den}`}`;
}

function drawZero(u) {
  const { ctx, bbox } = u;
  const y = u.valToPos(0, 'y', true);
  if (y < bbox.top || y > bbox.top + bbox.height) return;
  ctx.save();
  ctx.strokeStyle = '#9aa5b1';
  ctx.lineWidth = 1;
  ctx.beginPath();
  ctx.moveTo(bbox.left, y);
  ctx.lineTo(bbox.left + bbox.width, y);
  ctx.stroke();
  ctx.restore();
}
