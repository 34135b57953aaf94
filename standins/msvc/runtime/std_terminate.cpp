// What this compiler calls when an exception would leave a function that may not throw (a
// destructor): __std_terminate, which comes from a later run time than msvcrt.dll. It ends the
// process as msvcrt.dll's terminate() does.
void terminate();  // msvcrt.dll's ?terminate@@YAXXZ

extern "C" void __std_terminate() { terminate(); }
