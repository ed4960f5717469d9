#pragma once
// The console beside the kiosk's window: the program stays a console program (its diagnostic
// lines go there), so the console must neither freeze the window nor end it on its own.
#include <windows.h>

namespace kiosk::webview {

// Turns the console's Quick Edit off: a selection made in it holds every write to it, and a line
// written on the window thread would then freeze the window. Nothing when there is no console.
void quiet_console();

// Until end_with_console_done(), closing the console (or Ctrl+C, Ctrl+Break, the user's logoff,
// a shutdown) closes `window` instead of ending the process on the spot, so the kiosk ends its
// own way; the close waits for the window's thread to end meanwhile, as Windows ends the process
// once it returns.
void end_with_console(HWND window);
void end_with_console_done();

// What the console does on a control event (CTRL_CLOSE_EVENT, ...): TRUE when it was taken.
BOOL WINAPI console_event(DWORD event);

}  // namespace kiosk::webview
