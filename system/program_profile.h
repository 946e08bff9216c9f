#pragma once

#include <array>
#include <span>
#include <string_view>

namespace kl720 {

enum class Program { FlashTerminal, BackupTool };

// Which stage-2 image brings the instrument's memory map up: the one the flash monitor needs or
// the one the backup monitor needs.
enum class Stage2Variant { Flash, Backup };

// The flash terminal's download types by number: the items of ComboB_choix_appli, and the same
// types as the console program's --type names them.
inline constexpr std::array<std::string_view, 3> kDownloadTypeItems = {"Client - SAV", "Spécial",
                                                                       "Fabrication"};
inline constexpr std::array<std::string_view, 3> kDownloadTypeOptions = {"client-sav", "special",
                                                                         "fabrication"};

// What sets one program apart from the other: the windows, the console program and the tests
// take these from here and from nowhere else.
struct ProgramProfile {
    Program program;
    std::string_view name;         // the installed program's name, as the run journal gives it
    std::string_view title;        // Application->Title: the caption of the standard error report
    std::string_view monitorFile;  // the monitor loaded before a run
    std::string_view rememberedFileSetting;  // the settings file naming the last file chosen
    std::string_view defaultRememberedFile;  // the file used while none has been chosen
    int outerWidth;                          // the window with its frame and title bar
    int outerHeight;
    Stage2Variant stage2;
    std::span<const std::string_view> downloadTypes;  // none for the backup tool
};

inline constexpr ProgramProfile kFlashTerminalProfile{Program::FlashTerminal,
                                                      "flashloader",
                                                      "telechargement",
                                                      "bootstra.h86",
                                                      "Nameh86.txt",
                                                      "KL760.h86",
                                                      812,
                                                      630,
                                                      Stage2Variant::Flash,
                                                      kDownloadTypeItems};

inline constexpr ProgramProfile kBackupToolProfile{Program::BackupTool,
                                                   "backuptool",
                                                   "Sauvegarde - restitution",
                                                   "Sauv_720.h86",
                                                   "Namesave.txt",
                                                   "KL720.sav",
                                                   812,
                                                   558,
                                                   Stage2Variant::Backup,
                                                   {}};

constexpr const ProgramProfile& profileOf(Program program) {
    return program == Program::FlashTerminal ? kFlashTerminalProfile : kBackupToolProfile;
}

}  // namespace kl720
