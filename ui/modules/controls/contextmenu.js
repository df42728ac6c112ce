// Context menus: the application's own right-click menu (themed and scaled like the rest),
// chosen by what lies under the pointer or the focused element (context-menu key, Shift+F10),
// walked by the keyboard; and the double-click shortcuts on tasks and day cards.
// The menus' items are built in contextmenu-menus.js.

import { getDocumentZoom } from "../core/utils.js";
import { openFocusWithTask } from "../focus/picker.js";
import { openDayDetail } from "../tasks/day-details.js";
import { findTask, renameTask } from "../tasks/tasks.js";
import { editTaskNameInPlace, taskNameInPlaceOf } from "../tasks/today.js";
import { buildContextMenuItems } from "./contextmenu-menus.js";

const _CTX_SVG = (body) =>
  '<svg viewBox="0 0 24 24" width="16" height="16" fill="none" stroke="currentColor" stroke-width="2" ' +
  'stroke-linecap="round" stroke-linejoin="round" aria-hidden="true">' +
  body +
  "</svg>";

/** The menus' icons by name; all in the text colour but the urgent star. */
const SVG_ICONS = {
  redo: _CTX_SVG('<path d="M21 7v6h-6"/><path d="M3 17a9 9 0 0 1 15-6.7L21 13"/>'),
  text: _CTX_SVG('<path d="M4 7V4h16v3"/><path d="M9 20h6"/><path d="M12 4v16"/>'),
  check: _CTX_SVG('<path d="M20 6 9 17l-5-5"/>'),
  undo: _CTX_SVG('<path d="M3 7v6h6"/><path d="M21 17a9 9 0 0 0-15-6.7L3 13"/>'),
  focus: _CTX_SVG('<circle cx="12" cy="12" r="9"/><circle cx="12" cy="12" r="4"/>'),
  priorityHigh:
    '<svg viewBox="0 0 24 24" width="16" height="16" fill="none" stroke="#ef4444" stroke-width="2" ' +
    'stroke-linejoin="round" aria-hidden="true"><path d="m12 2 3.1 6.3 6.9 1-5 4.9 1.2 6.8L12 17.8 5.8 21l1.2-6.8-5-4.9 6.9-1z"/></svg>',
  priorityNormal: _CTX_SVG('<circle cx="12" cy="12" r="6" fill="currentColor"/>'),
  priorityLow: _CTX_SVG('<circle cx="12" cy="12" r="6"/>'),
  today: _CTX_SVG(
    '<rect x="3" y="4" width="18" height="18" rx="2"/><path d="M16 2v4M8 2v4M3 10h18"/><circle cx="12" cy="15" r="1.5"/>',
  ),
  arrowRight: _CTX_SVG('<path d="M5 12h14"/><path d="m12 5 7 7-7 7"/>'),
  template: _CTX_SVG('<rect x="3" y="3" width="18" height="18" rx="2"/><path d="M3 9h18M9 21V9"/>'),
  trash: _CTX_SVG('<path d="M3 6h18"/><path d="M19 6v14a2 2 0 0 1-2 2H7a2 2 0 0 1-2-2V6"/><path d="M8 6V4h8v2"/>'),
  search: _CTX_SVG('<circle cx="11" cy="11" r="7"/><path d="m21 21-4.3-4.3"/>'),
  plus: _CTX_SVG('<path d="M12 5v14M5 12h14"/>'),
  notes: _CTX_SVG(
    '<path d="M14 2H6a2 2 0 0 0-2 2v16a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2V8z"/><path d="M14 2v6h6M8 13h8M8 17h5"/>',
  ),
  bold: _CTX_SVG('<path d="M6 4h8a4 4 0 0 1 0 8H6z"/><path d="M6 12h9a4 4 0 0 1 0 8H6z"/>'),
  italic: _CTX_SVG('<path d="M19 4h-9M14 20H5M15 4 9 20"/>'),
  heading: _CTX_SVG('<path d="M6 4v16M18 4v16M6 12h12"/>'),
  list: _CTX_SVG('<path d="M8 6h13M8 12h13M8 18h13M3 6h.01M3 12h.01M3 18h.01"/>'),
  clock: _CTX_SVG('<circle cx="12" cy="12" r="9"/><path d="M12 7v5l3 2"/>'),
  overview: _CTX_SVG(
    '<rect x="3" y="3" width="7" height="9"/><rect x="14" y="3" width="7" height="5"/><rect x="14" y="12" width="7" height="9"/><rect x="3" y="16" width="7" height="5"/>',
  ),
  settings: _CTX_SVG(
    '<circle cx="12" cy="12" r="3"/><path d="M19.4 15a1.7 1.7 0 0 0 .3 1.8l.1.1a2 2 0 1 1-2.8 2.8l-.1-.1a1.7 1.7 0 0 0-1.8-.3 1.7 1.7 0 0 0-1 1.5V21a2 2 0 1 1-4 0v-.1a1.7 1.7 0 0 0-1.1-1.5 1.7 1.7 0 0 0-1.8.3l-.1.1a2 2 0 1 1-2.8-2.8l.1-.1a1.7 1.7 0 0 0 .3-1.8 1.7 1.7 0 0 0-1.5-1H3a2 2 0 1 1 0-4h.1a1.7 1.7 0 0 0 1.5-1.1 1.7 1.7 0 0 0-.3-1.8l-.1-.1a2 2 0 1 1 2.8-2.8l.1.1a1.7 1.7 0 0 0 1.8.3H9a1.7 1.7 0 0 0 1-1.5V3a2 2 0 1 1 4 0v.1a1.7 1.7 0 0 0 1 1.5 1.7 1.7 0 0 0 1.8-.3l.1-.1a2 2 0 1 1 2.8 2.8l-.1.1a1.7 1.7 0 0 0-.3 1.8V9a1.7 1.7 0 0 0 1.5 1H21a2 2 0 1 1 0 4h-.1a1.7 1.7 0 0 0-1.5 1z"/>',
  ),
  spell: _CTX_SVG('<path d="m3 15 4-10 4 10M4.5 11h5"/><path d="m13 17 3 3 5-6"/>'),
  copy: _CTX_SVG(
    '<rect x="9" y="9" width="13" height="13" rx="2"/><path d="M5 15H4a2 2 0 0 1-2-2V4a2 2 0 0 1 2-2h9a2 2 0 0 1 2 2v1"/>',
  ),
  cut: _CTX_SVG(
    '<circle cx="6" cy="6" r="3"/><circle cx="6" cy="18" r="3"/><path d="M20 4 8.1 15.9M14.5 14.5 20 20M8.1 8.1 12 12"/>',
  ),
  paste: _CTX_SVG(
    '<rect x="8" y="2" width="8" height="4" rx="1"/><path d="M16 4h2a2 2 0 0 1 2 2v14a2 2 0 0 1-2 2H6a2 2 0 0 1-2-2V6a2 2 0 0 1 2-2h2"/>',
  ),
  underline: _CTX_SVG('<path d="M6 3v7a6 6 0 0 0 12 0V3M4 21h16"/>'),
  strikethrough: _CTX_SVG('<path d="M16 4H9a3 3 0 0 0-2.8 4M14 12a4 4 0 0 1 0 8H6M4 12h16"/>'),
  quote: _CTX_SVG('<path d="M3 21c3 0 7-1 7-8V5H3v7h4M14 21c3 0 7-1 7-8V5h-7v7h4"/>'),
  code: _CTX_SVG('<path d="m16 18 6-6-6-6M8 6l-6 6 6 6"/>'),
  numList: _CTX_SVG('<path d="M10 6h11M10 12h11M10 18h11M4 6h1v4M4 10h2M6 18H4c0-1 2-2 2-3s-1-1.5-2-1"/>'),
  clearFormat: _CTX_SVG('<path d="M4 7V4h16v3M5 20h6M13 4 8 20M15 15l5 5M20 15l-5 5"/>'),
  play: _CTX_SVG('<path d="m6 3 14 9-14 9z"/>'),
  pause: _CTX_SVG('<path d="M6 4h4v16H6zM14 4h4v16h-4z"/>'),
  stop: _CTX_SVG('<rect x="5" y="5" width="14" height="14" rx="1"/>'),
  eye: _CTX_SVG('<path d="M1 12s4-8 11-8 11 8 11 8-4 8-11 8S1 12 1 12z"/><circle cx="12" cy="12" r="3"/>'),
  eyeOff: _CTX_SVG(
    '<path d="M17.9 17.9A10.1 10.1 0 0 1 12 20c-7 0-11-8-11-8a18.5 18.5 0 0 1 5.1-5.9M9.9 4.2A9.1 9.1 0 0 1 12 4c7 0 11 8 11 8a18.5 18.5 0 0 1-2.2 3.2M1 1l22 22"/>',
  ),
  arrowLeft: _CTX_SVG('<path d="M19 12H5"/><path d="m12 19-7-7 7-7"/>'),
};

export const CTX_SEPARATOR = "---";
const _CTX_FALLBACK_SIZE = { width: 210, height: 200 };
const _CTX_MARGIN = 8;

let _activeMenu = null;
let _ctxReturnFocus = null;

/** A task name for a menu header: names over 28 characters keep their first 26 and "…". */
export function ctxHeaderName(name) {
  const chars = Array.from(String(name == null ? "" : name));
  return chars.length > 28 ? chars.slice(0, 26).join("") + "…" : chars.join("");
}

/**
 * Where a menu of `width` x `height` opens for a pointer at (x, y) in a window of `winW` x `winH`
 * (all in page units): to the left and/or above the pointer when it would pass the edges, then
 * kept `margin` inside. `originX`/`originY` name the corner at the pointer for the animation.
 */
function ctxMenuPlacement(x, y, width, height, winW, winH, margin) {
  let left = x;
  let top = y;
  let originX = "left";
  let originY = "top";
  if (left + width > winW - margin) {
    left = x - width;
    originX = "right";
  }
  if (top + height > winH - margin) {
    top = y - height;
    originY = "bottom";
  }
  left = Math.max(margin, Math.min(left, winW - width - margin));
  top = Math.max(margin, Math.min(top, winH - height - margin));
  return { left, top, originX, originY };
}

function _ctxZoom() {
  return getDocumentZoom();
}

function _ctxItems(menu) {
  return Array.from(menu.querySelectorAll(".ctx-item:not([disabled]), .ctx-swatch, .ctx-rating-btn"));
}

function _ctxMoveFocus(menu, step, from) {
  const items = _ctxItems(menu);
  if (!items.length) return;
  let at = items.indexOf(from || document.activeElement);
  if (step === "first") at = 0;
  else if (step === "last") at = items.length - 1;
  else at = at < 0 ? (step > 0 ? 0 : items.length - 1) : (at + step + items.length) % items.length;
  items[at].focus({ preventScroll: true });
}

/** Builds one action row. */
function _ctxActionRow(item) {
  const btn = document.createElement("button");
  btn.type = "button";
  btn.className = "ctx-item" + (item.danger ? " danger" : "") + (item.source ? " ctx-from-" + item.source : "");
  btn.setAttribute("role", "menuitem");
  btn.tabIndex = -1;
  const icon = item.icon ? SVG_ICONS[item.icon] || String(item.icon) : "";
  btn.innerHTML =
    '<span class="ctx-icon">' +
    icon +
    '</span><span class="ctx-label"></span>' +
    (item.hint ? '<span class="ctx-hint"></span>' : "") +
    (item.shortcut ? '<span class="ctx-shortcut"></span>' : "");
  btn.querySelector(".ctx-label").textContent = String(item.label == null ? "" : item.label);
  if (item.hint) btn.querySelector(".ctx-hint").textContent = item.hint;
  if (item.shortcut) btn.querySelector(".ctx-shortcut").textContent = item.shortcut;
  if (item.disabled) {
    btn.disabled = true;
    btn.setAttribute("aria-disabled", "true");
  }
  btn.addEventListener("click", (e) => {
    e.preventDefault();
    e.stopPropagation();
    if (item.disabled) return;
    closeContextMenu();
    if (typeof item.onClick === "function") {
      try {
        item.onClick();
      } catch (err) {
        console.error("[Vesk] context menu action failed:", err);
      }
    }
  });
  return btn;
}

/** Appends the rows of `items` to `menu` (also used to add rows to a menu already open). */
export function ctxAppendItems(menu, items, before) {
  for (const item of items) {
    let el;
    if (item === CTX_SEPARATOR) {
      el = document.createElement("div");
      el.className = "ctx-sep";
      el.setAttribute("role", "separator");
    } else if (item && item.header !== undefined) {
      el = document.createElement("div");
      el.className = "ctx-header";
      // Headers carry names the user typed: shown as they are, never looked up.
      el.textContent = String(item.header);
    } else if (item && item.custom) {
      el = item.custom;
    } else if (item) {
      el = _ctxActionRow(item);
    }
    if (el) menu.insertBefore(el, before || null);
  }
}

function _ctxPlace(menu, clientX, clientY) {
  const zoom = _ctxZoom();
  // Layout sizes, already in page units and free of the growth animation's scale.
  const width = menu.offsetWidth || _CTX_FALLBACK_SIZE.width;
  const height = menu.offsetHeight || _CTX_FALLBACK_SIZE.height;
  const p = ctxMenuPlacement(
    clientX / zoom,
    clientY / zoom,
    width,
    height,
    window.innerWidth / zoom,
    window.innerHeight / zoom,
    _CTX_MARGIN / zoom,
  );
  menu.style.left = p.left + "px";
  menu.style.top = p.top + "px";
  menu.style.transformOrigin = p.originY + " " + p.originX;
}

/** Re-places the open menu after rows were added to it. */
export function ctxReplaceMenu() {
  if (_activeMenu) _ctxPlace(_activeMenu.el, _activeMenu.x, _activeMenu.y);
}

/** Opens the menu of `items` at the event's pointer; an empty list opens nothing. */
export function openContextMenu(event, items) {
  if (event) {
    if (typeof event.preventDefault === "function") event.preventDefault();
    if (typeof event.stopPropagation === "function") event.stopPropagation();
  }
  closeContextMenu();
  if (!Array.isArray(items) || !items.length) return null;
  const menu = document.createElement("div");
  menu.className = "vesk-context-menu";
  menu.setAttribute("role", "menu");
  menu.tabIndex = -1;
  ctxAppendItems(menu, items);
  // A pressed button inside the menu must not take the focus from the field it acts on.
  menu.addEventListener("mousedown", (e) => e.preventDefault());
  menu.addEventListener("contextmenu", (e) => {
    e.preventDefault();
    e.stopPropagation();
  });
  menu.addEventListener("keydown", (e) => {
    if (e.key === "ArrowDown") _ctxMoveFocus(menu, 1);
    else if (e.key === "ArrowUp") _ctxMoveFocus(menu, -1);
    else if (e.key === "Home") _ctxMoveFocus(menu, "first");
    else if (e.key === "End") _ctxMoveFocus(menu, "last");
    else return;
    e.preventDefault();
    e.stopPropagation();
  });
  document.body.appendChild(menu);
  const x = event && Number.isFinite(event.clientX) ? event.clientX : 0;
  const y = event && Number.isFinite(event.clientY) ? event.clientY : 0;
  _activeMenu = { el: menu, x, y };
  _ctxPlace(menu, x, y);
  return menu;
}

export function closeContextMenu() {
  if (!_activeMenu) return;
  const { el } = _activeMenu;
  _activeMenu = null;
  const hadFocus = el.contains(document.activeElement);
  el.remove();
  const back = _ctxReturnFocus;
  _ctxReturnFocus = null;
  if (hadFocus && back && back.isConnected && typeof back.focus === "function") back.focus({ preventScroll: true });
}

// --- Choosing the menu -------------------------------------------------------------------------

const _CTX_TEXT_TYPES = ["", "text", "search", "email", "url"];

function _ctxIsTextField(el) {
  if (!el || el.nodeType !== 1) return false;
  if (el.tagName === "TEXTAREA") return true;
  if (el.tagName === "INPUT") return _CTX_TEXT_TYPES.includes((el.getAttribute("type") || "").toLowerCase());
  return false;
}

/** The date a day element carries: its date value, else "dc-<DateKey>" in its id, else dateStr. */
function ctxDayOf(el) {
  if (!el || el.nodeType !== 1) return null;
  const ds = el.dataset || {};
  const key =
    ds.date || ds.ovDay || ds.noteDate || (/^dc-(\d{4}-\d{2}-\d{2})$/.exec(el.id || "") || [])[1] || ds.dateStr || null;
  return typeof key === "string" && /^\d{4}-\d{2}-\d{2}$/.test(key) ? key : null;
}

function _ctxStoredTask(id) {
  if (id === null || id === undefined || id === "") return null;
  return findTask(id);
}

/**
 * What lies under `target`, in the order the menus are chosen: { kind, el, ... }, or null when
 * the web view's own menu should open (a disabled field, or one whose selection cannot be read).
 */
function chooseContextTarget(target) {
  const el = target && target.nodeType === 1 ? target : target && target.parentElement;
  if (!el || typeof el.closest !== "function") return { kind: "background", el: null };
  // 1. Text fields (editable content outside the note editors counts as one).
  const field = el.closest("textarea, input");
  if (field && _ctxIsTextField(field)) {
    if (field.disabled) return null;
    try {
      void field.selectionStart;
      if (field.selectionStart === null) return null;
    } catch (e) {
      return null;
    }
    return { kind: "text", el: field };
  }
  const editable = el.closest('[contenteditable="true"], [contenteditable=""]');
  if (editable && !editable.closest(".month-note-editor, .note-editor")) return { kind: "text", el: editable };
  const editor = el.closest(".note-editor, .month-note-editor");
  // 2. A note image.
  if (editor && el.tagName === "IMG") return { kind: "image", el, editor };
  // 3. Routine card.
  const routine = el.closest(".routine-card[data-routine-id]");
  if (routine) return { kind: "routine", el: routine, id: routine.getAttribute("data-routine-id") };
  // 4. Goal.
  const goal = el.closest("[data-goal-id]");
  if (goal && !el.closest(".task-row, .day-task-row, .notes-task-row") && goal.getAttribute("data-goal-id")) {
    return { kind: "goal", el: goal, id: goal.getAttribute("data-goal-id") };
  }
  // 5. General note card.
  const card = el.closest(".general-note-card[data-general-note-id]");
  if (card) return { kind: "general-note", el: card, id: card.getAttribute("data-general-note-id") };
  // 6. Link.
  const link = el.closest("a[href]");
  if (link && /^(https?|mailto):/i.test(link.getAttribute("href") || "")) return { kind: "link", el: link, editor };
  // 7. A stored task; routine items and unknown ids fall through.
  const row = el.closest(".task-row, .day-task-row, .notes-task-row, [data-task-id]");
  if (row) {
    const holder = row.hasAttribute("data-task-id") ? row : row.querySelector("[data-task-id]");
    const id = holder ? holder.getAttribute("data-task-id") : row.getAttribute("data-item-id");
    const task = _ctxStoredTask(id);
    if (task) return { kind: "task", el: row, id: String(task.id) };
  }
  // 8. A day.
  let dayEl = el.closest(
    '.day-card, .notes-cal [data-note-date], .notes-cal [data-date], [data-ov-day], [data-date], [id^="dc-"], [data-date-str]',
  );
  while (dayEl && !ctxDayOf(dayEl))
    dayEl = dayEl.parentElement
      ? dayEl.parentElement.closest(
          '.day-card, [data-ov-day], [data-date], [id^="dc-"], [data-date-str], [data-note-date]',
        )
      : null;
  if (dayEl) return { kind: "day", el: dayEl, date: ctxDayOf(dayEl) };
  // 9. A note editor.
  if (editor) return { kind: "editor", el: editor };
  // 10. The focus view, when shown.
  const focusView = el.closest("#view-focus");
  if (focusView && !focusView.classList.contains("hidden")) return { kind: "focus", el: focusView };
  // 11. The background.
  return { kind: "background", el: null };
}

/** The items for what `chosen` names (see chooseContextTarget); `event` places word lookups. */
function ctxMenuItems(chosen, event) {
  if (!chosen) return [];
  return buildContextMenuItems(chosen, event);
}

function _onContextMenu(e) {
  if (e.defaultPrevented || e.shiftKey) {
    closeContextMenu();
    return;
  }
  if (_activeMenu && _activeMenu.el.contains(e.target)) {
    e.preventDefault();
    return;
  }
  const chosen = chooseContextTarget(e.target);
  if (!chosen) {
    closeContextMenu();
    return;
  }
  _ctxReturnFocus = document.activeElement && document.activeElement !== document.body ? document.activeElement : null;
  const items = ctxMenuItems(chosen, e);
  if (!items.length) {
    e.preventDefault();
    return;
  }
  const returnTo = _ctxReturnFocus;
  openContextMenu(e, items);
  _ctxReturnFocus = returnTo;
}

/** Opens the menu for the focused element, below-right of its top-left corner. */
function _openMenuForFocused() {
  const el = document.activeElement && document.activeElement !== document.body ? document.activeElement : null;
  const rect = el ? el.getBoundingClientRect() : { left: 0, top: 0, height: 0 };
  const x = Math.round(rect.left + Math.min(24, rect.width || 24));
  const y = Math.round(rect.top + Math.min(rect.height || 0, 24));
  const chosen = chooseContextTarget(el);
  if (!chosen) return false;
  const fake = { clientX: x, clientY: y, target: el, keyboard: true, preventDefault() {}, stopPropagation() {} };
  const items = ctxMenuItems(chosen, fake);
  if (!items.length) return false;
  openContextMenu(fake, items);
  _ctxReturnFocus = el;
  if (_activeMenu) _ctxMoveFocus(_activeMenu.el, "first");
  return true;
}

function _onContextKey(e) {
  const isMenuKey = e.key === "ContextMenu" || (e.key === "F10" && e.shiftKey);
  if (isMenuKey) {
    if (_activeMenu && _activeMenu.el.contains(e.target)) return;
    if (_openMenuForFocused()) {
      e.preventDefault();
      e.stopPropagation();
    }
    return;
  }
  if (!_activeMenu) return;
  if (e.key === "Escape" || e.key === "Tab") {
    const inside = _activeMenu.el.contains(document.activeElement);
    closeContextMenu();
    if (inside || e.key === "Escape") {
      e.preventDefault();
      e.stopPropagation();
    }
    return;
  }
  if (!_activeMenu.el.contains(document.activeElement) && (e.key === "ArrowDown" || e.key === "ArrowUp")) {
    _ctxMoveFocus(_activeMenu.el, e.key === "ArrowDown" ? "first" : "last");
    e.preventDefault();
    e.stopPropagation();
  }
}

// --- Double-click shortcuts --------------------------------------------------------------------

const _CTX_DBL_SKIP =
  'button, input, textarea, select, .drag-handle, .task-check, .check, [type="checkbox"], .delete-btn, .task-delete';

function _onDoubleClick(e) {
  let el = e.target && e.target.nodeType === 1 ? e.target : e.target && e.target.parentElement;
  if (!el || typeof el.closest !== "function") return;
  // A row that held the pointer receives the event itself: what counts is what lies under the pointer.
  if (el.matches(".task-row, .day-task-row") && typeof document.elementFromPoint === "function") {
    const under = document.elementFromPoint(e.clientX, e.clientY);
    if (under && under !== el && el.contains(under)) el = under;
  }
  const stop = () => {
    e.preventDefault();
    e.stopPropagation();
  };
  // In the today list and the week grid a name is edited where it stands.
  const inPlace = el.closest(".task-name, .wk-name") ? taskNameInPlaceOf(el) : null;
  if (inPlace && _ctxStoredTask(inPlace.id)) {
    stop();
    editTaskNameInPlace(inPlace.id, inPlace.name);
    return;
  }
  const name = el.closest(".task-name, .day-task-name");
  if (name) {
    const row = name.closest("[data-task-id], .task-row, .day-task-row");
    const id = row ? row.getAttribute("data-task-id") || row.getAttribute("data-item-id") : null;
    if (_ctxStoredTask(id)) {
      stop();
      renameTask(id);
      return;
    }
  }
  const row = el.closest(".task-row, .day-task-row");
  if (row && !el.closest(_CTX_DBL_SKIP)) {
    const id = row.getAttribute("data-task-id") || row.getAttribute("data-item-id") || row.getAttribute("data-id");
    if (id) {
      stop();
      openFocusWithTask(id);
      return;
    }
  }
  const day = el.closest(".day-card, .ov-week-day");
  if (
    day &&
    !el.closest("button, input, textarea, select, ul, ol, .task-row, .day-task-row, .wk-item, .wk-full-item")
  ) {
    const date = ctxDayOf(day);
    if (date) {
      stop();
      openDayDetail(date);
    }
  }
}

/** Wires this module into the page; called once, in order, by the start-up in core/main.js. */
export function installContextMenu() {
  if (typeof document !== "undefined") {
    document.addEventListener("contextmenu", _onContextMenu);
    document.addEventListener("dblclick", _onDoubleClick);
    document.addEventListener("keydown", _onContextKey, true);
    document.addEventListener(
      "click",
      (e) => {
        if (_activeMenu && !_activeMenu.el.contains(e.target)) closeContextMenu();
      },
      true,
    );
    document.addEventListener(
      "scroll",
      (e) => {
        if (_activeMenu && !(e.target && e.target.nodeType === 1 && _activeMenu.el.contains(e.target)))
          closeContextMenu();
      },
      true,
    );
    window.addEventListener("resize", () => closeContextMenu());
  }
}
