// The load and unload hook of rzxml.dll: the library keeps no state of its
// own, so there is nothing to set up or tear down.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
