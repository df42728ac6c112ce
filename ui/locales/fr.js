"use strict";
// French (fr-FR) catalog. All four catalogs hold the same keys with the same {placeholders};
// the recurring terms follow locales/GLOSSARY.md.
registerLocale("fr", {
  // Start-up and storage
  storage_load_error: "Chargement de vos données",
  storage_load_error_msg: "La lecture prend plus de temps que prévu. Veuillez patienter avant de fermer l’application.",
  storage_save_error: "Impossible d’enregistrer",
  storage_save_error_msg: "Les modifications n’ont pas encore été enregistrées sur le disque. Exportez une sauvegarde et vérifiez l’espace disque disponible.",

  // Clearing data and resetting settings
  clear_title: "Effacer toutes les données",
  clear_msg: "Cette action supprime les tâches, les objectifs, les notes et l’historique. Elle est irréversible.",
  clear_btn: "Tout effacer",
  clear_ok: "Données effacées",
  clear_ok_msg: "Toutes les données et tous les paramètres ont été réinitialisés.",
  settings_reset_title: "Réinitialiser les paramètres",
  settings_reset_msg: "Voulez-vous vraiment rétablir tous les paramètres d’usine ? (Vos tâches, notes et objectifs seront conservés.)",
  settings_reset_btn: "Réinitialiser",
  settings_reset_ok: "Paramètres réinitialisés avec succès !",

  // Language
  settings_language: "Langue",
  misc_locale: "fr-FR",

  // Header navigation
  nav_home_title: "Tâches / Accueil",
  nav_tasks: "Tâches",
  nav_notes: "Notes",
  nav_overview: "Vue d’ensemble",
  nav_routines: "Routines",
  nav_goals: "Objectifs",
  nav_notifications: "Notifications",
  nav_settings: "Paramètres",
  nav_focus: "Concentration",
  nav_notify: "Activer les alertes",
  focus_bg_chip_title: "Session de concentration en cours — Cliquez pour y revenir",
  header_clock_title: "Horloge (cliquez pour ouvrir l’horloge ou lancer le minuteur)",
  splitter_resize_title: "Faites glisser pour redimensionner le panneau latéral",

  // Pages still in preparation
  view_coming_msg: "Cette page est en préparation et arrivera dans une prochaine version.",
  view_coming_badge: "Bientôt disponible",

  // Main view
  main_week_kicker: "Planification",
  main_week_title: "Cette semaine",
  main_today_title: "Aujourd’hui",
  main_empty_title: "Rien de prévu aujourd’hui",
  main_empty_msg: "Les tâches que vous ajoutez apparaîtront ici, prêtes à démarrer.",
  main_hint_new: "Nouvelle tâche",
  main_hint_focus: "Session de concentration",

  // Dialogs and messages
  confirm_ok: "Confirmer",
  confirm_cancel: "Annuler",
  common_cancel: "Annuler",
  common_close: "Fermer",
  task_added: "Tâche ajoutée",
  import_error_msg: "Fichier invalide : {err}",
  recur_once: "Une fois",
  ctx_select_all: "Tout sélectionner",

  // Weekdays (short) and durations
  day_dom_short: "Dim",
  day_seg_short: "Lun",
  day_ter_short: "Mar",
  day_qua_short: "Mer",
  day_qui_short: "Jeu",
  day_sex_short: "Ven",
  day_sab_short: "Sam",
  time_secs: "s",
  time_mins: "min",
  time_hour: "heure",
  time_hours: "heures",
});
