// Numbers: a 64-bit integer written in a base from 2 to 36 (to_base), with
// the digit steps of the conversion: one recursion step per digit, each
// handed its own copy of the number by the Increment_counter hook.
import { element, formController, panelParts } from './ui.js';

const messageRules = [
  [/\bbase\b/i, 'base'],
  [/number|range/i, 'number'],
];

export default {
  name: 'numbers',
  keys: ['number', 'base'],
  defaults: { number: '-255', base: '16' },
  init(section, { commit }) {
    const { form, engine, busy, run } = panelParts(section, { commit, rules: messageRules, fallback: 'number' });
    const result = section.querySelector('#numbers-result');
    const stepsBox = section.querySelector('#numbers-steps');

    function compute(state) {
      return run(
        state,
        async (stale) => {
          busy.show('Converting…');
          // The texts go to the engine as typed: it reads them as to_base
          // reads its arguments, and refuses what to_base refuses.
          const { text, steps } = await engine.call('toBaseSteps', state.number, state.base);
          if (stale()) return;
          showSteps(text, steps, state);
        },
        () => {
          result.value = '';
          stepsBox.textContent = '';
        },
      );
    }

    // `text` is to_base --steps' output: the number in the base, then the
    // count of digit steps. steps[i] is the number the (i + 1)th step was
    // handed; that step writes the (i + 1)th digit from the right, after the
    // steps inside it have written the ones to its left.
    function showSteps(text, steps, state) {
      const [digits, count] = text.trimEnd().split('\n');
      result.value = digits;
      const magnitude = digits.replace(/^-/, '');
      const table = element(
        'table',
        { class: 'steps' },
        element('caption', { text: `${count} digit step${count === '1' ? '' : 's'}, as to_base --steps counts them` }),
        element(
          'thead',
          {},
          element(
            'tr',
            {},
            ...['step', 'number handed to the step', 'digit it writes'].map((t) => element('th', { scope: 'col', text: t })),
            element('th', { scope: 'col', class: 'equation', text: 'that is' }),
          ),
        ),
      );
      const body = element('tbody');
      // The next step's number is this one's quotient by the base (the
      // last step's is 0): each row reads as number = base × quotient +
      // digit, all three from the engine's answer.
      steps.forEach((value, i) => {
        const digit = magnitude[magnitude.length - 1 - i] ?? '';
        const quotient = i + 1 < steps.length ? String(steps[i + 1]) : '0';
        body.append(
          element(
            'tr',
            {},
            element('td', { text: String(i + 1) }),
            element('td', { text: String(value) }),
            element('td', { class: 'digit', text: digit }),
            element('td', { class: 'equation', text: `${value} = ${Number(state.base)} × ${quotient} + ${digit}` }),
          ),
        );
      });
      table.append(body);
      // int_to_text works on the magnitude: a negative number is negated
      // first (in 64 bits, where the most negative one stays as it is).
      const first = String(steps[0]);
      stepsBox.replaceChildren(
        element('p', {
          text: `The first step is handed ${first}` +
            (state.number.startsWith('-') && !first.startsWith('-') ? `, the magnitude of ${state.number}` : '') +
            `; each step recurses on its number divided by ${state.base} for the digits to its left, ` +
            'and writes its own digit, the remainder, on the way back.',
        }),
        table,
      );
    }

    return formController(form, this.keys, compute);
  },
};
