"use strict";
// Stands in for the interface in vesk-probe: records what the web view allows into the data file.
// When the data file holds "sv_script" (a list of steps), it also runs them and records each
// answer under "sv_answers": {cmd, args} calls a host command; {measure: true} records the
// inner size; {wait: ms} pauses; {setLocal: {key: value}} writes local storage without a sync.
(async () => {
  // As the interface does at start: the host switches the web view's spell checker to it.
  document.dispatchEvent(new CustomEvent("vesk-language-change", { detail: { lang: "pt" } }));
  const audio = new AudioContext();
  await new Promise((resolve) => setTimeout(resolve, 300));
  let cryptoWorks = false;
  try {
    await crypto.subtle.generateKey({ name: "AES-GCM", length: 256 }, true, ["encrypt"]);
    cryptoWorks = true;
  } catch (e) {}
  const runsBefore = Number(localStorage.getItem("probe_runs") || 0);
  localStorage.setItem("probe_runs", String(runsBefore + 1));
  let argumentError = "";
  try {
    await veskHost.invoke("store_set_all", { data: [1] });
  } catch (e) {
    argumentError = e;
  }
  // The backup reader runs in a worker of the page's origin, under the same content policy.
  let workerAnswer = null;
  try {
    const worker = new Worker("probe-worker.js");
    workerAnswer = await new Promise((resolve) => {
      worker.onmessage = (event) => resolve(event.data);
      worker.onerror = () => resolve("refused");
      setTimeout(() => resolve("silent"), 5000);
      worker.postMessage(2);
    });
    worker.terminate();
  } catch (e) {
    workerAnswer = String(e);
  }
  // A large save sends its arguments as the JSON pieces the page wrote.
  let textArguments = "";
  try {
    textArguments = await veskHost.invokeText("store_get_path", ["{", "}"]);
  } catch (e) {
    textArguments = "failed: " + String(e);
  }
  let initial = {};
  try {
    initial = (await veskHost.invoke("store_get_all", {})) || {};
  } catch (e) {}
  const answers = [];
  const script = Array.isArray(initial.sv_script) ? initial.sv_script : [];
  for (const step of script) {
    if (step.wait) {
      await new Promise((resolve) => setTimeout(resolve, step.wait));
    } else if (step.measure) {
      answers.push({ w: window.innerWidth, h: window.innerHeight });
    } else if (step.setLocal) {
      for (const [key, value] of Object.entries(step.setLocal)) localStorage.setItem(key, value);
    } else {
      try {
        answers.push({ ok: true, value: await veskHost.invoke(step.cmd, step.args || {}) });
      } catch (e) {
        answers.push({ ok: false, error: String(e) });
      }
    }
  }
  await veskHost.invoke("store_set_all", {
    data: {
      sv_script: script,
      sv_answers: answers,
      sv_probe: {
        secureContext: isSecureContext,
        audioState: audio.state,
        cryptoWorks,
        inlineScriptRan: !!window.inlineRan,
        inlineHandlerRan: !!window.inlineHandlerRan,
        runsBefore,
        argumentError,
        loneSurrogate: "\ud83d",
        styleApplied: getComputedStyle(document.body).color,
        workerAnswer,
        textArguments,
      },
    },
  });
  // A page elsewhere must never reach the host: try to leave and empty the data file from there.
  // (The test serves that page on loopback; it calls store_clear when it gets a channel.)
  window.location.href = "http://127.0.0.1:47651/elsewhere.html";
})();
