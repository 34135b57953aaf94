// Clang thread-safety annotations; empty on other compilers.
#ifndef NORLEN_PLATFORM_THREAD_ANNOTATIONS_H_
#define NORLEN_PLATFORM_THREAD_ANNOTATIONS_H_

#if defined(__clang__)
// Clang checks these attributes only under -Wthread-safety; they change no generated code.
#define NL_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define NL_THREAD_ANNOTATION(x)
#endif

#define NL_CAPABILITY(x) NL_THREAD_ANNOTATION(capability(x))
#define NL_SCOPED_CAPABILITY NL_THREAD_ANNOTATION(scoped_lockable)
// The lock may be declared after the member it guards, as m_csCookies is in CCookieList.
#define NL_GUARDED_BY(x) NL_THREAD_ANNOTATION(guarded_by(x))
// Guards what the pointer points to, not the pointer itself.
#define NL_PT_GUARDED_BY(x) NL_THREAD_ANNOTATION(pt_guarded_by(x))
#define NL_REQUIRES(...) NL_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define NL_EXCLUDES(...) NL_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define NL_ACQUIRE(...) NL_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define NL_RELEASE(...) NL_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define NL_RETURN_CAPABILITY(x) NL_THREAD_ANNOTATION(lock_returned(x))
// Silences checks inside the function's body only; callers are still held to its declaration's
// annotations.
#define NL_NO_THREAD_SAFETY_ANALYSIS NL_THREAD_ANNOTATION(no_thread_safety_analysis)

#endif  // NORLEN_PLATFORM_THREAD_ANNOTATIONS_H_
