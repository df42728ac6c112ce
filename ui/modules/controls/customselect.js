// Themed drop-downs over the page's native lists: the hidden native list keeps the value and
// fires its change event, a trigger button shows the choice, and a floating menu (top layer or a
// fixed panel) offers the options by pointer and keyboard. Also places any floating panel.

import { getDocumentZoom } from "../core/utils.js";
import { closeTaskTimePicker } from "../tasks/time-picker.js";

const CUSTOM_SELECT_QUERY = "select.custom-select, select.field-select, .add-row select";
const _CD_TYPEAHEAD_MS = 700;

/** select -> { select, container, trigger, label, menu, open, active, cleanup } */
const _cdStates = new Map();
let _cdSeq = 0;

function _cdChevron() {
  return '<svg class="cd-chevron" viewBox="0 0 24 24" aria-hidden="true" focusable="false"><path d="M6.5 9.5l5.5 5.5 5.5-5.5"/></svg>';
}

/**
 * Places a floating panel next to its anchor, in page units (the document zoom divides the window
 * size and the anchor's rectangle). Opens upwards when there is little room below and more above.
 */
export function positionFloatingDropdown(menu, anchor, matchWidth) {
  if (!menu || !anchor) return null;
  const zoom = getDocumentZoom();
  const vw = window.innerWidth / zoom;
  const vh = window.innerHeight / zoom;
  const r = anchor.getBoundingClientRect();
  const a = { left: r.left / zoom, top: r.top / zoom, bottom: r.bottom / zoom, width: r.width / zoom };
  const below = Math.max(0, vh - a.bottom - 14);
  const above = Math.max(0, a.top - 14);
  const up = below < 220 && above > below;
  let width = null;
  if (matchWidth) {
    // At least the trigger's width, and wide enough for its longest row (with the check mark).
    menu.style.width = "max-content";
    const natural = menu.offsetWidth || 0;
    width = Math.min(vw - 16, Math.max(a.width, 160, Math.ceil(natural)));
    menu.style.width = width + "px";
  }
  const maxHeight = Math.min(320, up ? above : below);
  menu.style.maxHeight = maxHeight + "px";
  const panelWidth = width !== null ? width : menu.offsetWidth;
  const panelHeight = Math.min(menu.offsetHeight || 0, maxHeight);
  const left = Math.max(8, Math.min(a.left, vw - panelWidth - 8));
  const top = Math.max(8, up ? a.top - panelHeight - 6 : a.bottom + 6);
  menu.style.left = left + "px";
  menu.style.top = top + "px";
  menu.classList.toggle("cd-menu-up", up);
  return { left, top, width, maxHeight, up };
}

// ---------------------------------------------------------------------------------------------
// Building

/** Rows from the native list: group labels, options, separators between labelled groups. */
function buildMenu(select, menu) {
  const groups = [];
  for (const child of Array.from(select.children)) {
    if (child.tagName === "OPTGROUP")
      groups.push({ label: child.label, options: Array.from(child.children).filter((o) => o.tagName === "OPTION") });
    else if (child.tagName === "OPTION") groups.push({ label: null, options: [child] });
  }
  const idBase = menu.id;
  let n = 0;
  const frag = document.createDocumentFragment();
  groups.forEach((g, gi) => {
    if (g.label !== null) {
      const lab = document.createElement("div");
      lab.className = "cd-group-label";
      lab.setAttribute("role", "presentation");
      lab.textContent = g.label;
      frag.appendChild(lab);
    }
    for (const opt of g.options) {
      const row = document.createElement("div");
      row.className = "cd-option";
      row.id = idBase + "-opt-" + n++;
      row.setAttribute("role", "option");
      row.setAttribute("data-value", opt.value);
      row.textContent = opt.textContent;
      const selected = opt.selected && select.selectedIndex >= 0;
      row.classList.toggle("cd-selected", selected);
      row.setAttribute("aria-selected", selected ? "true" : "false");
      if (opt.disabled || (opt.parentElement && opt.parentElement.disabled)) {
        row.classList.add("cd-disabled");
        row.setAttribute("aria-disabled", "true");
      }
      frag.appendChild(row);
    }
    if (g.label !== null && gi < groups.length - 1) {
      const sep = document.createElement("div");
      sep.className = "cd-sep";
      sep.setAttribute("role", "separator");
      frag.appendChild(sep);
    }
  });
  menu.textContent = "";
  menu.appendChild(frag);
}

function _cdTriggerText(select) {
  const opt = select.selectedIndex >= 0 ? select.options[select.selectedIndex] : null;
  return opt ? opt.textContent : select.value;
}

function _cdLabelFor(select) {
  if (!select.id) return null;
  return Array.from(document.getElementsByTagName("label")).find((l) => l.htmlFor === select.id) || null;
}

export function buildCustomSelect(select) {
  if (!select || _cdStates.has(select)) return null;
  const n = ++_cdSeq;
  const container = document.createElement("div");
  container.className = "custom-dropdown";
  if (select.id) container.setAttribute("data-select-id", select.id);
  select.parentNode.insertBefore(container, select);
  container.appendChild(select);
  select.classList.add("cd-native");
  select.setAttribute("tabindex", "-1");
  select.setAttribute("aria-hidden", "true");

  const trigger = document.createElement("button");
  trigger.type = "button";
  trigger.className = "cd-trigger";
  trigger.id = "cd-trigger-" + n;
  trigger.setAttribute("aria-haspopup", "listbox");
  trigger.setAttribute("aria-expanded", "false");
  const labelSpan = document.createElement("span");
  labelSpan.className = "cd-label";
  labelSpan.id = "cd-label-" + n;
  // Every option's text, invisible, in the same cell as the label: the trigger is as wide as
  // its longest option in any language, so no choice is cut to "Indefin…".
  const text = document.createElement("span");
  text.className = "cd-text";
  const sizer = document.createElement("span");
  sizer.className = "cd-sizer";
  sizer.setAttribute("aria-hidden", "true");
  text.appendChild(labelSpan);
  text.appendChild(sizer);
  trigger.appendChild(text);
  trigger.insertAdjacentHTML("beforeend", _cdChevron());

  const menu = document.createElement("div");
  menu.className = "cd-menu";
  menu.id = "cd-menu-" + n;
  menu.setAttribute("role", "listbox");
  menu.setAttribute("tabindex", "-1");
  trigger.setAttribute("aria-controls", menu.id);

  const label = _cdLabelFor(select);
  if (label) {
    if (!label.id) label.id = "cd-for-" + n;
    trigger.setAttribute("aria-labelledby", label.id + " " + labelSpan.id);
    menu.setAttribute("aria-labelledby", label.id);
    // The label would focus the hidden native list; send it to the trigger instead.
    label.addEventListener("click", (e) => {
      e.preventDefault();
      trigger.focus();
    });
  } else if (select.getAttribute("aria-label")) {
    trigger.setAttribute("aria-label", select.getAttribute("aria-label"));
    menu.setAttribute("aria-label", select.getAttribute("aria-label"));
  }

  container.appendChild(trigger);
  container.appendChild(menu);

  const state = {
    select,
    container,
    trigger,
    labelSpan,
    sizer,
    menu,
    open: false,
    active: -1,
    cleanup: null,
    typed: "",
    typedAt: 0,
  };
  _cdStates.set(select, state);
  container._closeMenu = () => _cdClose(state, false);

  trigger.addEventListener("click", (e) => {
    e.stopPropagation();
    if (state.open) _cdClose(state, false);
    else _cdOpen(state);
  });
  trigger.addEventListener("keydown", (e) => {
    if (state.open) return;
    if (e.key === "ArrowDown" || e.key === "ArrowUp") {
      e.preventDefault();
      _cdOpen(state);
    }
  });
  menu.addEventListener("click", (e) => {
    e.stopPropagation();
    const row = e.target.closest(".cd-option");
    if (row && menu.contains(row)) _cdChoose(state, row);
  });
  menu.addEventListener("mousemove", (e) => {
    const row = e.target.closest(".cd-option");
    if (row && !row.classList.contains("cd-disabled")) _cdSetActive(state, _cdRows(state).indexOf(row), false);
  });
  menu.addEventListener("keydown", (e) => _cdMenuKey(state, e));

  _cdRefresh(state);
  return container;
}

function _cdFillSizer(state) {
  const texts = Array.from(state.select.options, (o) => o.textContent);
  const key = texts.join("\u0001");
  if (state.sizerKey === key) return;
  state.sizerKey = key;
  state.sizer.textContent = "";
  // Drawn from an attribute, so the trigger's text stays the chosen option's alone.
  for (const txt of texts) {
    const line = document.createElement("span");
    line.setAttribute("data-text", txt);
    state.sizer.appendChild(line);
  }
}

function _cdRefresh(state) {
  buildMenu(state.select, state.menu);
  _cdFillSizer(state);
  state.labelSpan.textContent = _cdTriggerText(state.select);
  state.trigger.disabled = !!state.select.disabled;
  state.container.classList.toggle("cd-is-disabled", !!state.select.disabled);
}

export function initCustomSelects() {
  document.querySelectorAll(CUSTOM_SELECT_QUERY).forEach((sel) => {
    if (!_cdStates.has(sel)) buildCustomSelect(sel);
  });
}

export function rebuildCustomSelect(select) {
  const state = _cdStates.get(select);
  if (!state) return;
  if (state.open) _cdClose(state, false);
  _cdRefresh(state);
}

export function rebuildAllCustomSelects() {
  for (const [sel, state] of Array.from(_cdStates)) {
    if (!sel.isConnected) {
      if (state.open) _cdClose(state, false);
      _cdStates.delete(sel);
      continue;
    }
    rebuildCustomSelect(sel);
  }
  initCustomSelects();
}

export function closeAllCustomSelects(except) {
  for (const state of _cdStates.values()) {
    if (state.open && state.container !== except) _cdClose(state, false);
  }
}

// ---------------------------------------------------------------------------------------------
// Opening, closing, choosing

function _cdRows(state) {
  return Array.from(state.menu.querySelectorAll(".cd-option"));
}

function _cdOpen(state) {
  if (state.open || state.trigger.disabled) return;
  closeAllCustomSelects(state.container);
  {
    try {
      closeTaskTimePicker(false);
    } catch (e) {
      /* the picker may not be open */
    }
  }
  _cdRefresh(state);
  state.typed = "";
  const { menu, trigger } = state;
  const dialog = trigger.closest(".modal-overlay:not(.hidden), dialog[open]");
  (dialog || document.body).appendChild(menu);
  menu.classList.add("cd-open");
  trigger.classList.add("cd-open");
  state.container.classList.add("cd-open");
  trigger.setAttribute("aria-expanded", "true");
  state.open = true;
  state.topLayer = false;
  try {
    if (typeof menu.showPopover === "function") {
      menu.setAttribute("popover", "manual");
      menu.showPopover();
      state.topLayer = true;
    }
  } catch (e) {
    state.topLayer = false;
  }
  if (!state.topLayer) {
    menu.removeAttribute("popover");
    menu.style.zIndex = "10000";
  }
  menu.style.position = "fixed";
  positionFloatingDropdown(menu, trigger, true);

  const rows = _cdRows(state);
  const sel = rows.findIndex((r) => r.classList.contains("cd-selected"));
  _cdSetActive(state, sel >= 0 ? sel : _cdStep(state, -1, 1), true);

  const onOutside = (e) => {
    if (!state.container.contains(e.target) && !menu.contains(e.target)) _cdClose(state, false);
  };
  const onScroll = (e) => {
    if (e.target instanceof Node && menu.contains(e.target)) return;
    positionFloatingDropdown(menu, trigger, true);
  };
  const onResize = () => positionFloatingDropdown(menu, trigger, true);
  // Caught before every other handler, so Escape never reaches a dialog behind the menu.
  const onEscape = (e) => {
    if (e.key !== "Escape") return;
    e.preventDefault();
    e.stopImmediatePropagation();
    _cdClose(state, true);
  };
  document.addEventListener("mousedown", onOutside, true);
  window.addEventListener("scroll", onScroll, true);
  window.addEventListener("resize", onResize);
  window.addEventListener("keydown", onEscape, true);
  state.cleanup = () => {
    document.removeEventListener("mousedown", onOutside, true);
    window.removeEventListener("scroll", onScroll, true);
    window.removeEventListener("resize", onResize);
    window.removeEventListener("keydown", onEscape, true);
  };
  try {
    menu.focus({ preventScroll: true });
  } catch (e) {
    /* focus is a nicety */
  }
}

function _cdClose(state, focusTrigger) {
  if (!state.open) return;
  const { menu, trigger } = state;
  if (state.cleanup) state.cleanup();
  state.cleanup = null;
  if (state.topLayer) {
    try {
      menu.hidePopover();
    } catch (e) {
      /* already hidden */
    }
  }
  menu.removeAttribute("popover");
  state.topLayer = false;
  menu.classList.remove("cd-open", "cd-menu-up");
  trigger.classList.remove("cd-open");
  state.container.classList.remove("cd-open");
  trigger.setAttribute("aria-expanded", "false");
  menu.removeAttribute("aria-activedescendant");
  state.open = false;
  state.active = -1;
  const hadFocus = menu.contains(document.activeElement);
  state.container.appendChild(menu);
  if ((focusTrigger || hadFocus) && trigger.isConnected) {
    try {
      trigger.focus({ preventScroll: true });
    } catch (e) {
      /* ignore */
    }
  }
}

function _cdChoose(state, row) {
  if (!row || row.classList.contains("cd-disabled")) return;
  const { select } = state;
  select.value = row.getAttribute("data-value");
  state.labelSpan.textContent = row.textContent;
  for (const r of _cdRows(state)) {
    const on = r === row;
    r.classList.toggle("cd-selected", on);
    r.setAttribute("aria-selected", on ? "true" : "false");
  }
  _cdClose(state, true);
  select.dispatchEvent(new Event("change", { bubbles: true }));
}

// ---------------------------------------------------------------------------------------------
// Keyboard inside an open menu, as in the native list it replaces

function _cdEnabled(row) {
  return !row.classList.contains("cd-disabled");
}

/** Index of the next enabled row from `from` in direction `dir`; stays put at the ends. */
function _cdStep(state, from, dir) {
  const rows = _cdRows(state);
  for (let i = from + dir; i >= 0 && i < rows.length; i += dir) if (_cdEnabled(rows[i])) return i;
  return from;
}

function _cdSetActive(state, index, scroll) {
  const rows = _cdRows(state);
  rows.forEach((r, i) => r.classList.toggle("cd-active", i === index));
  state.active = index;
  const row = rows[index];
  if (row) {
    state.menu.setAttribute("aria-activedescendant", row.id);
    if (scroll && typeof row.scrollIntoView === "function") row.scrollIntoView({ block: "nearest" });
  } else {
    state.menu.removeAttribute("aria-activedescendant");
  }
}

function _cdFold(s) {
  return s
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .toLowerCase()
    .trim();
}

function _cdTypeahead(state, ch) {
  const now = Date.now();
  state.typed = now - state.typedAt > _CD_TYPEAHEAD_MS ? ch : state.typed + ch;
  state.typedAt = now;
  const rows = _cdRows(state);
  if (!rows.length) return;
  const needle = _cdFold(state.typed);
  // Repeating one letter cycles through the rows that start with it.
  const cycling = needle.length > 1 && needle.split("").every((c) => c === needle[0]);
  const query = cycling ? needle[0] : needle;
  const start = query.length === 1 ? state.active + 1 : Math.max(state.active, 0);
  for (let k = 0; k < rows.length; k++) {
    const i = (start + k) % rows.length;
    if (_cdEnabled(rows[i]) && _cdFold(rows[i].textContent).startsWith(query)) {
      _cdSetActive(state, i, true);
      return;
    }
  }
}

function _cdMenuKey(state, e) {
  if (!state.open) return;
  const rows = _cdRows(state);
  const last = rows.length - 1;
  switch (e.key) {
    case "ArrowDown":
      e.preventDefault();
      _cdSetActive(state, state.active < 0 ? _cdStep(state, -1, 1) : _cdStep(state, state.active, 1), true);
      return;
    case "ArrowUp":
      e.preventDefault();
      _cdSetActive(state, state.active < 0 ? _cdStep(state, rows.length, -1) : _cdStep(state, state.active, -1), true);
      return;
    case "Home":
      e.preventDefault();
      _cdSetActive(state, _cdStep(state, -1, 1), true);
      return;
    case "End":
      e.preventDefault();
      _cdSetActive(state, _cdStep(state, last + 1, -1), true);
      return;
    case "PageDown":
    case "PageUp": {
      e.preventDefault();
      const dir = e.key === "PageDown" ? 1 : -1;
      let i = state.active;
      for (let k = 0; k < 8; k++) i = _cdStep(state, i, dir);
      _cdSetActive(state, i, true);
      return;
    }
    case "Enter":
    case " ":
      if (e.key === " " && state.typed && Date.now() - state.typedAt <= _CD_TYPEAHEAD_MS) {
        e.preventDefault();
        _cdTypeahead(state, " ");
        return;
      }
      e.preventDefault();
      if (rows[state.active]) _cdChoose(state, rows[state.active]);
      return;
    case "Tab":
      // Leave the menu unchanged; the browser then moves on from the trigger.
      _cdClose(state, true);
      return;
    default:
      if (e.key && e.key.length === 1 && !e.ctrlKey && !e.metaKey && !e.altKey) {
        e.preventDefault();
        _cdTypeahead(state, e.key);
      }
  }
}
