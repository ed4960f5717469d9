#include "platform/webview/webview2_script_dialogs.hpp"

#include <memory>
#include <utility>

#include "platform/webview/win32_window.hpp"

namespace kiosk::webview {
namespace {

std::wstring take_wide(LPWSTR text) {
  std::wstring out = text != nullptr ? text : L"";
  CoTaskMemFree(text);
  return out;
}

struct Dialog {
  COREWEBVIEW2_SCRIPT_DIALOG_KIND kind = COREWEBVIEW2_SCRIPT_DIALOG_KIND_ALERT;
  std::wstring message;
  std::wstring default_text;
};

// True when the operator accepted. A message box has no text field: a prompt (the page asks
// none) is answered with its default text or dismissed.
bool ask(HWND window, const std::wstring& title, const Dialog& dialog) {
  UINT buttons = MB_OKCANCEL | MB_ICONQUESTION;
  std::wstring message = dialog.message;
  if (dialog.kind == COREWEBVIEW2_SCRIPT_DIALOG_KIND_ALERT) buttons = MB_OK | MB_ICONINFORMATION;
  // The runtime passes no text of its own for the leave question.
  if (dialog.kind == COREWEBVIEW2_SCRIPT_DIALOG_KIND_BEFOREUNLOAD) {
    message = L"Sair desta p\u00e1gina? As altera\u00e7\u00f5es feitas podem n\u00e3o ser salvas.";
  }
  const int pressed = MessageBoxW(window, message.c_str(), title.c_str(), buttons | MB_SETFOREGROUND);
  return pressed == IDOK;
}

}  // namespace

Result<void> ask_page_dialogs(ICoreWebView2* view, HWND window, std::wstring title,
                              std::function<void(bool waiting)> waiting) {
  auto shared_waiting = std::make_shared<std::function<void(bool)>>(std::move(waiting));
  auto opening = make_callback<ICoreWebView2ScriptDialogOpeningEventHandler>(
      IID_ICoreWebView2ScriptDialogOpeningEventHandler,
      [window, title = std::move(title), shared_waiting](ICoreWebView2*,
                                                         ICoreWebView2ScriptDialogOpeningEventArgs* args) {
        if (args == nullptr) return E_POINTER;
        Dialog dialog;
        LPWSTR text = nullptr;
        args->get_Kind(&dialog.kind);
        if (SUCCEEDED(args->get_Message(&text))) dialog.message = take_wide(text);
        text = nullptr;
        if (SUCCEEDED(args->get_DefaultText(&text))) dialog.default_text = take_wide(text);
        ComPtr<ICoreWebView2Deferral> deferral;
        if (FAILED(args->GetDeferral(&deferral))) return E_FAIL;
        ComPtr<ICoreWebView2ScriptDialogOpeningEventArgs> held(args);
        (*shared_waiting)(true);
        const auto answer = [held, deferral, shared_waiting](bool accepted, const Dialog& asked) {
          if (accepted) {
            if (asked.kind == COREWEBVIEW2_SCRIPT_DIALOG_KIND_PROMPT) held->put_ResultText(asked.default_text.c_str());
            held->Accept();
          }
          deferral->Complete();
          (*shared_waiting)(false);
        };
        // Asked once the runtime's event has returned: the message box's own loop then never runs
        // inside the runtime's handler.
        const bool posted =
            post_to_window(window, [window, title, dialog, answer] { answer(ask(window, title, dialog), dialog); });
        if (!posted) answer(false, dialog);
        return S_OK;
      });
  EventRegistrationToken token{};
  if (FAILED(view->add_ScriptDialogOpening(opening.Get(), &token))) return fail("cannot ask the page's dialogs");
  return {};
}

}  // namespace kiosk::webview
