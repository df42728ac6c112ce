// One notice to three places at once: a toast, the notification centre and, unless the user
// turned notifications off, the operating system's notification.
import { settings } from "../core/state.js";
import { nativeNotify, pushNotification } from "../reminders/notifications.js";
import { showToast } from "../core/toast.js";

const NOTIFY_TOAST_MS = 6000;

export function notify(kind, title, text) {
  showToast(kind, title, text, NOTIFY_TOAST_MS);
  {
    try {
      pushNotification(kind, title, text);
    } catch (err) {
      console.error("[Vesk] pushNotification failed:", err);
    }
  }
  const enabled = !(typeof settings === "object" && settings && settings.notifsEnabled === false);
  if (enabled) {
    try {
      nativeNotify(title, text);
    } catch (err) {
      console.error("[Vesk] nativeNotify failed:", err);
    }
  }
}
