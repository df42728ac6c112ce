"use strict";
// Stands in for the interface in vesk-probe: records what the web view allows into the data file.
(async () => {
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
  await veskHost.invoke("store_set_all", {
    data: {
      sv_probe: {
        secureContext: isSecureContext,
        audioState: audio.state,
        cryptoWorks,
        inlineScriptRan: !!window.inlineRan,
        runsBefore,
        argumentError,
        loneSurrogate: "\ud83d",
        styleApplied: getComputedStyle(document.body).color,
      },
    },
  });
})();
