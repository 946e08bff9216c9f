#pragma once

#include <string>

namespace kl720 {

// One default as an option would give it, taken from a settings file of the working folder.
struct SettingDefault {
    std::string value;
    std::string source;   // the settings file it comes from; empty for the built-in default
    std::string problem;  // what is wrong with the file's content; empty when the value is usable
};

// The defaults of --port, --speed and --type: the files the windows keep (Port_com.txt,
// Vits_com.txt, type_logiciel.txt), else COM1, 38400 and client-sav. Only read, never written,
// so that the console leaves the windows' settings as it found them.
struct SettingDefaults {
    SettingDefault port;
    SettingDefault speed;
    SettingDefault type;
};

SettingDefaults readSettingDefaults(const std::string& folder);

}  // namespace kl720
