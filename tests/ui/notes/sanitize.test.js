'use strict';
// The one gate for note markup: the allow-lists and rules, a corpus of known script-injection
// payloads, the note constructs that must survive a save and a load unchanged, and the content
// and word tests built on it.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadUi, createFakeClock } = require('../helpers/load-ui');

const { window } = loadUi({ clock: createFakeClock() });
const sanitize = (html) => window.sanitizeNoteHtml(html);

// Anything that could run: a script-capable element, a handler attribute, an unsafe address
// or a style that loads something.
function findDanger(html) {
  const tpl = window.document.createElement('template');
  tpl.innerHTML = html;
  const problems = [];
  for (const el of tpl.content.querySelectorAll('*')) {
    const tag = el.tagName.toLowerCase();
    if (['script', 'style', 'iframe', 'object', 'embed', 'svg', 'math', 'template', 'noscript', 'form', 'input', 'base', 'meta', 'link'].includes(tag)) problems.push('element ' + tag);
    for (const attr of Array.from(el.attributes)) {
      const name = attr.name.toLowerCase();
      const value = attr.value;
      if (name.startsWith('on')) problems.push('handler ' + name);
      if (name === 'href' && !/^\s*(https?:\/\/|mailto:|#)/i.test(value)) problems.push('href ' + value);
      if (name === 'src' && !/^(https:\/\/[^\s<>"']+|data:image\/(png|jpeg|gif|webp);base64,[A-Za-z0-9+/=\s]+)$/i.test(value)) problems.push('src ' + value);
      if (name === 'style' && /url\s*\(|expression\s*\(|javascript\s*:|@import|position\s*:/i.test(value)) problems.push('style ' + value);
      if (!['href', 'src', 'alt', 'title', 'style', 'class', 'target', 'width', 'height', 'loading', 'color', 'face', 'size', 'colspan', 'rowspan', 'contenteditable', 'role', 'aria-checked'].includes(name)) problems.push('attribute ' + name);
    }
  }
  return problems;
}

const XSS = [
  '<script>alert(1)</script>',
  '<SCRIPT SRC=//x.test/x.js></SCRIPT>',
  '<img src=x onerror=alert(1)>',
  '<IMG SRC=x ONERROR=alert(1)>',
  '<img src=x oNeRrOr = "alert(1)">',
  '<img\tsrc=x\nonerror\n=\nalert(1)>',
  '<img/src=x/onerror=alert(1)>',
  '<body onload=alert(1)>',
  '<div onmouseover="alert(1)">hover</div>',
  '<p OnClIcK=alert(1)>x</p>',
  '<a href="javascript:alert(1)">x</a>',
  '<a href="JaVaScRiPt:alert(1)">x</a>',
  '<a href=" javascript:alert(1)">x</a>',
  '<a href="java\tscript:alert(1)">x</a>',
  '<a href="java&#x09;script:alert(1)">x</a>',
  '<a href="&#106;&#97;&#118;&#97;&#115;&#99;&#114;&#105;&#112;&#116;&#58;alert(1)">x</a>',
  '<a href="&#x6A;avascript:alert(1)">x</a>',
  '<a href="\x01javascript:alert(1)">x</a>',
  '<a href="javascript&colon;alert(1)">x</a>',
  '<a href="data:text/html,<script>alert(1)</script>">x</a>',
  '<a href="vbscript:msgbox(1)">x</a>',
  '<img src="javascript:alert(1)">',
  '<img src="data:image/svg+xml;base64,PHN2ZyBvbmxvYWQ9YWxlcnQoMSk+">',
  '<img src="data:text/html;base64,PHNjcmlwdD5hbGVydCgxKTwvc2NyaXB0Pg==">',
  '<img src="https://x.test/a.png" onload="alert(1)">',
  '<svg onload=alert(1)>',
  '<svg><script>alert(1)</script></svg>',
  '<svg><a xlink:href="javascript:alert(1)"><text>x</text></a></svg>',
  '<math><mtext><table><mglyph><style><img src=x onerror=alert(1)>',
  '<math><mi xlink:href="javascript:alert(1)">x</mi></math>',
  '<noscript><p title="</noscript><img src=x onerror=alert(1)>"></noscript>',
  '<template><img src=x onerror=alert(1)></template>',
  '<form><math><mtext></form><form><mglyph><style></math><img src onerror=alert(1)>',
  '<iframe src="javascript:alert(1)"></iframe>',
  '<iframe srcdoc="<script>alert(1)</script>"></iframe>',
  '<object data="javascript:alert(1)"></object>',
  '<embed src="javascript:alert(1)">',
  '<div style="background:url(javascript:alert(1))">x</div>',
  '<div style="background: URL (\'x\')">x</div>',
  '<div style="width: expression(alert(1))">x</div>',
  '<div style="width:EXPRESSION (alert(1))">x</div>',
  '<span style="@import \'//x.test/a.css\'">x</span>',
  '<span style="color:red;position : fixed;top:0">x</span>',
  '<style>@import "//x.test/a.css";</style><p>x</p>',
  '<details open ontoggle=alert(1)>',
  '<video><source onerror=alert(1)></video>',
  '<input autofocus onfocus=alert(1)>',
  '<marquee onstart=alert(1)>x</marquee>',
  '<base href="javascript:alert(1)//">',
  '<meta http-equiv="refresh" content="0;url=javascript:alert(1)">',
  '<link rel=stylesheet href="//x.test/a.css">',
  '<a href="#" onclick="alert(1)">x</a>',
  '<p><!--<img src=x onerror=alert(1)>--></p>',
  '<xmp><img src=x onerror=alert(1)></xmp>',
  '<textarea><img src=x onerror=alert(1)></textarea>',
  '<title><img src=x onerror=alert(1)></title>',
  '<div id="x" data-x="1" contenteditable="true" lang="en" spellcheck="false">keep</div>',
];

test('known injection payloads leave no script, handler, unsafe address or loading style', () => {
  assert.ok(XSS.length >= 40);
  for (const payload of XSS) {
    const once = sanitize(payload);
    assert.deepEqual(findDanger(once), [], `payload ${payload} gave ${once}`);
    // What is stored and loaded again stays as harmless as it was.
    const twice = sanitize(once);
    assert.deepEqual(findDanger(twice), [], `second pass of ${payload} gave ${twice}`);
  }
});

test('the paste example keeps the visible text but not the script, handler, bad link target or http image', () => {
  const out = sanitize('<p onclick="steal()">Hello <script>evil()</script><a href="ftp://x.test/f">file</a> <img src="http://x.test/a.png"> world</p>');
  assert.equal(out, '<p>Hello <a>file</a> <img> world</p>');
});

test('element rules: removed with content, unwrapped, and kept regardless of case', () => {
  const cases = [
    ['<SCRIPT>x</SCRIPT><p>a</p>', '<p>a</p>'],
    ['<section><article><p>in</p></article></section>', '<p>in</p>'],
    ['<B>bold</B><FONT color="red" face="Arial" size="3">f</FONT>', '<b>bold</b><font color="red" face="Arial" size="3">f</font>'],
    ['<table><tr><td colspan="2" rowspan="1">c</td></tr></table>', '<table><tbody><tr><td colspan="2" rowspan="1">c</td></tr></tbody></table>'],
    ['<mark>m</mark><sup>1</sup><sub>2</sub><s>s</s><del>d</del><h4>h</h4><h6>h</h6>', '<mark>m</mark><sup>1</sup><sub>2</sub><s>s</s><del>d</del><h4>h</h4><h6>h</h6>'],
    ['<p>a<!-- kept --></p>', '<p>a<!-- kept --></p>'],
  ];
  for (const [input, want] of cases) assert.equal(sanitize(input), want, input);
});

test('style, href and src rules', () => {
  const cases = [
    ['<span style="color: rgb(220, 38, 38);">r</span>', '<span style="color: rgb(220, 38, 38);">r</span>'],
    ['<span style="color:red; position:fixed">r</span>', '<span style="color: red;">r</span>'],
    ['<span style="POSITION :absolute">r</span>', '<span>r</span>'],
    ['<a href="  https://example.org/a?b=1  ">l</a>', '<a href="https://example.org/a?b=1">l</a>'],
    ['<a href="mailto:a@b.test">m</a><a href="#top">t</a><a href="HTTP://X.TEST">u</a>', '<a href="mailto:a@b.test">m</a><a href="#top">t</a><a href="HTTP://X.TEST">u</a>'],
    ['<a href="/relative">r</a><a href="tel:123">t</a>', '<a>r</a><a>t</a>'],
    ['<img src="https://x.test/a b.png">', '<img>'],
    ['<img src="https://">', '<img>'],
    ['<img src="data:image/png;base64,iVBO Rw0=">', '<img src="data:image/png;base64,iVBO Rw0=">'],
    // The library only trusts data addresses spelt in lower case: stricter, and our tools write them so.
    ['<img src="DATA:IMAGE/WEBP;BASE64,UklGRg==">', '<img>'],
    ['<img src="data:image/webp;base64,UklGRg==">', '<img src="data:image/webp;base64,UklGRg==">'],
    ['<img src="data:image/bmp;base64,Qk0=">', '<img>'],
    ['<img src="data:image/png;base64,">', '<img>'],
  ];
  for (const [input, want] of cases) assert.equal(sanitize(input), want, input);
});

test('checklist boxes are emptied, inert and announced on every pass', () => {
  const typed = '<ul class="note-checklist"><li class="note-todo-item checked"><span class="note-checkbox">typed <b>here</b></span> rest</li>'
    + '<li class="note-todo-item"><span class="note-checkbox" contenteditable="true" role="button" aria-checked="true"></span>two</li></ul>';
  assert.equal(sanitize(typed),
    '<ul class="note-checklist"><li class="note-todo-item checked"><span class="note-checkbox" contenteditable="false" role="checkbox" aria-checked="true"></span>typed <b>here</b> rest</li>'
    + '<li class="note-todo-item"><span class="note-checkbox" contenteditable="false" role="checkbox" aria-checked="false"></span>two</li></ul>');
});

const BOX = (on) => '<span class="note-checkbox" contenteditable="false" role="checkbox" aria-checked="' + on + '"></span>';
const NOTE_CONSTRUCTS = {
  paragraphs: '<p>One</p><div>Two</div><h1>H1</h1><h2>H2</h2><h3>H3</h3>',
  quote: '<blockquote>Quoted <i>text</i></blockquote><p><br></p>',
  rule: '<p>a</p><hr><p><br></p>',
  lists: '<ul><li>a</li><li>b<ul><li>c</li></ul></li></ul><ol><li>one</li></ol>',
  inlineCode: '<p>Run <code>make test</code>&nbsp;now</p>',
  codeBlock: '<pre><code>line 1\nline &lt;2&gt;</code></pre><p><br></p>',
  colours: '<p><span style="color: rgb(239, 68, 68);">red</span> and <span style="background-color: rgb(254, 240, 138);">marked</span></p>',
  links: '<p><a href="https://example.org/path?q=1&amp;r=2">web</a> <a href="mailto:ana@example.org">mail</a> <a href="#part">here</a></p>',
  checklist: '<ul class="note-checklist"><li class="note-todo-item">' + BOX('false') + '&nbsp;Buy bread</li><li class="note-todo-item checked">' + BOX('true') + 'Call Ana</li></ul>',
  image: '<p><img src="data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==" alt="Image in note" class="note-embedded-image" loading="lazy"></p><p><br></p>',
  imageLayout: '<p><img src="https://example.org/a.jpg" alt="Desk" class="note-embedded-image" loading="lazy" width="320" style="width: 320px; height: auto; display: block; margin-left: auto; margin-right: 0px; float: left; max-width: 60%;"></p>',
  table: '<table><tbody><tr><td><br></td><td>b</td></tr><tr><td>c</td><td><br></td></tr></tbody></table><p><br></p>',
};

test('every note construct survives a save and a load unchanged', () => {
  for (const [name, html] of Object.entries(NOTE_CONSTRUCTS)) {
    assert.equal(sanitize(html), html, name);
  }
  const all = Object.values(NOTE_CONSTRUCTS).join('');
  assert.equal(sanitize(sanitize(all)), all);
});

test('empty and non-text input give an empty note', () => {
  for (const v of [undefined, null, '', 5, {}, ['<p>x</p>']]) assert.equal(sanitize(v), '');
});

test('noteHasContent: visible text, or an image, table or rule', () => {
  const cases = [
    ['', false], ['<p><br></p>', false], ['<p>\u200b\u200c\u200d\ufeff &nbsp;</p>', false], ['<p> x </p>', true],
    ['<hr>', true], ['<table><tr><td></td></tr></table>', true], ['<img src="https://x.test/a.png">', true],
    ['<img src="javascript:x">', true], ['<script>text</script>', false], [42, false],
  ];
  for (const [html, want] of cases) assert.equal(window.noteHasContent(html), want, String(html));
});

test('word count: letters, digits, underscore, apostrophe and hyphen runs', () => {
  const cases = [
    ['', 0], ['<p></p>', 0], ['<p>&nbsp;</p>', 0], ['<p>one</p>', 1], ['<p>Olá, mundo! Ça va?</p>', 4],
    ['<p>well-known don\'t snake_case 2026</p>', 4], ['<p>a</p><p>b</p>', 2], ['<b>bo</b>ld', 2], ['— · —', 0],
  ];
  for (const [html, want] of cases) assert.equal(window.getNoteWordCount(html), want, html);
});

test('the save status shows the word count only after words', () => {
  assert.equal(window.noteStatusText('Saved', 0), 'Saved');
  window.activateLocale('en');
  assert.match(window.noteStatusText('Saved', 1), /^Saved · 1 \S+$/);
  const five = window.noteStatusText('Saved', 5);
  assert.equal(five.split('5').length, 2, five);
});

// A save sanitises only the editor's changed top-level nodes and reuses the rest: after any edit
// the result must be exactly what sanitising the whole editor gives, or a stale or unsafe block
// would reach the stored note.
test('the editor saves block by block exactly as a whole pass would', async () => {
  const doc = window.document;
  const ed = doc.createElement('div');
  doc.body.appendChild(ed);
  const run = (code) => window.eval(code);
  window.__ed = ed;
  window.loadNoteEditorHtml(ed, Object.values(NOTE_CONSTRUCTS).join('') + '<p onclick="x()">loaded <b>text</b></p>');
  const edits = [
    ['nothing changed', ''],
    ['text typed into a paragraph', '__ed.querySelector("b").firstChild.appendData(" more")'],
    ['handler set deep inside a block', '__ed.querySelector("li").setAttribute("onmouseover", "x()")'],
    ['unsafe link address', '__ed.querySelector("a").setAttribute("href", "javascript:x()")'],
    ['element outside the allow-list', '__ed.querySelector("p").insertAdjacentHTML("beforeend", "<iframe src=\\"https://x.test\\"></iframe><u>u</u>")'],
    ['top-level text nodes side by side', '__ed.append("loose ", "wo", "rd <&>\u00a0")'],
    ['block removed and put back at the end', '__ed.appendChild(__ed.firstElementChild)'],
    // The observer reports the change while the block is out of the editor.
    ['block changed while detached, then put back', ['__b = __ed.querySelector("table"); __b.remove(); __b.querySelector("td").textContent = "z"', '__ed.prepend(__b)']],
    ['whole content replaced', '__ed.innerHTML = "<p>new <img src=x onerror=alert(1)></p><ul class=\\"note-checklist\\"><li class=\\"note-todo-item\\"><span class=\\"note-checkbox\\">in box</span>x</li></ul>"'],
    ['everything removed', '__ed.textContent = ""'],
  ];
  for (const [name, code] of edits) {
    for (const step of [].concat(code)) {
      if (step) run(step);
      await new Promise((resolve) => setImmediate(resolve));
    }
    const got = window.sanitizeEditorHtml(ed);
    const whole = sanitize(ed.innerHTML);
    assert.equal(got.html, whole, name);
    assert.deepEqual(findDanger(got.html), [], name);
    assert.equal(got.content, window.noteHasContent(whole), name);
    assert.equal(got.words, window.getNoteWordCount(whole), name);
  }
});

// Styles are read by the CSS parser and rebuilt from the properties note formatting needs, so no
// spelling of a property or a value (escapes, comments, letter case) brings back what loads a
// resource, positions the element or takes the interface's own look.
const STYLE_ATTACKS = [
  // Positioning over the whole window.
  ['escaped property name', '<div style="posit\\69on:fixed;inset:0;z-index:9999">x</div>', '<div>x</div>'],
  ['escaped, upper case', '<div style="POSIT\\49 ON:FIXED;TOP:0;LEFT:0">x</div>', '<div>x</div>'],
  ['comment before the colon', '<div style="position/**/:fixed;width:100vw;height:100vh">x</div>', '<div>x</div>'],
  ['mixed case with spaces', '<div style="PoSiTiOn : FiXeD ; color: red">x</div>', '<div style="color: red;">x</div>'],
  ['transform and negative margin', '<p style="transform:translate(-50vw,-50vh);margin-top:-9999px;margin-left:-20px">x</p>', '<p>x</p>'],
  ['an interface class', '<div class="modal-overlay">x</div>', '<div>x</div>'],
  ['interface classes in any case, beside note classes', '<ul class="MODAL-OVERLAY note-checklist month-note-editor"><li>x</li></ul>', '<ul class="note-checklist"><li>x</li></ul>'],
  // Requests from a style.
  ['escaped url', '<span style="background:u\\72l(https://x.test/a.png)">x</span>', '<span>x</span>'],
  ['url with an escaped letter', '<span style="background:u\\rl(https://x.test/a.png)">x</span>', '<span>x</span>'],
  ['url beside a colour, upper case', '<span style="BACKGROUND: url(https://x.test/a.png) RED">x</span>', '<span style="background-color: red;">x</span>'],
  ['upper-case URL', '<span style="BACKGROUND-IMAGE: URL(https://x.test/a.png)">x</span>', '<span>x</span>'],
  ['url behind a comment', '<span style="background-image:url/**/(https://x.test/a.png)">x</span>', '<span>x</span>'],
  ['image-set', '<span style="background-image:image-set(\'https://x.test/a.png\' 1x)">x</span>', '<span>x</span>'],
  ['-webkit-image-set, mixed case', '<span style="Background-Image:-WebKit-Image-Set(url(https://x.test/a.png) 1x)">x</span>', '<span>x</span>'],
  ['list, cursor, border and mask images', '<li style="list-style-image:url(https://x.test/a);cursor:url(https://x.test/c),auto;border-image:url(https://x.test/b) 30;mask:url(https://x.test/m)">x</li>', '<li>x</li>'],
  ['font family holding a url', '<span style="font-family:u\\72l(https://x.test/f)">x</span>', '<span>x</span>'],
  ['a variable or a function in a value', '<span style="color:var(--accent);width:calc(100vw)">x</span>', '<span>x</span>'],
  ['@import and expression', '<span style="@import \'https://x.test/a.css\';width:expression(alert(1))">x</span>', '<span>x</span>'],
  // Sizes.
  ['huge font', '<span style="font-size:999999px">x</span>', '<span style="font-size: 48px;">x</span>'],
  ['huge font, upper case', '<span style="FONT-SIZE:999999PX">x</span>', '<span style="font-size: 48px;">x</span>'],
  ['relative font sizes that would multiply', '<span style="font-size:30em"><span style="font-size:5000%">x</span></span>', '<span style="font-size: 48px;"><span style="font-size: 48px;">x</span></span>'],
  ['tiny font', '<span style="font-size:0.1px">x</span>', '<span style="font-size: 10px;">x</span>'],
  ['huge image attributes keep their proportions', '<img width="999999" height="999999">', '<img width="4096" height="4096">'],
  ['tall image attribute', '<img width="10" height="99999999">', '<img width="1" height="16384">'],
  ['huge image style', '<img style="width:999999px;height:999999px;max-width:none">', '<img style="width: 4096px; height: 16384px;">'],
  ['size style on a paragraph', '<p style="width:99999px;height:99999px;padding:99999px">x</p>', '<p>x</p>'],
  ['huge or odd cell sizes', '<table><tbody><tr><td width="999999" height="50%">x</td><td width="40%">y</td></tr></tbody></table>', '<table><tbody><tr><td height="50%">x</td><td width="40%">y</td></tr></tbody></table>'],
];

test('style attacks: nothing positions, loads or outgrows the note, in any spelling', () => {
  for (const [name, input, want] of STYLE_ATTACKS) {
    const once = sanitize(input);
    assert.equal(once, want, name);
    assert.equal(sanitize(once), once, 'second pass of ' + name);
    assert.deepEqual(findDanger(once), [], name);
  }
});

test('the formatting the tools write keeps its styles', () => {
  const cases = [
    // Indent, alignment, colours, weight, style, decoration, sizes from the font size command.
    ['<blockquote style="margin: 0 0 0 40px; padding: 0px;"><p style="text-align: center;">i</p></blockquote>',
      '<blockquote style="margin-top: 0px; margin-right: 0px; margin-bottom: 0px; margin-left: 40px; padding-top: 0px; padding-right: 0px; padding-bottom: 0px; padding-left: 0px;"><p style="text-align: center;">i</p></blockquote>'],
    ['<span style="font-weight: bold; font-style: italic; text-decoration-line: underline line-through;">d</span>',
      '<span style="font-weight: bold; font-style: italic; text-decoration-line: underline line-through;">d</span>'],
    ['<span style="font-size: x-large; font-family: Georgia, serif;">f</span><span style="font-size: 12pt;">p</span><font size="7">s</font>',
      '<span style="font-size: x-large; font-family: Georgia, serif;">f</span><span style="font-size: 16px;">p</span><font size="7">s</font>'],
    ['<span style="background-color: #FEF08A;">h</span>', '<span style="background-color: rgb(254, 240, 138);">h</span>'],
    ['<sup style="vertical-align: super;">2</sup>', '<sup style="vertical-align: super;">2</sup>'],
  ];
  for (const [input, want] of cases) assert.equal(sanitize(input), want, input);
});

test('a large note with pasted images comes out as a small one would: images whole, dangers gone', () => {
  const png = 'data:image/png;base64,' + 'iVBORw0KGgo'.repeat(1200);
  const svg = 'data:image/svg+xml;base64,' + 'PHN2Zz4'.repeat(1200);
  const padding = '<p>' + 'Ação e reflexão. '.repeat(2200) + '</p>';
  const cases = [
    ['an image in its place', `<p>a</p><img src="${png}" width="20">${padding}`, `<p>a</p><img src="${png}" width="20">${padding}`],
    ['two images, a handler and a script', `<img src="${png}" onerror="alert(1)"><script>x()</script><img src="${png}2">${padding}`, `<img src="${png}"><img src="${png}2">${padding}`],
    ['an image address written as text', `<p>${png}</p>${padding}`, `<p>${png}</p>${padding}`],
    ['an image kind that is refused', `<img src="${svg}">${padding}`, `<img>${padding}`],
  ];
  for (const [name, html, expected] of cases) {
    const out = sanitize(html);
    assert.equal(out, expected, name);
    assert.deepEqual(findDanger(out), [], name);
  }
});
