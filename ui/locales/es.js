"use strict";
// Spanish (es-ES) catalog. All four catalogs hold the same keys with the same {placeholders};
// the recurring terms follow locales/GLOSSARY.md.
registerLocale("es", {
  // Start-up and storage
  storage_load_error: "Cargando tus datos",
  storage_load_error_msg: "La lectura está tardando más de lo previsto. Espera antes de cerrar la aplicación.",
  storage_save_error: "No se ha podido guardar",
  storage_save_error_msg: "Los cambios aún no se han guardado en el disco. Exporta una copia de seguridad y comprueba el espacio libre en el disco.",

  // Clearing data and resetting settings
  clear_title: "Borrar todos los datos",
  clear_msg: "Esta acción elimina tareas, objetivos, notas e historial. No se puede deshacer.",
  clear_btn: "Borrar todo",
  clear_ok: "Datos borrados",
  clear_ok_msg: "Todos los datos y ajustes se han restablecido a sus valores predeterminados.",
  settings_reset_title: "Restablecer ajustes",
  settings_reset_msg: "¿Seguro que quieres restablecer todos los ajustes a los valores de fábrica? (Se conservarán tus tareas, notas y objetivos.)",
  settings_reset_btn: "Restablecer ajustes",
  settings_reset_ok: "¡Ajustes restablecidos correctamente!",

  // Language
  settings_language: "Idioma",
  misc_locale: "es-ES",

  // Header navigation
  nav_home_title: "Tareas / Inicio",
  nav_tasks: "Tareas",
  nav_notes: "Notas",
  nav_overview: "Resumen",
  nav_routines: "Rutinas",
  nav_goals: "Objetivos",
  nav_notifications: "Notificaciones",
  nav_settings: "Ajustes",
  nav_focus: "Concentración",
  nav_notify: "Activar alertas",
  focus_bg_chip_title: "Sesión de concentración activa — Haz clic para volver",
  header_clock_title: "Reloj (haz clic para abrir el reloj o iniciar el temporizador)",
  splitter_resize_title: "Arrastra para cambiar el tamaño de la barra lateral",

  // Pages still in preparation
  view_coming_msg: "Esta página está en preparación y llegará en una próxima versión.",
  view_coming_badge: "Próximamente",

  // Main view
  main_week_kicker: "Planificación",
  main_week_title: "Esta semana",
  main_today_title: "Hoy",
  main_empty_title: "Nada previsto para hoy",
  main_empty_msg: "Las tareas que añadas aparecerán aquí, listas para empezar.",
  main_hint_new: "Nueva tarea",
  main_hint_focus: "Sesión de concentración",

  // Dialogs and messages
  confirm_ok: "Confirmar",
  confirm_cancel: "Cancelar",
  common_cancel: "Cancelar",
  common_close: "Cerrar",
  task_added: "Tarea añadida",
  import_error_msg: "Archivo no válido: {err}",
  recur_once: "Una vez",
  ctx_select_all: "Seleccionar todo",

  // Weekdays (short) and durations
  day_dom_short: "Dom",
  day_seg_short: "Lun",
  day_ter_short: "Mar",
  day_qua_short: "Mié",
  day_qui_short: "Jue",
  day_sex_short: "Vie",
  day_sab_short: "Sáb",
  time_secs: "s",
  time_mins: "min",
  time_hour: "hora",
  time_hours: "horas",
});
