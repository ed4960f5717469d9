#include <malloc.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include "platform/webview/app_origin.hpp"
#include "platform/webview/bridge_message.hpp"
#include "platform/webview/gtk_web_process_watchdog.hpp"
#include "platform/webview/page_painting.hpp"
#include "platform/webview/page_policy.hpp"
#include "platform/webview/web_shell.hpp"

namespace kiosk::webview {
namespace {

constexpr const char* bridge_name = "kiosk";

// What answers from any thread need to find the page. Only the main thread
// reads or writes it; worker threads merely keep it alive.
struct PageHandle {
  WebKitWebView* view = nullptr;
  // Counts page loads: an answer to a call of an earlier load is dropped, so
  // a reload can't receive an old answer under a reused call id.
  unsigned load = 0;
};

// What the operator chose in the last print dialog (printer, paper, copies), offered again.
// A print that is still running when the window closes keeps it alive through its own hold.
struct PrintMemory {
  GtkPrintSettings* settings = nullptr;
  ~PrintMemory() {
    if (settings != nullptr) g_object_unref(settings);
  }
};

struct ShellState {
  ShellHooks hooks;
  std::shared_ptr<PageHandle> page = std::make_shared<PageHandle>();
  std::string print_to_file;
  std::shared_ptr<PrintMemory> last_print = std::make_shared<PrintMemory>();
  PageOrigins origins;
};

struct PendingAnswer {
  std::shared_ptr<PageHandle> page;
  unsigned load;
  std::string script;
};

gboolean deliver_answer(gpointer data) {
  std::unique_ptr<PendingAnswer> answer(static_cast<PendingAnswer*>(data));
  if (answer->page->view != nullptr && answer->page->load == answer->load) {
    webkit_web_view_evaluate_javascript(answer->page->view, answer->script.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
  }
  return G_SOURCE_REMOVE;
}

// Answers always go through the main loop's queue, also from the main
// thread, so the page sees them in the order the commands completed.
Responder page_responder(const std::shared_ptr<PageHandle>& page, Json id) {
  const unsigned load = page->load;
  return [page, load, id = std::move(id)](bool ok, const Json& value) {
    auto* answer = new PendingAnswer{page, load, answer_script(id, ok, value)};
    g_idle_add_full(G_PRIORITY_DEFAULT, deliver_answer, answer, nullptr);
  };
}

std::string page_uri_of(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  return uri != nullptr ? uri : "";
}

void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* state = static_cast<ShellState*>(data);
  WebKitWebView* view = state->page->view;
  if (view == nullptr) return;
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  char* text = jsc_value_to_json(value, 0);
  deliver_page_message(
      page_uri_of(view), text != nullptr ? text : "",
      [state](Json id) { return page_responder(state->page, std::move(id)); }, state->hooks.on_call, state->origins);
  g_free(text);
}

// A page file of this size or more (the face networks' weights) gives its memory back to the
// system once the web engine has taken it; otherwise the freed bytes would stay with the process.
constexpr std::size_t kLargeBody = 1 << 20;

void release_response(gpointer data) {
  std::unique_ptr<SchemeResponse> served(static_cast<SchemeResponse*>(data));
  const bool large = served->body.size() >= kLargeBody;
  served.reset();
  if (large) malloc_trim(0);
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* state = static_cast<ShellState*>(data);
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  const char* host_uri = webkit_uri_scheme_request_get_uri(request);
  if (view == nullptr || host_uri == nullptr || !is_app_origin_uri(host_uri)) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not an application page");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  auto served = std::make_unique<SchemeResponse>(state->hooks.serve(path != nullptr ? path : "/"));
  GBytes* bytes = g_bytes_new_with_free_func(served->body.data(), served->body.size(), release_response, served.get());
  const std::string content_type = served->content_type;
  static_cast<void>(served.release());  // the bytes own it now
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
  // A fetch reads the type from the headers: compiling WebAssembly as it arrives needs it there.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", content_type.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

PermissionKind kind_of(WebKitPermissionRequest* request) {
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    if (webkit_user_media_permission_is_for_display_device(media)) return PermissionKind::screen;
    if (webkit_user_media_permission_is_for_audio_device(media)) return PermissionKind::microphone;
    if (webkit_user_media_permission_is_for_video_device(media)) return PermissionKind::camera;
    return PermissionKind::other;
  }
  if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) return PermissionKind::device_list;
  return PermissionKind::other;
}

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer data) {
  if (allow_permission(kind_of(request), page_uri_of(view), static_cast<ShellState*>(data)->origins)) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
  const char* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string uri = target != nullptr ? target : "";
  // The kiosk has one window: new windows are never opened.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      allow_navigation(uri, static_cast<ShellState*>(data)->origins)) {
    webkit_policy_decision_use(decision);
  } else {
    std::fprintf(stderr, "navigation to %s refused\n", uri.c_str());
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

GtkPrintSettings* file_printer_settings(const std::string& path) {
  GtkPrintSettings* settings = gtk_print_settings_new();
  gtk_print_settings_set_printer(settings, "Print to File");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (uri != nullptr) gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  g_free(uri);
  return settings;
}

// One print the page asked for, until the page has been told how it ended. WebKit emits
// "finished" (after "failed" when printing failed) for a print that was sent, and nothing for a
// dialog that was cancelled: the operation is then dropped, which the weak reference sees.
struct PrintWatch {
  std::shared_ptr<PageHandle> page;
  unsigned load = 0;
  std::shared_ptr<PrintMemory> memory;
  bool failed = false;
  bool told = false;
};

void tell_print_outcome(PrintWatch& watch, PrintOutcome outcome) {
  if (watch.told) return;
  watch.told = true;
  if (watch.page->view != nullptr) release_web_process_watch(watch.page->view);
  auto* answer = new PendingAnswer{watch.page, watch.load, print_outcome_script(outcome)};
  g_idle_add_full(G_PRIORITY_DEFAULT, deliver_answer, answer, nullptr);
}

void on_print_failed(WebKitPrintOperation*, GError* error, gpointer data) {
  std::fprintf(stderr, "printing failed: %s\n", error != nullptr ? error->message : "unknown error");
  static_cast<PrintWatch*>(data)->failed = true;
}

void on_print_finished(WebKitPrintOperation* operation, gpointer data) {
  auto& watch = *static_cast<PrintWatch*>(data);
  tell_print_outcome(watch, watch.failed ? PrintOutcome::failed : PrintOutcome::printed);
  if (watch.failed) return;
  GtkPrintSettings* chosen = webkit_print_operation_get_print_settings(operation);
  if (chosen == nullptr) return;
  auto& memory = *watch.memory;
  if (memory.settings != nullptr) g_object_unref(memory.settings);
  memory.settings = gtk_print_settings_copy(chosen);
}

void on_print_operation_gone(gpointer data, GObject*) {
  std::unique_ptr<PrintWatch> watch(static_cast<PrintWatch*>(data));
  tell_print_outcome(*watch, PrintOutcome::cancelled);
}

// window.print() of the page, or of one of its frames (the label is printed from a frame of its
// own). Only WebKit's own handling prints the frame that asked, so the shell prepares the print
// dialog's choices and lets WebKit run the system print dialog; the page's print() call returns
// when the dialog has closed, and the page then learns from the shell whether the label was
// sent to the printer (see PrintWatch).
gboolean on_print(WebKitWebView* view, WebKitPrintOperation* operation, gpointer data) {
  auto* state = static_cast<ShellState*>(data);
  if (!state->print_to_file.empty()) {
    GtkPrintSettings* settings = file_printer_settings(state->print_to_file);
    webkit_print_operation_set_print_settings(operation, settings);
    g_object_unref(settings);
  } else if (state->last_print->settings != nullptr) {
    webkit_print_operation_set_print_settings(operation, state->last_print->settings);
  }
  hold_web_process_watch(view);
  auto* watch = new PrintWatch{state->page, state->page->load, state->last_print};
  g_signal_connect(operation, "failed", G_CALLBACK(on_print_failed), watch);
  g_signal_connect(operation, "finished", G_CALLBACK(on_print_finished), watch);
  g_object_weak_ref(G_OBJECT(operation), on_print_operation_gone, watch);
  return FALSE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_COMMITTED) ++static_cast<ShellState*>(data)->page->load;
}

void on_view_destroyed(GtkWidget*, gpointer data) {
  static_cast<ShellState*>(data)->page->view = nullptr;
}

WebKitWebContext* make_context(const WindowOptions& options, ShellState* state) {
  const bool standard_places = options.data_directory.empty();
  const std::string data_dir =
      standard_places ? std::string(g_get_user_data_dir()) + "/" + options.storage_name : options.data_directory;
  const std::string cache_dir = standard_places ? std::string(g_get_user_cache_dir()) + "/" + options.storage_name
                                                : options.data_directory + "/cache";
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new("base-data-directory", data_dir.c_str(),
                                                                   "base-cache-directory", cache_dir.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  webkit_web_context_register_uri_scheme(context, std::string(app_scheme).c_str(), on_scheme_request, state, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, std::string(app_scheme).c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, std::string(app_scheme).c_str());
  return context;
}

// A graphics device that GL can draw with shows up as a render node.
bool has_render_node() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (entry.path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

std::optional<std::string_view> environment(const char* name) {
  const char* value = g_getenv(name);
  if (value == nullptr) return std::nullopt;
  return value;
}

GraphicsFacts graphics_facts() {
  return {.software_gl = environment("LIBGL_ALWAYS_SOFTWARE"), .graphics_device = has_render_node()};
}

// The engine does not tell a page what its WebGL draws with, so the page is told before its own
// script runs: where GL is emulated, the face networks run faster as WebAssembly.
void tell_page_about_graphics(WebKitUserContentManager* content, const GraphicsFacts& graphics) {
  if (compose_with_gl(graphics)) return;
  WebKitUserScript* script = webkit_user_script_new(
      "Object.defineProperty(window, 'kioskGraphics', { value: 'processor' });", WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

void apply_settings(WebKitWebView* view, const WindowOptions& options, const GraphicsFacts& graphics) {
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_javascript(settings, TRUE);
  webkit_settings_set_enable_media_stream(settings, TRUE);
  webkit_settings_set_enable_webgl(settings, TRUE);
  webkit_settings_set_enable_html5_local_storage(settings, TRUE);
  webkit_settings_set_enable_html5_database(settings, TRUE);
  webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, options.page_console_to_stdout);
  webkit_settings_set_enable_mock_capture_devices(settings, options.stand_in_cameras);
  if (!compose_with_gl(graphics)) {
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
}

void set_icon(GtkWindow* window, const WindowOptions& options) {
  const auto size = static_cast<std::size_t>(options.icon_size);
  if (size == 0 || options.icon_rgba.size() != size * size * 4) return;
  GBytes* pixels = g_bytes_new(options.icon_rgba.data(), options.icon_rgba.size());
  GdkPixbuf* icon = gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, options.icon_size, options.icon_size,
                                              options.icon_size * 4);
  gtk_window_set_icon(window, icon);
  g_object_unref(icon);
  g_bytes_unref(pixels);
}

// Without a window manager (a bare X server) nobody honours the full-screen
// request, so the window then covers the monitor by itself.
void cover_monitor_without_window_manager(GtkWindow* window) {
#ifdef GDK_WINDOWING_X11
  GdkDisplay* display = gdk_display_get_default();
  if (!GDK_IS_X11_DISPLAY(display)) return;
  GdkScreen* screen = gdk_display_get_default_screen(display);
  if (gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_WM_STATE_FULLSCREEN"))) return;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
  if (monitor == nullptr) return;
  GdkRectangle area;
  gdk_monitor_get_geometry(monitor, &area);
  gtk_window_move(window, area.x, area.y);
  gtk_window_set_default_size(window, area.width, area.height);
#else
  (void)window;
#endif
}

class GtkWebShell final : public WebShell {
 public:
  Result<void> run(const WindowOptions& options, ShellHooks hooks) override {
    if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open the display");
    ShellState state;
    state.hooks = std::move(hooks);
    state.print_to_file = options.print_to_file;
    state.origins = {.dev_server = options.page_from_dev_server};

    WebKitWebContext* context = make_context(options, &state);
    const GraphicsFacts graphics = graphics_facts();
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    tell_page_about_graphics(content, graphics);
    g_signal_connect(content, (std::string("script-message-received::") + bridge_name).c_str(),
                     G_CALLBACK(on_script_message), &state);
    if (!webkit_user_content_manager_register_script_message_handler(content, bridge_name)) {
      return fail("cannot register the page's message handler");
    }
    auto* view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
    g_object_unref(content);
    g_object_unref(context);
    state.page->view = view;
    apply_settings(view, options, graphics);
    g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), &state);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &state);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &state);
    g_signal_connect(view, "print", G_CALLBACK(on_print), &state);
    g_signal_connect(view, "destroy", G_CALLBACK(on_view_destroyed), &state);
    // Answers to an ended page's calls are not for the page that follows.
    watch_web_process(view, options.web_process_watch, [page = state.page] { ++page->load; });

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_name(window, options.label.c_str());
    gtk_window_set_role(GTK_WINDOW(window), options.label.c_str());
    gtk_window_set_title(GTK_WINDOW(window), options.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), options.width, options.height);
    set_icon(GTK_WINDOW(window), options);
    if (options.fullscreen) {
      gtk_window_fullscreen(GTK_WINDOW(window));
      cover_monitor_without_window_manager(GTK_WINDOW(window));
    }
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    webkit_web_view_load_uri(view, (options.page_from_dev_server ? dev_server_uri() : app_uri(options.page)).c_str());
    gtk_widget_show_all(window);
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) {
          auto* s = static_cast<ShellState*>(data);
          if (s->hooks.on_ready) s->hooks.on_ready();
          return G_SOURCE_REMOVE;
        },
        &state, nullptr);
    gtk_main();
    // Answers still queued hold the page handle, not the state.
    state.page->view = nullptr;
    return {};
  }
};

}  // namespace

std::unique_ptr<WebShell> make_gtk_web_shell() {
  return std::make_unique<GtkWebShell>();
}
std::unique_ptr<WebShell> make_platform_web_shell() {
  return make_gtk_web_shell();
}

}  // namespace kiosk::webview
