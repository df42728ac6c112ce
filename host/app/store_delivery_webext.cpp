// Loaded by the web process, not by the program: hands the stored workspace to the page in one
// message. A response of the app scheme reaches the page 8 KB at a time, one round of the window's
// main loop each, which for a workspace of tens of megabytes was most of the start-up.
//
// The page learns that this route exists from `__veskStoreByMessage`, set before its first script.
// The window sends "vesk-store-answer" with the answer's bytes; they become the page's global
// `__veskStoreText`, and the reply tells the window whether they did.

#include <webkit2/webkit-web-extension.h>

namespace {

constexpr const char* kAppPrefix = "vesk://app/";
constexpr const char* kStoreAnswer = "vesk-store-answer";
// The main frame's script context of the app page, kept on the page as its window is cleared.
constexpr const char* kPageContext = "vesk-app-context";

bool is_app_page(WebKitWebPage* page) {
  const char* uri = webkit_web_page_get_uri(page);
  return uri && g_str_has_prefix(uri, kAppPrefix);
}

void reply(WebKitUserMessage* message, bool delivered) {
  webkit_user_message_send_reply(
      message, webkit_user_message_new(kStoreAnswer, g_variant_new_boolean(delivered ? TRUE : FALSE)));
}

bool deliver(WebKitWebPage* page, GVariant* parameters) {
  auto* context = static_cast<JSCContext*>(g_object_get_data(G_OBJECT(page), kPageContext));
  if (!context || !is_app_page(page) || !parameters ||
      !g_variant_is_of_type(parameters, G_VARIANT_TYPE_BYTESTRING))
    return false;
  GBytes* bytes = g_variant_get_data_as_bytes(parameters);
  JSCValue* text = jsc_value_new_string_from_bytes(context, bytes);
  jsc_context_set_value(context, "__veskStoreText", text);
  g_object_unref(text);
  g_bytes_unref(bytes);
  return true;
}

gboolean on_user_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(message), kStoreAnswer) != 0) return FALSE;
  reply(message, deliver(page, webkit_user_message_get_parameters(message)));
  return TRUE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_user_message), nullptr);
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  if (!is_app_page(page)) {
    g_object_set_data(G_OBJECT(page), kPageContext, nullptr);
    return;
  }
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  JSCValue* yes = jsc_value_new_boolean(context, TRUE);
  jsc_context_set_value(context, "__veskStoreByMessage", yes);
  g_object_unref(yes);
  g_object_set_data_full(G_OBJECT(page), kPageContext, context, g_object_unref);  // takes the reference
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), nullptr);
}
