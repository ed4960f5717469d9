// The test double of the WebView2 runtime (see webview2_double.hpp): its settings, view,
// controller and environment, the loader's entry point and the test's side. It is compiled with the
// header's C form of the interfaces (double_objects.hpp), so it defines only what the shell calls.
#include "webview2_double.hpp"

#include <objbase.h>

#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "WebView2.h"
#include "double_arguments.hpp"
#include "double_objects.hpp"

namespace {

using namespace webview2_double;

// ---- what the double records --------------------------------------------------------------

struct Script {
  // Narrowed to ASCII: a character of 128 or above is stored as '?'.
  std::string text;
  // The thread that called ExecuteScript, so a test can check that the shell kept to its window
  // thread.
  DWORD thread;
};

// State shared by the window thread, which writes it while the shell runs, and the test, which
// reads it. The lock covers the scripts alone; counters and dialog state are read by a task on the
// window thread instead. double_next_start resets it between starts.
struct Record {
  std::mutex lock;  // scripts are read by the test while the window thread adds them
  std::vector<Script> scripts;
  // 1 or 0 under the setting's name; a name is absent until the shell puts that setting.
  std::map<std::string, int> settings;
  std::wstring navigated;
  std::wstring user_data;
  DWORD window_thread = 0;
  HWND parent = nullptr;
  bool controller_closed = false;
  int focus_moves = 0;
  int positions = 0;  // the controller was told that its window moved
  // Counted on the window thread, read by the test through it.
  int environments = 0;
  int controllers = 0;
  int navigations = 0;
  int reloads = 0;
  int heartbeats = 0;   // scripts the shell asked an answer of
  bool silent = false;  // the page's thread answers nothing
  // Handlers of scripts asked while the page was silent, each with a reference added.
  std::vector<ICoreWebView2ExecuteScriptCompletedHandler*> unanswered;
  // Chooses the stage at which the next start fails, or that it succeeds; the loader's entry point
  // and both completions consult it.
  int next_start = double_starts;
  std::unique_ptr<ScriptDialogArgs> dialog;  // the page's last dialog
  // Manual reset and unsignalled at first: once a navigation sets it, it stays set, so a wait that
  // begins after the navigation succeeds too.
  HANDLE navigated_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // The last response the shell gave.
  int status = 0;
  std::string headers;
  std::string body;
};
Record record;

// The double's own window on the window thread: the test's requests and the runtime's
// completions run there. Made anew at each start, on that start's thread.
HWND messenger = nullptr;
// Both numbers lie in the WM_APP range, which Windows leaves to applications for their private
// messages.
constexpr UINT run_message = WM_APP + 7;        // a task the sender waits for
constexpr UINT run_owned_message = WM_APP + 8;  // a task posted, owned by the message

// Runs on the thread that created the window, which is how a task gets from the test's thread to
// the window thread. With run_message the function still belongs to the sender, who is blocked
// meanwhile; with run_owned_message it belongs to the message and is deleted here.
LRESULT CALLBACK messenger_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == run_message) {
    (*reinterpret_cast<std::function<void()>*>(lparam))();
    return 1;
  }
  if (message == run_owned_message) {
    // Ownership is taken before the call, so the task is freed however the call ends.
    std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lparam));
    (*task)();
    return 1;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// Has to be called on the thread that is to run the tasks, since Windows delivers a window's
// messages to its creator. That thread must also pump messages, or nothing posted here is ever
// run.
void make_messenger() {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = messenger_procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"webview2-double";
  RegisterClassW(&window_class);  // fails harmlessly once registered
  // HWND_MESSAGE makes a message-only window: it is not shown and gets no broadcasts, but can be
  // sent and posted to.
  messenger = CreateWindowExW(0, L"webview2-double", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

// Runs `task` on the window thread and waits for it; false when that thread no longer answers.
bool on_window_thread(std::function<void()> task) {
  // Before the first successful start there is no window and the task does not run, so callers
  // give their results a default value first.
  if (messenger == nullptr) return false;
  DWORD_PTR result = 0;
  // The task is passed by address, which works because the call blocks until the task has run or
  // 60000 ms have passed. Zero means a failure or a timeout. From the window thread itself the
  // procedure is called directly.
  return SendMessageTimeoutW(messenger, run_message, 0, reinterpret_cast<LPARAM>(&task), SMTO_NORMAL, 60000, &result) !=
         0;
}

// Queued behind the window thread's messages, as the runtime completes its steps.
void later(std::function<void()> task) {
  // On the heap because this function returns before the task runs. The message owns the copy from
  // then on, unless posting fails, in which case it is deleted here.
  auto* held = new std::function<void()>(std::move(task));
  if (!PostMessageW(messenger, run_owned_message, 0, reinterpret_cast<LPARAM>(held))) delete held;
}

// ---- settings -----------------------------------------------------------------------------

struct Settings {
  Head head;
};
// `#name` turns the setting's name into the key, so put_IsScriptEnabled records under
// "IsScriptEnabled". Any nonzero BOOL counts as 1, and the unary plus turns the lambda into a
// plain function pointer that fits the table.
#define KIOSK_DOUBLE_SETTING(Interface, name) \
  +[](Interface*, BOOL value) -> HRESULT {    \
    record.settings[#name] = value ? 1 : 0;   \
    return S_OK;                              \
  }
// Built for the sixth interface, which begins with the entries of the five before it, so one table
// serves whichever version the shell queries. A setting without an entry here answers E_NOTIMPL.
const ICoreWebView2Settings6Vtbl settings_table = [] {
  auto table = stub_table<ICoreWebView2Settings6Vtbl>();
  table.put_IsScriptEnabled = KIOSK_DOUBLE_SETTING(ICoreWebView2Settings6, IsScriptEnabled);
  table.put_IsWebMessageEnabled = KIOSK_DOUBLE_SETTING(ICoreWebView2Settings6, IsWebMessageEnabled);
  table.put_AreDefaultScriptDialogsEnabled =
      KIOSK_DOUBLE_SETTING(ICoreWebView2Settings6, AreDefaultScriptDialogsEnabled);
  table.put_AreDevToolsEnabled = KIOSK_DOUBLE_SETTING(ICoreWebView2Settings6, AreDevToolsEnabled);
  table.put_AreDefaultContextMenusEnabled = KIOSK_DOUBLE_SETTING(ICoreWebView2Settings6, AreDefaultContextMenusEnabled);
  table.put_IsZoomControlEnabled = KIOSK_DOUBLE_SETTING(ICoreWebView2Settings6, IsZoomControlEnabled);
  table.put_IsStatusBarEnabled = KIOSK_DOUBLE_SETTING(ICoreWebView2Settings6, IsStatusBarEnabled);
  table.put_AreBrowserAcceleratorKeysEnabled =
      KIOSK_DOUBLE_SETTING(ICoreWebView2Settings6, AreBrowserAcceleratorKeysEnabled);
  table.put_IsPasswordAutosaveEnabled = KIOSK_DOUBLE_SETTING(ICoreWebView2Settings6, IsPasswordAutosaveEnabled);
  table.put_IsGeneralAutofillEnabled = KIOSK_DOUBLE_SETTING(ICoreWebView2Settings6, IsGeneralAutofillEnabled);
  table.put_IsPinchZoomEnabled = KIOSK_DOUBLE_SETTING(ICoreWebView2Settings6, IsPinchZoomEnabled);
  table.put_IsSwipeNavigationEnabled = KIOSK_DOUBLE_SETTING(ICoreWebView2Settings6, IsSwipeNavigationEnabled);
  return table;
}();
// A single object for all views. Its six interfaces fill the array in Head completely; a seventh
// needs that array enlarged.
Settings settings{{&settings_table,
                   {&IID_ICoreWebView2Settings, &IID_ICoreWebView2Settings2, &IID_ICoreWebView2Settings3,
                    &IID_ICoreWebView2Settings4, &IID_ICoreWebView2Settings5, &IID_ICoreWebView2Settings6}}};

// ---- the view -----------------------------------------------------------------------------

struct View {
  // Must stay the first member: the view's interface pointer is cast back to View, and callers
  // read the function table from its first word.
  Head head;
  Handlers<ICoreWebView2WebMessageReceivedEventHandler> messages;
  Handlers<ICoreWebView2NavigationStartingEventHandler> navigations;
  Handlers<ICoreWebView2NavigationStartingEventHandler> frame_navigations;
  Handlers<ICoreWebView2NewWindowRequestedEventHandler> new_windows;
  Handlers<ICoreWebView2PermissionRequestedEventHandler> permissions;
  Handlers<ICoreWebView2WebResourceRequestedEventHandler> resources;
  Handlers<ICoreWebView2ContentLoadingEventHandler> loads;
  Handlers<ICoreWebView2ProcessFailedEventHandler> failures;
  Handlers<ICoreWebView2ScriptDialogOpeningEventHandler> dialogs;
  // What the shell asked to intercept; double_request raises the resource event only for a request
  // that passes one of these.
  std::vector<std::wstring> filters;
  // The one DevTools receiver of this view, embedded so that repeated requests for it reach the
  // same handler list.
  Receiver console{{&receiver_table, {&IID_ICoreWebView2DevToolsProtocolEventReceiver}}};
  // Names of the protocol methods called, in order, for double_protocol_method_called.
  std::vector<std::wstring> protocol_methods;
  ICoreWebView2* self() { return reinterpret_cast<ICoreWebView2*>(this); }
  // What an earlier start registered.
  void clear() {
    // Clearing a list also releases each handler, matching the reference taken when it was added.
    messages.clear();
    navigations.clear();
    frame_navigations.clear();
    new_windows.clear();
    permissions.clear();
    resources.clear();
    loads.clear();
    failures.clear();
    dialogs.clear();
    filters.clear();
    console.handlers.clear();
    protocol_methods.clear();
  }
};

// A request passes the shell's filters as the runtime matches them: "*" stands for any text.
bool matches(const std::wstring& filter, const std::wstring& uri) {
  const auto star = filter.find(L'*');
  if (star == std::wstring::npos) return filter == uri;
  return uri.starts_with(filter.substr(0, star)) && star == filter.size() - 1;
}

void raise_navigation(View* view, const std::wstring& uri, bool frame, BOOL* cancelled) {
  // The arguments can live on the stack because the handlers are called before raise returns;
  // their verdict is read right after.
  NavigationArgs args{{&navigation_table, {&IID_ICoreWebView2NavigationStartingEventArgs}}, uri};
  (frame ? view->frame_navigations : view->navigations)
      .raise(view->self(), reinterpret_cast<ICoreWebView2NavigationStartingEventArgs*>(&args));
  *cancelled = args.cancel;
}

void raise_new_document(View* view) {
  // Tells the shell that a page has been replaced. Navigate, Reload and double_new_document all
  // come through here.
  ContentLoadingArgs args{{&content_loading_table, {&IID_ICoreWebView2ContentLoadingEventArgs}}};
  view->loads.raise(view->self(), reinterpret_cast<ICoreWebView2ContentLoadingEventArgs*>(&args));
}

// The add entries all append to the list of their event, with the position as token. The remove
// entries are not replaced and so answer E_NOTIMPL; handlers leave a list when the whole view is
// cleared.
const ICoreWebView2Vtbl view_table = [] {
  auto table = stub_table<ICoreWebView2Vtbl>();
  table.get_Settings = [](ICoreWebView2*, ICoreWebView2Settings** out) -> HRESULT {
    *out = reinterpret_cast<ICoreWebView2Settings*>(&settings);
    return S_OK;
  };
  table.add_WebMessageReceived = [](ICoreWebView2* self, ICoreWebView2WebMessageReceivedEventHandler* handler,
                                    EventRegistrationToken* token) {
    return from<View>(self)->messages.add(handler, token);
  };
  table.add_NavigationStarting = [](ICoreWebView2* self, ICoreWebView2NavigationStartingEventHandler* handler,
                                    EventRegistrationToken* token) {
    return from<View>(self)->navigations.add(handler, token);
  };
  table.add_FrameNavigationStarting = [](ICoreWebView2* self, ICoreWebView2NavigationStartingEventHandler* handler,
                                         EventRegistrationToken* token) {
    return from<View>(self)->frame_navigations.add(handler, token);
  };
  table.add_NewWindowRequested = [](ICoreWebView2* self, ICoreWebView2NewWindowRequestedEventHandler* handler,
                                    EventRegistrationToken* token) {
    return from<View>(self)->new_windows.add(handler, token);
  };
  table.add_PermissionRequested = [](ICoreWebView2* self, ICoreWebView2PermissionRequestedEventHandler* handler,
                                     EventRegistrationToken* token) {
    return from<View>(self)->permissions.add(handler, token);
  };
  table.add_WebResourceRequested = [](ICoreWebView2* self, ICoreWebView2WebResourceRequestedEventHandler* handler,
                                      EventRegistrationToken* token) {
    return from<View>(self)->resources.add(handler, token);
  };
  table.add_ContentLoading = [](ICoreWebView2* self, ICoreWebView2ContentLoadingEventHandler* handler,
                                EventRegistrationToken* token) { return from<View>(self)->loads.add(handler, token); };
  table.add_ProcessFailed = [](ICoreWebView2* self, ICoreWebView2ProcessFailedEventHandler* handler,
                               EventRegistrationToken* token) {
    return from<View>(self)->failures.add(handler, token);
  };
  table.add_ScriptDialogOpening = [](ICoreWebView2* self, ICoreWebView2ScriptDialogOpeningEventHandler* handler,
                                     EventRegistrationToken* token) {
    return from<View>(self)->dialogs.add(handler, token);
  };
  // A reload brings the page back in a renderer that answers.
  table.Reload = [](ICoreWebView2* self) -> HRESULT {
    ++record.reloads;
    // Silence ends before the handlers run, so a script they want an answer of is already
    // answered.
    record.silent = false;
    raise_new_document(from<View>(self));
    return S_OK;
  };
  table.AddWebResourceRequestedFilter = [](ICoreWebView2* self, LPCWSTR uri,
                                           COREWEBVIEW2_WEB_RESOURCE_CONTEXT) -> HRESULT {
    // The resource context is ignored: a filter applies to whatever kind of resource is requested.
    from<View>(self)->filters.emplace_back(uri);
    return S_OK;
  };
  table.Navigate = [](ICoreWebView2* self, LPCWSTR uri) -> HRESULT {
    View* view = from<View>(self);
    BOOL cancelled = FALSE;
    // The starting event comes first because its handlers may cancel, and only an uncancelled
    // navigation loads a document. The address and the count are recorded either way, so a
    // cancelled navigation is visible to the test as well.
    raise_navigation(view, uri, false, &cancelled);
    if (!cancelled) raise_new_document(view);
    record.navigated = uri;
    ++record.navigations;
    // Signalled last, so a test woken by it finds the address already written.
    SetEvent(record.navigated_event);
    return S_OK;
  };
  table.GetDevToolsProtocolEventReceiver = [](ICoreWebView2* self, LPCWSTR event,
                                              ICoreWebView2DevToolsProtocolEventReceiver** out) -> HRESULT {
    // The console event is the one name with a receiver; another name fails at once instead of
    // giving a receiver that stays quiet.
    if (std::wstring_view(event) != L"Runtime.consoleAPICalled") return E_INVALIDARG;
    *out = reinterpret_cast<ICoreWebView2DevToolsProtocolEventReceiver*>(&from<View>(self)->console);
    return S_OK;
  };
  table.CallDevToolsProtocolMethod = [](ICoreWebView2* self, LPCWSTR method, LPCWSTR,
                                        ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* handler) -> HRESULT {
    // Noted before the handler is checked, so the call shows up even when it is refused for lack
    // of a handler.
    from<View>(self)->protocol_methods.emplace_back(method);
    if (handler == nullptr) return E_POINTER;
    // The reference keeps the handler alive until the queued completion runs, when the shell's own
    // may be gone.
    handler->lpVtbl->AddRef(handler);
    // Reports success with an empty JSON object, and not before the shell's current message is
    // finished.
    later([handler] { handler->lpVtbl->Invoke(handler, S_OK, L"{}"); });
    return S_OK;
  };
  // A script the shell wants an answer of is a question to the page's thread, answered later
  // unless the page is silent; the others are the page calls' answers, recorded.
  table.ExecuteScript = [](ICoreWebView2*, LPCWSTR script,
                           ICoreWebView2ExecuteScriptCompletedHandler* handler) -> HRESULT {
    if (handler != nullptr) {
      // Counted before the silence is looked at, so the number says how often the shell asked and
      // not how often it was answered.
      ++record.heartbeats;
      handler->lpVtbl->AddRef(handler);
      if (record.silent) {
        // Set aside instead of dropped, so that answer_if_dialog_closed can answer once the page
        // goes on.
        record.unanswered.push_back(handler);
      } else {
        // ExecuteScript delivers results as JSON text, so this is the number zero and not an empty
        // result.
        later([handler] { handler->lpVtbl->Invoke(handler, S_OK, L"0"); });
      }
      return S_OK;
    }
    // No answer is wanted here, so the text is stored even while the page is silent. The lock is
    // needed because double_script and double_script_count read the list on the test's thread.
    const std::lock_guard hold(record.lock);
    record.scripts.push_back({narrow(script), GetCurrentThreadId()});
    return S_OK;
  };
  return table;
}();
// Each controller brings a view of its own; the test's events go to the newest.
View* view = new View{{&view_table, {&IID_ICoreWebView2}}};

// ---- controller and environment ------------------------------------------------------------

struct Controller {
  Head head;
  // Fixed when the controller is made, so an earlier controller keeps returning its own view after
  // the global `view` has moved on.
  View* view;
};
const ICoreWebView2ControllerVtbl controller_table = [] {
  auto table = stub_table<ICoreWebView2ControllerVtbl>();
  // Bounds and visibility are accepted but not recorded; left as stubs they would look like
  // failures to the shell.
  table.put_Bounds = [](ICoreWebView2Controller*, RECT) -> HRESULT { return S_OK; };
  table.put_IsVisible = [](ICoreWebView2Controller*, BOOL) -> HRESULT { return S_OK; };
  table.get_CoreWebView2 = [](ICoreWebView2Controller* self, ICoreWebView2** out) -> HRESULT {
    *out = from<Controller>(self)->view->self();
    return S_OK;
  };
  table.NotifyParentWindowPositionChanged = [](ICoreWebView2Controller*) -> HRESULT {
    ++record.positions;
    return S_OK;
  };
  table.MoveFocus = [](ICoreWebView2Controller*, COREWEBVIEW2_MOVE_FOCUS_REASON) -> HRESULT {
    ++record.focus_moves;
    return S_OK;
  };
  table.Close = [](ICoreWebView2Controller*) -> HRESULT {
    // Only noted for the test; the view and its handlers are left as they are.
    record.controller_closed = true;
    return S_OK;
  };
  return table;
}();

// Copies a whole stream into a string. A null stream, meaning a response without content, gives an
// empty body.
std::string read_stream(IStream* stream) {
  std::string out;
  if (stream == nullptr) return out;
  LARGE_INTEGER start{};
  // Back to the beginning first: a stream that was just written stands at its end and would read
  // as empty.
  stream->lpVtbl->Seek(stream, start, STREAM_SEEK_SET, nullptr);
  // Read in pieces of at most 65536 bytes until a read fails or yields nothing; 150000 bytes take
  // at least three, for example 65536, 65536 and 18928.
  char buffer[65536];
  ULONG got = 0;
  while (SUCCEEDED(stream->lpVtbl->Read(stream, buffer, sizeof buffer, &got)) && got > 0) out.append(buffer, got);
  return out;
}

struct Environment {
  Head head;
};
const ICoreWebView2EnvironmentVtbl environment_table = [] {
  auto table = stub_table<ICoreWebView2EnvironmentVtbl>();
  table.CreateCoreWebView2Controller =
      [](ICoreWebView2Environment*, HWND parent,
         ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) -> HRESULT {
    // Recorded when the shell asks, before the completion, so the parent is known even if the
    // controller then fails.
    record.parent = parent;
    handler->lpVtbl->AddRef(handler);
    later([handler] {
      // Looked up when the completion runs. On failure no view is made, nothing is counted, and
      // the handler gets E_ABORT with a null controller.
      const bool fails = record.next_start == double_controller_fails;
      Controller* made = nullptr;
      if (!fails) {
        // A new view, in a renderer of its own that answers.
        view = new View{{&view_table, {&IID_ICoreWebView2}}};
        // Takes the view just stored in the global, so the handlers the shell registers through
        // this controller are the ones that the test's events reach.
        made = new Controller{{&controller_table, {&IID_ICoreWebView2Controller}}, view};
        ++record.controllers;
        record.silent = false;
      }
      // Comes last because the shell uses the controller inside this call; the view, the count and
      // the end of the silence have to be in place by then.
      handler->lpVtbl->Invoke(handler, fails ? E_ABORT : S_OK, reinterpret_cast<ICoreWebView2Controller*>(made));
    });
    return S_OK;
  };
  table.CreateWebResourceResponse = [](ICoreWebView2Environment*, IStream* content, int status, LPCWSTR,
                                       LPCWSTR headers, ICoreWebView2WebResourceResponse** out) -> HRESULT {
    // The stream is read to its end and the headers are copied now, so the response does not
    // depend on either afterwards. The reason phrase is not kept, and null headers become empty.
    auto* response = new Response{{&response_table, {&IID_ICoreWebView2WebResourceResponse}},
                                  status,
                                  narrow(headers != nullptr ? headers : L""),
                                  read_stream(content)};
    *out = reinterpret_cast<ICoreWebView2WebResourceResponse*>(response);
    return S_OK;
  };
  return table;
}();
// One object serves every start; what differs from start to start is in the record and in the
// views.
Environment environment{{&environment_table, {&IID_ICoreWebView2Environment}}};

}  // namespace

// ---- the loader's entry point ---------------------------------------------------------------

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE
    CreateCoreWebView2EnvironmentWithOptions(PCWSTR, PCWSTR user_data, ICoreWebView2EnvironmentOptions*,
                                             ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  // Refused before anything is recorded, as there would be nobody to report to.
  if (handler == nullptr) return E_POINTER;
  // Whichever thread the shell starts from becomes the window thread, and make_messenger creates
  // its window on that same thread.
  record.window_thread = GetCurrentThreadId();
  record.user_data = user_data != nullptr ? user_data : L"";
  // The immediate kind of failure: the call itself returns the error, the handler is not called
  // and the start is not counted.
  if (record.next_start == double_refuses_start) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  make_messenger();
  ++record.environments;
  handler->lpVtbl->AddRef(handler);
  later([handler] {
    // The delayed kind of failure: the call has already returned S_OK and counted the environment,
    // and the error reaches the shell through the handler with a null environment.
    const bool fails = record.next_start == double_environment_fails;
    handler->lpVtbl->Invoke(handler, fails ? HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) : S_OK,
                            fails ? nullptr : reinterpret_cast<ICoreWebView2Environment*>(&environment));
  });
  return S_OK;
}

// ---- the test's side ------------------------------------------------------------------------

void double_next_start(int start) {
  // Has to run between two starts, because it clears the view and the record directly from the
  // calling thread. The user data folder and the window thread are kept; the next start overwrites
  // them.
  view->clear();
  record.next_start = start;
  record.controller_closed = false;
  record.focus_moves = 0;
  record.environments = record.controllers = record.navigations = record.reloads = record.heartbeats = 0;
  record.positions = 0;
  record.silent = false;
  record.unanswered.clear();
  record.dialog.reset();
  record.parent = nullptr;
  record.navigated.clear();
  record.settings.clear();
  // Held from here on for the scripts, the one part of the record that the lock guards.
  const std::lock_guard hold(record.lock);
  record.scripts.clear();
  // The event is manual reset, so without this the next wait would succeed at once on the previous
  // start's navigation.
  ResetEvent(record.navigated_event);
}

bool double_wait_navigated(DWORD timeout_ms) {
  // False means that the time ran out. A success does not use the event up, so a second wait
  // returns at once.
  return WaitForSingleObject(record.navigated_event, timeout_ms) == WAIT_OBJECT_0;
}

int double_navigated_uri(wchar_t* out, int capacity) {
  // Cut to capacity - 1 characters and terminated; the result is the length copied, or 0 if there
  // is no room.
  return copy_out(record.navigated, out, capacity);
}

int double_user_data_folder(wchar_t* out, int capacity) {
  return copy_out(record.user_data, out, capacity);
}

DWORD double_window_thread() {
  return record.window_thread;
}

HWND double_parent_window() {
  return record.parent;
}

bool double_request(const wchar_t* uri) {
  // Stays false if the window thread cannot be reached.
  bool answered = false;
  on_window_thread([&] {
    // Declared before the arguments that point to it, so it outlives them; both last until the
    // handlers have returned.
    Request request{{&request_table, {&IID_ICoreWebView2WebResourceRequest}}, uri};
    ResourceArgs args{{&resource_table, {&IID_ICoreWebView2WebResourceRequestedEventArgs}}, &request};
    bool filtered = false;
    // An address that passes no filter raises no event, which a test sees as an unanswered
    // request.
    for (const auto& filter : view->filters) filtered = filtered || matches(filter, uri);
    if (filtered)
      view->resources.raise(view->self(), reinterpret_cast<ICoreWebView2WebResourceRequestedEventArgs*>(&args));
    answered = args.response != nullptr;
    // Copied out for the double_response functions. An unanswered request leaves status 0 and
    // empty texts, so an earlier response cannot be mistaken for this one.
    record.status = answered ? args.response->status : 0;
    record.headers = answered ? args.response->headers : "";
    record.body = answered ? args.response->body : "";
  });
  return answered;
}

int double_response_status() {
  return record.status;
}

const char* double_response_headers() {
  // Points into the record and holds until the next request replaces the headers; copy the text to
  // keep it longer.
  return record.headers.c_str();
}

const char* double_response_body(std::size_t* size) {
  *size = record.body.size();
  // The size is returned separately because a body may contain zero bytes. The pointer holds until
  // the next request.
  return record.body.data();
}

void double_post_message(const wchar_t* source, const wchar_t* json) {
  on_window_thread([&] {
    // The source is whatever the test passes, so it can pose as the shell's page or as a foreign
    // one. Both texts are copied into the arguments.
    MessageArgs args{{&message_table, {&IID_ICoreWebView2WebMessageReceivedEventArgs}}, source, json};
    view->messages.raise(view->self(), reinterpret_cast<ICoreWebView2WebMessageReceivedEventArgs*>(&args));
  });
}

int double_script_count() {
  const std::lock_guard hold(record.lock);
  // The list grows while the shell runs, so this is the count at this moment; scripts below it
  // keep their index until the next reset.
  return static_cast<int>(record.scripts.size());
}

int double_script(int index, char* out, int capacity, DWORD* thread) {
  const std::lock_guard hold(record.lock);
  // -1 means no such script or no room for even the terminator, which keeps it apart from an empty
  // script's 0.
  if (index < 0 || index >= static_cast<int>(record.scripts.size()) || capacity <= 0) return -1;
  const Script& script = record.scripts[static_cast<std::size_t>(index)];
  // One place is kept for the terminator: "hello" with a capacity of 4 gives "hel" and returns 3.
  const auto length = std::min<std::size_t>(script.text.size(), static_cast<std::size_t>(capacity - 1));
  std::memcpy(out, script.text.data(), length);
  out[length] = '\0';
  // The thread is optional; pass null to leave it out.
  if (thread != nullptr) *thread = script.thread;
  return static_cast<int>(length);
}

void double_new_document() {
  // Replaces the document without a navigation, so neither the navigation count nor the recorded
  // address changes.
  on_window_thread([] { raise_new_document(view); });
}

bool double_navigation(const wchar_t* uri, bool frame) {
  // The default is also the answer when the window thread cannot be reached, so false means not
  // cancelled or not asked.
  BOOL cancelled = FALSE;
  on_window_thread([&] { raise_navigation(view, uri, frame, &cancelled); });
  return cancelled != FALSE;
}

bool double_new_window(const wchar_t* uri) {
  // May live on this thread's stack: on_window_thread blocks while the handlers use it, and the
  // flag is read afterwards.
  NewWindowArgs args{{&new_window_table, {&IID_ICoreWebView2NewWindowRequestedEventArgs}}, uri};
  on_window_thread([&] {
    view->new_windows.raise(view->self(), reinterpret_cast<ICoreWebView2NewWindowRequestedEventArgs*>(&args));
  });
  return args.handled != FALSE;
}

int double_permission(const wchar_t* origin, int kind) {
  PermissionArgs args{{&permission_table, {&IID_ICoreWebView2PermissionRequestedEventArgs}},
                      origin,
                      static_cast<COREWEBVIEW2_PERMISSION_KIND>(kind)};
  on_window_thread([&] {
    view->permissions.raise(view->self(), reinterpret_cast<ICoreWebView2PermissionRequestedEventArgs*>(&args));
  });
  // The state as a number; it is the default state when no handler put one.
  return args.state;
}

int double_setting(const char* name) {
  const auto found = record.settings.find(name);
  // -1 tells a setting the shell did not touch from one it switched off, which is 0.
  return found == record.settings.end() ? -1 : found->second;
}

bool double_controller_closed() {
  return record.controller_closed;
}

void double_console_event(const wchar_t* parameters_json) {
  on_window_thread([&] {
    // The text is passed on unparsed, so the test supplies the complete parameter object of the
    // console event.
    DevToolsEventArgs args{{&devtools_event_table, {&IID_ICoreWebView2DevToolsProtocolEventReceivedEventArgs}},
                           parameters_json};
    view->console.handlers.raise(view->self(),
                                 reinterpret_cast<ICoreWebView2DevToolsProtocolEventReceivedEventArgs*>(&args));
  });
}

bool double_protocol_method_called(const wchar_t* method) {
  bool called = false;
  on_window_thread([&] {
    // Names are compared whole and with their case. Running as a task keeps the list from growing
    // during the search.
    for (const auto& name : view->protocol_methods) called = called || name == method;
  });
  return called;
}

int double_focus_moves() {
  int moves = 0;
  // Read by a task so that it cannot coincide with a MoveFocus. The task also waits its turn
  // behind a handler that is still running.
  on_window_thread([&] { moves = record.focus_moves; });
  return moves;
}

void double_process_failed(int kind, int reason) {
  // Claims both versions of the interface: the handler is given the first and can query the second
  // for the reason.
  ProcessFailedArgs args{
      {&process_failed_table, {&IID_ICoreWebView2ProcessFailedEventArgs, &IID_ICoreWebView2ProcessFailedEventArgs2}},
      static_cast<COREWEBVIEW2_PROCESS_FAILED_KIND>(kind),
      static_cast<COREWEBVIEW2_PROCESS_FAILED_REASON>(reason)};
  on_window_thread(
      [&] { view->failures.raise(view->self(), reinterpret_cast<ICoreWebView2ProcessFailedEventArgs*>(&args)); });
}

void double_page_silent() {
  // From here on, scripts that want an answer pile up in `unanswered`. A reload, a new controller
  // or double_next_start makes the page answer again.
  on_window_thread([] { record.silent = true; });
}

int double_count(const char* what) {
  // -1 comes back for an unknown name and also when the window thread cannot be reached, so
  // neither passes for a count of zero.
  int count = -1;
  on_window_thread([&] {
    const std::string_view name(what);
    count = name == "environments"  ? record.environments
            : name == "controllers" ? record.controllers
            : name == "navigations" ? record.navigations
            : name == "reloads"     ? record.reloads
            : name == "heartbeats"  ? record.heartbeats
            : name == "positions"   ? record.positions
            : name == "unanswered"  ? static_cast<int>(record.unanswered.size())
                                    : -1;
  });
  return count;
}

// ---- the page's own dialogs -------------------------------------------------------------------

namespace {

// The page's thread goes on once its dialog has been answered: what it was asked meanwhile is
// answered then.
void answer_if_dialog_closed() {
  // Does nothing without a dialog, while the deferral is open, or when the page already answers.
  // It is called both on completing the deferral and after the event; whichever comes first with
  // the dialog closed does the work, and the other finds the page no longer silent.
  ScriptDialogArgs* dialog = record.dialog.get();
  if (dialog == nullptr || !record.silent || (dialog->deferral.taken && !dialog->deferral.completed)) return;
  record.silent = false;
  // The answers are queued, not given here, because this can run inside the shell's own call to
  // Complete.
  for (auto* handler : record.unanswered) later([handler] { handler->lpVtbl->Invoke(handler, S_OK, L"0"); });
  record.unanswered.clear();
}

}  // namespace

void double_script_dialog(int kind, const wchar_t* message, const wchar_t* default_text) {
  on_window_thread([&] {
    // Set before the event is raised, since a handler may complete its deferral while the event is
    // still running.
    deferral_completed = answer_if_dialog_closed;
    // Kept in the record and not on the stack, because a taken deferral may be completed after
    // this function has returned. A new dialog destroys the previous one together with its
    // deferral.
    record.dialog = std::make_unique<ScriptDialogArgs>(
        ScriptDialogArgs{{&script_dialog_table, {&IID_ICoreWebView2ScriptDialogOpeningEventArgs}},
                         L"https://kiosk.localhost/",
                         message,
                         default_text,
                         static_cast<COREWEBVIEW2_SCRIPT_DIALOG_KIND>(kind)});
    // The page's thread stands still from the moment the dialog opens, so a script that the
    // handlers ask an answer of has to wait already.
    record.silent = true;
    view->dialogs.raise(view->self(),
                        reinterpret_cast<ICoreWebView2ScriptDialogOpeningEventArgs*>(record.dialog.get()));
    // Covers the case without a deferral, in which the dialog is over as soon as the handlers
    // return. With an open deferral this does nothing and Complete calls it later.
    answer_if_dialog_closed();
  });
}

int double_script_dialog_outcome() {
  int outcome = 0;
  on_window_thread([&] {
    const ScriptDialogArgs* dialog = record.dialog.get();
    // An open deferral means that the dialog is still showing, so the outcome stays 0, as it does
    // when there has been no dialog.
    if (dialog == nullptr || (dialog->deferral.taken && !dialog->deferral.completed)) return;
    // 1 is accepted; 2 is closed without Accept, which is how a cancelled dialog looks.
    outcome = dialog->accepted ? 1 : 2;
  });
  return outcome;
}

int double_script_dialog_result(wchar_t* out, int capacity) {
  int length = 0;
  // Without a dialog, or before the shell has put a text, the result is empty and the length 0.
  on_window_thread([&] { length = copy_out(record.dialog ? record.dialog->result_text : L"", out, capacity); });
  return length;
}
