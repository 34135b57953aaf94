/* The logger behind plain C functions (our addition): VURerSim.dll. A logging library built by
 * another compiler, whose C++ ABI the logger's own class does not share, wraps these in
 * CRKLog (the MSVC-built double of VURer.dll does). Each function does what the member of
 * CRKLog does (vurer.h), on a logger of the logger's own; formatting is the caller's, so only
 * finished messages cross. None lets an exception out. Every function is __cdecl and exported
 * under its plain name. Any thread. */
#ifndef VURER_CORE_H_
#define VURER_CORE_H_

#if defined(_WIN32)
#define VURER_CORE_CALL __cdecl
#else
#define VURER_CORE_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* A logger; null when it cannot be made (then every call below on it does nothing). Ended by
   VurerCore_DeleteLog. */
void* VURER_CORE_CALL VurerCore_NewLog(void);
void VURER_CORE_CALL VurerCore_DeleteLog(void* pLog);

void VURER_CORE_CALL VurerCore_Storage(void* pLog, const char* pszFolder, const char* pszCategory,
                                       const char* pszName, int bFlag1, int bFlag2);
/* The level of the calling thread's next VurerCore_Write on this logger. */
void VURER_CORE_CALL VurerCore_Level(void* pLog, int nLevel);
/* Appends one finished message (up to its first zero byte) as one line. */
void VURER_CORE_CALL VurerCore_Write(void* pLog, const char* pszMessage);

#ifdef __cplusplus
}
#endif

#endif /* VURER_CORE_H_ */
