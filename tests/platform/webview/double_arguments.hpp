/*
 * Gives each event or request object a struct with its data and a function table whose entries
 * read and write that data. Each table starts as stubs that answer E_NOTIMPL, and the entries the
 * double supports are then replaced. A pointer to the struct is passed as the interface pointer,
 * which works because Head comes first in the struct and the table pointer first in Head. Whoever
 * raises an event fills in the inputs, calls the handlers and then reads what they put, such as a
 * cancel flag or a response.
 */
#pragma once
// The arguments of the view's events that the test double raises, and the objects of a request.
#include "double_objects.hpp"

namespace webview2_double {

struct MessageArgs {
  Head head;
  std::wstring source, json;
};
// The slot's type decides how get is instantiated: for an LPWSTR result it hands out a
// CoTaskMemAlloc copy, which the receiver has to free.
inline const ICoreWebView2WebMessageReceivedEventArgsVtbl message_table = [] {
  auto table = stub_table<ICoreWebView2WebMessageReceivedEventArgsVtbl>();
  table.get_Source = get<&MessageArgs::source>;
  table.get_WebMessageAsJson = get<&MessageArgs::json>;
  return table;
}();

struct NavigationArgs {
  Head head;
  std::wstring uri;
  // Stays FALSE unless a handler puts something else; the raiser reads it after the handlers have
  // returned.
  BOOL cancel = FALSE;
};
inline const ICoreWebView2NavigationStartingEventArgsVtbl navigation_table = [] {
  auto table = stub_table<ICoreWebView2NavigationStartingEventArgsVtbl>();
  table.get_Uri = get<&NavigationArgs::uri>;
  table.put_Cancel = put<&NavigationArgs::cancel>;
  return table;
}();

struct NewWindowArgs {
  Head head;
  std::wstring uri;
  // Read back after the event to tell whether a handler took the new window over.
  BOOL handled = FALSE;
};
inline const ICoreWebView2NewWindowRequestedEventArgsVtbl new_window_table = [] {
  auto table = stub_table<ICoreWebView2NewWindowRequestedEventArgsVtbl>();
  table.get_Uri = get<&NewWindowArgs::uri>;
  table.put_Handled = put<&NewWindowArgs::handled>;
  return table;
}();

struct PermissionArgs {
  Head head;
  std::wstring origin;
  COREWEBVIEW2_PERMISSION_KIND kind;
  // Remains the default when no handler decides, so a test can tell that from an explicit allow or
  // deny.
  COREWEBVIEW2_PERMISSION_STATE state = COREWEBVIEW2_PERMISSION_STATE_DEFAULT;
};
inline const ICoreWebView2PermissionRequestedEventArgsVtbl permission_table = [] {
  auto table = stub_table<ICoreWebView2PermissionRequestedEventArgsVtbl>();
  // The interface has no separate origin entry; the origin is handed out as the Uri.
  table.get_Uri = get<&PermissionArgs::origin>;
  table.get_PermissionKind = get<&PermissionArgs::kind>;
  table.put_State = put<&PermissionArgs::state>;
  return table;
}();

// A process failure as the runtime reports it, with its reason (the second interface).
struct ProcessFailedArgs {
  Head head;
  COREWEBVIEW2_PROCESS_FAILED_KIND kind;
  COREWEBVIEW2_PROCESS_FAILED_REASON reason;
};
// The second interface begins with the entries of the first, so one table serves a handler that
// holds either pointer.
inline const ICoreWebView2ProcessFailedEventArgs2Vtbl process_failed_table = [] {
  auto table = stub_table<ICoreWebView2ProcessFailedEventArgs2Vtbl>();
  table.get_ProcessFailedKind = get<&ProcessFailedArgs::kind>;
  table.get_Reason = get<&ProcessFailedArgs::reason>;
  return table;
}();

struct Request {
  Head head;
  std::wstring uri;
};
inline const ICoreWebView2WebResourceRequestVtbl request_table = [] {
  auto table = stub_table<ICoreWebView2WebResourceRequestVtbl>();
  table.get_Uri = get<&Request::uri>;
  return table;
}();

// A response the environment made for the shell: its parts, read when it is handed back.
struct Response {
  Head head;
  int status;
  std::string headers;
  std::string body;
};
// Stubs alone are enough: the shell gets the pointer and hands it back, and the double reads the
// struct's fields directly.
inline const ICoreWebView2WebResourceResponseVtbl response_table = stub_table<ICoreWebView2WebResourceResponseVtbl>();

struct ResourceArgs {
  Head head;
  // Borrowed: the request has to outlive these arguments.
  Request* request;
  Response* response = nullptr;
};
inline const ICoreWebView2WebResourceRequestedEventArgsVtbl resource_table = [] {
  auto table = stub_table<ICoreWebView2WebResourceRequestedEventArgsVtbl>();
  table.get_Request = get<&ResourceArgs::request>;
  // Casts the interface pointer back to Response, so it has to be one that the double's own
  // environment created.
  table.put_Response = put<&ResourceArgs::response>;
  return table;
}();

// Carries no data; the event itself is the message that a new document is loading.
struct ContentLoadingArgs {
  Head head;
};
inline const ICoreWebView2ContentLoadingEventArgsVtbl content_loading_table =
    stub_table<ICoreWebView2ContentLoadingEventArgsVtbl>();

// One event of the DevTools protocol, and the receiver of one event name.
struct DevToolsEventArgs {
  Head head;
  std::wstring parameters;
};
inline const ICoreWebView2DevToolsProtocolEventReceivedEventArgsVtbl devtools_event_table = [] {
  auto table = stub_table<ICoreWebView2DevToolsProtocolEventReceivedEventArgsVtbl>();
  table.get_ParameterObjectAsJson = get<&DevToolsEventArgs::parameters>;
  return table;
}();

struct Receiver {
  Head head;
  Handlers<ICoreWebView2DevToolsProtocolEventReceivedEventHandler> handlers;
};
inline const ICoreWebView2DevToolsProtocolEventReceiverVtbl receiver_table = [] {
  auto table = stub_table<ICoreWebView2DevToolsProtocolEventReceiverVtbl>();
  table.add_DevToolsProtocolEventReceived = [](ICoreWebView2DevToolsProtocolEventReceiver* self,
                                               ICoreWebView2DevToolsProtocolEventReceivedEventHandler* handler,
                                               EventRegistrationToken* token) {
    return from<Receiver>(self)->handlers.add(handler, token);
  };
  return table;
}();

// A dialog of the page's own: the page's thread waits until the shell returns from the event, or
// completes the deferral it took.
struct Deferral {
  // The page is held while `taken` is set and `completed` is not; without a taken deferral it goes
  // on when the handlers return.
  Head head;
  bool taken = false;
  bool completed = false;
};
inline void (*deferral_completed)() = nullptr;  // the double's own step once the page goes on
inline const ICoreWebView2DeferralVtbl deferral_table = [] {
  auto table = stub_table<ICoreWebView2DeferralVtbl>();
  table.Complete = [](ICoreWebView2Deferral* self) -> HRESULT {
    // Set before the step below runs, because that step looks at this flag to decide whether the
    // page may go on.
    from<Deferral>(self)->completed = true;
    if (deferral_completed != nullptr) deferral_completed();
    return S_OK;
  };
  return table;
}();

struct ScriptDialogArgs {
  Head head;
  std::wstring uri, message, default_text;
  COREWEBVIEW2_SCRIPT_DIALOG_KIND kind;
  std::wstring result_text;
  bool accepted = false;
  // Lives inside the arguments, so they have to stay alive until the shell has completed the
  // deferral, which can be long after the event returned.
  Deferral deferral{{&deferral_table, {&IID_ICoreWebView2Deferral}}};
};
inline const ICoreWebView2ScriptDialogOpeningEventArgsVtbl script_dialog_table = [] {
  auto table = stub_table<ICoreWebView2ScriptDialogOpeningEventArgsVtbl>();
  table.get_Uri = get<&ScriptDialogArgs::uri>;
  table.get_Message = get<&ScriptDialogArgs::message>;
  table.get_DefaultText = get<&ScriptDialogArgs::default_text>;
  table.get_Kind = get<&ScriptDialogArgs::kind>;
  table.put_ResultText = [](ICoreWebView2ScriptDialogOpeningEventArgs* self, LPCWSTR text) -> HRESULT {
    // A null text is stored as an empty one, since a std::wstring cannot be made from null.
    from<ScriptDialogArgs>(self)->result_text = text != nullptr ? text : L"";
    return S_OK;
  };
  table.Accept = [](ICoreWebView2ScriptDialogOpeningEventArgs* self) -> HRESULT {
    from<ScriptDialogArgs>(self)->accepted = true;
    return S_OK;
  };
  table.GetDeferral = [](ICoreWebView2ScriptDialogOpeningEventArgs* self, ICoreWebView2Deferral** out) -> HRESULT {
    // Asking again returns the same deferral, and one Complete settles it.
    auto* args = from<ScriptDialogArgs>(self);
    args->deferral.taken = true;
    *out = reinterpret_cast<ICoreWebView2Deferral*>(&args->deferral);
    return S_OK;
  };
  return table;
}();

}  // namespace webview2_double
