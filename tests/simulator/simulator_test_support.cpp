/*
 * Plays the PC's side of the line against a simulated instrument and reads the hex files that it
 * sends. A file is parsed into records, each record becomes a frame with the reply it should get,
 * and the frames go out one at a time, each waiting for its reply. The bring-up helpers build on
 * this: loader stages first, then a monitor file, then a check that the monitor is there. They
 * need a started instrument, and a wrong or absent answer throws with the violations recorded so
 * far.
 */
#include "simulator_test_support.h"

#include <iterator>
#include <sstream>
#include <stdexcept>

#include "simulator/instrument/instrument_stage_images.h"
#include "simulator/memory/sample_files.h"

namespace kl720::sim::test {

namespace {

std::string hex(std::uint8_t byte) {
    char text[8];
    std::snprintf(text, sizeof text, "%02Xh", byte);
    return text;
}

// Lower-case letters give -1 like any other foreign character, which is how the reader comes to
// report them.
int digitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

HexFile readHexFile(const std::string& path) {
    HexFile file;
    const std::vector<std::uint8_t> bytes = readBytes(path);
    file.text.assign(bytes.begin(), bytes.end());
    std::size_t position = 0;
    int lineNumber = 0;
    while (position < file.text.size()) {
        ++lineNumber;
        const std::size_t end = file.text.find("\r\n", position);
        const std::string where = "line " + std::to_string(lineNumber);
        // Without a line end there is no place to resume from, so reading stops here. The other
        // problems skip or keep the one line and go on.
        if (end == std::string::npos) {
            file.problems.push_back(where + " does not end with CR LF");
            break;
        }
        const std::string line = file.text.substr(position, end - position);
        position = end + 2;
        // The shortest record is a colon and five bytes, 11 characters. An even length would leave
        // half a byte. Passing this check guarantees the five values indexed below.
        if (line.size() < 11 || line[0] != ':' || line.size() % 2 == 0) {
            file.problems.push_back(where + " is not a record: " + line);
            continue;
        }
        std::vector<std::uint8_t> values;
        bool digitsOk = true;
        for (std::size_t i = 1; i + 1 < line.size(); i += 2) {
            const int high = digitValue(line[i]);
            const int low = digitValue(line[i + 1]);
            if (high < 0 || low < 0) {
                digitsOk = false;
                break;
            }
            values.push_back(static_cast<std::uint8_t>(high * 16 + low));
        }
        if (!digitsOk) {
            file.problems.push_back(where + " holds a character other than 0-9 and A-F");
            continue;
        }
        HexRecord record;
        const std::size_t count = values[0];
        // The five bytes besides the data are the count, two address bytes, the type and the
        // checksum.
        if (values.size() != count + 5) {
            file.problems.push_back(where + " has a data count that does not match its length");
            continue;
        }
        record.address = static_cast<std::uint16_t>(values[1] << 8 | values[2]);
        record.type = values[3];
        record.data.assign(values.begin() + 4, values.begin() + 4 + static_cast<long>(count));
        record.checksum = values.back();
        unsigned sum = 0;
        for (std::uint8_t value : values) {
            sum += value;
        }
        // All bytes including the checksum add up to 0 modulo 256: for the end record, 01h + FFh =
        // 100h. A record that fails is reported but still kept, unlike one with a bad shape.
        if ((sum & 0xFF) != 0) {
            file.problems.push_back(where + " has a wrong checksum");
        }
        file.records.push_back(record);
    }
    return file;
}

WireFrame frameFor(const HexRecord& record) {
    WireFrame frame;
    switch (record.type) {
        case 0x00:
            frame.bytes.reserve(4 + record.data.size());
            frame.bytes.push_back(0x00);
            frame.bytes.push_back(static_cast<std::uint8_t>(record.data.size()));
            frame.bytes.push_back(static_cast<std::uint8_t>(record.address >> 8));
            frame.bytes.push_back(static_cast<std::uint8_t>(record.address & 0xFF));
            for (const std::uint8_t byte : record.data) {
                frame.bytes.push_back(byte);
            }
            frame.expectedReply =
                record.checksum;  // the record's own checksum covers the same bytes
            break;
        case 0x01:
            frame.bytes = {0x01};
            frame.expectedReply = 0xFF;
            break;
        case 0x02: {
            // Data 10h 00h gives page 1 and the reply 100h - (02h + 01h) = FDh. The record's own
            // checksum, ECh, cannot serve here because the frame carries different bytes.
            const std::uint8_t page = static_cast<std::uint8_t>(record.data.at(0) >> 4);
            frame.bytes = {0x02, page};
            frame.expectedReply = static_cast<std::uint8_t>(0x100 - (0x02 + page));
            break;
        }
        case 0x04: {
            // Here the page is the second data byte, unshifted: 00h 01h gives page 1 and the reply
            // FBh.
            const std::uint8_t page = record.data.at(1);
            frame.bytes = {0x04, page};
            frame.expectedReply = static_cast<std::uint8_t>(0x100 - (0x04 + page));
            break;
        }
        default:
            throw std::invalid_argument("no frame for record type " + hex(record.type));
    }
    return frame;
}

SimulatorTest::SimulatorTest() {
    // The scratch folder is a member, so it exists before this body runs, and the files are there
    // before a test starts its instrument.
    writeSampleFiles(scratch.path());
}

InstrumentConfig SimulatorTest::quickConfig() const {
    InstrumentConfig config;
    config.eraseMs = 1;
    config.eraseMsSector11 = 2;
    config.flashImagePath = scratch.file("flash.bin");
    config.dataPath = scratch.file("data.bin");
    config.paceAtLineRate = false;
    config.guardPauses = false;
    return config;
}

void SimulatorTest::startInstrument(InstrumentConfig config) {
    instrument = std::make_unique<Instrument>(std::move(config));
    instrument->start();
    pc = std::make_unique<RawPcPort>(instrument->devicePath(), 115200);
}

void SimulatorTest::expectAnswer(const std::vector<std::uint8_t>& sent, std::uint8_t expected,
                                 int timeoutMs) {
    pc->write(sent);
    // Takes a single byte, so whatever follows the answer is left for the next read.
    const std::optional<std::uint8_t> answer = pc->read(timeoutMs);
    if (!answer) {
        throw std::runtime_error("no answer, expected " + hex(expected) +
                                 "; violations: " + violationsText());
    }
    if (*answer != expected) {
        throw std::runtime_error("answer " + hex(*answer) + ", expected " + hex(expected) +
                                 "; violations: " + violationsText());
    }
}

bool SimulatorTest::staysSilent(int ms) {
    // A byte that does arrive is consumed by this check.
    return !pc->read(ms).has_value();
}

void SimulatorTest::bringUpLoader(const std::vector<std::uint8_t>& stage2) {
    // The order is fixed: the wake-up byte, the stage-1 image, then the stage-2 image, which
    // decides the monitor file that can follow.
    expectAnswer({0x00}, 0xD5);
    expectAnswer(stage1Image(), 0x22);
    expectAnswer(stage2, 0x55);
}

void SimulatorTest::streamFile(const std::string& path) {
    const HexFile file = readHexFile(path);
    for (const HexRecord& record : file.records) {
        const WireFrame frame = frameFor(record);
        expectAnswer(frame.bytes, frame.expectedReply);
    }
}

void SimulatorTest::startFlashMonitor() {
    bringUpLoader(stage2FlashVariant());
    streamFile(scratch.file("bootstra.h86"));
    // These bytes come without a request once the file is loaded. Left unread, the first of them
    // would be taken for the answer to the next command.
    protectionBytes = pc->read(19, 1000);
    if (protectionBytes.size() != 19) {
        throw std::runtime_error("only " + std::to_string(protectionBytes.size()) +
                                 " protection bytes came");
    }
}

void SimulatorTest::startBackupMonitor() {
    bringUpLoader(stage2BackupVariant());
    streamFile(scratch.file("Sauv_720.h86"));
    // The reply to the last record does not itself show that the monitor is running, so the phase
    // is awaited before a test sends commands.
    if (!instrument->waitForPhase(Instrument::Phase::BackupMonitor, 1000)) {
        throw std::runtime_error("the backup monitor did not start");
    }
}

std::string SimulatorTest::violationsText() const {
    std::ostringstream text;
    // Starts each entry on a new line so that it can follow a message directly, and gives an empty
    // text when there are none. The instrument must have been created.
    for (const std::string& violation : instrument->violations()) {
        text << "\n  " << violation;
    }
    return text.str();
}

}  // namespace kl720::sim::test
