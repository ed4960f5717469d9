// The floor the kiosk's start-up is measured against: a full-screen GTK window
// with a web view that draws one line of text, and nothing else.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // The size of the screen, as the kiosk's window takes it where no window manager runs.
  GdkRectangle area{0, 0, 800, 600};
  if (GdkMonitor* monitor = gdk_display_get_monitor(gdk_display_get_default(), 0))
    gdk_monitor_get_geometry(monitor, &area);
  gtk_window_move(GTK_WINDOW(window), area.x, area.y);
  gtk_window_set_default_size(GTK_WINDOW(window), area.width, area.height);
  gtk_window_fullscreen(GTK_WINDOW(window));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view),
                            "<!doctype html><meta charset=utf-8>"
                            "<body style='margin:40px;font:32px sans-serif'>Uma linha de texto</body>",
                            "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
