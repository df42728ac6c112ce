#!/usr/bin/python3
# The baseline of the window benchmarks: a bare WebKitGTK 4.1 window (1400 x 900) showing one
# static page, nothing else. Prints "painted <seconds since start>" once its first frame is drawn.
import sys
import time

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import GLib, Gtk, WebKit2  # noqa: E402

START = time.monotonic()
PAGE = "<!DOCTYPE html><html><body style='background:#111;color:#eee;font:16px sans-serif'><h1>Vesk</h1></body></html>"


def main():
    window = Gtk.Window(title="Bare")
    window.set_default_size(1400, 900)
    view = WebKit2.WebView()
    window.add(view)

    def on_load(_view, event):
        if event == WebKit2.LoadEvent.FINISHED:
            # The page's first frame: a frame callback after the document finished loading.
            view.add_tick_callback(lambda *_: (print("painted %.3f" % (time.monotonic() - START), flush=True), False)[1])

    view.connect("load-changed", on_load)
    view.load_html(PAGE, "about:blank")
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    sys.exit(main())
