// Shuffles: the exact distance of a riffle-shuffled deck from a random one
// (shuffle_stats), as a chart, the table itself, and one riffle shuffle
// of a small deck played out card by card.
import { axis, colours, fitCharts, makeChart } from './chart.js';
import { element, formController, note, panelParts } from './ui.js';

// The deck counts as close to random once its total variation distance is
// below one half: the usual reading of the Bayer–Diaconis table, where 52
// cards need seven shuffles.
const CLOSE = 0.5;

// One shuffle is played out for decks of 2 to RIFFLE_CARDS cards: the
// panel's deck when it is that small, else RIFFLE_DEFAULT cards.
const RIFFLE_CARDS = 10;
const RIFFLE_DEFAULT = 8;

const messageRules = [
  [/CARDS/, 'cards'],
  [/SHUFFLES/, 'shuffles'],
];

export default {
  name: 'shuffles',
  keys: ['cards', 'shuffles'],
  defaults: { cards: '52', shuffles: '12' },
  init(section, { commit }) {
    const { form, engine, busy, run } = panelParts(section, { commit, rules: messageRules, fallback: 'cards' });
    const chartBox = section.querySelector('#shuffles-chart');
    const caption = section.querySelector('#shuffles-caption');
    const meaning = section.querySelector('#shuffles-meaning');
    const tbody = section.querySelector('#shuffles-table tbody');
    const riffle = section.querySelector('#shuffles-riffle');
    const again = section.querySelector('#shuffles-riffle-again');
    const riffleCards = section.querySelector('#shuffles-riffle-cards');
    for (let n = 2; n <= RIFFLE_CARDS; ++n) riffleCards.append(new Option(String(n), String(n)));
    riffleCards.value = String(RIFFLE_DEFAULT);
    // The engine's outcomes for each deck size asked for so far.
    const outcomesOf = new Map();

    function compute(state) {
      return run(state, async (stale) => {
        busy.show(`Counting every order of ${state.cards} cards over ${state.shuffles} shuffles…`);
        const text = await engine.call('shuffleStats', state.cards, state.shuffles);
        if (stale()) return;
        const rows = parseTable(text);
        const cards = Number(state.cards);
        show(rows, cards);
        if (cards >= 2 && cards <= RIFFLE_CARDS) riffleCards.value = String(cards);
        await playRiffle();
      });
    }

    function show(rows, n) {
      const cutoff = rows.find((row) => Number(row.variation) < CLOSE);
      const xs = rows.map((row) => Number(row.shuffles));
      makeChart(
        chartBox,
        {
          scales: { x: { time: false, range: [0.5, xs.length + 0.5] }, y: { range: [0, 1.05] } },
          legend: { live: false },
          series: [
            { label: 'shuffles' },
            { label: 'total variation', stroke: colours.blue, width: 2.5, points: { show: true, size: 7, fill: colours.blue } },
            { label: 'separation', stroke: colours.vermillion, width: 2, dash: [7, 5], points: { show: false } },
          ],
          axes: [
            { ...axis, label: 'riffle shuffles k', incrs: [1, 2, 4, 8, 16] },
            { ...axis, label: 'distance to a random deck', size: 60 },
          ],
          hooks: { draw: [(u) => markCutoff(u, cutoff)] },
        },
        [xs, rows.map((row) => Number(row.variation)), rows.map((row) => Number(row.separation))],
      );
      caption.textContent = cutoff
        ? `A ${n}-card deck after 1 to ${xs.length} riffle shuffles. Marked: ${cutoff.shuffles} shuffles, the first at which the total variation is below ½.`
        : `A ${n}-card deck after 1 to ${xs.length} riffle shuffles. The total variation stays at ½ or above throughout: ask for more shuffles to see it fall.`;
      meaning.textContent = explain(rows, cutoff, n);
      tbody.textContent = '';
      for (const row of rows) {
        const tr = element('tr', row === cutoff ? { class: 'cutoff' } : {});
        for (const key of ['shuffles', 'orders', 'identity', 'variation', 'separation']) {
          const td = element('td', { text: row[key] });
          if (key === 'orders') {
            td.className = 'orders';
            td.title = row.orders;
          }
          tr.append(td);
        }
        tbody.append(tr);
      }
    }

    // One riffle shuffle of a small deck, from the engine's list of the
    // outcomes of deck_shuffle's shuffle (riffleOutcomes: every cut that
    // leaves cards in both packets, with each of its interleavings). In the
    // model each cut with one interleaving has probability 2^-n, so a
    // uniform pick among them is the model's shuffle given such a cut.
    async function playRiffle() {
      riffle.stop?.();
      delete riffle.dataset.played;
      const n = Number(riffleCards.value);
      if (!outcomesOf.has(n)) outcomesOf.set(n, await engine.call('riffleOutcomes', n));
      const outcomes = outcomesOf.get(n);
      animateRiffle(riffle, n, outcomes[randomBelow(outcomes.length)], outcomes.length);
    }

    const replay = () =>
      playRiffle().catch((error) => {
        if (error.name !== 'Cancelled') riffle.replaceChildren(note(error.message));
      });
    again.addEventListener('click', replay);
    riffleCards.addEventListener('change', replay);
    return {
      ...formController(form, this.keys, compute),
      visible: () => fitCharts(),
    };
  },
};

// The CSV of shuffle_stats --csv as rows of texts by column name.
export function parseTable(text) {
  const [header, ...lines] = text.trimEnd().split('\n');
  const keys = header.split(',');
  return lines.map((line) => Object.fromEntries(line.split(',').map((value, i) => [keys[i], value])));
}

function markCutoff(u, cutoff) {
  const { ctx, bbox } = u;
  ctx.save();
  // One half, the line the variation has to cross.
  const y = u.valToPos(CLOSE, 'y', true);
  ctx.strokeStyle = '#9aa5b1';
  ctx.setLineDash([3, 4]);
  ctx.lineWidth = 1;
  ctx.beginPath();
  ctx.moveTo(bbox.left, y);
  ctx.lineTo(bbox.left + bbox.width, y);
  ctx.stroke();
  if (cutoff) {
    const x = u.valToPos(Number(cutoff.shuffles), 'x', true);
    ctx.strokeStyle = colours.orange;
    ctx.setLineDash([]);
    ctx.lineWidth = 3 * devicePixelRatio;
    ctx.beginPath();
    ctx.moveTo(x, bbox.top);
    ctx.lineTo(x, bbox.top + bbox.height);
    ctx.stroke();
    // The label sits below the line of one half, where the variation has
    // already dropped, on a white ground.
    const px = devicePixelRatio;
    ctx.font = `600 ${13 * px}px system-ui, sans-serif`;
    ctx.textAlign = 'left'; // uPlot leaves its axes' alignment behind
    ctx.textBaseline = 'alphabetic';
    const label = `close to random: ${cutoff.shuffles} shuffle${cutoff.shuffles === '1' ? '' : 's'}`;
    const width = ctx.measureText(label).width;
    const left = x + 8 * px + width < bbox.left + bbox.width ? x + 8 * px : x - 8 * px - width;
    const top = u.valToPos(0.42, 'y', true);
    ctx.fillStyle = 'rgba(255, 255, 255, 0.9)';
    ctx.fillRect(left - 3 * px, top - 14 * px, width + 6 * px, 19 * px);
    ctx.fillStyle = colours.ink;
    ctx.fillText(label, left, top);
  }
  ctx.restore();
}

function explain(rows, cutoff, n) {
  const what =
    'The total variation distance is the most by which any question about the order of the deck ' +
    '(is the ace still on top? are the red cards together?) can be answered better than for a perfectly random deck; ' +
    'the separation distance is how far below its fair share the least likely order falls.';
  if (!cutoff)
    return `${what} Within ${rows.length} shuffle${rows.length === 1 ? '' : 's'} a ${n}-card deck stays far from random: ` +
      `the total variation is still ${rows.at(-1).variation}.`;
  const k = Number(cutoff.shuffles);
  if (k === 1) return `${what} A ${n}-card deck is close to random after a single shuffle: the total variation is ${cutoff.variation}.`;
  const before = rows[k - 2];
  return `${what} The curve stays high and then falls off a cliff: a ${n}-card deck is at ${before.variation} after ` +
    `${before.shuffles} shuffle${before.shuffles === '1' ? '' : 's'}, and ${cutoff.shuffles} bring it to ${cutoff.variation}, ` +
    `so ${cutoff.shuffles} shuffles is where it becomes close to random.`;
}

function randomBelow(n) {
  const word = new Uint32Array(1);
  crypto.getRandomValues(word);
  return Math.floor((word[0] / 2 ** 32) * n);
}

// Plays out one outcome { cut, order } of `count`: the deck (top card
// first, left to right) is cut after `cut` cards into two packets, and the
// cards fall one at a time from the bottoms of the packets, so that the new
// deck grows from its bottom card up. Card c came from the upper packet
// when c <= cut. Each card leaves a faded copy where it was, so that the
// finished picture shows the deck, the cut and the drop at once.
function animateRiffle(box, n, { cut, order }, count) {
  box.textContent = '';
  const stage = element('p', { class: 'stage' });
  const piles = element('div', { class: 'piles', 'aria-hidden': 'true' });
  box.append(stage, piles);
  const step = 2.6; // rem between cards
  const left = 6.5; // rem kept for the rows' names
  const rows = { deck: 0, packets: 4, result: 8 };
  const gap = 1.6; // rem between the packets
  piles.style.height = `${rows.result + 3.4}rem`;
  for (const [name, y] of [['deck', rows.deck], ['cut', rows.packets], ['dropped', rows.result]]) {
    const label = element('span', { class: 'row-name', text: name });
    label.style.top = `${y + 0.9}rem`;
    piles.append(label);
  }
  const cardsByNumber = new Map();
  const ghost = (c, x, y, kind = '') => {
    const copy = element('div', { class: `card ghost ${kind}`.trim(), text: String(c) });
    place(copy, left + x, y);
    piles.append(copy);
  };
  for (let c = 1; c <= n; ++c) {
    ghost(c, (c - 1) * step, rows.deck);
    const card = element('div', { class: 'card', text: String(c) });
    place(card, left + (c - 1) * step, rows.deck);
    piles.append(card);
    cardsByNumber.set(c, card);
  }
  const packetX = (c) => (c - 1) * step + (c > cut ? gap : 0);
  const still = matchMedia('(prefers-reduced-motion: reduce)').matches;
  const pause = still ? 0 : 650;
  const timers = [];
  const later = (ms, f) => timers.push(setTimeout(f, ms));
  stage.textContent = `A deck of ${n} cards, top card on the left: one of the ${count} outcomes is drawn.`;
  later(pause, () => {
    stage.textContent = `The cut: ${cut} card${cut === 1 ? '' : 's'} above, ${n - cut} below.`;
    for (let c = 1; c <= n; ++c) {
      const card = cardsByNumber.get(c);
      card.classList.add(c <= cut ? 'upper' : 'lower');
      place(card, left + packetX(c), rows.packets);
    }
  });
  // The drop: the new deck's bottom card falls first.
  const drops = [...order].reverse();
  drops.forEach((c, i) => {
    later(pause * 2 + i * (still ? 0 : 420), () => {
      stage.textContent = `The drop: card ${c} falls from the ${c <= cut ? 'upper' : 'lower'} packet.`;
      ghost(c, packetX(c), rows.packets, c <= cut ? 'upper' : 'lower');
      place(cardsByNumber.get(c), left + (n - 1 - i) * step, rows.result);
    });
  });
  later(pause * 2 + drops.length * (still ? 0 : 420), () => {
    stage.textContent = `The shuffled deck: ${[...order].join(' ')}. Cut after ${cut}, the upper packet’s cards (blue) and ` +
      'the lower packet’s (orange) each keep their order.';
    box.dataset.played = 'done';
  });
  box.stop = () => timers.forEach(clearTimeout);
}

function place(card, xRem, yRem) {
  card.style.transform = `translate(${xRem}rem, ${yRem}rem)`;
}
