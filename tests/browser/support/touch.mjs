// A finger on the phone page beyond a tap, sent as the touch screen's own events (the
// page sees them as touches and pointers), and what the page draws of a picture.

// Runs the action with a DevTools session on the page, closed after.
async function withSession(page, action) {
  const session = await page.context().newCDPSession(page);
  try {
    return await action(session);
  } finally {
    await session.detach();
  }
}

const centreOf = async (locator) => {
  // In the middle of the screen: the bottom holds the tabs and the notice.
  await locator.evaluate((element) => element.scrollIntoView({ block: 'center' }));
  const box = await locator.boundingBox();
  // One finger, the same through every event of its gesture.
  return { x: box.x + box.width / 2, y: box.y + box.height / 2, id: 1 };
};

// Holds a finger on the element until the menu of a long press shows, then lifts it.
export async function longPress(page, locator) {
  const point = await centreOf(locator);
  await withSession(page, async (session) => {
    await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
    try {
      await page.getByRole('dialog').waitFor();
    } finally {
      await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    }
  });
}

// Puts a finger on the element, moves it dy CSS pixels down (up when negative) in small
// steps a frame apart, holds it still there and lifts it: by the events' own times, so
// that the lift starts no fling (a fling would take the next tap to stop it).
export async function dragBy(page, locator, dy) {
  const start = await centreOf(locator);
  const steps = 12;
  const t0 = Date.now() / 1000;
  await withSession(page, async (session) => {
    await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [start], timestamp: t0 });
    for (let n = 1; n <= steps; n++) {
      await session.send('Input.dispatchTouchEvent',
        { type: 'touchMove', touchPoints: [{ ...start, y: start.y + (dy * n) / steps }], timestamp: t0 + n * 0.016 });
    }
    await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [], timestamp: t0 + steps * 0.016 + 0.5 });
  });
}

// Taps the button and measures, by the page's own clock, the time from the finger's
// touch to the button's busy mark; then waits (generously) for the mark to go with the
// answer. Returns { pressedMs, settled }.
export async function tapFeedback(page, button) {
  const handle = await button.elementHandle();
  await page.evaluate((target) => {
    window.tapTiming = { down: null, marked: null };
    document.addEventListener('pointerdown', () => { window.tapTiming.down ??= performance.now(); }, { once: true, capture: true });
    const observer = new MutationObserver(() => {
      if (target.classList.contains('busy') && window.tapTiming.marked === null) {
        window.tapTiming.marked = performance.now();
        observer.disconnect();
      }
    });
    observer.observe(target, { attributes: true, attributeFilter: ['class'] });
  }, handle);
  const { x, y } = await centreOf(button);
  await page.touchscreen.tap(x, y);
  const timing = await page.waitForFunction(() => {
    const t = window.tapTiming;
    return t.down !== null && t.marked !== null && t;
  }, undefined, { timeout: 20_000 });
  const { down, marked } = await timing.jsonValue();
  const settled = await page.waitForFunction((target) => !target.classList.contains('busy'), handle, { timeout: 20_000 })
    .then(() => true, () => false);
  return { pressedMs: marked - down, settled };
}

// The picture of an <img> on the page, or at a path of the page's server, drawn at its
// own size: { width, height, hash, mean } of its pixels (mean: the average red, green
// and blue).
export async function coverPixels(page, imageOrPath) {
  const pixels = (img) => {
    const canvas = document.createElement('canvas');
    canvas.width = img.naturalWidth;
    canvas.height = img.naturalHeight;
    const context = canvas.getContext('2d');
    context.drawImage(img, 0, 0);
    const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
    let hash = 2166136261;
    const sums = [0, 0, 0];
    for (let i = 0; i < data.length; i++) {
      hash = Math.imul(hash ^ data[i], 16777619) >>> 0;
      if (i % 4 < 3) sums[i % 4] += data[i];
    }
    const mean = sums.map((sum) => Math.round(sum / (data.length / 4)));
    return { width: canvas.width, height: canvas.height, hash, mean };
  };
  if (typeof imageOrPath !== 'string') return imageOrPath.evaluate(pixels);
  // One expression, as the page's content rules allow no eval of its own.
  return page.evaluate(`(async () => {
    const img = new Image();
    img.src = ${JSON.stringify(imageOrPath)};
    await img.decode();
    return (${pixels})(img);
  })()`);
}
