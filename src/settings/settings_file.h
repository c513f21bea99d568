// The settings file: KX73SP.DTF (else KX73.DTF) in the home directory,
// comma-separated items of Shift-JIS text, written back as 275 lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/encoding.h"
#include "platform/files.h"
#include "settings/file_layout.h"
#include "settings/settings_store.h"

namespace kx73 {

inline constexpr std::string_view userSettingsName = "KX73SP.DTF";
inline constexpr std::string_view defaultSettingsName = "KX73.DTF";

// The DOS path of the file to read, or none. homeDirectory is empty or ends
// in a backslash; encoding is the one host file names are in.
std::optional<std::string> chooseSettingsFile(std::string_view homeDirectory,
                                              TerminalEncoding encoding = TerminalEncoding::Utf8);

// The host path of the file to read, in the spelling found, or none.
std::optional<std::string> findSettingsFile(std::string_view homeDirectory,
                                            TerminalEncoding encoding = TerminalEncoding::Utf8);

// Where the loaded settings came from, kept for the save: KX73SP.DTF as it
// was found (or the name a new one gets) and what it was when the settings
// were read, and KX73.DTF. Host paths.
struct SettingsOrigin {
  std::string userFile;
  FileStamp userFileAtLoad;
  std::string defaultFile;
  std::string fileRead;  // the one of the two the settings came from
};

// Reads the chosen file into the store, only as far as its items go: what
// follows the last of them is never read (and a save drops it). False when
// neither file exists. Throws FatalError (too little data, impossible
// counts, unreadable file, items reaching past largestReadableFile, a path
// too long). `foundFile`, when given, is the host path of the one a look-up
// found a moment before: KX73SP.DTF is then read without a look-up of its
// own.
bool loadSettings(SettingsStore& store, std::string_view homeDirectory,
                  TerminalEncoding encoding = TerminalEncoding::Utf8);
bool loadSettings(SettingsStore& store, std::string_view homeDirectory, SettingsOrigin& origin,
                  TerminalEncoding encoding = TerminalEncoding::Utf8, const std::string& foundFile = {});
// Reads the bytes of a settings file into the store; throws FatalError.
void readSettings(std::string_view bytes, SettingsStore& store);

// readSettings, noting in `spans` (when not null) where each item stood, in
// reading order; after a throw it holds the items read before the fault.
void readSettings(std::string_view bytes, SettingsStore& store, std::vector<ItemSpan>* spans);

// The first bytes of a file as far as they were read, and whether they are
// the whole file.
struct FileHead {
  ReadBytes bytes;
  bool whole = false;
};
// The piece a file is read in: the settings a save writes fit in one.
inline constexpr std::size_t settingsPieceSize = 64 * 1024;

// readSettings over a file read in pieces: asks `more` for the next piece
// until the last item is complete (at most one piece, or as much again as
// one long item, past it), keeping in `head` what was read.
void readSettings(const MoreBytes& more, FileHead& head, SettingsStore& store,
                  std::vector<ItemSpan>* spans = nullptr);

// The 275 lines of the file.
std::string writeSettings(const SettingsStore& store);
// The integer a page-1 value the file holds as a number is written as.
std::int16_t fileInteger(std::string_view value);
// writeSettings, saved as KX73SP.DTF in homeDirectory; throws FatalError.
// Returns the host path of the file written.
std::string saveSettings(const SettingsStore& store, std::string_view homeDirectory,
                         TerminalEncoding encoding = TerminalEncoding::Utf8);

}  // namespace kx73
