// The logging library as Norlen imports it. One CRKLog is enough for a module; it is
// thread-safe, and the level chosen by operator() belongs to the calling thread's next Write.
// Norlen and the stand-in that implements the library both include this folder (CMake target
// vurer_api).
#ifndef NORLEN_PLATFORM_VURER_H_
#define NORLEN_PLATFORM_VURER_H_

#if defined(_WIN32)
#if defined(VURER_BUILDING)
// The stand-in exports the members by its export list, under the maker's decorated names only.
#define VURER_API
#else
#define VURER_API __declspec(dllimport)
#endif
#else
#define VURER_API __attribute__((visibility("default")))
#endif

class VURER_API CRKLog {
 public:
  enum Lvl { LvlError = 8, LvlTrace = 64 };

  CRKLog();
  ~CRKLog();
  CRKLog(const CRKLog&) = delete;
  CRKLog& operator=(const CRKLog&) = delete;

  // Sets where lines go: <folder>/<name>_<YYYYMMDD>.log, the folder made when missing. Until
  // the first call, lines are dropped.
  void storage(const char* folder, const char* category, const char* name, bool bFlag1,
               bool bFlag2);
  // Chooses the level of the calling thread's next Write.
  CRKLog& operator()(Lvl level);
  // Appends one line, printf-style, flushed at once. Control characters are written escaped.
  void Write(const char* format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 2, 3)))
#endif
      ;

 private:
  void* m_pImpl;
};

#endif  // NORLEN_PLATFORM_VURER_H_
