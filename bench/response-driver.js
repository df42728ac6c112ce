// Runs inside the page (Chromium through Playwright, WebKitGTK through the host's bench script
// hook): clicks through the views and times each click to the frame after it. Defines
// window.veskResponseRun(runs), which answers { name: { median, worst, longest } } in ms:
// median and worst of click-to-frame, and the longest single block of work seen (the click's
// own handler, or the frame's rendering).
(() => {
  const $ = (selector) => document.querySelector(selector);
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  const idle = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  // Where the engine reports long tasks (Chromium), they count too; WebKit has no such report.
  const longTasks = [];
  if (PerformanceObserver.supportedEntryTypes.includes("longtask")) {
    new PerformanceObserver((list) => longTasks.push(...list.getEntries())).observe({ type: "longtask" });
  }

  async function timeClick(selector) {
    const target = $(selector);
    if (!target) throw new Error("not found: " + selector);
    const t0 = performance.now();
    target.click();
    const handled = performance.now();
    let rafAt = 0;
    await new Promise((resolve) =>
      requestAnimationFrame(() => {
        rafAt = performance.now();
        setTimeout(resolve, 0);
      }),
    );
    const end = performance.now();
    const reported = longTasks.filter((task) => task.startTime >= t0 - 1).map((task) => task.duration);
    return { total: end - t0, longest: Math.max(handled - t0, end - rafAt, ...reported) };
  }

  // Each step: how to get to where the click starts (untimed), then the timed click.
  const home = ["#nav-tasks"];
  const STEPS = [
    { name: "day notes", before: home, click: "#nav-notes" },
    { name: "general notes", before: [...home, "#nav-notes"], click: '[data-notes-kind="general"]' },
    { name: "overview", before: home, click: "#nav-overview" },
    { name: "overview month", before: [...home, "#nav-overview", "#ov-tab-week"], click: "#ov-tab-month" },
    { name: "overview year", before: [...home, "#nav-overview", "#ov-tab-week"], click: "#ov-tab-year" },
    { name: "overview week", before: [...home, "#nav-overview", "#ov-tab-year"], click: "#ov-tab-week" },
    { name: "goals", before: home, click: "#nav-goals" },
    { name: "routines", before: home, click: "#nav-routines" },
    { name: "settings", before: home, click: "#nav-settings" },
    { name: "focus picker", before: home, click: "#today-focus-btn" },
    { name: "start session", before: [...home, "#today-focus-btn"], click: "#picker-start-btn" },
  ];

  async function run(step) {
    for (const selector of step.before) {
      const target = $(selector);
      if (target) target.click();
      await frame();
    }
    await idle(150);
    const timing = await timeClick(step.click);
    // A started session is stopped again, so the next run starts from the same place.
    if (step.name === "start session") {
      await idle(100);
      const stop = $("#focus-stop-btn");
      if (stop) stop.click();
      await frame();
    }
    return timing;
  }

  window.veskResponseRun = async (runs) => {
    const out = {};
    for (const step of STEPS) {
      const totals = [];
      let longest = 0;
      for (let i = 0; i < runs; i++) {
        const timing = await run(step);
        totals.push(timing.total);
        longest = Math.max(longest, timing.longest);
      }
      totals.sort((a, b) => a - b);
      out[step.name] = { median: totals[Math.floor(totals.length / 2)], worst: totals[totals.length - 1], longest };
    }
    $("#nav-tasks").click();
    return out;
  };
})();
