#pragma once
// The test double of the WebView2 runtime: a DLL named WebView2Loader.dll whose
// CreateCoreWebView2EnvironmentWithOptions answers the interfaces the shell calls. It raises the
// runtime's events on the window thread as a test asks through the functions below, which may be
// called from any thread (each waits until the window thread has run it), and records what the
// shell did. Built in the Windows test tree only; never linked into the program or shipped.
#include <windows.h>

#include <cstddef>

#ifdef KIOSK_WEBVIEW2_DOUBLE_BUILD
#define KIOSK_DOUBLE_API extern "C" __declspec(dllexport)
#else
#define KIOSK_DOUBLE_API extern "C" __declspec(dllimport)
#endif

// How the next start of the runtime goes.
enum DoubleStart : int {
  double_starts = 0,
  double_refuses_start = 1,      // CreateCoreWebView2EnvironmentWithOptions fails at once
  double_environment_fails = 2,  // its completion reports a failure
  double_controller_fails = 3,   // the web view's controller cannot be created
};
KIOSK_DOUBLE_API void double_next_start(int start);

// Waits until the shell has navigated its view; true then. The address it navigated to, the
// user data folder it gave, and the window thread.
KIOSK_DOUBLE_API bool double_wait_navigated(DWORD timeout_ms);
KIOSK_DOUBLE_API int double_navigated_uri(wchar_t* out, int capacity);
KIOSK_DOUBLE_API int double_user_data_folder(wchar_t* out, int capacity);
KIOSK_DOUBLE_API DWORD double_window_thread();
KIOSK_DOUBLE_API HWND double_parent_window();

// One request of the page. True when the shell answered it; its status, headers and body then stay
// readable until the next request.
KIOSK_DOUBLE_API bool double_request(const wchar_t* uri);
KIOSK_DOUBLE_API int double_response_status();
KIOSK_DOUBLE_API const char* double_response_headers();
KIOSK_DOUBLE_API const char* double_response_body(std::size_t* size);

// A message the page at `source` posts (its JSON text).
KIOSK_DOUBLE_API void double_post_message(const wchar_t* source, const wchar_t* json);
// The scripts the shell ran in the page, in order, each with the thread it was run from.
KIOSK_DOUBLE_API int double_script_count();
KIOSK_DOUBLE_API int double_script(int index, char* out, int capacity, DWORD* thread);
// A new document replaces the page (the runtime's ContentLoading).
KIOSK_DOUBLE_API void double_new_document();

// A navigation of the page (or of one of its frames) that the page starts: true when the shell
// cancelled it. A page's request for a new window: true when the shell handled it (none opens).
KIOSK_DOUBLE_API bool double_navigation(const wchar_t* uri, bool frame);
KIOSK_DOUBLE_API bool double_new_window(const wchar_t* uri);
// A permission request of the page at `origin`: the state the shell set
// (COREWEBVIEW2_PERMISSION_STATE).
KIOSK_DOUBLE_API int double_permission(const wchar_t* origin, int kind);

// An event of the DevTools protocol's Runtime.consoleAPICalled (its parameters as JSON), and
// whether the shell called a method of the protocol (e.g. "Runtime.enable").
KIOSK_DOUBLE_API void double_console_event(const wchar_t* parameters_json);
KIOSK_DOUBLE_API bool double_protocol_method_called(const wchar_t* method);

// The runtime reports a failed process (COREWEBVIEW2_PROCESS_FAILED_KIND, with the
// COREWEBVIEW2_PROCESS_FAILED_REASON of its second interface) to the newest view.
KIOSK_DOUBLE_API void double_process_failed(int kind, int reason);
// The page's thread answers no script the shell asks an answer of, until a new renderer serves
// the page (a new web view, or a reload).
KIOSK_DOUBLE_API void double_page_silent();
// The page opens a dialog of its own (COREWEBVIEW2_SCRIPT_DIALOG_KIND) with `message` and
// `default_text`; its thread answers nothing until the shell has answered the dialog (returned from
// the event without a deferral, or completed the one it took). Then: 0 while it is open, 1
// accepted, 2 dismissed; and the result text the shell gave (for a prompt).
KIOSK_DOUBLE_API void double_script_dialog(int kind, const wchar_t* message, const wchar_t* default_text);
KIOSK_DOUBLE_API int double_script_dialog_outcome();
KIOSK_DOUBLE_API int double_script_dialog_result(wchar_t* out, int capacity);
// How often since the start: "environments" started, "controllers" made (each with a new view),
// "navigations" and "reloads" of the page, "heartbeats" (scripts the shell asked an answer of),
// "unanswered" (those a silent page holds unanswered), "positions" (the controller told that its
// window moved).
KIOSK_DOUBLE_API int double_count(const char* what);

// The value the shell gave a setting of the view (e.g. "AreDevToolsEnabled"); -1 when untouched.
KIOSK_DOUBLE_API int double_setting(const char* name);
// Whether the shell closed the controller; how often it gave the view the keyboard focus.
KIOSK_DOUBLE_API bool double_controller_closed();
KIOSK_DOUBLE_API int double_focus_moves();
