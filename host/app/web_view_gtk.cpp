#include "app/web_view_gtk.h"

#include <libsoup/soup.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

#include "app/downloads_gtk.h"
#include "app/resources.h"
#include "platform/desktop_entry.h"
#include "platform/platform.h"

namespace vesk::app {
namespace {

// Where the page fetches store_get_all's answer (see serve_store_answer); a macro, so the injected
// script below holds the same text.
#define VESK_STORE_ANSWER_PATH "/__vesk/store_get_all"
// The page's request for store_get_all by message (see deliver_store_answer).
#define VESK_STORE_BY_MESSAGE "store_get_all_by_message"

// Injected before any page script: the page detects the host by `veskHost`. Arguments travel as
// JSON text so the host parses them off the main thread; calls keep their order in the queue.
constexpr const char* kHostScript =
    R"JS((() => {
  const channel = window.webkit.messageHandlers.vesk;
  function answerOf(text) {
    const answer = JSON.parse(text);
    if (answer.ok) return answer.value;
    throw answer.error;
  }
  // The stored workspace can run to tens of megabytes: it comes in one message or as a response,
  // which travel as bytes, never as a reply, which is converted into a script value on the way.
  const fetchStoreAnswer = () =>
    fetch(")JS" VESK_STORE_ANSWER_PATH
    R"JS(", { cache: "no-store" }).then((response) => response.text()).then(answerOf);
  // The web extension, when the web process loaded it, hands over the stored map itself.
  function storeAnswer() {
    if (window.__veskStoreByMessage !== true) return fetchStoreAnswer();
    return channel.postMessage([")JS" VESK_STORE_BY_MESSAGE R"JS(", "{}"]).then((status) => {
      const text = window.__veskStoreText;
      delete window.__veskStoreText;
      return status === "delivered" && typeof text === "string" ? JSON.parse(text) : fetchStoreAnswer();
    });
  }
  // The workspace is asked for at once, so the web process prepares it while the page's one
  // script loads and runs; the page's first store_get_all takes this answer.
  let earlyAnswer = storeAnswer();
  earlyAnswer.catch(() => {});
  function invoke(command, args) {
    if (command === "store_get_all") {
      const answer = earlyAnswer || storeAnswer();
      earlyAnswer = null;
      return answer;
    }
    return invokeText(command, JSON.stringify(args === undefined ? {} : args));
  }
  // Arguments the page has already written as JSON text (a whole workspace, written in slices),
  // as one text or the pieces it was written in.
  function invokeText(command, argsText) {
    const text = Array.isArray(argsText) ? argsText.join("") : String(argsText);
    return channel.postMessage([String(command), text]).then(answerOf);
  }
  Object.defineProperty(window, "veskHost", { value: Object.freeze({ invoke, invokeText }), enumerable: false });
  // The web view's own spell checker follows the interface language. Every catalog announces
  // itself while the page loads: only the language that settles loads its dictionary.
  const spell = window.webkit.messageHandlers.veskSpell;
  let spellTimer = 0;
  let spellSent = "";
  document.addEventListener("vesk-language-change", (event) => {
    const lang = event && event.detail && event.detail.lang;
    if (typeof lang !== "string") return;
    clearTimeout(spellTimer);
    spellTimer = setTimeout(() => {
      if (lang !== spellSent) spell.postMessage(lang);
      spellSent = lang;
    }, 150);
  });
  // The start view is on screen: the window's own splash can go.
  const shown = window.webkit.messageHandlers.veskShown;
  document.addEventListener("vesk-start-view-shown", () => shown.postMessage(""), { once: true });
})();)JS";

// The start-up benchmark (bench/startup.bench.sh) sets VESK_BENCH_FIRST_FRAME: the page then
// logs when its start view's first frame is on screen. Nothing else reads it.
constexpr const char* kFirstFrameScript =
    R"JS(Object.defineProperty(window, "veskReportFirstFrame", { value: true });)JS";

// Only the embedded interface may reach the host: pages elsewhere get no channel.
constexpr const char* kAppPrefix = "vesk://app/";

constexpr const char* kOnlyForTheApp = "Commands are only for the Vesk interface";

// The message that carries store_get_all's answer to the web extension.
constexpr const char* kStoreAnswerMessage = "vesk-store-answer";

bool is_app_uri(const char* uri) { return uri && g_str_has_prefix(uri, kAppPrefix); }

// A file the interface itself made (an export) arrives as an object address of its own origin.
bool is_app_blob(const char* uri) { return uri && g_str_has_prefix(uri, "blob:vesk://app/"); }

struct Channel {
  commands::CommandQueue* queue;
  WebKitWebView* view;
};

struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  std::string text;
};

std::string answer_json(const commands::CommandResult& result) {
  if (result.ok) {
    // One copy of what may be the whole workspace, into a buffer sized once.
    std::string text;
    text.reserve(result.payload.size() + 24);
    text.append("{\"ok\":true,\"value\":").append(result.payload).push_back('}');
    return text;
  }
  return "{\"ok\":false,\"error\":" + commands::CommandResult::string(result.payload).payload + "}";
}

void reply_on_main_thread(WebKitScriptMessageReply* reply, JSCContext* context, std::string text) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* pending = static_cast<PendingReply*>(data);
        JSCValue* value = jsc_value_new_string(pending->context, pending->text.c_str());
        webkit_script_message_reply_return_value(pending->reply, value);
        g_object_unref(value);
        return G_SOURCE_REMOVE;
      },
      new PendingReply{reply, context, std::move(text)},
      [](gpointer data) {
        auto* pending = static_cast<PendingReply*>(data);
        webkit_script_message_reply_unref(pending->reply);
        g_object_unref(pending->context);
        delete pending;
      });
}

// store_get_all through the page's web extension (store_delivery_webext.cpp): the stored map goes
// in one message, and the reply says "delivered" once the page holds it in `__veskStoreText`, or
// "not-delivered" (an error included), when the page asks again by the app scheme.
struct StoreDelivery {
  WebKitWebView* view;
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  std::string text;
};

void finish_store_delivery(StoreDelivery* delivery, bool delivered) {
  JSCValue* value =
      jsc_value_new_string(delivery->context, delivered ? "delivered" : "not-delivered");
  webkit_script_message_reply_return_value(delivery->reply, value);
  g_object_unref(value);
  webkit_script_message_reply_unref(delivery->reply);
  g_object_unref(delivery->context);
  g_object_unref(delivery->view);
  delete delivery;
}

void on_store_delivered(GObject* source, GAsyncResult* result, gpointer data) {
  WebKitUserMessage* answer =
      webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
  GVariant* delivered = answer ? webkit_user_message_get_parameters(answer) : nullptr;
  const bool ok = delivered && g_variant_is_of_type(delivered, G_VARIANT_TYPE_BOOLEAN) &&
                  g_variant_get_boolean(delivered);
  if (answer) g_object_unref(answer);
  finish_store_delivery(static_cast<StoreDelivery*>(data), ok);
}

gboolean deliver_store_answer(gpointer data) {
  auto* delivery = static_cast<StoreDelivery*>(data);
  if (delivery->text.empty()) {
    finish_store_delivery(delivery, false);
    return G_SOURCE_REMOVE;
  }
  auto* owned = new std::string(std::move(delivery->text));
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  GVariant* body = g_variant_new_from_bytes(G_VARIANT_TYPE_BYTESTRING, bytes, TRUE);
  g_bytes_unref(bytes);
  webkit_web_view_send_message_to_page(delivery->view,
                                       webkit_user_message_new(kStoreAnswerMessage, body), nullptr,
                                       on_store_delivered, delivery);
  return G_SOURCE_REMOVE;
}

gboolean on_script_message(WebKitUserContentManager*, JSCValue* message,
                           WebKitScriptMessageReply* reply, gpointer user_data) {
  auto* channel = static_cast<Channel*>(user_data);
  if (!is_app_uri(webkit_web_view_get_uri(channel->view))) {
    webkit_script_message_reply_return_error_message(reply, kOnlyForTheApp);
    return TRUE;
  }
  commands::CommandQueue* queue = channel->queue;
  JSCContext* context = jsc_value_get_context(message);
  if (!jsc_value_is_array(message)) {
    webkit_script_message_reply_return_error_message(reply, "Malformed command message");
    return TRUE;
  }
  JSCValue* name_value = jsc_value_object_get_property_at_index(message, 0);
  JSCValue* args_value = jsc_value_object_get_property_at_index(message, 1);
  char* name = jsc_value_to_string(name_value);
  char* args = jsc_value_to_string(args_value);
  webkit_script_message_reply_ref(reply);
  g_object_ref(context);
  if (g_strcmp0(name, VESK_STORE_BY_MESSAGE) == 0) {
    WebKitWebView* view = channel->view;
    g_object_ref(view);
    // In ASCII, escaped off the window's thread: the page then holds the text, and parses it, at
    // one byte per character (a Portuguese workspace would otherwise take two).
    queue->submit("store_get_all", R"({"ascii":true})",
                  [reply, context, view](commands::CommandResult result) {
                    g_idle_add(deliver_store_answer,
                               new StoreDelivery{view, reply, context,
                                                 result.ok ? std::move(result.payload) : ""});
                  });
  } else {
    queue->submit(name, args, [reply, context](commands::CommandResult result) {
      reply_on_main_thread(reply, context, answer_json(result));
    });
  }
  g_free(name);
  g_free(args);
  g_object_unref(name_value);
  g_object_unref(args_value);
  return TRUE;
}

// The dictionary of the interface language: pt-PT, en-GB, es-ES, fr-FR, else en-GB.
const char* spell_language(const std::string& lang) {
  const std::string base = lang.substr(0, lang.find('-'));
  if (base == "pt") return "pt_PT";
  if (base == "es") return "es_ES";
  if (base == "fr") return "fr_FR";
  return "en_GB";
}

void on_spell_language(WebKitUserContentManager*, WebKitJavascriptResult* result,
                       gpointer user_data) {
  auto* view = static_cast<WebKitWebView*>(user_data);
  JSCValue* message = webkit_javascript_result_get_js_value(result);
  if (!is_app_uri(webkit_web_view_get_uri(view)) || !jsc_value_is_string(message)) return;
  char* lang = jsc_value_to_string(message);
  const char* tag = spell_language(lang ? lang : "");
  g_free(lang);
  WebKitWebContext* context = webkit_web_view_get_context(view);
  const char* const languages[] = {tag, nullptr};
  webkit_web_context_set_spell_checking_languages(context, languages);
  webkit_web_context_set_spell_checking_enabled(context, TRUE);
  // What WebKit reports back is what it could load: a missing dictionary shows here.
  const char* const* loaded = webkit_web_context_get_spell_checking_languages(context);
  std::string names;
  for (size_t i = 0; loaded && loaded[i]; ++i)
    names += std::string(names.empty() ? "" : ",") + loaded[i];
  g_print("vesk: spell checking in %s\n", names.empty() ? "(no dictionary)" : names.c_str());
}

// The window shows the embedded interface and nothing else: links and drops that would leave it
// are refused (the interface opens outside links through the desktop's own handler).
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(request);
    if (is_app_uri(uri)) return FALSE;
    if (is_app_blob(uri)) {
      webkit_policy_decision_download(decision);
      return TRUE;
    }
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

void finish_with_text(WebKitURISchemeRequest* request, int status, const char* content_type,
                      std::string text) {
  auto* owned = new std::string(std::move(text));
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  webkit_uri_scheme_response_set_content_type(response, content_type);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// store_get_all, queued with every other command so it keeps its place among the writes; the
// answer is the same JSON the channel would give.
void serve_store_answer(WebKitURISchemeRequest* request, commands::CommandQueue* queue) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  if (!view || !is_app_uri(webkit_web_view_get_uri(view))) {
    finish_with_text(request, 403, "text/plain", kOnlyForTheApp);
    return;
  }
  g_object_ref(request);
  queue->submit("store_get_all", "{}", [request](commands::CommandResult result) {
    struct Answer {
      WebKitURISchemeRequest* request;
      std::string text;
    };
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* answer = static_cast<Answer*>(data);
          finish_with_text(answer->request, 200, "application/json", std::move(answer->text));
          return G_SOURCE_REMOVE;
        },
        new Answer{request, answer_json(result)},
        [](gpointer data) {
          auto* answer = static_cast<Answer*>(data);
          g_object_unref(answer->request);
          delete answer;
        });
  });
}

void serve_resource(WebKitURISchemeRequest* request, gpointer user_data) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (path && std::strcmp(path, VESK_STORE_ANSWER_PATH) == 0) {
    serve_store_answer(request, static_cast<commands::CommandQueue*>(user_data));
    return;
  }
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // The lookup ignores version queries; keep the query out of the path we look up.
  std::string target = path ? path : "/";
  if (const char* q = uri ? std::strchr(uri, '?') : nullptr) target += q;
  auto resource = find_resource(target);
  if (!resource) {
    GInputStream* empty = g_memory_input_stream_new();
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(empty, 0);
    webkit_uri_scheme_response_set_status(response, 404, "Not Found");
    webkit_uri_scheme_response_set_content_type(response, "text/plain");
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(empty);
    return;
  }
  const gsize size = resource->body.size();
  GBytes* bytes = g_bytes_new(resource->body.data(), size);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, resource->content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  if (resource->is_document) {
    soup_message_headers_append(headers, "Content-Security-Policy", content_policy().c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

WebKitWebContext* create_context(commands::CommandQueue& queue) {
  auto profile = platform::web_profile_dir();
  auto cache = platform::web_cache_dir();
  // Made here, before the web view would make them open to every user.
  std::string error;
  if (profile && !platform::create_directories(*profile, error)) profile.reset();
  if (cache && !platform::create_directories(*cache, error)) cache.reset();
  WebKitWebsiteDataManager* data_manager =
      profile && cache
          ? webkit_website_data_manager_new("base-data-directory", profile->c_str(),
                                            "base-cache-directory", cache->c_str(), nullptr)
          : webkit_website_data_manager_new_ephemeral();
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data_manager);
  g_object_unref(data_manager);
  // The extension beside the program; without it the page reads the workspace by the app scheme.
  if (auto program = platform::executable_path()) {
    std::error_code ec;
    const auto extensions = program->parent_path() / "web-extensions";
    if (std::filesystem::is_directory(extensions, ec))
      webkit_web_context_set_web_extensions_directory(context, extensions.c_str());
  }
  webkit_web_context_register_uri_scheme(context, kScheme, serve_resource, &queue, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
  attach_downloads(context);
  return context;
}

void on_start_view_shown(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer user_data) {
  auto* shown = static_cast<std::function<void()>*>(user_data);
  if (*shown) std::exchange(*shown, nullptr)();
}

}  // namespace

GtkWidget* create_web_view(commands::CommandQueue& queue, std::function<void()> on_shown) {
  WebKitWebContext* context = create_context(queue);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "vesk", nullptr);
  static const char* const kAppPages[] = {"vesk://app/*", nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(kHostScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kAppPages, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  // The response benchmark (bench/response.bench.js) drives the page from a script of its own,
  // given by VESK_BENCH_SCRIPT; nothing else sets it.
  gchar* bench_script = nullptr;
  if (const char* file = g_getenv("VESK_BENCH_SCRIPT");
      file && g_file_get_contents(file, &bench_script, nullptr, nullptr)) {
    WebKitUserScript* driver =
        webkit_user_script_new(bench_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, kAppPages, nullptr);
    webkit_user_content_manager_add_script(content, driver);
    webkit_user_script_unref(driver);
    g_free(bench_script);
  }
  if (g_getenv("VESK_BENCH_FIRST_FRAME")) {
    WebKitUserScript* report =
        webkit_user_script_new(kFirstFrameScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kAppPages, nullptr);
    webkit_user_content_manager_add_script(content, report);
    webkit_user_script_unref(report);
  }

  // Reminder and timer sounds must play without a preceding click.
  WebKitWebsitePolicies* policies =
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
  GtkWidget* view =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                              content, "website-policies", policies, nullptr));
  g_object_unref(policies);
  g_signal_connect_data(
      content, "script-message-with-reply-received::vesk", G_CALLBACK(on_script_message),
      new Channel{&queue, WEBKIT_WEB_VIEW(view)},
      [](gpointer data, GClosure*) { delete static_cast<Channel*>(data); }, GConnectFlags(0));
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(content, "script-message-received::veskSpell", G_CALLBACK(on_spell_language),
                   view);
  webkit_user_content_manager_register_script_message_handler(content, "veskSpell");
  // Only the first report counts; any page could send one, and it only takes the splash away.
  g_signal_connect_data(
      content, "script-message-received::veskShown", G_CALLBACK(on_start_view_shown),
      new std::function<void()>(std::move(on_shown)),
      [](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); },
      GConnectFlags(0));
  webkit_user_content_manager_register_script_message_handler(content, "veskShown");
  g_object_unref(content);
  g_object_unref(context);

  WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view));
  // With GL in software, compositing pushes every frame of the whole window through the CPU's
  // GL rasteriser: each clock tick of an idle window cost about a third of a CPU second and the
  // first frame waited on shader compilation. Painting without compositing is far cheaper there.
  if (platform::software_gl())
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  // The interface's "[Vesk]" diagnostics land on the program's output, where a user can see them.
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), kStartUri);
  return view;
}

}  // namespace vesk::app
