"use strict";
// English catalog. All four catalogs hold the same keys with the same {placeholders};
// the recurring terms follow locales/GLOSSARY.md.
registerLocale("en", {
  // Start-up and storage
  storage_load_error: "Loading your data",
  storage_load_error_msg: "Reading is taking longer than expected. Please wait before closing the application.",
  storage_save_error: "Unable to save",
  storage_save_error_msg: "Changes have not been saved to disk yet. Export a backup and check available disk space.",

  // Clearing data and resetting settings
  clear_title: "Clear all data",
  clear_msg: "This action removes tasks, goals, notes and history. It cannot be undone.",
  clear_btn: "Clear all",
  clear_ok: "Data cleared",
  clear_ok_msg: "All data and settings have been reset to default.",
  settings_reset_title: "Reset Settings",
  settings_reset_msg: "Are you sure you want to reset all settings to default factory values? (Your tasks, notes, and goals will be kept).",
  settings_reset_btn: "Reset settings",
  settings_reset_ok: "Settings reset successfully!",

  // Language
  settings_language: "Language",
  misc_locale: "en-US",

  // Header navigation
  nav_home_title: "Tasks / Home",
  nav_tasks: "Tasks",
  nav_notes: "Notes",
  nav_overview: "Overview",
  nav_routines: "Routines",
  nav_goals: "Goals",
  nav_notifications: "Notifications",
  nav_settings: "Settings",
  nav_focus: "Focus",
  nav_notify: "Enable alerts",
  focus_bg_chip_title: "Active focus session — Click to return",
  header_clock_title: "Clock (click to open clock or start timer)",
  splitter_resize_title: "Drag to resize the sidebar",

  // Pages still in preparation
  view_coming_msg: "This page is being prepared and will arrive in an upcoming version.",
  view_coming_badge: "Coming soon",

  // Main view
  main_week_kicker: "Planning",
  main_week_title: "This week",
  main_today_title: "Today",
  main_empty_title: "Nothing planned for today",
  main_empty_msg: "The tasks you add will appear here, ready to start.",
  main_hint_new: "New task",
  main_hint_focus: "Focus session",

  // Dialogs and messages
  confirm_ok: "Confirm",
  confirm_cancel: "Cancel",
  common_cancel: "Cancel",
  common_close: "Close",
  task_added: "Task added",
  import_error_msg: "Invalid file: {err}",
  recur_once: "Once",
  ctx_select_all: "Select All",

  // Weekdays (short) and durations
  day_dom_short: "Sun",
  day_seg_short: "Mon",
  day_ter_short: "Tue",
  day_qua_short: "Wed",
  day_qui_short: "Thu",
  day_sex_short: "Fri",
  day_sab_short: "Sat",
  time_secs: "sec",
  time_mins: "min",
  time_hour: "hour",
  time_hours: "hours",
});
