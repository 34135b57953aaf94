/*
 * Keeps what a test window receives, in order, so that a test can count it afterwards, and fetches
 * the payload of a notification while handling it. Also measures how many posts a thread's queue
 * takes.
 */
#include "support/client_window.h"

#include <utility>

namespace {
const UINT kProbeMessage = WM_APP + 77;
}  // namespace

ClientWindow::ClientWindow()
    : m_window([this](UINT nMessage, WPARAM wParam, LPARAM lParam) {
        Record(nMessage, wParam, lParam);
      }) {}

ClientWindow::ClientWindow(MessageWindow::Handler handler) : m_window(std::move(handler)) {}

void ClientWindow::Record(UINT nMessage, WPARAM wParam, LPARAM lParam) {
  Received received;
  received.nMessage = nMessage;
  received.wParam = wParam;
  received.lParam = lParam;
  if (nMessage == WM_QZNOTIFY && m_bAutoPull && wParam != NORLEN_KIND_TEXT) {
    unsigned char buffer[NORLEN_PAYLOAD_CAPACITY] = {};
    int nKind = -1;
    QZMGetNotify(static_cast<int>(lParam), buffer, &nKind);
    received.nPulledKind = nKind;
    // The length follows the kind that the pull returned, not the one announced in wParam.
    received.payload.assign(buffer, buffer + NORLEN_PAYLOAD_LENGTH(nKind));
  }
  m_received.push_back(received);
}

void ClientWindow::PumpFor(unsigned nMs) {
  // The condition never holds, so the full time passes.
  m_window.PumpUntil([] { return false; }, nMs);
}

std::size_t ClientWindow::Count(UINT nMessage) const {
  std::size_t n = 0;
  for (const Received& r : m_received) n += r.nMessage == nMessage ? 1 : 0;
  return n;
}

std::size_t ClientWindow::Count(UINT nMessage, LPARAM lParam) const {
  std::size_t n = 0;
  for (const Received& r : m_received) n += r.nMessage == nMessage && r.lParam == lParam ? 1 : 0;
  return n;
}

// Posting to a null window fills the calling thread's own queue. The removal filters on the probe
// message, so other waiting messages stay.
std::size_t QueueLimit(std::size_t nCap) {
  std::size_t nAccepted = 0;
  while (nAccepted < nCap && PostMessageA(nullptr, kProbeMessage, 0, 0)) ++nAccepted;
  MSG msg;
  while (PeekMessageA(&msg, nullptr, kProbeMessage, kProbeMessage, PM_REMOVE)) {
  }
  return nAccepted;
}
