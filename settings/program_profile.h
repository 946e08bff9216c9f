#pragma once

#include <string_view>

namespace kl720 {

enum class Program { FlashTerminal, BackupTool };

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
};

inline constexpr ProgramProfile kFlashTerminalProfile{Program::FlashTerminal,
                                                      "flashloader",
                                                      "telechargement",
                                                      "bootstra.h86",
                                                      "Nameh86.txt",
                                                      "KL760.h86",
                                                      812,
                                                      630};

inline constexpr ProgramProfile kBackupToolProfile{Program::BackupTool,
                                                   "backuptool",
                                                   "Sauvegarde - restitution",
                                                   "Sauv_720.h86",
                                                   "Namesave.txt",
                                                   "KL720.sav",
                                                   812,
                                                   558};

constexpr const ProgramProfile& profileOf(Program program) {
    return program == Program::FlashTerminal ? kFlashTerminalProfile : kBackupToolProfile;
}

}  // namespace kl720
