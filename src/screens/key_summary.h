// F1 on any page: a summary of that page's keys, the settings file and the
// page number, drawn over the page. The next key, whichever it is, puts the
// page back cell for cell, cursor included, and does nothing else.
//
// It sits between the console and the real terminal, so that every key wait
// of every page (the field editor and the page-1 entries included) knows F1
// without the pages knowing about it.
#pragma once

#include <string_view>

#include "platform/language.h"
#include "platform/screen.h"
#include "platform/terminal.h"
#include "platform/text.h"

namespace kx73 {

// The summary for `page` (1..39) drawn over rows 3 to 22 of `screen`;
// `settingsFile` is the file's full path, CP932. Its texts are in
// `language`, as the program's lines outside the screen.
void drawKeySummary(Screen& screen, int page, std::string_view settingsFile,
                    Language language = Language::English);

class KeySummaryTerminal : public Terminal {
 public:
  explicit KeySummaryTerminal(Terminal& terminal) : terminal_(terminal) {}

  // The page on the screen, set by the page loop as each page starts; F1
  // outside 1..39 is passed on like any key.
  void setPage(int page) { page_ = page; }

  // The file named in the summary (CP932, its full path). Until it is set,
  // before the pages and after them, F1 is passed on like any key.
  void setSettingsFile(Text path) { settingsFile_ = std::move(path); }
  void setLanguage(Language language) { language_ = language; }

  void enter() override { terminal_.enter(); }
  void leave() override { terminal_.leave(); }
  // The screen presented last is the one put back after the summary: the
  // console presents its own screen, which lives as long as it does.
  void present(const Screen& screen) override;
  std::optional<KeyText> readKey(bool wait) override;
  bool keyWaiting() override { return terminal_.keyWaiting(); }
  void discardTypedAhead() override { terminal_.discardTypedAhead(); }

 private:
  Terminal& terminal_;
  int page_ = 0;
  Text settingsFile_;
  Language language_ = Language::English;
  const Screen* shown_ = nullptr;
};

}  // namespace kx73
