/* Control interface of the stand-in logging library (VURer.dll / libvurer.so): what tests read
 * back besides the log files. On 32-bit Windows every call is __stdcall and exported under its
 * plain name. */
#ifndef VURER_SIM_H_
#define VURER_SIM_H_

#if defined(_WIN32)
#define VURER_SIM_CALL __stdcall
#if defined(VURER_BUILDING)
#define VURER_SIM_API __declspec(dllexport)
#else
#define VURER_SIM_API __declspec(dllimport)
#endif
#else
#define VURER_SIM_CALL
#define VURER_SIM_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The category and the two flags of the last CRKLog::storage call of any logger in the process:
   the category is copied cut to size-1 bytes with a NUL, each flag is written as 0 or 1; every
   output may be null. Returns how many storage calls were made since the library was loaded
   (0: none, and nothing is written). Any thread. */
VURER_SIM_API int VURER_SIM_CALL VurerSim_LastStorage(char* category, int size, int* flag1,
                                                      int* flag2);

#ifdef __cplusplus
}
#endif

#endif /* VURER_SIM_H_ */
