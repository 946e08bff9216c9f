/*
 * Reports on the machine's serial ports, either all of them as a table or a single one in detail.
 * The survey functions supply a PortRecord for each port, and the code here lays it out and
 * derives the exit status from its state. Both views share printNotes, which differs only in its
 * indent. For a single port, the operator's name is first turned into a device, and a number out
 * of range ends the command before any port is examined.
 */
#include "console/ports/ports_command.h"

#include <algorithm>

#include "console/process/exit_status.h"
#include "console/request/port_choice.h"
#include "link/serial_port.h"
#include "link/tick.h"
#include "port_survey/port_advice.h"
#include "port_survey/port_survey.h"

namespace kl720 {

namespace {

constexpr std::string_view kPortsPrefix = "kl720 ports: ";

// Joins the holders with ", ", as in "minicom (pid 12), screen (pid 34)". No holders gives an
// empty text, which printNotes then leaves out.
std::string holdersText(const std::vector<PortHolder>& holders) {
    std::string text;
    for (const PortHolder& holder : holders) {
        text += (text.empty() ? "" : ", ") + holder.command + " (pid " +
                std::to_string(holder.pid) + ")";
    }
    return text;
}

// The lines under a row: what keeps the port shut and what to do, and what else is worth
// knowing. Each starts with its label, so that a script can pick it out.
void printNotes(const PortRecord& record, std::ostream& out, std::string_view indent) {
    // An empty text prints nothing, so a label never stands without a value.
    const auto note = [&](std::string_view label, const std::string& text) {
        if (!text.empty()) {
            out << indent << label << ": " << text << '\n';
        }
    };
    note("cause", record.cause);
    note("remède", record.remedy);
    // A port in another state can still be open in other programs, so its holders are listed
    // unless the state is Held.
    if (record.state != PortState::Held) {
        note("aussi ouvert par", holdersText(record.holders));
    }
    note("fenêtres", record.numbering);
}

// Accented letters take two bytes and one column.
std::size_t columns(std::string_view text) {
    // In UTF-8 the bytes after the first of a character have the form 10xxxxxx, which the mask
    // detects. "périphérique" is 14 bytes long, but its two second bytes are skipped and it counts
    // 12 columns.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The list's column of COMn numbers stays this narrow, whatever links a folder holds; the port's
// own lines ("kl720 ports --port") give them all.
constexpr std::size_t kMostNumberColumns = 24;

// `text` within kMostNumberColumns, its end marked when it is cut (the numbers are ASCII).
std::string numbersColumn(const std::vector<int>& portNumbers) {
    const std::string text = portNumbersText(portNumbers);
    if (text.size() <= kMostNumberColumns) {
        return text;
    }
    // One column is kept for the mark: a text of 30 characters becomes its first 23 and "…", which
    // is 24 columns wide. Cutting by bytes cannot split a character here because the text is
    // ASCII.
    return text.substr(0, kMostNumberColumns - 1) + "…";
}

std::string padded(const std::string& text, std::size_t width) {
    const std::size_t used = columns(text);
    // The comparison guards the subtraction, which is unsigned and would wrap to a huge count for
    // a text wider than the column. Such a text is left whole.
    return text + std::string(width > used ? width - used : 0, ' ');
}

void printList(const std::vector<PortRecord>& records, std::ostream& out) {
    // The widths start from the headings, so that these fit even above short values, and the loop
    // widens the first two columns. The state column keeps the 12 columns of "accès refusé".
    std::size_t deviceWidth = columns("périphérique");
    std::size_t numberWidth = columns("COMn");
    std::size_t stateWidth = columns("accès refusé");
    for (const PortRecord& record : records) {
        deviceWidth = std::max(deviceWidth, columns(record.device));
        numberWidth = std::max(numberWidth, columns(numbersColumn(record.portNumbers)));
    }
    const auto row = [&](const std::string& device, const std::string& numbers,
                         const std::string& state, const std::string& description) {
        std::string line = padded(device, deviceWidth + 2) + padded(numbers, numberWidth + 2) +
                           padded(state, stateWidth + 2) + description;
        // Padding would leave blanks at the end of a row whose description is empty.
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        out << line << '\n';
    };
    row("périphérique", "COMn", "état", "description");
    for (const PortRecord& record : records) {
        row(record.device, numbersColumn(record.portNumbers), std::string(stateName(record.state)),
            record.description);
        printNotes(record, out, "    ");
    }
}

void printDetail(const std::string& name, const PortRecord& record, std::ostream& out) {
    out << "port: " << name << '\n';
    out << "périphérique: " << record.device << '\n';
    if (!record.description.empty()) {
        out << "description: " << record.description << '\n';
    }
    out << "COMn des fenêtres: " << portNumbersText(record.portNumbers) << '\n';
    for (const std::string& link : record.links) {
        out << "lien: " << link << '\n';
    }
    out << "état: " << stateName(record.state) << '\n';
    printNotes(record, out, "");
}

// The device the operator's name leads to, as the other commands open it.
std::optional<std::string> deviceNamed(const std::string& name, const std::string& folder) {
    const std::optional<int> number = comPortNumber(name);
    if (!number) {
        return name;
    }
    // The parser accepts numbers outside the port range, so they are stopped here, before a port
    // object is made to look one up.
    if (*number < kFirstPortNumber || *number > kLastPortNumber) {
        return std::nullopt;
    }
    SystemTick ticks;
    // The port object serves only this lookup and is gone when the statement ends; `ticks`,
    // declared before it, outlives it.
    return makeSystemSerialPort(ticks, folder)->deviceForPort(*number);
}

int examineOne(const std::string& name, const std::string& folder, const ConsoleStreams& streams) {
    const std::optional<std::string> device = deviceNamed(name, folder);
    if (!device) {
        streams.err << kPortsPrefix << "port " << name << ": aucun port de ce nom (COM1 à COM"
                    << kLastPortNumber << ")\n"
                    << std::flush;
        return kExitFailure;
    }
    const PortRecord record = examinePort(folder, *device);
    printDetail(name, record, streams.out);
    streams.out << std::flush;
    // Success means the port opens, not merely that it was examined, so a script can rely on the
    // status alone.
    return record.state == PortState::Opens ? kExitSuccess : kExitFailure;
}

}  // namespace

int runPortsCommand(const ConsoleRequest& request, const std::string& folder,
                    const ConsoleStreams& streams) {
    if (!request.examinedPort.empty()) {
        return examineOne(request.examinedPort, folder, streams);
    }
    const std::vector<PortRecord> records = surveyPorts(folder);
    if (records.empty()) {
        streams.out << kPortsPrefix << "aucun port série sur cette machine" << '\n' << std::flush;
        return kExitFailure;
    }
    printList(records, streams.out);
    const auto opening = std::count_if(records.begin(), records.end(), [](const PortRecord& r) {
        return r.state == PortState::Opens;
    });
    // The plural starts at two, so zero takes the singular: three ports of which one opens give "3
    // ports, 1 ouvrable" and success, while none opening gives "0 ouvrable" and failure.
    streams.out << kPortsPrefix << records.size() << (records.size() > 1 ? " ports, " : " port, ")
                << opening << (opening > 1 ? " ouvrables" : " ouvrable") << '\n'
                << std::flush;
    return opening > 0 ? kExitSuccess : kExitFailure;
}

}  // namespace kl720
