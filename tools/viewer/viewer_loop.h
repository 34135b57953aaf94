// The viewer's message loop. A queue hands out posted messages before input, painting and
// timers, so a loop that takes messages in order stops drawing and answering while the library
// posts faster than it reads. This one looks at every other message (input, paint, timers,
// queries' answers) before it takes notifications, and takes at most kNotifyBurst notifications
// between two looks. Accelerators are translated for the main window and its children.
#ifndef NORLEN_TOOLS_VIEWER_VIEWER_LOOP_H_
#define NORLEN_TOOLS_VIEWER_VIEWER_LOOP_H_

#include <windows.h>

class ViewerLoop {
 public:
  // hMain and hAccel are borrowed; hAccel may be null. Owner thread of hMain only.
  ViewerLoop(HWND hMain, HACCEL hAccel);

  // Takes and dispatches one message, waiting at most nTimeoutMs for one. Returns false once
  // WM_QUIT was taken (ExitCode() gives its code), true otherwise, also after a timeout.
  bool RunOnce(DWORD nTimeoutMs);
  // Runs until WM_QUIT and returns its exit code.
  int Run();
  int ExitCode() const { return m_nExitCode; }

  static constexpr int kNotifyBurst = 32;

 private:
  bool Take(MSG* pMsg);
  void Dispatch(MSG* pMsg);

  HWND m_hMain;
  HACCEL m_hAccel;
  int m_nBurst = 0;  // notifications taken since the last look at the other messages
  int m_nExitCode = 0;
};

#endif  // NORLEN_TOOLS_VIEWER_VIEWER_LOOP_H_
