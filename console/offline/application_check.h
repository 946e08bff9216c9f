#pragma once

#include <ostream>
#include <string>

#include "flashloader/sector_selection.h"

namespace kl720 {

// What a flash would make of the files, told before any of them goes down the line: no port is
// opened and nothing is sent.

// `kl720 check FILE.h86`: the whole-file check a flash makes; a file a flash would refuse gets the
// flash's own line (hexFileProblem("application", path)) on `err` and status 1. Otherwise prints on
// `out`:
//   the file's SHA-256 (64 lower-case hex digits, as the journal records it),
//   the number of records, the data bytes, the lowest and highest data address (hex),
//   one line per flash sector that holds data: its caption as the window shows it (e.g.
//     0x60000-0x6FFFF), the data bytes the file holds there, and whether `selection` writes it,
//   and a warning line for each sector whose data the selection leaves out.
// Data beyond the flash (at and above 100000h), which no flash writes, gets a line and a warning
// of its own. Returns 0, or 1 when it warned and `strict` is set (or the file was refused).
int checkApplicationFile(const std::string& path, const SectorSelection& selection, bool strict,
                         std::ostream& out, std::ostream& err);

// `kl720 check` with no file: the working folder `folder` (the files the windows and kl720 use
// there): the flash monitor, the backup monitor, the remembered application file and the
// remembered image, one line each: its role, its path, and its SHA-256, or the reason it cannot be
// used (missing, not an ordinary file, refused by the whole-file check with the flash's/restore's
// own text, no file remembered). Reads the settings files without creating or changing any.
// Returns 0 when every one can be used, 1 otherwise.
int checkWorkingFolder(const std::string& folder, std::ostream& out);

}  // namespace kl720
