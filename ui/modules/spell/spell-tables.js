// The spell checker's tables: the Portuguese vocabulary and fixes, the small English, Spanish and
// French word sets and fixes, the corrections made while typing and the fields' checker languages.
// Data only; the checker (spellcheck.js) builds its indexes from them.

/** Common Portuguese words, everyday and planner vocabulary, in alphabetical order. */
export const VOCABULARY = Object.freeze([
  "a", "à", "abaixo", "aberta", "aberto", "abril", "abrir", "acabar", "ação", "aceitar", "acima",
  "ações", "acordar", "acordo", "adicionar", "agenda", "agendar", "agora", "agosto", "ainda",
  "ajuda", "ajudar", "além", "algo", "alguém", "algum", "alguma", "alguns", "alto", "altura",
  "aluno", "amanhã", "amiga", "amigo", "amor", "análise", "ano", "anos", "anotação", "anotações",
  "antes", "antigo", "ao", "aos", "apagar", "apenas", "aplicação", "aplicativo", "aprender",
  "aquela", "aquele", "aqui", "arquivo", "às", "assim", "assunto", "atalho", "até", "atenção",
  "atividade", "atividades", "atrás", "atual", "atualizar", "aula", "aulas", "aumentar",
  "automático", "avançar", "aviso", "azul", "baixo", "banco", "base", "bastante", "beber", "bem",
  "biblioteca", "boa", "bom", "botão", "branco", "breve", "busca", "buscar", "cá", "cabeça",
  "cada", "café", "caixa", "calendário", "cama", "caminho", "campo", "cancelar", "cansado",
  "capítulo", "cara", "carro", "casa", "caso", "categoria", "categorias", "cedo", "cento",
  "centro", "certeza", "certo", "chegar", "cheio", "cidade", "cinco", "claro", "código", "coisa",
  "coisas", "com", "começar", "começo", "comer", "como", "compra", "comprar", "computador",
  "comum", "concluído", "concluir", "configuração", "configurações", "conforme", "conta", "contar",
  "contexto", "continuar", "contra", "copiar", "cor", "cores", "corpo", "corrida", "corrigir",
  "criar", "cuidado", "curso", "curto", "da", "dados", "daqui", "das", "data", "de", "definição",
  "definições", "deixar", "dela", "dele", "demais", "dentro", "depois", "descanso", "descrição",
  "desde", "desenho", "desfazer", "dever", "dez", "dezembro", "dia", "diário", "dias",
  "dicionário", "diferente", "difícil", "dinheiro", "direita", "disso", "dizer", "do", "dois",
  "domingo", "dormir", "dos", "duas", "duração", "durante", "e", "é", "ela", "ele", "eles", "em",
  "embora", "emprego", "encontrar", "enquanto", "então", "entrada", "entrar", "entre", "enviar",
  "equipa", "errado", "erro", "escola", "escolher", "escrever", "escrita", "espaço", "especial",
  "esperar", "esquerda", "essa", "esse", "esta", "está", "estado", "estão", "estar", "este",
  "estilo", "estou", "estudar", "estudo", "eu", "exame", "exceção", "exemplo", "exercício",
  "experiência", "exportar", "fácil", "falar", "falta", "família", "favor", "fazer", "fechar",
  "feira", "feito", "feliz", "férias", "fevereiro", "ficar", "ficheiro", "filha", "filho", "fim",
  "final", "foco", "fogo", "fome", "fonte", "fora", "forma", "formatação", "fotografia", "frase",
  "frente", "função", "fundo", "futuro", "ganhar", "gastar", "gente", "geral", "gerir", "gestão",
  "gestor", "gostar", "grande", "grátis", "grupo", "guardar", "há", "hábito", "hábitos", "hoje",
  "hora", "horário", "horas", "hospital", "ideia", "ideias", "igual", "imagem", "imagens",
  "importante", "importar", "informação", "informações", "inglês", "iniciar", "início", "inserir",
  "inteiro", "ir", "isso", "isto", "já", "janeiro", "janela", "jantar", "jogo", "julho", "junho",
  "juntos", "lá", "lado", "lápis", "leitura", "lembrar", "lembrete", "lembretes", "ler", "letra",
  "levar", "lição", "limpar", "língua", "linha", "lista", "livro", "local", "logo", "longe",
  "lugar", "mãe", "maio", "mais", "manhã", "manter", "mão", "marcar", "março", "máximo", "médico",
  "meio", "melhor", "menos", "mensagem", "mês", "mesa", "mesmo", "meta", "metas", "meu", "minha",
  "minuto", "minutos", "modo", "momento", "mover", "mudar", "muito", "mundo", "música", "nada",
  "não", "necessário", "negrito", "nenhum", "nível", "noite", "nome", "normal", "nós", "nossa",
  "nosso", "nota", "notas", "notícia", "notificação", "notificações", "nova", "novembro", "novo",
  "número", "nunca", "o", "objetivo", "objetivos", "obrigada", "obrigado", "óculos", "ocupado",
  "oito", "olá", "onde", "ontem", "opção", "opções", "orçamento", "ordem", "organizar", "os", "ou",
  "outra", "outro", "outubro", "página", "pai", "país", "palavra", "para", "parar", "parte",
  "passado", "passar", "passo", "pasta", "pausa", "pedido", "pensar", "pequeno", "perder",
  "pergunta", "período", "pessoa", "pessoal", "pessoas", "pode", "poder", "porque", "porta",
  "possível", "pouco", "prática", "praticar", "prazo", "precisar", "preço", "prédio", "prémio",
  "preparar", "presente", "primeiro", "prioridade", "problema", "processo", "produtividade",
  "professor", "programa", "projeto", "projetos", "próprio", "próxima", "próximo", "pública",
  "público", "qual", "qualquer", "quando", "quanto", "quarta", "quatro", "que", "quem", "quinta",
  "quinze", "rápido", "razão", "receber", "relatório", "relógio", "remover", "repetir",
  "responder", "resposta", "resumo", "reunião", "revisão", "rotina", "rotinas", "rua", "sábado",
  "saber", "saída", "sair", "saúde", "se", "seguinte", "segunda", "segundo", "sem", "semana",
  "semanal", "sempre", "senha", "ser", "será", "série", "sessão", "sete", "setembro", "seu",
  "sexta", "sim", "simples", "sistema", "sítio", "só", "sobre", "sono", "sua", "sucesso", "também",
  "tarde", "tarefa", "tarefas", "teclado", "tela", "telefone", "telemóvel", "tema", "tempo",
  "tenho", "ter", "terça", "texto", "título", "toda", "todas", "todo", "todos", "trabalhar",
  "trabalho", "treino", "três", "trocar", "tu", "tudo", "último", "um", "uma", "único", "urgente",
  "usar", "útil", "vai", "valor", "vários", "vez", "vezes", "viagem", "vida", "vinte", "visão",
  "você", "vocês", "voltar", "voz", "zero",
]);

/** Real words that would otherwise be taken for a missing accent ("pais" beside "país"). */
export const KNOWN_WORD_EXTRAS = Object.freeze(["seria", "pais", "marco", "so", "ha", "ate", "secretaria", "publico", "pratica"]);

/** Portuguese misspelling to correction: abbreviations and slang, frequent errors, missing accents. */
export const DIRECT_FIXES = Object.freeze({
  vc: "você", vcs: "vocês", pq: "porque", tbm: "também", tb: "também", obg: "obrigado",
  pf: "por favor", dnv: "de novo", msg: "mensagem", qd: "quando", qdo: "quando", qq: "qualquer",
  hj: "hoje", amnh: "amanhã", td: "tudo", blz: "beleza", cmg: "comigo", ctg: "contigo",
  mt: "muito", mto: "muito", nd: "nada", ngm: "ninguém", pra: "para", tmb: "também",
  vdd: "verdade", fds: "fim de semana", add: "adicionar", concerteza: "com certeza",
  pobrema: "problema", poblema: "problema", seje: "seja", esteje: "esteja", pesquizar: "pesquisar",
  excessao: "exceção", "excessão": "exceção", "exeção": "exceção", derrepente: "de repente",
  apartir: "a partir", menas: "menos", mortadela: "mortadela", "previlégio": "privilégio",
  previlegio: "privilégio", beneficiente: "beneficente", "asterístico": "asterisco",
  "supertição": "superstição", impecilho: "empecilho", mendingo: "mendigo",
  "cabeçário": "cabeçalho", iorgute: "iogurte", largatixa: "lagartixa", bicabornato: "bicarbonato",
  adevogado: "advogado", advinhar: "adivinhar", meteriologia: "meteorologia",
  "cidadões": "cidadãos", guspir: "cuspir", entertido: "entretido",
  entreterimento: "entretenimento", ancioso: "ansioso", ansiozo: "ansioso", organisar: "organizar",
  analizar: "analisar", paralizar: "paralisar", pesquiza: "pesquisa", atravez: "através",
  atraves: "através", porisso: "por isso", encomodar: "incomodar", inclusive: "inclusive",
  mim: "mim", previnir: "prevenir", extresse: "stresse", excesso: "excesso", "sessão": "sessão",
  conciente: "consciente", concerto: "concerto", "discusão": "discussão", discussao: "discussão",
  sucessao: "sucessão", sucesso: "sucesso", corrgir: "corrigir", tamaho: "tamanho",
  subtill: "subtil", defenicoes: "definições", "defenições": "definições",
  "defenição": "definição", definicao: "definição", definicoes: "definições",
  configuracao: "configuração", configuracoes: "configurações", informacao: "informação",
  informacoes: "informações", notificacao: "notificação", notificacoes: "notificações",
  calendario: "calendário", proximo: "próximo", proxima: "próxima", sessao: "sessão",
  sessoes: "sessões", reuniao: "reunião", reunioes: "reuniões", analise: "análise",
  relatorio: "relatório", horario: "horário", diario: "diário", dicionario: "dicionário",
  titulo: "título", numero: "número", pagina: "página", inicio: "início", codigo: "código",
  ultimo: "último", unico: "único", rapido: "rápido", facil: "fácil", dificil: "difícil",
  possivel: "possível", necessario: "necessário", nivel: "nível", musica: "música", opcao: "opção",
  opcoes: "opções", acao: "ação", acoes: "ações", funcao: "função", atencao: "atenção",
  descricao: "descrição", duracao: "duração", revisao: "revisão", visao: "visão", razao: "razão",
  botao: "botão", nao: "não", entao: "então", estao: "estão", sao: "são", mae: "mãe", mao: "mão",
  irmao: "irmão", pao: "pão", tambem: "também", alem: "além", alguem: "alguém", ninguem: "ninguém",
  voce: "você", voces: "vocês", amanha: "amanhã", manha: "manhã", mes: "mês", tres: "três",
  ingles: "inglês", cafe: "café", sabado: "sábado", ferias: "férias", historia: "história",
  memoria: "memória", agua: "água", saude: "saúde", saida: "saída", periodo: "período",
  exercicio: "exercício", experiencia: "experiência", pratico: "prático", otimo: "ótimo",
  obvio: "óbvio", medico: "médico", sitio: "sítio", telemovel: "telemóvel", util: "útil",
  automatico: "automático", atividade: "atividade", produtividade: "produtividade",
});

/** The few words the checker knows in the other interface languages. */
export const WORD_SETS = Object.freeze({
  en: Object.freeze(["the", "and", "a", "an", "of", "in", "on", "to", "for", "with", "is", "are", "was", "were", "be",
    "task", "tasks", "today", "tomorrow", "yesterday", "note", "notes", "routine", "routines", "work", "study",
    "personal", "project", "time", "hour", "minute", "focus", "save", "settings", "image", "text", "calendar",
    "productivity", "complete", "completed", "schedule", "description"]),
  es: Object.freeze(["el", "la", "los", "las", "un", "una", "de", "en", "para", "con", "y", "es", "son", "tarea",
    "tareas", "hoy", "mañana", "ayer", "nota", "notas", "rutina", "rutinas", "trabajo", "estudio", "personal",
    "proyecto", "tiempo", "hora", "minuto", "enfoque", "guardar", "ajustes", "imagen", "texto", "calendario",
    "productividad", "completado", "descripción"]),
  fr: Object.freeze(["le", "la", "les", "un", "une", "de", "des", "en", "pour", "avec", "et", "est", "sont", "tâche",
    "tâches", "aujourd\u2019hui", "demain", "hier", "note", "notes", "routine", "routines", "travail", "étude",
    "personnel", "projet", "temps", "heure", "minute", "concentration", "enregistrer", "paramètres", "image", "texte",
    "calendrier", "productivité", "terminé", "description"]),
});

export const LANGUAGE_FIXES = Object.freeze({
  en: Object.freeze({
    teh: "the", recieve: "receive", seperate: "separate", definately: "definitely", tommorow: "tomorrow",
    calender: "calendar", settigns: "settings", langauge: "language", becuase: "because", acheive: "achieve",
    freind: "friend", adress: "address",
  }),
  es: Object.freeze({
    tambien: "también", manana: "mañana", configuracion: "configuración", configuraciones: "configuraciones",
    ortografia: "ortografía", descripccion: "descripción", imajen: "imagen", nesesario: "necesario",
    calendario: "calendario",
  }),
  fr: Object.freeze({
    bonjor: "bonjour", aujourdhui: "aujourd\u2019hui", demain: "demain", tache: "tâche", taches: "tâches",
    parametres: "paramètres", francais: "français", necessaire: "nécessaire", orthographe: "orthographe",
    descrption: "description",
  }),
});

/** Unambiguous typing mistakes corrected as the user types, by interface language. */
export const TYPING_FIXES = Object.freeze({
  pt: Object.freeze({
    corrgir: "corrigir", tamaho: "tamanho", subtill: "subtil", concerteza: "com certeza", ancioso: "ansioso",
    pesquizar: "pesquisar", organisar: "organizar", defenicoes: "definições", "defenições": "definições",
  }),
  en: Object.freeze({
    teh: "the", recieve: "receive", definately: "definitely", tommorow: "tomorrow", settigns: "settings",
    becuase: "because", langauge: "language",
  }),
  es: Object.freeze({ descripccion: "descripción", imajen: "imagen", nesesario: "necesario" }),
  fr: Object.freeze({ bonjor: "bonjour", descrption: "description" }),
});

/** The language each text field declares to the web view's own checker. */
export const SPELL_FIELD_LANGS = Object.freeze({ pt: "pt-PT", en: "en-GB", es: "es-ES", fr: "fr-FR" });
