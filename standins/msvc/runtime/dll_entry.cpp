// The entry point of a library built the maker's way. There is no C run time to start: the
// libraries hold no object that needs construction at load (their globals are constant
// data), so attaching and detaching need nothing.
#include <windows.h>

extern "C" BOOL WINAPI MsvcDllEntry(HINSTANCE, DWORD, LPVOID) { return 1; }
