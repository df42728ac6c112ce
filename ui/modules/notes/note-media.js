// Notes leaving the program: a day or a month as a stand-alone HTML document (built from the
// sanitised markup) handed to the web view as a download. Inside the desktop window the host
// saves it in the Downloads folder and the page says where (core/desktop.js).
import { getLocaleTag, t, tPlural } from "../core/i18n.js";
import { settings } from "../core/state.js";
import { escAttr, escHtml, offerDownload } from "../core/utils.js";
import {
  _fmtNoteDate,
  _noteKey,
  _selectedNoteKey,
  _shownMonth,
  flushNoteSave,
  getDayNoteHtml,
  noteHasContent,
  sanitizeNoteHtml,
} from "./notes.js";
import { showToast } from "../core/toast.js";

const _DAY_EXPORT_STYLE =
  "body{font-family:system-ui;max-width:700px;margin:40px auto;padding:0 20px;color:#222;line-height:1.7}" +
  "h1{font-size:1.4rem;border-bottom:1px solid #ddd;padding-bottom:8px}" +
  "blockquote{border-left:3px solid #6366f1;padding:8px 0 8px 14px;color:#555;font-style:italic;margin:12px 0}" +
  "ul,ol{padding-left:24px}img{max-width:100%;height:auto}table{width:100%;border-collapse:collapse}" +
  "td,th{border:1px solid #ccc;padding:10px}body{display:flow-root}code{background:#f0f0f0;padding:2px 5px;border-radius:3px;font-size:0.9em}";
const _MONTH_EXPORT_STYLE =
  "body{font-family:system-ui;max-width:700px;margin:40px auto;padding:0 20px;color:#222;line-height:1.7}" +
  "h1{font-size:1.6rem}h2{font-size:1.15rem}" +
  "blockquote{border-left:3px solid #6366f1;padding:8px 0 8px 14px;color:#555;font-style:italic;margin:12px 0}" +
  "ul,ol{padding-left:24px}code{background:#f0f0f0;padding:2px 5px;border-radius:3px;font-size:0.9em}";
const _SECTION_STYLE = "margin-top:2em;border-bottom:1px solid #ddd;padding-bottom:4px";

/** A complete UTF-8 HTML document around already sanitised note markup. */
function buildNoteExportDocument(title, style, bodyHtml) {
  const lang = typeof settings === "object" && settings && settings.language ? String(settings.language) : "en";
  return (
    '<!DOCTYPE html>\n<html lang="' +
    escAttr(lang) +
    '"><head><meta charset="UTF-8"><title>' +
    escHtml(title + " — Vesk") +
    "</title><style>" +
    style +
    "</style></head><body>" +
    bodyHtml +
    "</body></html>\n"
  );
}

/** The day document, or null when the day has nothing to export. */
function buildDayExport(key) {
  const html = sanitizeNoteHtml(getDayNoteHtml(key));
  if (!noteHasContent(html)) return null;
  const label = _fmtNoteDate(key, { day: "numeric", month: "long", year: "numeric" });
  return {
    name: "vesk-nota-" + key + ".html",
    label: _fmtNoteDate(key, { day: "numeric", month: "long" }),
    html: buildNoteExportDocument(label, _DAY_EXPORT_STYLE, "<h1>" + escHtml(label) + "</h1>" + html),
  };
}

/** The month document for the month holding `first`, or null without any note. */
function buildMonthExport(first) {
  const y = first.getFullYear();
  const m = first.getMonth();
  const days = new Date(y, m + 1, 0, 12).getDate();
  let sections = "";
  let count = 0;
  for (let d = 1; d <= days; d++) {
    const key = _noteKey(new Date(y, m, d, 12));
    const html = sanitizeNoteHtml(getDayNoteHtml(key));
    if (!noteHasContent(html)) continue;
    count++;
    sections +=
      '<h2 style="' +
      _SECTION_STYLE +
      '">' +
      escHtml(_fmtNoteDate(key, { weekday: "long", day: "numeric", month: "long" })) +
      "</h2>" +
      html;
  }
  if (!count) return null;
  let title = "";
  try {
    title = new Intl.DateTimeFormat(getLocaleTag(), { month: "long", year: "numeric" }).format(first);
  } catch (err) {
    title = y + "-" + String(m + 1).padStart(2, "0");
  }
  title = title.charAt(0).toUpperCase() + title.slice(1);
  return {
    name: "vesk-notas-" + y + "-" + String(m + 1).padStart(2, "0") + ".html",
    count,
    html: buildNoteExportDocument(title, _MONTH_EXPORT_STYLE, "<h1>" + escHtml(title) + "</h1>" + sections),
  };
}

/** Offers `text` as an HTML file download (the desktop host saves it into Downloads). */
export function offerHtmlDownload(name, text) {
  offerDownload(name, text, "text/html;charset=utf-8");
}

function _nothingToExport() {
  {
    showToast("info", t("notes_export_empty_title"), t("notes_export_empty_msg"));
  }
}

export function exportCurrentNote() {
  flushNoteSave();
  const doc = buildDayExport(_selectedNoteKey());
  if (!doc) return _nothingToExport();
  offerHtmlDownload(doc.name, doc.html);
  {
    showToast("success", t("notes_export_ok"), t("notes_export_ok_msg", { date: doc.label }));
  }
}

export function exportMonthNotes() {
  flushNoteSave();
  const doc = buildMonthExport(_shownMonth());
  if (!doc) return _nothingToExport();
  offerHtmlDownload(doc.name, doc.html);
  {
    showToast("success", t("notes_export_ok"), tPlural("notes_export_month_msg", doc.count, { count: doc.count }));
  }
}
