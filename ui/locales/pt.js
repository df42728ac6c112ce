"use strict";
// Portuguese (pt-PT), the default language catalog. All four catalogs hold the same keys with the same {placeholders};
// the recurring terms follow locales/GLOSSARY.md.
registerLocale("pt", {
  // Start-up and storage
  storage_load_error: "A carregar os seus dados",
  storage_load_error_msg: "A leitura está a demorar mais do que o esperado. Aguarde antes de fechar a aplicação.",
  storage_save_error: "Não foi possível guardar",
  storage_save_error_msg: "As alterações ainda não foram guardadas no disco. Exporte uma cópia de segurança e verifique o espaço livre no disco.",

  // Clearing data and resetting settings
  clear_title: "Apagar todos os dados",
  clear_msg: "Esta ação remove tarefas, objetivos, notas e histórico. Não pode ser anulada.",
  clear_btn: "Apagar tudo",
  clear_ok: "Dados apagados",
  clear_ok_msg: "Todos os dados e definições foram repostos para os valores predefinidos.",
  settings_reset_title: "Repor definições",
  settings_reset_msg: "Tem a certeza de que pretende repor todas as definições de fábrica? (As suas tarefas, notas e objetivos são mantidos.)",
  settings_reset_btn: "Repor definições",
  settings_reset_ok: "Definições repostas com sucesso!",

  // Language
  settings_language: "Idioma",
  misc_locale: "pt-PT",

  // Header navigation
  nav_home_title: "Tarefas / Início",
  nav_tasks: "Tarefas",
  nav_notes: "Notas",
  nav_overview: "Visão geral",
  nav_routines: "Rotinas",
  nav_goals: "Objetivos",
  nav_notifications: "Notificações",
  nav_settings: "Definições",
  nav_focus: "Foco",
  nav_notify: "Ativar alertas",
  focus_bg_chip_title: "Sessão de foco ativa — Clique para voltar",
  header_clock_title: "Relógio (clique para abrir o relógio ou iniciar o temporizador)",
  splitter_resize_title: "Arraste para redimensionar a barra lateral",

  // Pages still in preparation
  view_coming_msg: "Esta página está a ser preparada e chega numa próxima versão.",
  view_coming_badge: "Em breve",

  // Main view
  main_week_kicker: "Planeamento",
  main_week_title: "Esta semana",
  main_today_title: "Hoje",
  main_empty_title: "Nada planeado para hoje",
  main_empty_msg: "As tarefas que adicionar aparecem aqui, prontas a começar.",
  main_hint_new: "Nova tarefa",
  main_hint_focus: "Sessão de foco",

  // Dialogs and messages
  confirm_ok: "Confirmar",
  confirm_cancel: "Cancelar",
  common_cancel: "Cancelar",
  common_close: "Fechar",
  task_added: "Tarefa adicionada",
  import_error_msg: "Ficheiro inválido: {err}",
  recur_once: "Uma vez",
  ctx_select_all: "Selecionar tudo",

  // Weekdays (short) and durations
  day_dom_short: "Dom",
  day_seg_short: "Seg",
  day_ter_short: "Ter",
  day_qua_short: "Qua",
  day_qui_short: "Qui",
  day_sex_short: "Sex",
  day_sab_short: "Sáb",
  time_secs: "seg",
  time_mins: "min",
  time_hour: "hora",
  time_hours: "horas",
});
