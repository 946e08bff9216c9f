#pragma once

#include <string>

#include "system/program_profile.h"

namespace kl720 {

// Every path a program uses, built once from the working folder at start-up, joined as the
// platform joins them.
struct WorkingFiles {
    std::string folder;
    std::string portFile;      // Port_com.txt
    std::string speedFile;     // Vits_com.txt
    std::string typeFile;      // type_logiciel.txt (flash terminal only)
    std::string lastFileFile;  // Nameh86.txt or Namesave.txt
    std::string defaultLastFile;
    std::string stage3File;   // bootstra.h86 or Sauv_720.h86
    std::string journalFile;  // Journal_KL720.csv, which both programs write

    static WorkingFiles forProgram(Program program, const std::string& folder);
};

// The journal's name in the working folder.
inline constexpr const char* kJournalFileName = "Journal_KL720.csv";

// The process's current folder.
std::string currentFolder();

}  // namespace kl720
