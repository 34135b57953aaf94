#include "platform/module.h"

#include <atomic>

// One pair per module: the framework subset is a static library, so every module that links
// it has flags of its own.
namespace {
std::atomic<bool> g_bUnloading{false};
std::atomic<bool> g_bProcessExiting{false};
}  // namespace

void ModuleSetUnloading(bool bProcessExit) noexcept {
  g_bProcessExiting.store(bProcessExit);
  g_bUnloading.store(true);
}

bool ModuleIsUnloading() noexcept { return g_bUnloading.load(); }

bool ModuleIsProcessExiting() noexcept { return g_bProcessExiting.load(); }
