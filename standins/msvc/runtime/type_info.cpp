// The virtual table of type_info, which every type descriptor of this compiler points at (the
// descriptors of thrown and caught types). msvcrt.dll as Wine ships it does not export it, and
// the exception support never reads it (it matches types by their names), so the libraries
// carry an empty one of their own under its decorated name.
extern const void* const g_typeInfoVtable[1] __asm__("??_7type_info@@6B@");
const void* const g_typeInfoVtable[1] = {nullptr};
