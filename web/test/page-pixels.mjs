// Reading a screenshot's pixels, with Chromium itself as the PNG decoder.

// { width, height, at(x, y) → [r, g, b] } of a PNG buffer.
export async function decode(page, png) {
  const { width, height, base64 } = await page.evaluate(async (data) => {
    const image = new Image();
    image.src = `data:image/png;base64,${data}`;
    await image.decode();
    const canvas = new OffscreenCanvas(image.naturalWidth, image.naturalHeight);
    const ctx = canvas.getContext('2d');
    ctx.drawImage(image, 0, 0);
    const bytes = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return { width: canvas.width, height: canvas.height, base64: btoa(binary) };
  }, png.toString('base64'));
  const data = Buffer.from(base64, 'base64');
  return {
    width,
    height,
    at: (x, y) => {
      const i = (y * width + x) * 4;
      return [data[i], data[i + 1], data[i + 2]];
    },
  };
}

// Whether colour `c` is within `tolerance` of `want` in every channel.
export function near(c, want, tolerance = 24) {
  return c.every((v, i) => Math.abs(v - want[i]) <= tolerance);
}

export function count(image, predicate) {
  let n = 0;
  for (let y = 0; y < image.height; ++y) for (let x = 0; x < image.width; ++x) if (predicate(image.at(x, y))) ++n;
  return n;
}
