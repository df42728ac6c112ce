// The program's sound source: every alarm and tick is synthesised with the Web Audio API from the
// tone tables below (no sound files), the repeating alarm with its stop button, and the previews
// of the settings view. Any failure of the audio layer is silent; the caller's work goes on.

import { t } from "../core/i18n.js";
import { settings, updateSettings } from "../core/state.js";

const VESK_ALARM_REPEAT_MS = 2500;
const VESK_ALARM_LIMIT_MS = 600000;

// Tone: [offset ms, frequency Hz, length s, waveform, gain factor].
const ALARM_SOUNDS = Object.freeze({
  bell: [
    [0, 523, 0.8, "sine", 0.5],
    [200, 659, 0.8, "sine", 0.4],
    [400, 784, 1.2, "sine", 0.3],
  ],
  digital: [
    [0, 880, 0.15, "square", 0.3],
    [150, 660, 0.15, "square", 0.3],
    [300, 880, 0.15, "square", 0.3],
    [450, 660, 0.15, "square", 0.3],
    [600, 880, 0.3, "square", 0.3],
  ],
  chime: [
    [0, 1047, 0.5, "sine", 0.4],
    [150, 1319, 0.5, "sine", 0.35],
    [300, 1568, 0.8, "sine", 0.3],
  ],
  soft: [
    [0, 392, 0.9, "sine", 0.22],
    [260, 523, 1.1, "sine", 0.18],
  ],
  bowl: [
    [0, 196, 1.8, "sine", 0.28],
    [90, 392, 1.6, "sine", 0.12],
    [180, 588, 1.2, "sine", 0.08],
  ],
  waves: [
    [0, 247, 1.1, "sine", 0.16],
    [360, 294, 1.1, "sine", 0.14],
    [720, 220, 1.2, "sine", 0.12],
  ],
  lofi: [
    [0, 262, 0.55, "triangle", 0.18],
    [180, 330, 0.55, "triangle", 0.16],
    [360, 392, 0.75, "triangle", 0.14],
  ],
  beep: [
    [0, 1000, 0.1, "sine", 0.5],
    [200, 1000, 0.1, "sine", 0.5],
    [400, 1000, 0.1, "sine", 0.5],
    [600, 1500, 0.2, "sine", 0.5],
  ],
  alarm: [0, 1, 2, 3, 4, 5].map((i) => [i * 120, 800 + 200 * (i % 3), 0.12, "sawtooth", 0.25]),
  nature: [
    [0, 2000, 0.1, "sine", 0.3],
    [150, 2500, 0.08, "sine", 0.25],
    [300, 1800, 0.12, "sine", 0.3],
    [500, 2200, 0.1, "sine", 0.25],
    [700, 2800, 0.08, "sine", 0.2],
  ],
});
export const ALARM_SOUND_IDS = [
  "bell",
  "digital",
  "chime",
  "soft",
  "bowl",
  "rain",
  "waves",
  "lofi",
  "beep",
  "alarm",
  "nature",
];
const _FALLBACK_TONES = [[0, 880, 0.5, "sine", 0.5]];
export const TICK_SOUNDS = Object.freeze({
  soft: [600, 0.02, "sine", 0.8],
  mechanical: [1400, 0.015, "triangle", 1.2],
});

let _veskAudio = null;
let veskAlarmRepeat = null;
let veskAlarmTimeout = null;

/** The tones of an alarm sound; "rain" draws its drops from `random` on each play. */
function alarmTones(soundType, random = Math.random) {
  if (soundType === "rain") {
    const drops = [];
    for (let i = 0; i < 10; i++) drops.push([i * 90, 900 + 500 * random(), 0.05, "sine", 0.08]);
    drops.push([220, 330, 0.7, "sine", 0.12]);
    return drops;
  }
  return Object.prototype.hasOwnProperty.call(ALARM_SOUNDS, soundType) ? ALARM_SOUNDS[soundType] : _FALLBACK_TONES;
}

/** Master level 0..1 from the settings: only a missing volume means 70 %. */
function veskMasterVolume() {
  const v = typeof settings === "object" && settings ? settings.volume : undefined;
  if (v === undefined || v === null) return 0.7;
  const n = Number(v);
  return Number.isFinite(n) ? Math.min(100, Math.max(0, n)) / 100 : 0.7;
}

/** The shared audio output, created on first use and again after it was closed; null without audio. */
function _audioOutput() {
  try {
    if (!_veskAudio || _veskAudio.state === "closed") {
      const Ctor = typeof window !== "undefined" ? window.AudioContext || window.webkitAudioContext : null;
      if (!Ctor) return null;
      _veskAudio = new Ctor();
    }
    if (_veskAudio.state === "suspended" && typeof _veskAudio.resume === "function") {
      const p = _veskAudio.resume();
      if (p && typeof p.catch === "function") p.catch(() => {});
    }
    return _veskAudio;
  } catch (err) {
    return null;
  }
}

/** State of the shared output ("running", "suspended", "closed"), or "none" before first use. */
export function getVeskAudioState() {
  return _veskAudio ? _veskAudio.state : "none";
}

function playTone(frequency, duration, type = "sine", volume = 0.3) {
  if (!(volume > 0)) return;
  const ctx = _audioOutput();
  if (!ctx) return;
  try {
    const osc = ctx.createOscillator();
    const gain = ctx.createGain();
    const now = ctx.currentTime;
    osc.type = type;
    osc.frequency.value = frequency;
    gain.gain.setValueAtTime(volume, now);
    gain.gain.exponentialRampToValueAtTime(0.01, now + duration);
    osc.connect(gain);
    gain.connect(ctx.destination);
    osc.start(now);
    osc.stop(now + duration);
  } catch (err) {
    /* no audio: silence */
  }
}

let _alarmStateLogged = false;

function playAlarmSound(soundType, volOverride) {
  const master =
    volOverride !== undefined && volOverride !== null && Number.isFinite(Number(volOverride))
      ? Number(volOverride)
      : veskMasterVolume();
  if (!_alarmStateLogged) {
    _alarmStateLogged = true;
    const ctx = _audioOutput();
    // One line for diagnostics: the desktop test reads whether the output runs without a click.
    console.info("[Vesk] audio output at first alarm: " + (ctx ? ctx.state : "unavailable"));
  }
  for (const [offset, freq, len, wave, factor] of alarmTones(soundType)) {
    const play = () => playTone(freq, len, wave, master * factor);
    if (offset === 0) play();
    else setTimeout(play, offset);
  }
}

export function playTick(kind) {
  const tick = TICK_SOUNDS[kind];
  if (!tick) return;
  playTone(tick[0], tick[1], tick[2], veskMasterVolume() * 0.15 * tick[3]);
}

function _currentAlarmSound() {
  return typeof settings === "object" && settings && settings.alarmSound ? settings.alarmSound : "bell";
}

function _alarmStopButton() {
  let btn = document.getElementById("vesk-alarm-stop");
  if (!btn) {
    btn = document.createElement("button");
    btn.type = "button";
    btn.id = "vesk-alarm-stop";
    btn.className = "vesk-alarm-stop";
    btn.addEventListener("click", stopVeskAlarm);
    document.body.appendChild(btn);
  }
  return btn;
}

/** Plays the alarm once; with "alarm" repeats it every 2.5 s with a stop button, for at most 10 minutes. */
export function deliverVeskSound(title, alertMode = "notification") {
  const sound = _currentAlarmSound();
  playAlarmSound(sound);
  if (alertMode !== "alarm") return;
  if (veskAlarmRepeat !== null) clearInterval(veskAlarmRepeat);
  if (veskAlarmTimeout !== null) clearTimeout(veskAlarmTimeout);
  veskAlarmRepeat = setInterval(() => playAlarmSound(_currentAlarmSound()), VESK_ALARM_REPEAT_MS);
  veskAlarmTimeout = setTimeout(stopVeskAlarm, VESK_ALARM_LIMIT_MS);
  const label = t("settings_alert_stop");
  _alarmStopButton().textContent = label + " · " + (title ? String(title) : "Vesk");
}

function stopVeskAlarm() {
  if (veskAlarmRepeat !== null) clearInterval(veskAlarmRepeat);
  if (veskAlarmTimeout !== null) clearTimeout(veskAlarmTimeout);
  veskAlarmRepeat = null;
  veskAlarmTimeout = null;
  const btn = document.getElementById("vesk-alarm-stop");
  if (btn) btn.remove();
}

// --- Settings-view controls --------------------------------------------------------------------

export function previewAlarmSound() {
  const list = document.getElementById("setting-alarmSound") || document.getElementById("setting-alarm");
  playAlarmSound(list ? list.value : "digital");
}

export function previewVolume() {
  const slider = document.getElementById("setting-volume");
  playAlarmSound(_currentAlarmSound(), slider ? Number(slider.value) / 100 : 0.7);
}

export function updateVolumeLabel() {
  const slider = document.getElementById("setting-volume");
  if (!slider) return;
  const value = Number(slider.value) || 0;
  const label = document.getElementById("setting-volume-label") || document.getElementById("volume-label");
  if (label) label.textContent = value + "%";
  slider.style.background =
    "linear-gradient(to right, var(--accent) " + value + "%, var(--border, rgba(127,127,127,.3)) " + value + "%)";
}

export function setFocusTicking(kind) {
  updateSettings({ tickingSound: kind === "soft" || kind === "mechanical" ? kind : "off" });
  playTick(settings.tickingSound);
}
