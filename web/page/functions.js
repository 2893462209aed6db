// Functions: a function plotted from the engine's samples (as
// plot_function --data gives them), broken at its jumps with dots at the
// function's value and its limits there and ticks at multiples of π, as
// plot_function's pictures mark them (plotMarks), with its integral over the
// same range shaded and integrate's value, error estimate and verdict
// beside it.
import { axis, colours, fitCharts, makeChart } from './chart.js';
import { element, fillForm, formController, note, panelParts } from './ui.js';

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
    const { form, engine, busy, run } = panelParts(section, { commit, rules: messageRules, fallback: 'name' });
    const select = form.elements.name;
    const chartBox = section.querySelector('#functions-chart');
    const caption = section.querySelector('#functions-caption');
    const integral = section.querySelector('#functions-integral');
    // The functions as plot_function lists them (the names sample takes)
    // and as integrate lists them, by name.
    let catalogue = null;

    async function list() {
      if (catalogue) return catalogue;
      const [plotted, integrated] = await Promise.all([engine.call('functions'), engine.call('functions', 'integrate')]);
      catalogue = { plotted: new Map(plotted.map((f) => [f.name, f])), integrated: new Map(integrated.map((f) => [f.name, f])) };
      const chosen = select.value;
      select.textContent = '';
      for (const { name, description } of plotted) {
        const option = new Option(name, name);
        option.title = description;
        select.append(option);
      }
      if (chosen) fillForm(form, { name: chosen });
      return catalogue;
    }

    function compute(state) {
      return run(state, async (stale) => {
        busy.show('Sampling and integrating…');
        const functions = await list();
        if (stale()) return;
        const { x, y } = await engine.call('sample', state.name, state.lower, state.upper, SAMPLES);
        if (stale()) return;
        const answer = await engine.call('integrate', state.name, state.lower, state.upper, state.tolerance);
        if (stale()) return;
        const marks = await engine.call('plotMarks', state.name, state.lower, state.upper, SAMPLES);
        if (stale()) return;
        // A name the two programs read as two functions (unknown_function_6)
        // is plotted as plot_function reads it and integrated as integrate
        // does: then the plot's area is not the integral, and is not shaded.
        const plotted = functions.plotted.get(state.name);
        const integrated = functions.integrated.get(state.name);
        const same = !plotted || !integrated || plotted.description === integrated.description;
        plot(state, x, y, marks, same);
        showIntegral(state, answer, same ? null : { plotted, integrated });
      });
    }

    function plot(state, x, y, marks, shade) {
      const data = lineWithBreaks(x, y, marks.jumps);
      const values = [0, ...data[1], ...data[2], ...data[3]].filter((v) => v !== null && Number.isFinite(v));
      const low = Math.min(...values);
      const high = Math.max(...values);
      const pad = high > low ? (high - low) * 0.05 : 0.05;
      const dot = { show: true, size: 9, width: 2, stroke: colours.blue };
      makeChart(
        chartBox,
        {
          height: 360,
          scales: {
            x: { time: false, ...(marks.from < marks.to ? { range: [marks.from, marks.to] } : {}) },
            y: { range: [low - pad, high + pad] },
          },
          legend: { show: false },
          cursor: { show: true, points: { show: false } },
          series: [
            {},
            {
              label: state.name,
              stroke: colours.blue,
              width: 2,
              fill: shade ? 'rgba(0, 114, 178, 0.16)' : undefined,
              paths: brokenLine,
              points: { show: false },
            },
            { label: 'value at a jump', stroke: colours.blue, paths: () => null, points: { ...dot, fill: colours.blue } },
            { label: 'limit at a jump', stroke: colours.blue, paths: () => null, points: { ...dot, fill: '#ffffff' } },
          ],
          axes: [
            { ...axis, label: 'x', ...(marks.ticks.length ? piTicks(marks.ticks) : {}) },
            { ...axis, label: 'y', size: 56 },
          ],
          hooks: { drawAxes: [(u) => drawZero(u)], draw: [(u) => labelJumps(u, marks.jumps)] },
        },
        data,
      );
      chartBox.dataset.plotted = state.name;
      const jumps = marks.jumps.length;
      chartBox.setAttribute('aria-label', `The plot of ${state.name} from ${state.lower} to ${state.upper}` +
        (marks.ticks.length ? `, with ticks at ${marks.ticks.map((t) => t.label).join(', ')}` : '') +
        (jumps ? `; it jumps at ${marks.jumps.map((j) => Number(j.at.toPrecision(4))).join(', ')}` : ''));
      caption.textContent =
        `${state.name} from ${state.lower} to ${state.upper}, ${x.length} samples as plot_function --data takes them` +
        (shade ? '; the shaded area is the integral' : '') +
        (jumps ? `; it jumps ${jumps === 1 ? 'once' : `${jumps} times`}: a filled dot marks its value there, open dots its limits.` : '.') +
        (marks.jumpsLeftOut ? ' It jumps too often here for the jumps to be marked.' : '');
    }

    function showIntegral(state, { value, estimate, met }, apart) {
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
      if (apart)
        integral.append(note(`plot_function and integrate read ${state.name} as two functions: the plot is plot_function’s, ` +
          `${apart.plotted.description}; the integral is integrate’s, ${apart.integrated.description}.`));
    }

    select.addEventListener('change', () => form.requestSubmit());
    const controls = formController(form, this.keys, compute);
    return {
      ...controls,
      // The form shows the address's inputs at once; the list of names,
      // asked of the engine, then replaces the select's options, and the
      // form is filled again so that the address's name is chosen among them.
      show: async (state) => {
        fillForm(form, state);
        await list().catch(() => {});
        controls.show(state);
      },
      visible: () => fitCharts(),
    };
  },
};

// uPlot's data from the samples and the jumps (plotMarks, in the samples'
// order), as plot_function's pictures draw them: the line runs through the
// samples up to a jump's limit on the near side, breaks, and goes on from
// the limit on the far side; the samples that lie at the jump (from firstAt
// up to firstAfter) give way to it. Series 2 holds the filled dots (the
// value at each jump), series 3 the open ones (the limits that differ from
// it). Samples that are not numbers leave gaps. uPlot takes x increasing:
// samples that run backwards are reversed.
export function lineWithBreaks(x, y, jumps) {
  const xs = [];
  const line = [];
  const filled = [];
  const open = [];
  const push = (a, b, value = null, limit = null) => {
    xs.push(a);
    line.push(b === null || !Number.isFinite(b) ? null : b);
    filled.push(value);
    open.push(limit);
  };
  let next = 0;
  for (const jump of jumps) {
    for (; next < jump.firstAt; ++next) push(x[next], y[next]);
    push(jump.at, jump.before, null, jump.before !== jump.value ? jump.before : null);
    push(jump.at, null, jump.value);
    push(jump.at, jump.after, null, jump.after !== jump.value ? jump.after : null);
    next = jump.firstAfter;
  }
  for (; next < x.length; ++next) push(x[next], y[next]);
  const data = [xs, line, filled, open];
  if (xs.length > 1 && xs[0] > xs[xs.length - 1]) for (const series of data) series.reverse();
  return data;
}

// The engine's labels beside the filled dots ("(0, 0.5)"), as the pictures
// write them when there are at most three jumps: toward the middle of the
// plot, on a white ground.
function labelJumps(u, jumps) {
  const { ctx, bbox } = u;
  const px = devicePixelRatio;
  ctx.save();
  ctx.font = `${12 * px}px system-ui, sans-serif`;
  ctx.textBaseline = 'middle';
  for (const jump of jumps) {
    if (!jump.label) continue;
    const x = u.valToPos(jump.at, 'x', true);
    const y = u.valToPos(jump.value, 'y', true);
    const width = ctx.measureText(jump.label).width;
    const right = x < bbox.left + bbox.width / 2;
    const left = right ? x + 10 * px : x - 10 * px - width;
    ctx.fillStyle = 'rgba(255, 255, 255, 0.9)';
    ctx.fillRect(left - 2 * px, y - 9 * px, width + 4 * px, 18 * px);
    ctx.fillStyle = colours.ink;
    ctx.textAlign = 'left';
    ctx.fillText(jump.label, left, y);
  }
  ctx.restore();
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

// The engine's ticks at multiples of π, with its labels ("-3π", "π/2").
function piTicks(ticks) {
  return {
    splits: () => ticks.map((t) => t.at),
    values: () => ticks.map((t) => t.label),
  };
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
