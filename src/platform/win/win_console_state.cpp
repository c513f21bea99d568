// The found console and the last-resort ways out. The handlers are put in
// place with the first hold and stay for the life of the process; while no
// hold lives they give nothing back.
#include "platform/win/win_console_state.h"

#include <windows.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <mutex>

namespace kx73 {
namespace {

struct Found {
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE output = INVALID_HANDLE_VALUE;
  DWORD inputMode = 0;
  DWORD outputMode = 0;
  bool inputModeKnown = false;
  bool outputModeKnown = false;
  UINT inputCodePage = 0;
  UINT outputCodePage = 0;
};

Found found;
std::mutex holdsLock;
int holds = 0;
std::atomic<bool> armed{false};  // `found` is complete and a hold lives
LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;

LONG WINAPI onCrash(EXCEPTION_POINTERS* info) {
  giveConsoleBack();
  return previousFilter ? previousFilter(info) : EXCEPTION_CONTINUE_SEARCH;
}

// abort() raises SIGABRT first (std::terminate calls abort()); the process
// then ends by it, with abort()'s status 3.
void onAbort(int) {
  giveConsoleBack();
  std::signal(SIGABRT, SIG_DFL);
  std::raise(SIGABRT);
}

// Registered first, so called last: after the editor's own handler, which
// serves Ctrl-C and a close while the editor runs.
BOOL WINAPI onControl(DWORD event) {
  if (controlAction(event) == ControlAction::ignore) return TRUE;
  giveConsoleBack();
  return FALSE;  // the system's own handler ends the process
}

void installHandlers() {
  previousFilter = SetUnhandledExceptionFilter(onCrash);
  std::signal(SIGABRT, onAbort);
  SetConsoleCtrlHandler(onControl, TRUE);
  std::atexit(giveConsoleBack);
}

}  // namespace

ControlAction controlAction(unsigned long event) {
  switch (event) {
    case CTRL_LOGOFF_EVENT: return ControlAction::ignore;
    case CTRL_CLOSE_EVENT:
    case CTRL_SHUTDOWN_EVENT: return ControlAction::hangUp;
    default: return ControlAction::interrupt;
  }
}

ConsoleHold::ConsoleHold() {
  static std::once_flag handlers;
  std::call_once(handlers, installHandlers);
  std::lock_guard<std::mutex> lock(holdsLock);
  if (holds++ > 0) return;
  Found now;
  now.input = GetStdHandle(STD_INPUT_HANDLE);
  now.output = GetStdHandle(STD_OUTPUT_HANDLE);
  now.inputModeKnown = GetConsoleMode(now.input, &now.inputMode) != FALSE;
  now.outputModeKnown = GetConsoleMode(now.output, &now.outputMode) != FALSE;
  now.inputCodePage = GetConsoleCP();
  now.outputCodePage = GetConsoleOutputCP();
  found = now;
  armed = true;
}

ConsoleHold::~ConsoleHold() {
  std::lock_guard<std::mutex> lock(holdsLock);
  if (--holds == 0) armed = false;
}

void giveConsoleBack() {
  if (!armed) return;
  if (found.outputModeKnown) {
    SetConsoleActiveScreenBuffer(found.output);
    SetConsoleMode(found.output, found.outputMode);
  }
  if (found.inputModeKnown) SetConsoleMode(found.input, found.inputMode);
  if (found.inputCodePage != 0 && GetConsoleCP() != found.inputCodePage) SetConsoleCP(found.inputCodePage);
  if (found.outputCodePage != 0 && GetConsoleOutputCP() != found.outputCodePage) {
    SetConsoleOutputCP(found.outputCodePage);
  }
}

}  // namespace kx73
