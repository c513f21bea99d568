// The Windows console. Everything the editor changes in the console is
// taken in enter() and given back in leave(): the input mode, the code
// pages, the active screen buffer (the editor draws on one of its own,
// made in enter() and closed in leave()) and the control handler.
//
// The control handler runs on a thread of its own: it only sets a flag and
// an event, which the key wait watches beside the input handle. When the
// console is being closed the process ends once the handler returns, so
// the handler then holds on (the few seconds the system grants) while the
// key wait gives the console back and the program ends with its status. A
// logoff is ignored (win_console_state.h says why). The ways out that skip
// leave() (a crash, abort()) give the console back through the ConsoleHold
// the terminal keeps while it is entered.
#include "platform/win/win_console_terminal.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/terminal/renderer.h"
#include "platform/text.h"
#include "platform/win/console_cells.h"
#include "platform/win/console_keys.h"
#include "platform/win/console_vt.h"
#include "platform/win/win_console_state.h"

namespace kx73 {

// The portable names agree with the system's.
static_assert(vk::up == VK_UP && vk::prior == VK_PRIOR && vk::del == VK_DELETE && vk::f12 == VK_F12);
static_assert(vk::oem7 == VK_OEM_7 && vk::packet == VK_PACKET && vk::processKey == VK_PROCESSKEY);
static_assert(keyState::leftAlt == LEFT_ALT_PRESSED && keyState::rightCtrl == RIGHT_CTRL_PRESSED &&
              keyState::shift == SHIFT_PRESSED && keyState::enhanced == ENHANCED_KEY);
static_assert(cellAttribute::leadingHalf == COMMON_LVB_LEADING_BYTE &&
              cellAttribute::trailingHalf == COMMON_LVB_TRAILING_BYTE);
static_assert(sizeof(ConsoleCell::character) == sizeof(WCHAR));

namespace {

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
constexpr DWORD ENABLE_VIRTUAL_TERMINAL_PROCESSING = 0x0004;
#endif
#ifndef DISABLE_NEWLINE_AUTO_RETURN
constexpr DWORD DISABLE_NEWLINE_AUTO_RETURN = 0x0008;
#endif

constexpr int interruptSignal = 2;  // SIGINT
constexpr int hangUpSignal = 1;     // SIGHUP

// What the control handler and the crash filter may touch.
std::atomic<int> pendingSignal{0};
HANDLE interruptEvent = nullptr;  // set by the handler
std::atomic<bool> handlerActive{false};

BOOL WINAPI onControl(DWORD type) {
  if (!handlerActive) return FALSE;
  const ControlAction action = controlAction(type);
  if (action == ControlAction::ignore) return TRUE;
  const bool hangUp = action == ControlAction::hangUp;
  int expected = 0;
  pendingSignal.compare_exchange_strong(expected, hangUp ? hangUpSignal : interruptSignal);
  SetEvent(interruptEvent);
  // After a close the process ends when this returns: let the program end first.
  if (hangUp) Sleep(4500);
  return TRUE;
}

// Wine's console takes the VT mode but garbles longer sequences; its cells
// are drawn right.
bool runningUnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

void writeAll(HANDLE output, std::u16string_view text) {
  static_assert(sizeof(char16_t) == sizeof(WCHAR));
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD written = 0;
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 16384));
    if (!WriteConsoleW(output, text.data() + done, chunk, &written, nullptr) || written == 0) return;
    done += written;
  }
}

// 端末を80桁×24行以上にしてください: the first line of the renderer's
// notice, for the cells path.
const std::string tooSmallText{
    "\x92\x5b\x96\x96\x82\xf0\x38\x30\x8c\x85\x81\x7e\x32\x34\x8d\x73\x88\xc8\x8f\xe3\x82\xc9\x82\xb5"
    "\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2"};

// Lines of at most `width` cells, a double-byte character never split.
std::vector<std::string> wrapped(std::string_view text, int width) {
  std::vector<std::string> lines(1);
  int used = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t size = isLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    if (used + static_cast<int>(size) > width) {
      lines.emplace_back();
      used = 0;
    }
    lines.back().append(text.substr(i, size));
    used += static_cast<int>(size);
    i += size;
  }
  return lines;
}

}  // namespace

bool haveConsole() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) &&
         GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode);
}

struct WinConsoleTerminal::State {
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE original = INVALID_HANDLE_VALUE;  // the screen buffer active before enter()
  HANDLE buffer = INVALID_HANDLE_VALUE;    // the editor's own
  DWORD savedInputMode = 0;
  DWORD savedOutputMode = 0;  // of the original buffer, which some consoles share the mode of
  UINT savedInputCodePage = 0;
  UINT savedOutputCodePage = 0;
  bool entered = false;
  ConsoleOutput choice = ConsoleOutput::automatic;
  std::optional<VtConsoleOutput> vt;  // while output goes as VT sequences
  std::vector<ConsoleCell> shown;  // the cells on the console, for the cells path
  std::optional<Screen> last;
  int columns = 80;
  int rows = 24;
  bool noticeShown = false;
  ConsoleKeyState keyState;
  std::deque<KeyText> keys;
  std::optional<ConsoleHold> hold;  // while entered

  bool fits() const { return columns >= Screen::columns && rows >= 24; }
};

ConsoleOutput consoleOutputNamed(std::wstring_view name) {
  auto is = [&](std::wstring_view word) {
    return name.size() == word.size() &&
           std::equal(name.begin(), name.end(), word.begin(), [](wchar_t a, wchar_t b) { return (a | 0x20) == b; });
  };
  if (is(L"vt")) return ConsoleOutput::vt;
  if (is(L"cells")) return ConsoleOutput::cells;
  return ConsoleOutput::automatic;
}

ConsoleOutput consoleOutputFromEnvironment() {
  wchar_t value[16];
  DWORD n = GetEnvironmentVariableW(L"KX73_CONSOLE", value, 16);
  return n > 0 && n < 16 ? consoleOutputNamed({value, n}) : ConsoleOutput::automatic;
}

WinConsoleTerminal::WinConsoleTerminal(ConsoleOutput output) : state_(std::make_unique<State>()) {
  state_->choice = output;
}

WinConsoleTerminal::~WinConsoleTerminal() { leave(); }

bool WinConsoleTerminal::usesVirtualTerminal() const { return state_->vt.has_value(); }

void WinConsoleTerminal::enter() {
  State& s = *state_;
  if (s.entered) return;
  s.input = GetStdHandle(STD_INPUT_HANDLE);
  s.original = GetStdHandle(STD_OUTPUT_HANDLE);
  if (!GetConsoleMode(s.input, &s.savedInputMode) || !GetConsoleMode(s.original, &s.savedOutputMode)) {
    throw std::runtime_error("standard input and output are not a console");
  }
  s.buffer = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (s.buffer == INVALID_HANDLE_VALUE) throw std::runtime_error("CreateConsoleScreenBuffer failed");
  s.savedInputCodePage = GetConsoleCP();
  s.savedOutputCodePage = GetConsoleOutputCP();

  s.hold.emplace();
  if (interruptEvent == nullptr) interruptEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ResetEvent(interruptEvent);
  pendingSignal = 0;
  handlerActive = true;
  SetConsoleCtrlHandler(onControl, TRUE);

  // Key events and resizes; Ctrl-C still reaches the control handler; no
  // quick-edit selection that would stop the editor while the mouse marks.
  SetConsoleMode(s.input, ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
  // VT where the console takes it; wine's by request only (KX73_CONSOLE=vt).
  const bool tryVirtualTerminal =
      s.choice == ConsoleOutput::vt || (s.choice == ConsoleOutput::automatic && !runningUnderWine());
  const bool virtualTerminal =
      tryVirtualTerminal &&
      SetConsoleMode(s.buffer, ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING | DISABLE_NEWLINE_AUTO_RETURN);
  if (!virtualTerminal) {
    SetConsoleMode(s.buffer, 0);  // cells only: no wrap, no scroll
    // A Japanese code page makes a legacy console give double-byte
    // characters their two cells.
    if (IsValidCodePage(932)) SetConsoleOutputCP(932);
    // Black everywhere, also beyond the 80 x 24 the editor draws.
    CONSOLE_SCREEN_BUFFER_INFO info{};
    DWORD written = 0;
    if (GetConsoleScreenBufferInfo(s.buffer, &info)) {
      FillConsoleOutputAttribute(s.buffer, 0x07, static_cast<DWORD>(info.dwSize.X) * info.dwSize.Y, {0, 0}, &written);
    }
  }
  SetConsoleActiveScreenBuffer(s.buffer);
  s.entered = true;
  s.noticeShown = false;
  s.keyState = {};
  readSize();
  s.shown.clear();
  if (virtualTerminal) {
    s.vt.emplace(s.columns, s.rows);
    writeAll(s.buffer, s.vt->enter());
  }
}

void WinConsoleTerminal::leave() {
  State& s = *state_;
  if (!s.entered) return;
  if (s.vt) writeAll(s.buffer, s.vt->leave());
  SetConsoleActiveScreenBuffer(s.original);
  CloseHandle(s.buffer);
  s.buffer = INVALID_HANDLE_VALUE;
  SetConsoleMode(s.original, s.savedOutputMode);
  SetConsoleMode(s.input, s.savedInputMode);
  if (GetConsoleCP() != s.savedInputCodePage) SetConsoleCP(s.savedInputCodePage);
  if (GetConsoleOutputCP() != s.savedOutputCodePage) SetConsoleOutputCP(s.savedOutputCodePage);
  handlerActive = false;
  SetConsoleCtrlHandler(onControl, FALSE);
  s.hold.reset();
  s.entered = false;
  s.vt.reset();
}

void WinConsoleTerminal::present(const Screen& screen) {
  State& s = *state_;
  s.last = screen;
  if (!s.entered) return;
  if (s.vt) {
    writeAll(s.buffer, s.vt->present(screen));
    return;
  }
  if (!s.fits()) {
    if (!s.noticeShown) {
      const std::vector<std::string> lines = wrapped(tooSmallText, std::clamp(s.columns, 2, Screen::columns));
      Screen notice(static_cast<int>(lines.size()));
      for (std::size_t i = 0; i < lines.size(); ++i) {
        notice.placeCursor(static_cast<int>(i) + 1, 1);
        notice.print(lines[i]);
      }
      std::vector<ConsoleCell> cells = consoleCells(notice);
      COORD size{Screen::columns, static_cast<SHORT>(notice.rows())};
      SMALL_RECT region{0, 0, static_cast<SHORT>(std::min(s.columns, Screen::columns) - 1),
                        static_cast<SHORT>(notice.rows() - 1)};
      DWORD written = 0;
      const DWORD all = static_cast<DWORD>(std::max(s.columns, Screen::columns) * std::max(s.rows, 24));
      FillConsoleOutputCharacterW(s.buffer, L' ', all, {0, 0}, &written);
      FillConsoleOutputAttribute(s.buffer, 0x07, all, {0, 0}, &written);
      WriteConsoleOutputW(s.buffer, reinterpret_cast<const CHAR_INFO*>(cells.data()), size, {0, 0}, &region);
      CONSOLE_CURSOR_INFO cursor{25, FALSE};
      SetConsoleCursorInfo(s.buffer, &cursor);
      s.shown.clear();
    }
    s.noticeShown = true;
    return;
  }
  if (s.noticeShown) s.shown.clear();
  s.noticeShown = false;
  // Cells: the rows from the first to the last that changed, in one write.
  std::vector<ConsoleCell> cells = consoleCells(screen);
  int first = 0;
  int last = screen.rows() - 1;
  if (s.shown.size() == cells.size()) {
    auto rowEqual = [&](int row) {
      auto begin = static_cast<std::ptrdiff_t>(row) * Screen::columns;
      return std::equal(cells.begin() + begin, cells.begin() + begin + Screen::columns, s.shown.begin() + begin);
    };
    while (first <= last && rowEqual(first)) ++first;
    while (last >= first && rowEqual(last)) --last;
  }
  if (first <= last) {
    COORD size{Screen::columns, static_cast<SHORT>(screen.rows())};
    SMALL_RECT region{0, static_cast<SHORT>(first), Screen::columns - 1, static_cast<SHORT>(last)};
    WriteConsoleOutputW(s.buffer, reinterpret_cast<const CHAR_INFO*>(cells.data()), size,
                        {0, static_cast<SHORT>(first)}, &region);
    s.shown = std::move(cells);
  }
  CONSOLE_CURSOR_INFO cursor{25, screen.cursorVisible() ? TRUE : FALSE};
  SetConsoleCursorInfo(s.buffer, &cursor);
  if (screen.cursorVisible()) {
    int column = std::min(screen.printColumn(), Screen::columns);
    SetConsoleCursorPosition(s.buffer, {static_cast<SHORT>(column - 1), static_cast<SHORT>(screen.printRow() - 1)});
  }
}

std::optional<KeyText> WinConsoleTerminal::readKey(bool wait) {
  State& s = *state_;
  for (;;) {
    checkInterrupted();
    if (!s.keys.empty()) {
      KeyText key = std::move(s.keys.front());
      s.keys.pop_front();
      return key;
    }
    DWORD waiting = 0;
    if (!wait && (!GetNumberOfConsoleInputEvents(s.input, &waiting) || waiting == 0)) return std::nullopt;
    if (wait) {
      HANDLE handles[2] = {s.input, interruptEvent};
      DWORD woke = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
      if (woke == WAIT_FAILED) throw std::runtime_error("WaitForMultipleObjects failed");
      if (woke == WAIT_OBJECT_0 + 1) continue;
    }
    readInput();
    if (!wait && s.keys.empty()) return std::nullopt;
  }
}

// Takes what the console has: keys into the queue, resizes acted on.
void WinConsoleTerminal::readInput() {
  State& s = *state_;
  INPUT_RECORD records[64];
  DWORD got = 0;
  if (!ReadConsoleInputW(s.input, records, 64, &got)) {
    // The console is gone: as after a hang-up.
    leave();
    throw Interrupted{hangUpSignal};
  }
  bool resized = false;
  for (DWORD i = 0; i < got; ++i) {
    const INPUT_RECORD& record = records[i];
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      resized = true;
      continue;
    }
    if (record.EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& k = record.Event.KeyEvent;
    ConsoleKeyEvent event;
    event.keyDown = k.bKeyDown != FALSE;
    event.repeatCount = k.wRepeatCount;
    event.virtualKey = k.wVirtualKeyCode;
    event.scanCode = k.wVirtualScanCode;
    event.unicodeChar = static_cast<char16_t>(k.uChar.UnicodeChar);
    event.controlKeyState = k.dwControlKeyState;
    auto key = keyFromEvent(event, s.keyState);
    // Keys typed while the notice hides the screen would edit unseen.
    if (!key || !s.fits()) continue;
    for (int n = std::max<int>(1, event.repeatCount); n > 0; --n) s.keys.push_back(*key);
  }
  if (resized) {
    readSize();
    repaint();
  }
}

void WinConsoleTerminal::checkInterrupted() {
  int signal = pendingSignal.exchange(0);
  if (signal == 0) return;
  ResetEvent(interruptEvent);
  leave();
  throw Interrupted{signal};
}

// The size of the window onto the editor's buffer.
void WinConsoleTerminal::readSize() {
  State& s = *state_;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (s.buffer != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(s.buffer, &info)) {
    s.columns = info.srWindow.Right - info.srWindow.Left + 1;
    s.rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  } else {
    s.columns = 80;
    s.rows = 24;
  }
}

void WinConsoleTerminal::forgetShown() {
  State& s = *state_;
  if (s.vt) {
    writeAll(s.buffer, s.vt->resize(s.columns, s.rows));
    return;
  }
  s.shown.clear();
  s.noticeShown = false;
}

void WinConsoleTerminal::repaint() {
  forgetShown();
  if (state_->last) present(*state_->last);
}

}  // namespace kx73
