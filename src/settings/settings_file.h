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
};

// Reads the chosen file into the store. False when neither file exists.
// Throws FatalError (too little data, impossible counts, unreadable file,
// a file too large, a path too long).
bool loadSettings(SettingsStore& store, std::string_view homeDirectory,
                  TerminalEncoding encoding = TerminalEncoding::Utf8);
bool loadSettings(SettingsStore& store, std::string_view homeDirectory, SettingsOrigin& origin,
                  TerminalEncoding encoding = TerminalEncoding::Utf8);
// Reads the bytes of a settings file into the store; throws FatalError.
void readSettings(std::string_view bytes, SettingsStore& store);

// readSettings, noting in `spans` (when not null) where each item stood, in
// reading order; after a throw it holds the items read before the fault.
void readSettings(std::string_view bytes, SettingsStore& store, std::vector<ItemSpan>* spans);

// The 275 lines of the file.
std::string writeSettings(const SettingsStore& store);
// The integer a page-1 value the file holds as a number is written as.
std::int16_t fileInteger(std::string_view value);
// writeSettings, saved as KX73SP.DTF in homeDirectory; throws FatalError.
// Returns the host path of the file written.
std::string saveSettings(const SettingsStore& store, std::string_view homeDirectory,
                         TerminalEncoding encoding = TerminalEncoding::Utf8);

}  // namespace kx73
