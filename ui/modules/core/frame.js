// The display frame: render batching (`scheduleRender`, `scheduleMeasure`), the hooks that run
// after a frame, and `renderAll`, which the app fills with the views that depend on tasks and the
// calendar. Imports nothing, so every layer can ask for a redraw.

let _renderPending = new Set();
let _renderFrame = null;
let _renderAllHandler = null;

export function _requestFrame(cb) {
  if (typeof requestAnimationFrame === "function") return requestAnimationFrame(cb);
  return setTimeout(cb, 16);
}

/** Runs `fn` once the next frame has been produced (a task queued from that frame). */
export function _afterFirstFrame(fn) {
  _requestFrame(() => setTimeout(fn, 0));
}

let _measurePending = new Set();

function _runAll(fns, what) {
  for (const fn of fns) {
    try {
      fn();
    } catch (err) {
      console.error("[Vesk] " + what + " failed:", err);
    }
  }
}

function _runRenderFrame() {
  _renderFrame = null;
  const fns = Array.from(_renderPending);
  _renderPending = new Set();
  _runAll(fns, "render");
  // Layout is read once the frame's writes are done: a read between writes lays the page out twice.
  const measures = Array.from(_measurePending);
  _measurePending = new Set();
  _runAll(measures, "measure");
}

/** Runs `fn` once this frame's redraws are done: focus() and layout reads in the middle of a
 *  redraw would lay the page out twice. */
export function _afterRedraws(fn) {
  scheduleMeasure(fn);
}

/** Queues render functions for the next display frame; each runs once however often asked. */
export function scheduleRender(...fns) {
  for (const fn of fns) {
    if (typeof fn === "function") _renderPending.add(fn);
  }
  if (_renderPending.size && _renderFrame === null) _renderFrame = _requestFrame(_runRenderFrame);
}

/** Queues a function that reads layout (or focuses, which lays out) for the next frame, after that frame's renders. */
export function scheduleMeasure(fn) {
  if (typeof fn !== "function") return;
  _measurePending.add(fn);
  if (_renderFrame === null) _renderFrame = _requestFrame(_runRenderFrame);
}

/** Installed by the app: the redraw of every view that depends on tasks and the calendar. */
export function setRenderAll(fn) {
  _renderAllHandler = fn;
}

/** Requests the renders that depend on tasks and the calendar. */
export function renderAll() {
  if (_renderAllHandler) _renderAllHandler();
}
