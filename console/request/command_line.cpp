/*
 * Turns the words of a command line into a checked ConsoleRequest, or into the text to print in
 * its place. parseCommandLine describes the commands to CLI11, whose options write raw text and
 * flags into one shared TypedValues. requestOnLine then parses, sorts out misread lines, and has
 * requestFrom convert the values, falling back on the setting defaults and the working folder for
 * those not typed. A refused value travels as a UsageError, and a line the parser rejects as a
 * CLI11 exception, up to the catch clauses of parseCommandLine, which word the message. The
 * options hold references into TypedValues and each Command holds pointers into the CLI::App, so
 * all three must live until the request is built.
 */
#include "console/request/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <charconv>
#include <sstream>

#include "console/request/flash_selection.h"
#include "console/request/instrument_ports.h"
#include "journal/journal_name.h"
#include "journal/run_journal.h"
#include "line_setup/line_settings.h"
#include "link/serial_port.h"
#include "system/working_files.h"

namespace kl720 {

namespace {

// The option values as typed; checked once the whole line has been read, so that every bad
// value gets the console's own one-line message.
struct TypedValues {
    // The first file of whichever command runs: several commands bind their positional to this one
    // string, which works because a line may run one command at most. Empty when a check or a
    // journal is given no file.
    std::string file;
    // Bound by compare alone; empty for the other commands.
    std::string secondFile;
    std::string examinedPort;              // ports: the one to examine
    // In typing order, which pairs each port with the identity of the same rank.
    std::vector<std::string> ports;        // a run on the line: one instrument on each
    std::vector<std::string> instruments;  // their identities, in the ports' order
    // Kept as text: takeLineValues looks it up in a list of texts before it becomes a number.
    std::string speed;
    std::string monitor;
    std::string journal;
    std::string type;
    // Still text here; takeFlashValues converts each one and checks its range.
    std::vector<std::string> sectors;
    // A flag the chosen command does not offer stays false, so requestFrom can copy the flags
    // without asking which command runs.
    bool trace = false;
    bool quiet = false;
    bool eraseDescriptors = false;
    bool eraseApplication = false;
    bool yes = false;
    bool force = false;
    bool strict = false;
};

// A command as declared to the parser, with the options whose count() is asked later. A null
// pointer carries meaning: requestFrom takes a non-null `port` for a run on the line and a
// non-null `type` for a command that selects sectors. The pointed-to objects belong to the top
// CLI::App.
struct Command {
    ConsoleCommand command;
    CLI::App* app = nullptr;
    CLI::Option* port = nullptr;
    CLI::Option* speed = nullptr;
    CLI::Option* monitor = nullptr;
    CLI::Option* journal = nullptr;
    CLI::Option* type = nullptr;
};

// A refusal in the console's own words, without the "kl720 flash: " prefix, which parseCommandLine
// adds. It derives from no other exception, so the clauses for CLI11's errors let it pass to its
// own.
class UsageError {
  public:
    explicit UsageError(std::string line) : line_(std::move(line)) {}
    const std::string& line() const { return line_; }

  private:
    std::string line_;
};

// The separator goes in front of an item once the text has content, so none leads or trails: "a"
// and "b" with ", " give "a, b". An empty list gives an empty text.
std::string joined(const auto& items, std::string_view separator) {
    std::string text;
    for (const auto& item : items) {
        if (!text.empty()) {
            text += separator;
        }
        text += item;
    }
    return text;
}

// What the help shows as a default. A settings file with an unusable value is shown as
// "Vits_com.txt à corriger" instead of failing here, so the help stays available; chosenValue
// refuses that default when a run really needs it.
std::string describedDefault(const SettingDefault& setting) {
    return setting.problem.empty() ? setting.value : setting.source + " à corriger";
}

// The options shared by flash, backup, restore and verify. Setting command.port is what later
// makes requestFrom call takeLineValues. monitorName and the other default_str texts appear in the
// help alone and do not fill `values`; the real defaults are taken up in takeLineValues when
// count() is 0.
void addLineOptions(Command& command, TypedValues& values, const SettingDefaults& defaults,
                    const std::string& monitorName) {
    CLI::App& app = *command.app;
    // allow_extra_args(false) gives each --port one value. Without it a vector option goes on
    // taking words, and in "--port COM3 a.h86" the file would become a second port.
    command.port = app.add_option("--port", values.ports,
                                  "COMn ou chemin du périphérique; défaut: Port_com.txt, sinon "
                                  "COM1; répété: un instrument sur chaque port, tous à la fois (" +
                                      std::to_string(kMostBatchPorts) + " au plus)")
                       ->type_name("PORT")
                       ->allow_extra_args(false)
                       ->default_str(describedDefault(defaults.port));
    // No pointer to this option is kept: an empty list is enough to tell that no identity was
    // typed.
    app.add_option("--instrument", values.instruments,
                   "identité de l'instrument pour le journal (numéro de série de sa plaque, lu "
                   "au clavier ou au lecteur de code-barres); avec plusieurs --port, une par "
                   "port, la n-ième pour le n-ième port")
        ->type_name("ID")
        ->allow_extra_args(false);
    command.speed = app.add_option("--speed", values.speed,
                                   "9600, 19200, 38400, 57600 ou 115200 bit/s; défaut: "
                                   "Vits_com.txt, sinon 38400")
                        ->type_name("N")
                        ->default_str(describedDefault(defaults.speed));
    // The kept pointer lets takeLineValues tell a typed name from an absent one, even when the
    // typed name is empty.
    command.monitor =
        app.add_option("--monitor", values.monitor,
                       "moniteur à charger; défaut: " + monitorName + " du dossier de travail")
            ->type_name("FICHIER")
            ->default_str(monitorName);
    command.journal =
        app.add_option("--journal", values.journal,
                       "journal où la course ajoute sa ligne; défaut: Journal_KL720.csv du "
                       "dossier de travail")
            ->type_name("FICHIER")
            ->default_str(kJournalFileName);
    app.add_flag("--trace", values.trace, "chaque octet de la ligne, sur la sortie d'erreur");
    app.add_flag("--quiet", values.quiet, "seulement le rapport d'échec et la dernière ligne");
}

// The download type and the sectors of "Spécial", as a flash takes them.
void addSelectionOptions(Command& command, TypedValues& values, const SettingDefaults& defaults) {
    // Setting command.type is what later makes requestFrom call takeFlashValues.
    CLI::App& app = *command.app;
    command.type = app.add_option("--type", values.type,
                                  "client-sav, special ou fabrication; défaut: "
                                  "type_logiciel.txt, sinon client-sav")
                       ->type_name("TYPE")
                       ->default_str(describedDefault(defaults.type));
    // Repeated, not listed: "--sector 3 --sector 5" gives two entries, while the word after
    // "--sector 3" remains free to be the file.
    app.add_option("--sector", values.sectors,
                   "sélectionne le secteur N (0 à 18), répétable (--type special)")
        ->type_name("N")
        ->allow_extra_args(false);
}

// The one command with both the line options and the selection options, so both takeLineValues and
// takeFlashValues run for it. The erase boxes are declared here and not in addSelectionOptions,
// hence a check does not accept them.
Command addFlashCommand(CLI::App& top, TypedValues& values, const SettingDefaults& defaults) {
    Command command{ConsoleCommand::Flash};
    command.app = top.add_subcommand("flash", "programme la flash du KL720 depuis un fichier .h86");
    addLineOptions(command, values, defaults, std::string(kFlashTerminalProfile.monitorFile));
    addSelectionOptions(command, values, defaults);
    CLI::App& app = *command.app;
    app.add_flag("--erase-descriptors", values.eraseDescriptors,
                 "case \"Descripteurs\": secteur 1 (--type special)");
    app.add_flag("--erase-application", values.eraseApplication,
                 "case \"Application ou DSD\": secteurs 9 à 18 (--type special)");
    app.add_flag("--yes", values.yes, "répond oui à \"Voulez-vous continuer?\" (flash protégée)");
    // takeFiles looks this positional up again by the name fileArgumentName returns; the two
    // spellings must stay identical, since get_option throws on a name it does not know. When it
    // is left out, the parser raises RequiredError, which missingArgumentLine words.
    app.add_option("APPLICATION.h86", values.file, "l'application à écrire")
        ->type_name("")
        ->required();
    return command;
}

// What a backup, a restore and a verify say of themselves and of their image.
struct TransferWords {
    const char* description;
    const char* image;
};

// The default branch serves Verify, the remaining command that describeCommandLine passes through
// addTransferCommand. A further transfer command would get the words of a verify until it has its
// own case.
TransferWords transferWords(ConsoleCommand which) {
    switch (which) {
        case ConsoleCommand::Backup:
            return {"sauvegarde les 8192 octets de données du KL720 dans une image .sav",
                    "l'image à écrire"};
        case ConsoleCommand::Restore:
            return {"réécrit dans le KL720 les données d'une image .sav", "l'image à restituer"};
        default:
            return {"compare les données du KL720 à une image .sav, sans rien écrire",
                    "l'image à comparer"};
    }
}

// Backup, restore and verify differ by their words and by --force alone; the line options and the
// required image are the same. The name comes from commandName, which linePrefix and
// commandNamedIn also use, so the parser and the messages agree on it.
Command addTransferCommand(CLI::App& top, ConsoleCommand which, TypedValues& values,
                           const SettingDefaults& defaults) {
    Command command{which};
    const TransferWords words = transferWords(which);
    command.app = top.add_subcommand(std::string(commandName(which)), words.description);
    addLineOptions(command, values, defaults, std::string(kBackupToolProfile.monitorFile));
    // Declared for a backup alone, as the command that writes an image file; typed after restore
    // or verify, --force is reported as an unknown option.
    if (which == ConsoleCommand::Backup) {
        command.app->add_flag("--force", values.force,
                              "remplace une image existante sans demander");
    }
    command.app->add_option("IMAGE.sav", values.file, words.image)->type_name("")->required();
    return command;
}

// Takes a selection as a flash does but no line options: command.port stays null, so requestFrom
// asks for no port, speed, monitor or journal, and a bad Port_com.txt cannot stop a check.
Command addCheckCommand(CLI::App& top, TypedValues& values, const SettingDefaults& defaults) {
    Command command{ConsoleCommand::Check};
    command.app = top.add_subcommand(
        "check",
        "vérifie un fichier .h86 et dit ce qu'une flash en écrirait, sans rien envoyer; sans "
        "fichier, vérifie les fichiers du dossier de travail");
    addSelectionOptions(command, values, defaults);
    command.app->add_flag("--strict", values.strict,
                          "échec (statut 1) quand la sélection laisse des données de côté");
    // Not required, unlike the file of a flash. takeFiles therefore relies on count() to tell a
    // check of the working folder from a file name typed as "".
    command.app->add_option("APPLICATION.h86", values.file, "le fichier à vérifier")->type_name("");
    return command;
}

// The positionals are filled in the order they are declared: the first name is A.sav, the second
// B.sav. Both are required, and neither `port` nor `type` is set, so no settings file is
// consulted.
Command addCompareCommand(CLI::App& top, TypedValues& values) {
    Command command{ConsoleCommand::Compare};
    command.app = top.add_subcommand(
        "compare", "compare deux images .sav groupe par groupe et octet par octet, hors ligne");
    command.app->add_option("A.sav", values.file, "la première image")->type_name("")->required();
    command.app->add_option("B.sav", values.secondFile, "la seconde image")
        ->type_name("")
        ->required();
    return command;
}

// With no file typed, request.file stays empty; the default name in the help is not filled in
// here.
Command addJournalCommand(CLI::App& top, TypedValues& values) {
    Command command{ConsoleCommand::Journal};
    command.app = top.add_subcommand(
        "journal",
        "vérifie la chaîne d'un journal et dit, pour chaque instrument, sa dernière flash et son "
        "dernier état, puis ceux qui ne peuvent pas quitter le banc; hors ligne");
    command.app
        ->add_option("JOURNAL.csv", values.file,
                     "le journal à lire; défaut: Journal_KL720.csv du dossier de travail")
        ->type_name("");
    return command;
}

// This --port is a single string of its own, not the repeatable one of a run. command.port is
// deliberately left null: set, it would send requestFrom through takeLineValues, and a listing
// would be refused for a bad speed or port setting.
Command addPortsCommand(CLI::App& top, TypedValues& values) {
    Command command{ConsoleCommand::Ports};
    command.app = top.add_subcommand(
        "ports",
        "liste les ports série de la machine: le COMn des fenêtres qui mène à chacun, et si ce "
        "compte peut l'ouvrir, sinon pourquoi et que faire; n'en change aucun réglage");
    command.app
        ->add_option("--port", values.examinedPort,
                     "examine ce seul port en détail (COMn ou chemin du périphérique)")
        ->type_name("PORT");
    return command;
}

// A value typed on the line, or else the setting's default; a default the settings file cannot
// give is refused with the file's name.
std::string chosenValue(const CLI::Option* option, const std::string& typed,
                        const SettingDefault& setting) {
    // Decided on count(), not on whether the text is empty, so that an empty typed value is
    // refused by the caller instead of being silently replaced by the default. A typed value also
    // gets past a settings file that has a problem.
    if (option->count() > 0) {
        return typed;
    }
    if (!setting.problem.empty()) {
        throw UsageError(setting.source + ": " + setting.problem);
    }
    return setting.value;
}

// "--speed 1234" when the value was typed, "Vits_com.txt: 1234" when it came from the file.
std::string whereFrom(const CLI::Option* option, const std::string& value,
                      const SettingDefault& setting) {
    if (option->count() > 0) {
        return option->get_name() + " " + value;
    }
    // A default that comes from no file has an empty source and reads "défaut: 38400".
    return (setting.source.empty() ? std::string("défaut") : setting.source) + ": " + value;
}

// The whole text must be one number that fits an int: "12x" stops before its end, "99999999999"
// overflows, and "", " 5" and "+5" do not start as from_chars expects; all give nullopt. "-1" is
// accepted, so the caller checks the range.
std::optional<int> wholeNumber(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// A typed value as one line of a message shows it: cut after 64 bytes, its bytes that are not
// UTF-8 as U+FFFD and its control characters as "?".
std::string printableArgument(std::string_view text) {
    constexpr std::size_t kShownBytes = 64;
    // The cut comes first, so a character split by the 64-byte limit is repaired along with the
    // other invalid bytes, and a very long argument costs no more than a short one.
    const std::string valid = validUtf8(text.substr(0, kShownBytes));
    std::string shown;
    for (std::size_t i = 0; i < valid.size(); ++i) {
        const auto byte = static_cast<unsigned char>(valid[i]);
        // The control characters U+0080 to U+009F take two bytes in UTF-8, C2 80 to C2 9F. C2 85
        // is one of them; C2 B0, the degree sign, is not and is kept.
        const bool c1 = byte == 0xC2 && i + 1 < valid.size() &&
                        static_cast<unsigned char>(valid[i + 1]) <= 0x9F;
        if (byte < 0x20 || byte == 0x7F || c1) {
            shown.push_back('?');
            // Skips the second byte of such a pair, so that one character gives one "?" and no
            // stray byte follows it.
            i += c1 ? 1 : 0;
        } else {
            shown.push_back(valid[i]);
        }
    }
    // Measured on the typed text, since the repaired one may be longer: 64 bytes are shown whole,
    // 65 get the dots.
    return text.size() > kShownBytes ? shown + "..." : shown;
}

// Each --instrument names the instrument on the --port of its rank: as many as there are ports,
// or one for a run on the remembered port; each a name the journal can keep, none twice.
void checkIdentities(const std::vector<std::string>& identities,
                     const std::vector<std::string>& ports, const Command& command) {
    // Identities are optional as a group: none at all is accepted whatever the number of ports.
    if (identities.empty()) {
        return;
    }
    // `ports` holds one entry when no --port was typed, so two identities then give "2 identités
    // pour 1 port (le port par défaut), une par --port". Past this test, one index serves both
    // lists.
    if (identities.size() != ports.size()) {
        throw UsageError("--instrument: " + std::to_string(identities.size()) +
                         (identities.size() == 1 ? " identité pour " : " identités pour ") +
                         std::to_string(ports.size()) + (ports.size() == 1 ? " port" : " ports") +
                         (command.port->count() > 0 ? "" : " (le port par défaut)") +
                         ", une par --port");
    }
    for (std::size_t n = 0; n < identities.size(); ++n) {
        if (identities[n].empty()) {
            throw UsageError("--instrument: identité vide");
        }
        // The refused name may hold control characters, hence printableArgument here; the
        // duplicate message below shows a name that has already passed this test.
        if (const auto problem = journalNameProblem(identities[n])) {
            throw UsageError("--instrument " + printableArgument(identities[n]) + ": " + *problem);
        }
        // Each name is compared with those before it, so the message can give both ports. A
        // duplicate needs two identities, hence two ports, hence ports that were typed: "--port"
        // in the message is what the person wrote.
        for (std::size_t earlier = 0; earlier < n; ++earlier) {
            if (identities[earlier] == identities[n]) {
                throw UsageError("--instrument " + identities[n] + " donnée deux fois (--port " +
                                 ports[earlier] + " et --port " + ports[n] + ")");
            }
        }
    }
}

// The ports typed, or else the remembered one, each with the identity of the instrument on it.
void takeInstruments(ConsoleRequest& request, const Command& command, const TypedValues& values,
                     const SettingDefaults& defaults) {
    // Without --port the list has the remembered port as its one entry, so the checks below see
    // the same shape in both cases. The empty text passed as the typed value is never returned, as
    // count() is 0 on that path.
    const std::vector<std::string> ports =
        command.port->count() > 0
            ? values.ports
            : std::vector<std::string>{chosenValue(command.port, {}, defaults.port)};
    for (const std::string& port : ports) {
        if (port.empty()) {
            throw UsageError("--port: nom de port vide");
        }
    }
    checkIdentities(values.instruments, ports, command);
    // Needs request.command and request.file already set, which is why requestFrom calls takeFiles
    // first.
    request.instruments = instrumentPorts(request.command, request.file, ports, values.instruments);
}

// The ports, the speed, the monitor and the journal: typed, or else from the working folder.
void takeLineValues(ConsoleRequest& request, const Command& command, const TypedValues& values,
                    const SettingDefaults& defaults, const std::string& folder) {
    takeInstruments(request, command, values, defaults);

    const std::string speed = chosenValue(command.speed, values.speed, defaults.speed);
    // Compared as text with the list, so "09600" is refused although it is a number equal to 9600.
    if (std::find(kSpeedItems.begin(), kSpeedItems.end(), speed) == kSpeedItems.end()) {
        throw UsageError(whereFrom(command.speed, speed, defaults.speed) +
                         ": vitesse hors de la liste " + joined(kSpeedItems, ", "));
    }
    // The dereference relies on each entry of kSpeedItems being a plain whole number; an entry
    // with a unit or a space would leave nothing to read.
    request.speed = *wholeNumber(speed);

    // The working files depend on the program behind the command, so the default monitor of a
    // flash is looked up under another profile than that of a backup tool command.
    const WorkingFiles files =
        WorkingFiles::forProgram(programProfile(command.command).program, folder);
    request.monitor = command.monitor->count() > 0 ? values.monitor : files.stage3File;
    if (request.monitor.empty()) {
        throw UsageError("--monitor: nom de fichier vide");
    }
    request.journal = command.journal->count() > 0 ? values.journal : files.journalFile;
    if (request.journal.empty()) {
        throw UsageError("--journal: nom de fichier vide");
    }
}

// The download type, the erase-save boxes, the sectors and the answer to the question.
void takeFlashValues(ConsoleRequest& request, const Command& command, const TypedValues& values,
                     const SettingDefaults& defaults) {
    // Runs for a check as well as for a flash, so type_logiciel.txt decides the default of both.
    const std::string type = chosenValue(command.type, values.type, defaults.type);
    const std::optional<std::uint8_t> downloadType = downloadTypeNamed(type);
    if (!downloadType) {
        throw UsageError(whereFrom(command.type, type, defaults.type) + ": type hors de la liste " +
                         joined(kDownloadTypeOptions, ", "));
    }
    request.downloadType = *downloadType;
    request.eraseDescriptors = values.eraseDescriptors;
    request.eraseApplication = values.eraseApplication;
    request.yes = values.yes;
    for (const std::string& text : values.sectors) {
        const std::optional<int> sector = wholeNumber(text);
        // "3a" gives no number, and "-1" gives one below the range; both are refused with the text
        // as typed. Sectors are kept in typing order and a repeated one is kept twice.
        if (!sector || *sector < 0 || *sector >= kSectorCount) {
            throw UsageError("--sector " + text + ": n'est pas un secteur de 0 à 18");
        }
        request.sectors.push_back(*sector);
    }
    // As in the window, where the boxes are disabled under any other type.
    if (request.downloadType != kSpecialDownload) {
        // Names one offending option, in this order of preference: with both --erase-descriptors
        // and --sector typed under client-sav, the message is about --erase-descriptors. A type
        // read from the settings file counts just as a typed one.
        const char* chosen = request.eraseDescriptors   ? "--erase-descriptors"
                             : request.eraseApplication ? "--erase-application"
                             : !request.sectors.empty() ? "--sector"
                                                        : nullptr;
        if (chosen != nullptr) {
            throw UsageError(std::string(chosen) +
                             " n'est accepté qu'avec --type special (type: " + type + ")");
        }
    }
}

// The name of the command's (first) file on its line.
std::string fileArgumentName(ConsoleCommand command) {
    // Must repeat the positional names given to the parser. The default branch stands for backup,
    // restore and verify; ports never gets here, because takeFiles returns before asking.
    switch (command) {
        case ConsoleCommand::Flash:
        case ConsoleCommand::Check:
            return "APPLICATION.h86";
        case ConsoleCommand::Compare:
            return "A.sav";
        case ConsoleCommand::Journal:
            return "JOURNAL.csv";
        default:
            return "IMAGE.sav";
    }
}

// The file names the command was given: none may be empty, and only a check may go without one.
void takeFiles(ConsoleRequest& request, const Command& command, const TypedValues& values) {
    if (command.command == ConsoleCommand::Ports) {
        return;  // it takes no file
    }
    request.file = values.file;
    request.secondFile = values.secondFile;
    // An absent file and one typed as "" both leave the string empty; only count() separates them.
    // The second image needs no such test, being required.
    const bool fileGiven = command.app->get_option(fileArgumentName(command.command))->count() > 0;
    const bool secondEmpty =
        command.command == ConsoleCommand::Compare && request.secondFile.empty();
    if ((fileGiven && request.file.empty()) || secondEmpty) {
        throw UsageError("nom de fichier vide");
    }
}

// Order matters: the command and the files are set before takeLineValues, which passes them on to
// instrumentPorts. The null or non-null option pointers, not a list of commands, decide which
// groups of values are read.
ConsoleRequest requestFrom(const Command& command, const TypedValues& values,
                           const SettingDefaults& defaults, const std::string& folder) {
    ConsoleRequest request;
    request.command = command.command;
    takeFiles(request, command, values);
    request.trace = values.trace;
    request.quiet = values.quiet;
    request.force = values.force;
    request.strict = values.strict;
    if (command.command == ConsoleCommand::Ports) {
        // An empty examinedPort is also what a plain listing leaves, so a port typed as "" is
        // refused here rather than taken for a listing.
        if (command.app->get_option("--port")->count() > 0 && values.examinedPort.empty()) {
            throw UsageError("--port: nom de port vide");
        }
        request.examinedPort = values.examinedPort;
    }
    if (command.port != nullptr) {
        takeLineValues(request, command, values, defaults, folder);
    }
    if (command.type != nullptr) {
        takeFlashValues(request, command, values, defaults);
    }
    return request;
}

// Written out by hand for the messages about a missing or unknown command; it has to name the same
// commands as the table in describeCommandLine.
constexpr std::string_view kCommandList =
    "flash, backup, restore, verify, check, compare, ports ou journal";

// An argument the command line does not take: an unknown option or one too many.
std::string extraArgumentLine(const std::string& argument, bool atTop) {
    // "--foo" at the top gives "option inconnue: --foo (les options suivent la commande)"; "b.h86"
    // after a command gives "argument en trop: b.h86". The emptiness test comes first because
    // front() needs a character.
    if (!argument.empty() && argument.front() == '-') {
        return "option inconnue: " + argument + (atTop ? " (les options suivent la commande)" : "");
    }
    return atTop ? "commande inconnue: " + argument + " (" + std::string(kCommandList) + ")"
                 : "argument en trop: " + argument;
}

// A subcommand takes over its parent's formatter when it is created, so labels set on the top app
// also serve the help of the commands.
void frenchLabels(CLI::App& app) {
    auto formatter = app.get_formatter();
    formatter->label("Usage", "Utilisation");
    formatter->label("SUBCOMMAND", "COMMANDE");
    formatter->label("Positionals", "Arguments");
    formatter->label("REQUIRED", "(obligatoire)");
    formatter->column_width(34);
}

// Must equal the number of entries in the table of describeCommandLine. With a larger value the
// spare entries would have a null `app`, which the loop after the table dereferences; with a
// smaller one the table does not compile.
constexpr std::size_t kCommandCount = 8;

// The whole command line with its commands, their options written into `values`.
void describeCommandLine(CLI::App& top, std::array<Command, kCommandCount>& commands,
                         TypedValues& values, const SettingDefaults& defaults) {
    frenchLabels(top);
    top.footer(std::string(systemPortNaming()) +
               "\n"
               "Port_com.txt, Vits_com.txt et type_logiciel.txt du dossier de travail donnent les\n"
               "valeurs par défaut; ils ne sont jamais écrits.\n"
               "Chaque course sur la ligne ajoute sa ligne à Journal_KL720.csv (ou au fichier de\n"
               "--journal), chaînée à la précédente; check, compare et journal n'ouvrent aucun\n"
               "port et n'écrivent rien. kl720 journal dit si la chaîne tient: statut 0 quand\n"
               "elle tient, 1 quand elle casse, 2 quand le fichier n'est pas un journal.\n"
               "kl720 ports dit pourquoi un port ne s'ouvre pas (\"CreateFile failed!\" dans les\n"
               "fenêtres) et comment le corriger; il ouvre chaque port pour l'essayer, sans en\n"
               "changer les réglages, et finit par 0 quand l'un d'eux au moins s'ouvre, 1 sinon.\n"
               "Avec plusieurs ports, flash, backup, restore et verify vont à tous les\n"
               "instruments à la fois, sans rien demander: l'option qui répond oui vaut pour\n"
               "tous. Le nom d'une image contient alors {port}, remplacé par le nom du port\n"
               "(COM3, ttyUSB0).\n"
               "Statut de sortie: 0 réussi (tous les instruments), 1 échec ou réponse non (un\n"
               "instrument au moins), 2 erreur d'utilisation, 130 interrompu (Ctrl-C).");
    // CLI11 gives an app -h,--help by default. It is removed first so that the next line can give
    // the same names to the help that unfolds every command.
    top.set_help_flag();
    top.set_help_all_flag("-h,--help", "affiche cette aide, toutes commandes comprises");
    top.set_version_flag("--version", std::string(kConsoleVersion), "affiche la version");
    // Zero is allowed so that a line with no command reaches requestOnLine and its own message;
    // the limit of one keeps a second command's name from starting a second command.
    top.require_subcommand(0, 1);
    // Leftover words are kept in remaining() instead of raising the parser's own error, so that
    // requestOnLine can word them.
    top.allow_extras();

    // A braced list is evaluated from left to right, so the commands are registered in the order
    // written here.
    commands = {
        addFlashCommand(top, values, defaults),
        addTransferCommand(top, ConsoleCommand::Backup, values, defaults),
        addTransferCommand(top, ConsoleCommand::Restore, values, defaults),
        addTransferCommand(top, ConsoleCommand::Verify, values, defaults),
        addCheckCommand(top, values, defaults),
        addCompareCommand(top, values),
        addPortsCommand(top, values),
        addJournalCommand(top, values),
    };
    for (Command& command : commands) {
        // Each command took over the top's help-all flag when it was created. That one has to go
        // before -h,--help can be given to the command's own help.
        command.app->set_help_all_flag();
        command.app->set_help_flag("-h,--help", "affiche l'aide de la commande");
        command.app->group("Commandes");
        command.app->allow_extras();
    }
}

// The arguments the command did not take. The parser keeps the "--" that ends the options among
// them, although it has done its work: the names after it were taken as files.
std::optional<std::string> firstExtraArgument(const CLI::App& app) {
    for (const std::string& argument : app.remaining()) {
        if (argument != "--") {
            return argument;
        }
    }
    return std::nullopt;
}

// An option of one value given twice, or given without its value.
std::string valueMismatchLine(const std::string& option,
                              const std::vector<std::string>& arguments) {
    // Both the "--speed 9600" and "--speed=9600" spellings are counted. "--speed 9600
    // --speed=19200" counts 2 and is reported as given twice; a final "--speed" counts 1 and is
    // reported as lacking its value.
    const auto given = std::count_if(arguments.begin(), arguments.end(), [&](const auto& argument) {
        return argument == option || argument.starts_with(option + "=");
    });
    return given > 1 ? "option " + option + " donnée plusieurs fois (une seule valeur)"
                     : option + ": valeur manquante";
}

// The file a command must be given and was not.
std::string missingFileLine(const Command* chosen) {
    // Covers one image missing as well as both. The last line is for the transfer commands, and
    // also for no command, so a null pointer is accepted.
    if (chosen != nullptr && chosen->command == ConsoleCommand::Compare) {
        return "deux images attendues: A.sav B.sav";
    }
    if (chosen != nullptr && chosen->command == ConsoleCommand::Flash) {
        return "fichier APPLICATION.h86 manquant";
    }
    return "fichier IMAGE.sav manquant";
}

// "--port=" names the option with no value; the parser would take the next argument for it.
std::optional<std::string> optionWithoutValue(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        if (argument == "--") {
            break;
        }
        // "--speed=" gives "--speed"; "--=" is left alone, as it names no option. The search stops
        // at "--" since a file name after it may end in "=".
        if (argument.size() > 3 && argument.starts_with("--") && argument.back() == '=') {
            return argument.substr(0, argument.size() - 1);
        }
    }
    return std::nullopt;
}

// The command whose name comes first on the line, or none.
const Command* commandNamedIn(const std::vector<std::string>& arguments,
                              const std::array<Command, kCommandCount>& commands) {
    // Works on the raw words, for the case where the parser has not run and parsed() can tell
    // nothing yet.
    for (const std::string& argument : arguments) {
        for (const Command& command : commands) {
            if (argument == commandName(command.command)) {
                return &command;
            }
        }
    }
    return nullptr;
}

// An option that took the next option's name for its value ("--port --speed 9600"): its own
// value was left out.
std::optional<std::string> optionTakingAnOption(const Command& command) {
    for (const CLI::Option* option : command.app->get_options()) {
        // A file named like an option after "--" is the file's own name.
        if (!option->nonpositional()) {
            continue;
        }
        for (const std::string& value : option->results()) {
            // In "--port --speed 9600", --port holds the result "--speed", which is an option of
            // this command, so "--port" is returned. A value such as "--foo" that names no option
            // of the command is left as a value.
            if (value.starts_with("--") && command.app->get_option_no_throw(value) != nullptr) {
                return option->get_name();
            }
        }
    }
    return std::nullopt;
}

// Whether `extra` stands after the command's name on the line: one argument too many for the
// command, not a command of its own.
bool standsAfterCommand(const std::vector<std::string>& arguments, const Command& command,
                        const std::string& extra) {
    // "flash a.h86 b" gives true for "b", "b flash a.h86" gives false. The search starts one past
    // the name so that the name does not match itself.
    const auto name = std::find(arguments.begin(), arguments.end(), commandName(command.command));
    return name != arguments.end() &&
           std::find(name + 1, arguments.end(), extra) != arguments.end();
}

// The command the line named, or none.
const Command* chosenCommand(const std::array<Command, kCommandCount>& commands) {
    const Command* chosen = nullptr;
    for (const Command& command : commands) {
        // Also usable after the parser has thrown, which is how the catch clauses learn the
        // command for their prefix. Before the parse it finds none.
        if (command.app->parsed()) {
            chosen = &command;
        }
    }
    return chosen;
}

// "kl720 flash: " once the command is known, "kl720: " before.
std::string linePrefix(const Command* chosen) {
    return chosen == nullptr
               ? std::string("kl720: ")
               : std::string("kl720 ").append(commandName(chosen->command)).append(": ");
}

// The run the line asks for, every value checked. `chosen` follows the command the line names,
// for the prefix of a usage error thrown meanwhile.
ConsoleRequest requestOnLine(CLI::App& top, const std::array<Command, kCommandCount>& commands,
                             const std::vector<std::string>& arguments, const TypedValues& values,
                             const SettingDefaults& defaults, const std::string& folder,
                             const Command*& chosen) {
    // Has to precede the parse, after which the next argument would already have been taken as the
    // value. The command is looked up by name because nothing is parsed yet.
    if (const auto option = optionWithoutValue(arguments)) {
        chosen = commandNamedIn(arguments, commands);
        throw UsageError(*option + ": valeur manquante");
    }
    // This overload of CLI11's parse takes its words from the back of the vector and consumes
    // them, so it is given a reversed copy; `arguments` stays intact for the searches that follow.
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    top.parse(reversed);
    // Set before the checks below, so that a UsageError thrown from here on carries the command in
    // its prefix.
    chosen = chosenCommand(commands);
    // Tested before the missing command: "kl720 flsh" leaves "flsh" over and is answered with
    // "commande inconnue: flsh", not with "commande manquante".
    if (!top.remaining().empty()) {
        const std::string extra = top.remaining().front();
        if (chosen != nullptr && standsAfterCommand(arguments, *chosen, extra)) {
            throw UsageError(extraArgumentLine(extra, false));
        }
        // Before the command: its options come after it.
        chosen = nullptr;
        throw UsageError(extraArgumentLine(extra, true));
    }
    if (chosen == nullptr) {
        throw UsageError("commande manquante: " + std::string(kCommandList) + " (kl720 --help)");
    }
    // Tested before the extra arguments, to name the cause and not its effect. In "backup --port
    // --speed 9600 a.sav", --port takes "--speed", 9600 becomes the image and a.sav is left over;
    // the answer is that --port lacks its value, not that a.sav is one too many.
    if (const auto option = optionTakingAnOption(*chosen)) {
        throw UsageError(*option + ": valeur manquante");
    }
    if (const auto extra = firstExtraArgument(*chosen->app)) {
        throw UsageError(extraArgumentLine(*extra, false));
    }
    return requestFrom(*chosen, values, defaults, folder);
}

// A required argument the parser missed: the file, unless an option that left out its value took
// it ("--port --speed 9600 a.sav").
std::string missingArgumentLine(const std::array<Command, kCommandCount>& commands) {
    // The parser has thrown by now, so requestOnLine's own check for an option that took another
    // was not reached and is made here.
    const Command* chosen = chosenCommand(commands);
    const auto option = chosen != nullptr ? optionTakingAnOption(*chosen) : std::nullopt;
    return linePrefix(chosen) + (option ? *option + ": valeur manquante" : missingFileLine(chosen));
}

}  // namespace

// Does not let a usage error out: the outcome holds either a request to run or a text. The kind
// becomes Run only after requestOnLine has returned, so a request that failed half way is never
// marked as one to run.
CommandLineOutcome parseCommandLine(const std::vector<std::string>& arguments,
                                    const SettingDefaults& defaults, const std::string& folder) {
    CLI::App top(
        "kl720: programmation de la flash, sauvegarde et restitution des données du "
        "KL720 par la ligne série",
        "kl720");
    TypedValues values;
    std::array<Command, kCommandCount> commands{};
    describeCommandLine(top, commands, values, defaults);

    CommandLineOutcome outcome;
    // Passed by reference and updated as the line is understood, so its last value survives a
    // throw and gives the UsageError clause its prefix.
    const Command* chosen = nullptr;
    try {
        outcome.request = requestOnLine(top, commands, arguments, values, defaults, folder, chosen);
        outcome.kind = CommandLineOutcome::Kind::Run;
    } catch (const CLI::Success& done) {
        // Help and version requests arrive as exceptions derived from CLI::Success. exit() writes
        // their text to these streams instead of the standard ones, leaving the printing to the
        // caller. Success, RequiredError and ArgumentMismatch all derive from ParseError, so their
        // clauses must stay above it.
        std::ostringstream out;
        std::ostringstream err;
        top.exit(done, out, err);
        outcome.kind = CommandLineOutcome::Kind::Print;
        outcome.text = out.str();
    } catch (const CLI::RequiredError&) {
        outcome.text = missingArgumentLine(commands);
    } catch (const CLI::ArgumentMismatch& mismatch) {
        // The parser's message is used for the option's name alone, the part before the first
        // colon; valueMismatchLine supplies the words.
        const std::string what = mismatch.what();
        outcome.text = linePrefix(chosenCommand(commands)) +
                       valueMismatchLine(what.substr(0, what.find(':')), arguments);
    } catch (const CLI::ParseError& failure) {
        outcome.text = linePrefix(chosenCommand(commands)) + failure.what();
    } catch (const UsageError& usage) {
        // Uses `chosen` and not chosenCommand(): for an option typed before the command,
        // requestOnLine has reset it to null, and the prefix must be the plain "kl720: " although
        // the parser did find a command.
        outcome.text = linePrefix(chosen) + usage.line();
    }
    return outcome;
}

}  // namespace kl720
