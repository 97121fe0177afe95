// The module's entry point: nothing to do on load or unload. (The runtime's
// own start-up code constructs the module's statics before it is called.)
#include <windows.h>

// Every module compiles this file: the records' 32-bit layout is checked once per module.
#include "host/layout_win32.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
