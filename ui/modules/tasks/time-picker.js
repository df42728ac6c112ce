// The time-of-day popup: hours and minutes columns, and for the new-task form the alert type.
// Any enabled element with the class "task-time-trigger" opens it; the input it edits is named
// by the trigger's data-time-input (routine steps use the same picker).

import { closeAllCustomSelects, positionFloatingDropdown } from "../controls/customselect.js";
import { getLocaleTag, t } from "../core/i18n.js";
import { escAttr, escHtml } from "../core/utils.js";

const _TP_SCROLL_OFFSET = 64;
const _tp = { el: null, trigger: null, input: null, hh: "09", mm: "00", cleanup: null };

function _tpPad(n) {
  const s = String(n);
  return s.length < 2 ? "0" + s : s;
}

// Short unit names ("h", "min") in the interface's locale, then in Portuguese, then fixed ones.
function _tpUnitName(unit, fallback) {
  for (const locale of [getLocaleTag(), "pt-PT"]) {
    try {
      const parts = new Intl.NumberFormat(locale, { style: "unit", unit, unitDisplay: "short" }).formatToParts(1);
      const found = parts.find((p) => p.type === "unit");
      if (found && found.value.trim()) return found.value.trim();
    } catch (e) {
      /* try the next locale */
    }
  }
  return fallback;
}

function _tpResolveTrigger(trigger) {
  if (trigger && trigger.currentTarget && trigger.currentTarget.nodeType === 1) return trigger.currentTarget;
  return trigger && trigger.nodeType === 1 ? trigger : null;
}

function _tpResolveInput(trigger) {
  const named = trigger.getAttribute("data-time-input");
  if (named) {
    const el = document.getElementById(named);
    if (el) return el;
  }
  const prev = trigger.previousElementSibling;
  if (prev && prev.tagName === "INPUT") return prev;
  if (trigger.id === "task-time-trigger") return document.getElementById("task-time");
  const parent = trigger.parentElement;
  return parent ? parent.querySelector('input[type="hidden"], input[type="time"], input.rt-time-val') : null;
}

/** Shows the input's time on its trigger, or "--:--" without one. */
export function syncTaskTimeLabel(input, trigger) {
  if (!trigger) return;
  const value = input && typeof input.value === "string" ? input.value.trim() : "";
  const label = trigger.querySelector(".time-trigger-label");
  (label || trigger).textContent = value || "--:--";
  trigger.classList.toggle("has-time", !!value);
}

function _tpWrite(value) {
  const { input, trigger } = _tp;
  if (!input) return;
  input.value = value;
  syncTaskTimeLabel(input, trigger);
  input.dispatchEvent(new Event("change", { bubbles: true }));
}

// Each column is one list box and one Tab stop: only its chosen entry is in the Tab order, the
// arrows move within it (24 hours and 60 minutes are not 84 Tab presses).
function _tpColumn(kind, count, current, unit) {
  let html =
    '<div class="tp-col" data-col="' +
    kind +
    '"><div class="tp-col-head" aria-hidden="true">' +
    escHtml(unit) +
    '</div><div class="tp-col-list" role="listbox" aria-label="' +
    escAttr(unit) +
    '">';
  for (let i = 0; i < count; i++) {
    const v = _tpPad(i);
    const on = v === current;
    html +=
      '<button type="button" class="tp-opt" role="option" data-' +
      kind +
      '="' +
      v +
      '" aria-selected="' +
      (on ? "true" : "false") +
      '" tabindex="' +
      (on ? "0" : "-1") +
      '">' +
      v +
      "</button>";
  }
  return html + "</div></div>";
}

function _tpBuild(withAlert) {
  const el = document.createElement("div");
  el.className = "time-picker";
  el.setAttribute("role", "dialog");
  el.setAttribute("aria-label", t("task_time"));
  const close = t("common_close");
  let html =
    '<div class="tp-head"><span class="tp-title">' +
    escHtml(t("task_time")) +
    '</span><button type="button" class="tp-close" aria-label="' +
    escAttr(close) +
    '" title="' +
    escAttr(close) +
    '">×</button></div><div class="tp-cols">' +
    _tpColumn("hh", 24, _tp.hh, _tpUnitName("hour", "h")) +
    _tpColumn("mm", 60, _tp.mm, _tpUnitName("minute", "min")) +
    "</div>";
  if (withAlert) {
    const modeEl = document.getElementById("task-alert-mode");
    const mode = modeEl && modeEl.value === "alarm" ? "alarm" : "notification";
    html +=
      '<div class="tp-alert" role="group" aria-label="' +
      escAttr(t("settings_alert_mode")) +
      '"><span class="tp-alert-caption">' +
      escHtml(t("settings_alert_mode")) +
      '</span><div class="tp-alert-btns">' +
      ["notification", "alarm"]
        .map(
          (m) =>
            '<button type="button" class="tp-alert-btn" data-alert="' +
            m +
            '" aria-pressed="' +
            (m === mode ? "true" : "false") +
            '">' +
            escHtml(t("settings_alert_" + m, m === "alarm" ? "Alarm" : "Notification")) +
            "</button>",
        )
        .join("") +
      "</div></div>";
  }
  html +=
    '<div class="tp-foot"><button type="button" class="tp-clear">' +
    escHtml(t("task_time_clear")) +
    '</button><button type="button" class="tp-ok">OK</button></div>';
  el.innerHTML = html;
  return el;
}

function _tpPosition() {
  const { el, trigger } = _tp;
  if (!el || !trigger) return;
  if (!trigger.isConnected) {
    closeTaskTimePicker(false);
    return;
  }
  positionFloatingDropdown(el, trigger, false);
}

function _tpScrollColumns() {
  for (const list of _tp.el.querySelectorAll(".tp-col-list")) {
    const chosen = list.querySelector('[aria-selected="true"]');
    if (chosen) list.scrollTop = Math.max(0, chosen.offsetTop - _TP_SCROLL_OFFSET);
  }
}

// Keeps a column's chosen entry visible while the arrows move it.
function _tpReveal(btn) {
  const list = btn.closest(".tp-col-list");
  if (!list || !list.clientHeight) return;
  if (btn.offsetTop < list.scrollTop) list.scrollTop = btn.offsetTop;
  else if (btn.offsetTop + btn.offsetHeight > list.scrollTop + list.clientHeight)
    list.scrollTop = btn.offsetTop + btn.offsetHeight - list.clientHeight;
}

function _tpPress(btn) {
  const col = btn.closest(".tp-col");
  for (const b of col.querySelectorAll(".tp-opt")) {
    b.setAttribute("aria-selected", b === btn ? "true" : "false");
    b.setAttribute("tabindex", b === btn ? "0" : "-1");
  }
  if (btn.hasAttribute("data-hh")) _tp.hh = btn.getAttribute("data-hh");
  else _tp.mm = btn.getAttribute("data-mm");
  _tpWrite(_tp.hh + ":" + _tp.mm);
}

function _tpOnClick(e) {
  const target = e.target;
  const opt = target.closest(".tp-opt");
  if (opt) {
    _tpPress(opt);
    return;
  }
  const alert = target.closest(".tp-alert-btn");
  if (alert) {
    const modeEl = document.getElementById("task-alert-mode");
    if (modeEl) modeEl.value = alert.getAttribute("data-alert");
    for (const b of _tp.el.querySelectorAll(".tp-alert-btn"))
      b.setAttribute("aria-pressed", b === alert ? "true" : "false");
    return;
  }
  if (target.closest(".tp-clear")) {
    _tpWrite("");
    closeTaskTimePicker(true);
  } else if (target.closest(".tp-ok")) {
    _tpWrite(_tp.hh + ":" + _tp.mm);
    closeTaskTimePicker(true);
  } else if (target.closest(".tp-close")) {
    closeTaskTimePicker(true);
  }
}

function _tpOnKey(e) {
  const btn = e.target.closest ? e.target.closest(".tp-opt") : null;
  if (!btn) return;
  const buttons = Array.from(btn.closest(".tp-col-list").querySelectorAll(".tp-opt"));
  const i = buttons.indexOf(btn);
  const page = btn.hasAttribute("data-mm") ? 5 : 3;
  let next = null;
  if (e.key === "ArrowDown") next = buttons[Math.min(buttons.length - 1, i + 1)];
  else if (e.key === "ArrowUp") next = buttons[Math.max(0, i - 1)];
  else if (e.key === "PageDown") next = buttons[Math.min(buttons.length - 1, i + page)];
  else if (e.key === "PageUp") next = buttons[Math.max(0, i - page)];
  else if (e.key === "Home") next = buttons[0];
  else if (e.key === "End") next = buttons[buttons.length - 1];
  if (!next) return;
  e.preventDefault();
  // The choice follows the focus, as in any list box: the time is written at once.
  if (next !== btn) _tpPress(next);
  try {
    next.focus({ preventScroll: true });
  } catch (err) {
    next.focus();
  }
  _tpReveal(next);
}

/** Closes the picker, and gives the focus back to its trigger when asked. */
export function closeTaskTimePicker(restoreFocus) {
  const { el, trigger } = _tp;
  if (!el) return;
  if (_tp.cleanup) _tp.cleanup();
  _tp.cleanup = null;
  try {
    if (el.matches(":popover-open")) el.hidePopover();
  } catch (e) {
    /* not a popover here */
  }
  el.remove();
  _tp.el = null;
  _tp.trigger = null;
  _tp.input = null;
  if (trigger) {
    trigger.setAttribute("aria-expanded", "false");
    if (restoreFocus && trigger.isConnected) {
      try {
        trigger.focus({ preventScroll: true });
      } catch (e) {
        /* ignore */
      }
    }
  }
}

/** Opens the picker for a trigger, or closes it when it is already open for that trigger. */
function toggleTaskTimePicker(trigger) {
  const trg = _tpResolveTrigger(trigger);
  if (!trg) return;
  const input = _tpResolveInput(trg);
  if (!input) return;
  if (_tp.el) {
    const same = _tp.trigger === trg;
    closeTaskTimePicker(same);
    if (same) return;
  }
  closeAllCustomSelects();

  const raw = String(input.value || "").trim();
  if (raw.includes(":")) {
    const [h, m] = raw.split(":");
    _tp.hh = _tpPad(h.trim()).slice(-2);
    _tp.mm = _tpPad((m || "").trim()).slice(0, 2) || "00";
  } else {
    _tp.hh = "09";
    _tp.mm = "00";
  }
  _tp.trigger = trg;
  _tp.input = input;
  const el = _tpBuild(input.id === "task-time");
  _tp.el = el;
  const host = trg.closest(".modal-overlay:not(.hidden), dialog[open]") || document.body;
  host.appendChild(el);
  el.style.position = "fixed";
  try {
    if (typeof el.showPopover === "function") {
      el.setAttribute("popover", "manual");
      el.showPopover();
    } else {
      el.style.zIndex = "10001";
    }
  } catch (e) {
    el.removeAttribute("popover");
    el.style.zIndex = "10001";
  }
  trg.setAttribute("aria-expanded", "true");
  _tpPosition();
  _tpScrollColumns();
  const first = el.querySelector('.tp-opt[aria-selected="true"]');
  if (first) {
    try {
      first.focus({ preventScroll: true });
    } catch (e) {
      /* ignore */
    }
  }

  el.addEventListener("click", _tpOnClick);
  el.addEventListener("keydown", _tpOnKey);
  const onEscape = (e) => {
    if (e.key !== "Escape") return;
    e.preventDefault();
    e.stopImmediatePropagation();
    closeTaskTimePicker(true);
  };
  const onPointer = (e) => {
    if (!_tp.el) return;
    if (el.contains(e.target) || trg.contains(e.target)) return;
    closeTaskTimePicker(true);
  };
  const onFocus = (e) => {
    const to = e.target;
    if (!_tp.el || !to || to === window || to === document) return;
    if (to.nodeType === 1 && (el.contains(to) || trg.contains(to))) return;
    closeTaskTimePicker(false);
  };
  const onScroll = (e) => {
    if (e.target instanceof Node && el.contains(e.target)) return;
    _tpPosition();
  };
  const onResize = () => _tpPosition();
  window.addEventListener("keydown", onEscape, true);
  // The trigger keeps its own click (which toggles); only presses elsewhere close.
  document.addEventListener("pointerdown", onPointer, true);
  document.addEventListener("focusin", onFocus, true);
  window.addEventListener("scroll", onScroll, true);
  window.addEventListener("resize", onResize);
  const watcher =
    typeof MutationObserver === "function"
      ? new MutationObserver(() => {
          if (!trg.isConnected) closeTaskTimePicker(false);
        })
      : null;
  if (watcher) watcher.observe(document.body, { childList: true, subtree: true });
  _tp.cleanup = () => {
    window.removeEventListener("keydown", onEscape, true);
    document.removeEventListener("pointerdown", onPointer, true);
    document.removeEventListener("focusin", onFocus, true);
    window.removeEventListener("scroll", onScroll, true);
    window.removeEventListener("resize", onResize);
    if (watcher) watcher.disconnect();
  };
}

/** Wires this module into the page; called once, in order, by the start-up in core/main.js. */
export function installTimePicker() {
  document.addEventListener("click", (e) => {
    const trg = e.target && e.target.closest ? e.target.closest(".task-time-trigger") : null;
    if (!trg || trg.disabled) return;
    e.preventDefault();
    toggleTaskTimePicker(trg);
  });
}
