// uPlot charts that follow their box's width, in the page's colours.
import uPlot from '../vendor/uPlot.esm.js';

export const colours = {
  ink: '#1d3557',
  blue: '#0072b2',
  vermillion: '#d55e00',
  orange: '#e69f00',
  grid: '#e4e9ee',
};

const charts = new Set();

// Makes a uPlot chart in `target` (emptied first) that keeps its width.
export function makeChart(target, options, data) {
  for (const chart of charts) if (chart.root.parentNode === target || !chart.root.isConnected) drop(chart);
  target.textContent = '';
  const width = Math.max(target.clientWidth, 320);
  const chart = new uPlot({ width, height: options.height ?? 340, ...options }, data, target);
  charts.add(chart);
  // The chart's scales, for whoever reads the picture's pixels (the
  // browser tests): target.chart.valToPos(value, 'x').
  target.chart = chart;
  return chart;
}

function drop(chart) {
  charts.delete(chart);
  chart.destroy();
}

export function fitCharts() {
  for (const chart of charts) {
    const box = chart.root.parentNode;
    if (box && box.clientWidth > 0 && Math.abs(box.clientWidth - chart.width) > 1)
      chart.setSize({ width: box.clientWidth, height: chart.height });
  }
}

window.addEventListener('resize', () => requestAnimationFrame(fitCharts));

export const axis = {
  stroke: colours.ink,
  grid: { stroke: colours.grid, width: 1 },
  ticks: { stroke: colours.grid, width: 1 },
};
