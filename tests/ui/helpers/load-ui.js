'use strict';
// Loads the real interface into one jsdom window: the document's markup, then every script it
// names, in document order, as classic scripts sharing one global scope (as in the browser).
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const { JSDOM } = require('jsdom');

const UI_DIR = path.resolve(__dirname, '../../../ui');

function scriptPaths(html) {
  const out = [];
  const re = /<script\s+[^>]*src="([^"?]+)(?:\?[^"]*)?"[^>]*><\/script>/g;
  let m;
  while ((m = re.exec(html))) out.push(m[1]);
  return out;
}

/**
 * @param {object} [options]
 * @param {object} [options.host]       installed as window.veskHost before any script runs
 * @param {object} [options.storage]    key -> string, written to localStorage before scripts run
 * @param {(window) => void} [options.beforeScripts]  e.g. to install fakes
 * @param {(src: string) => boolean} [options.only]  evaluate only the scripts it accepts
 * @returns {{ window: Window, dom: JSDOM, scripts: string[] }}
 */
function loadUi(options = {}) {
  const html = fs.readFileSync(path.join(UI_DIR, 'index.html'), 'utf8');
  const dom = new JSDOM(html, {
    url: 'https://vesk.test/index.html',
    runScripts: 'outside-only',
    pretendToBeVisual: true,
  });
  const { window } = dom;
  if (options.host) window.veskHost = options.host;
  for (const [key, value] of Object.entries(options.storage || {})) {
    window.localStorage.setItem(key, value);
  }
  if (options.beforeScripts) options.beforeScripts(window);
  const context = dom.getInternalVMContext();
  const scripts = scriptPaths(html).filter((src) => !options.only || options.only(src));
  for (const src of scripts) {
    const code = fs.readFileSync(path.join(UI_DIR, src), 'utf8');
    new vm.Script(code, { filename: src }).runInContext(context);
  }
  return { window, dom, scripts };
}

/** Runs code in the page's global scope (sees top-level const/let of the modules). */
function evalIn(window, code) {
  return window.eval(code);
}

module.exports = { loadUi, evalIn, scriptPaths, UI_DIR };
