// Quaverly's phone app, what a finger does beyond a tap: a long press on a row opens its
// "Play next" / "Add to queue" menu, and a queue entry is dragged by its grip to another
// place. Loaded before app.js, whose helpers it calls once the page runs.
'use strict';

const LONG_PRESS_MS = 500;
const PRESS_SLOP_PX = 10;      // a finger that moves further scrolls instead
const RELEASE_CLICK_MS = 350;  // the click that ends a long press is not a tap

// A row's tracks and name for its menu, by the row's element.
const queueTargets = new WeakMap();
let menuTarget = null;

function offerQueueMenu(item, tracks, name) {
  queueTargets.set(item, { tracks, name });
}

function openMenu(target) {
  menuTarget = target;
  $('menu-title').textContent = target.name;
  $('menu').hidden = false;
  $('menu-next').focus();
}

function closeMenu() {
  menuTarget = null;
  $('menu').hidden = true;
}

function wireLongPress() {
  let timer = null;
  let start = null;
  let pressedLong = false;
  let swallowUntil = 0;
  const cancel = () => {
    clearTimeout(timer);
    timer = null;
  };
  const targetOf = (event) => {
    const item = event.target.closest && event.target.closest('li');
    return item && queueTargets.get(item);
  };
  document.addEventListener('pointerdown', (event) => {
    const target = targetOf(event);
    if (!target || event.button > 0 || !$('menu').hidden) return;
    start = { x: event.clientX, y: event.clientY };
    cancel();
    timer = setTimeout(() => {
      timer = null;
      pressedLong = true;
      openMenu(target);
    }, LONG_PRESS_MS);
  });
  document.addEventListener('pointermove', (event) => {
    if (timer && Math.hypot(event.clientX - start.x, event.clientY - start.y) > PRESS_SLOP_PX) cancel();
  });
  document.addEventListener('pointercancel', cancel);
  document.addEventListener('pointerup', () => {
    cancel();
    if (pressedLong) swallowUntil = performance.now() + RELEASE_CLICK_MS;
    pressedLong = false;
  });
  // The release may land on the row or on the menu that opened under the finger.
  document.addEventListener('click', (event) => {
    if (pressedLong || performance.now() < swallowUntil) {
      swallowUntil = 0;
      event.preventDefault();
      event.stopPropagation();
    }
  }, true);
  // A phone's own menu of a long press, or a mouse's right button.
  document.addEventListener('contextmenu', (event) => {
    const target = targetOf(event);
    if (!target) return;
    event.preventDefault();
    if ($('menu').hidden) openMenu(target);
  });

  const chosen = (at) => () => {
    const target = menuTarget;
    closeMenu();
    return target && queueAdd(at, target.tracks, target.name);
  };
  tap($('menu-next'), chosen('next'));
  tap($('menu-add'), chosen('end'));
  tap($('menu-cancel'), closeMenu);
  $('menu').addEventListener('click', (event) => { if (event.target === $('menu')) closeMenu(); });
  document.addEventListener('keydown', (event) => { if (event.key === 'Escape' && !$('menu').hidden) closeMenu(); });
}

// ---- Dragging a queue entry ------------------------------------------------------------

function wireQueueDrag() {
  const list = $('queue-list');
  let drag = null;
  const place = (event) => {
    const dy = event.clientY - drag.startY;
    drag.item.style.transform = `translateY(${dy}px)`;
    const centre = drag.centres[drag.from] + dy;
    // Past another's middle is past it, either way.
    const passed = dy > 0 ? (c) => c <= centre : (c) => c < centre;
    drag.to = drag.centres.filter((c, i) => i !== drag.from && passed(c)).length;
    // The others make room where the entry would land.
    drag.rows.forEach((other, i) => {
      if (other === drag.item) return;
      let shift = 0;
      if (i > drag.from && i <= drag.to) shift = -drag.height;
      if (i < drag.from && i >= drag.to) shift = drag.height;
      other.style.transform = shift ? `translateY(${shift}px)` : '';
    });
  };
  const end = (moved) => {
    if (!drag) return;
    const { rows, item, from, to } = drag;
    drag = null;
    item.classList.remove('dragged');
    for (const other of rows) other.style.transform = '';
    if (!moved || to === from) return undefined;
    const start = Number(rows[0].dataset.position);
    return command('queue/move', { from: start + from, to: start + to });
  };
  list.addEventListener('pointerdown', (event) => {
    const grip = event.target.closest('.grip');
    if (!grip || drag) return;
    event.preventDefault();
    grip.setPointerCapture(event.pointerId);
    const item = grip.closest('li');
    const rows = [...list.children];
    const boxes = rows.map((r) => r.getBoundingClientRect());
    drag = {
      item,
      rows,
      from: rows.indexOf(item),
      to: rows.indexOf(item),
      startY: event.clientY,
      centres: boxes.map((b) => b.top + b.height / 2),
      height: boxes[rows.indexOf(item)].height,
    };
    item.classList.add('dragged');
  });
  list.addEventListener('pointermove', (event) => { if (drag) place(event); });
  list.addEventListener('pointerup', () => end(true));
  list.addEventListener('pointercancel', () => end(false));
}
