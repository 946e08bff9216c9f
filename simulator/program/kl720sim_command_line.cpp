/*
 * Turns the argument list into a SimulatorOptions with one finished InstrumentConfig per
 * instrument, and holds the help text. Reading comes first: options land in SimulatorOptions or in
 * the intermediate Given, where the configuration for all instruments is copied for a port the
 * first time --for names it. Once the arguments are read, the port range and the file names are
 * checked and the configurations are built in port order. A refused argument ends parsing with an
 * exception, so the caller gets a complete result or none.
 */
#include "simulator/program/kl720sim_command_line.h"

#include <array>
#include <charconv>
#include <map>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "simulator/program/instrument_files.h"

namespace kl720::sim {

namespace {

// Reads the whole of `text` as a number from 0 to `largest`, or throws. In base 16 a leading 0x
// and a trailing h are optional, so "D5", "0xD5" and "D5h" all give 213. Signs and leading blanks
// are refused, because std::from_chars accepts neither for an unsigned type.
unsigned long numberIn(const std::string& option, const std::string& text, int base,
                       unsigned long largest) {
    std::string digits = text;
    if (base == 16 && (digits.rfind("0x", 0) == 0 || digits.rfind("0X", 0) == 0)) {
        digits = digits.substr(2);
    }
    if (base == 16 && !digits.empty() && (digits.back() == 'h' || digits.back() == 'H')) {
        digits.pop_back();
    }
    unsigned long value = 0;
    const char* end = digits.data() + digits.size();
    const auto [rest, error] = std::from_chars(digits.data(), end, value, base);
    // from_chars stops at the first character that is no digit, so "12x" yields 12 and is caught
    // by rest not reaching end. A value too large for unsigned long comes back as an error instead
    // of wrapping round.
    if (digits.empty() || error != std::errc() || rest != end || value > largest) {
        throw std::invalid_argument(option + " does not take \"" + text + "\"");
    }
    return value;
}

// The index is the sector number, 0 to 18, which is why numberIn gets 18 as the largest value: a
// bigger one would write past the array. "1,9-18" marks sector 1 and then 9 to 18, eleven entries;
// overlapping items just set the same entry again.
std::array<bool, 19> sectorList(const std::string& text) {
    std::array<bool, 19> sectors{};
    if (text == "none") {
        return sectors;
    }
    if (text == "all") {
        sectors.fill(true);
        return sectors;
    }
    std::size_t from = 0;
    // Equality is let in so that the empty item after a trailing comma is still looked at: for
    // "5," `from` becomes 2, the size of the text, and numberIn refuses the empty item. An empty
    // list is refused the same way.
    while (from <= text.size()) {
        const std::size_t comma = text.find(',', from);
        const std::string item =
            text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        const std::size_t dash = item.find('-');
        // Without a dash, substr gets npos as its length and takes the whole item. A missing end,
        // as in "-5" or "9-", leaves an empty string, which numberIn refuses.
        const unsigned long first = numberIn("--protect", item.substr(0, dash), 10, 18);
        const unsigned long last = dash == std::string::npos
                                       ? first
                                       : numberIn("--protect", item.substr(dash + 1), 10, 18);
        if (last < first) {
            throw std::invalid_argument("--protect does not take the range \"" + item + "\"");
        }
        for (unsigned long sector = first; sector <= last; ++sector) {
            sectors[sector] = true;
        }
        if (comma == std::string::npos) {
            break;
        }
        from = comma + 1;
    }
    return sectors;
}

// The arguments taken one after the other, an option's value with its option.
class ArgumentReader {
  public:
    // Keeps a reference, not a copy, so the vector must outlive both the reader and the strings it
    // hands out.
    explicit ArgumentReader(const std::vector<std::string>& arguments) : arguments_(arguments) {}

    bool done() const { return next_ >= arguments_.size(); }
    // Checks no bound itself: call it only after done() has returned false.
    const std::string& next() { return arguments_[next_++]; }
    // Takes whatever argument comes next, even one that looks like an option: "--flash --data"
    // makes "--data" the file name.
    const std::string& valueOf(const std::string& option) {
        if (next_ >= arguments_.size()) {
            throw std::invalid_argument(option + " needs a value");
        }
        return arguments_[next_++];
    }

  private:
    const std::vector<std::string>& arguments_;
    std::size_t next_ = 0;
};

// The command line as read, before the files and the instruments are made out of it.
struct Given {
    int instrumentCount = 1;
    FileNames files;
    // Its file paths, and those of the copies in forOne, are filled in by instrumentsOf, since
    // they depend on the port.
    InstrumentConfig forAll;
    // The port of the latest --for, none before the first: the options about how an instrument
    // answers go to that instrument alone.
    std::optional<int> scope;
    // Each starts as a copy of forAll at its first --for, complete by then since every option
    // for all comes before the first --for.
    std::map<int, InstrumentConfig> forOne;

    // at() finds its entry because readArguments creates one right after setting the scope. The
    // reference stays valid while other ports are added, as std::map does not move its elements.
    InstrumentConfig& configInScope() { return scope ? forOne.at(*scope) : forAll; }
};

// An option about the run: the folder, the ports, the files, the time, what to do. False when
// `option` is none of them.
bool takeRunOption(const std::string& option, ArgumentReader& arguments, SimulatorOptions& options,
                   Given& given) {
    // Setting the flag does not end the reading: arguments after --help are still parsed and
    // checked.
    if (option == "-h" || option == "--help") {
        options.showHelp = true;
    } else if (option == "--folder") {
        options.folder = arguments.valueOf(option);
    } else if (option == "--port") {
        // A port of 0 gets through here and is refused by checkPorts. The same holds for
        // --instruments below, where kHighestPort is a loose first limit that checkPorts narrows
        // to 1 to kMostInstruments.
        options.portNumber =
            static_cast<int>(numberIn(option, arguments.valueOf(option), 10, kHighestPort));
    } else if (option == "--instruments") {
        given.instrumentCount =
            static_cast<int>(numberIn(option, arguments.valueOf(option), 10, kHighestPort));
    } else if (option == "--flash") {
        given.files.flash = arguments.valueOf(option);
    } else if (option == "--data") {
        given.files.data = arguments.valueOf(option);
    } else if (option == "--trace") {
        given.files.trace = arguments.valueOf(option);
    } else if (option == "--samples") {
        options.writeSamples = true;
    } else if (option == "--exit-after") {
        // At most 604800 seconds, one week; 0 is accepted and means no time limit.
        options.exitAfterSeconds =
            static_cast<unsigned>(numberIn(option, arguments.valueOf(option), 10, 7 * 24 * 3600));
    } else {
        // Nothing has been taken from the reader on this path, so the caller can offer the same
        // option to takeInstrumentOption.
        return false;
    }
    return true;
}

// An option about how the instrument answers. False when `option` is none of them.
bool takeInstrumentOption(const std::string& option, ArgumentReader& arguments,
                          InstrumentConfig& config) {
    if (option == "--ident") {
        config.identificationByte =
            static_cast<std::uint8_t>(numberIn(option, arguments.valueOf(option), 16, 0xFF));
    } else if (option == "--protect") {
        config.protectedSectors = sectorList(arguments.valueOf(option));
    } else if (option == "--erase-ms") {
        config.eraseMs =
            static_cast<unsigned>(numberIn(option, arguments.valueOf(option), 10, 600000));
    } else if (option == "--erase-ms-11") {
        config.eraseMsSector11 =
            static_cast<unsigned>(numberIn(option, arguments.valueOf(option), 10, 600000));
    } else if (option == "--no-pacing") {
        config.paceAtLineRate = false;
    } else if (option == "--adapter-latency") {
        config.adapterLatencyMs =
            static_cast<unsigned>(numberIn(option, arguments.valueOf(option), 10, 1000));
    } else if (option == "--no-pause-guard") {
        config.guardPauses = false;
    } else if (option == "--auto-power-cycle") {
        config.autoPowerCycle = true;
    } else if (option == "--fault") {
        // Appended where the other options overwrite: several --fault options add up, and after
        // --for they join the faults copied from forAll.
        config.faults.push_back(parseFault(arguments.valueOf(option)));
    } else {
        return false;
    }
    return true;
}

// Every link of the bench within the ports --port takes, and every --for on one of them.
void checkPorts(const SimulatorOptions& options, const Given& given) {
    if (options.portNumber < 1) {
        throw std::invalid_argument("--port takes 1 and above");
    }
    if (given.instrumentCount < 1 || given.instrumentCount > kMostInstruments) {
        throw std::invalid_argument("--instruments takes 1 to " + std::to_string(kMostInstruments));
    }
    // The last port is inclusive: 5 instruments from port 95 end at 99 and pass, while 6 would
    // need port 100 and are refused. Both operands are already bounded, so the sum cannot
    // overflow.
    const int lastPort = options.portNumber + given.instrumentCount - 1;
    if (lastPort > kHighestPort) {
        throw std::invalid_argument("--instruments " + std::to_string(given.instrumentCount) +
                                    " from --port " + std::to_string(options.portNumber) +
                                    " would link up to COM" + std::to_string(lastPort) +
                                    "; ports go up to COM" + std::to_string(kHighestPort));
    }
    // Without this check a --for outside the range would be dropped silently, since instrumentsOf
    // looks up only the ports it links.
    for (const auto& [port, config] : given.forOne) {
        if (port < options.portNumber || port > lastPort) {
            throw std::invalid_argument("--for " + std::to_string(port) +
                                        " names no instrument of this run, which links COM" +
                                        std::to_string(options.portNumber) + " to COM" +
                                        std::to_string(lastPort));
        }
    }
}

// Each instrument's own options, or those for all, with its files.
std::vector<InstrumentConfig> instrumentsOf(const SimulatorOptions& options, const Given& given) {
    std::vector<InstrumentConfig> instruments;
    // Ascending order is a rule others rely on: element i belongs to portNumber + i, and
    // checkNoFileShared works out the port in its messages that way.
    for (int port = options.portNumber; port < options.portNumber + given.instrumentCount; ++port) {
        const auto own = given.forOne.find(port);
        // A copy, because forAll may serve several instruments while the paths set below differ by
        // port. An entry of forOne already contains the options for all, so nothing has to be
        // merged here.
        InstrumentConfig config = own == given.forOne.end() ? given.forAll : own->second;
        const FileNames files =
            filesOfInstrument(given.files, options.folder, port, given.instrumentCount);
        config.flashImagePath = files.flash;
        config.dataPath = files.data;
        config.tracePath = files.trace;
        instruments.push_back(std::move(config));
    }
    return instruments;
}

// Reads the arguments into `options` and `given`; --for moves the scope of the options about how
// an instrument answers to one instrument.
void readArguments(const std::vector<std::string>& arguments, SimulatorOptions& options,
                   Given& given) {
    ArgumentReader reader(arguments);
    while (!reader.done()) {
        const std::string& option = reader.next();
        if (option == "--for") {
            given.scope =
                static_cast<int>(numberIn(option, reader.valueOf(option), 10, kHighestPort));
            // try_emplace leaves an existing entry alone, so returning to a port keeps what was
            // set for it: "--for 3 --erase-ms 9 --for 4 --no-pacing --for 3 --ident 10" gives COM3
            // both the erase time and the identification byte.
            given.forOne.try_emplace(*given.scope, given.forAll);
        } else if (takeRunOption(option, reader, options, given)) {
            // takeRunOption has already stored the value by now, but the throw abandons the whole
            // parse, so nothing uses it.
            if (given.scope) {
                throw std::invalid_argument(option +
                                            " is about the whole run: give it before the first "
                                            "--for");
            }
        } else if (!takeInstrumentOption(option, reader, given.configInScope())) {
            throw std::invalid_argument("unknown option \"" + option + "\" (see --help)");
        }
    }
}

// The help, in three paragraphs: the program with one instrument, a bench of them, the options.
constexpr std::string_view kHelpOneInstrument = R"(Usage: kl720sim [OPTION]...
A virtual KL720 in bootstrap mode on a pseudo-terminal, for the flash programming terminal and the
backup tool. It links DIR/COMn to its device, so that a program started in DIR finds it as port n,
and answers as the instrument does: the ROM loader (zero byte, identification byte), the two loader
stages, the stage-3 monitor loading, then the flash monitor or the backup monitor depending on the
stage-2 variant received. It paces every byte at the line rate the program set (11 bit times a
byte) and records every deviation from the protocol as a violation, a pause cut short included:
a byte that follows one of its answers sooner than the pause the program makes at that point.

The first line printed is the device path. On exit (after --exit-after, Ctrl-C or SIGTERM) a summary
of the violations is printed; the exit status is 1 when there was any, 0 otherwise. DIR/COMn is
removed on exit too, unless it leads to another device by then. A symbolic link DIR/COMn made
earlier is replaced; a file or folder of that name is left as it is, and the simulator ends with
status 2.
Send SIGUSR1 to cycle the power (back to the ROM loader), as the operator does between runs.
)";

// The placeholder and the default names in this text repeat kPortField and the names
// filesOfInstrument builds. Nothing ties them together, so change both sides at once.
constexpr std::string_view kHelpBench =
    R"(With --instruments N above 1 it plays a bench of N instruments, each on its own pseudo-terminal,
linked as DIR/COMn, DIR/COM(n+1) and so on from the port n of --port. The first N lines printed
are their device paths, in port order. Each has its own flash image and data file, by default
DIR/KL720_flash_COMn.bin and DIR/KL720_data_COMn.bin; a name given to --flash, --data or --trace
must hold {port}, which becomes each instrument's COMn. The lines about one instrument, and its
violations in the summary, start with its port ("COM3: VIOLATION: ..."). SIGUSR1 cycles the power
of all of them; the exit status is 1 when any of them had a violation. The options from --ident
to --fault apply to every instrument, unless given after --for.
)";

// Ranges and defaults are typed in by hand, such as the 16 of kMostInstruments, so a changed limit
// must be carried over here.
constexpr std::string_view kHelpOptions = R"(Options:
  --folder DIR         where COMn is linked and the files live (default: the current folder)
  --port N             link the device as DIR/COMN (default 1)
  --instruments N      play N instruments, linked from DIR/COM(--port) on (1 to 16; default 1)
  --flash FILE         the 1 MiB flash image (default DIR/KL720_flash.bin; created all FFh)
  --data FILE          the 8192 data bytes of the backup monitor (default DIR/KL720_data.bin;
                       created from the sample data)
  --trace FILE         write every byte in each direction with its time to FILE
  --ident HEX          identification byte of the ROM loader (default D5)
  --protect LIST       sectors reported protected: e.g. 5 or 1,9-18, or all, or none
  --erase-ms N         erase time of one sector in ms (default 5)
  --erase-ms-11 N      erase time of sector 11 in ms (default 20)
  --no-pacing          answer at once instead of at the line rate
  --adapter-latency MS a USB serial adapter between the instrument and the program: what the
                       instrument sends reaches the program only at the next multiple of MS
                       milliseconds since the simulator started, bytes sent within one period
                       together at its end (16 on common adapters, 1 when set to low latency;
                       0, the default: none). The program's bytes are not held back.
  --no-pause-guard     accept a program that leaves out the pauses it must make after an answer
  --auto-power-cycle   a zero byte while a monitor sits idle or after the session ended counts as
                       a new power-up, so that one simulator serves run after run
  --fault STEP[:INDEX]:KIND[:VALUE]
                       inject a fault; may be given several times. INDEX picks one occurrence
                       (sector, frame number, byte position or group; for the other steps the
                       count of that answer since start, from 0); without it, every one.
                       STEP: RomIdentification, Stage1Answer, Stage2Answer, LoaderFrameReply,
                         ProtectionBytes, UnprotectAnswer, EraseAnswer, FlashFrameReply,
                         BackupEcho, BackupByte, RestoreEcho, RestoreGroupReply
                       KIND: Silent, WrongByte:HEX, Late:MS, Protected (ProtectionBytes only),
                         StopSending (BackupByte only)
                       e.g. --fault EraseAnswer:11:Late:3000   --fault BackupByte:33:WrongByte:00
                            --fault UnprotectAnswer:Silent     --fault BackupByte:4000:StopSending
  --for N              the options from --ident to --fault that follow, up to the next --for,
                       go to the instrument linked as DIR/COMN alone: its faults are added to
                       those for all, its other options take their place; every other option
                       comes before the first --for. e.g.
                       --instruments 4 --auto-power-cycle --for 3 --fault EraseAnswer:11:Silent
                       --for 4 --protect 5
  --samples            write bootstra.h86, Sauv_720.h86, KL760.h86 and the data file into DIR and
                       exit (with --instruments, each instrument's data file)
  --exit-after N       stop after N seconds (default: run until Ctrl-C or SIGTERM)
  -h, --help           show this help and exit
)";

}  // namespace

SimulatorOptions parseCommandLine(const std::vector<std::string>& arguments) {
    SimulatorOptions options;
    Given given;
    readArguments(arguments, options, given);
    // Has to precede instrumentsOf, whose loop relies on a port and a count already in range.
    checkPorts(options, given);
    // Done before any path is built, while the names still stand as typed, so that the message can
    // quote the name beside its option.
    checkNamedPerPort(given.files, given.instrumentCount);
    options.instruments = instrumentsOf(options, given);
    if (given.instrumentCount > 1) {
        // Catches what the {port} rule lets through, such as --flash and --data both given as
        // "{port}.bin": COM1.bin would then be the flash image and the data file of one
        // instrument.
        checkNoFileShared(options.instruments, options.portNumber);
    }
    return options;
}

std::string helpText() {
    // Each part ends with a line break of its own, so the one added between parts leaves an empty
    // line.
    std::string text(kHelpOneInstrument);
    text.append("\n").append(kHelpBench).append("\n").append(kHelpOptions);
    return text;
}

}  // namespace kl720::sim
