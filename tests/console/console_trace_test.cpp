/*
 * Checks the trace in two ways. One runs a whole backup against the simulator with one loader
 * reply made wrong, builds the expected lines from the stage images and the sample monitor, and
 * compares them with standard error line by line. The other needs no child process or simulator:
 * it feeds a WireAnnotator by hand and compares the notes it returns. The annotator's notes depend
 * on what went before, so those tests must send and receive in protocol order, beginning with
 * startMonitor.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sstream>

#include "console/trace/wire_annotator.h"
#include "link/stage_images.h"
#include "tests/console/console_bench.h"

// --trace: one line per burst on standard error, with its time stamp, direction, bytes and what
// they are.

namespace kl720::test {
namespace {

// Each byte brings its own leading space, so the result follows "PC -> KL" directly: 00 10 gives "
// 00 10". The buffer holds the space, two digits and the terminating null.
std::string hexBytes(const std::uint8_t* bytes, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned>(bytes[i]));
        text += hex;
    }
    return text;
}

std::string hexName(std::uint8_t byte) {
    char text[8];
    std::snprintf(text, sizeof text, "%02Xh", static_cast<unsigned>(byte));
    return text;
}

class ConsoleTrace : public ConsoleBench {};

TEST_F(ConsoleTrace, ShowsEachBurstOfAMonitorLoadingThatMeetsAWrongReply) {
    // Replies count from 0, so index 1 is the answer to the second frame; it becomes 00h and the
    // run ends there.
    config.faults = {{sim::Step::LoaderFrameReply, 1, sim::FaultKind::WrongByte, 0x00}};
    startInstrument();
    const ConsoleResult result = run({"backup", "--trace", "--quiet", "KL720.sav"});
    EXPECT_EQ(result.status, 1);

    // The first two frames of the sample monitor: 16 bytes each from 8000h.
    const auto monitor = sim::sampleBackupMonitorContent();
    // A frame is a zero, the data length, the address high byte first, then 16 data bytes: 20 in
    // all. The reply is the value that brings the frame's sum to a multiple of 100h.
    std::uint8_t frames[2][20];
    std::uint8_t replies[2];
    for (int f = 0; f < 2; ++f) {
        const std::uint32_t start = 0x8000u + 16u * static_cast<std::uint32_t>(f);
        frames[f][0] = 0x00;
        frames[f][1] = 16;
        frames[f][2] = static_cast<std::uint8_t>(start >> 8);
        frames[f][3] = static_cast<std::uint8_t>(start);
        // The header's leading zero adds nothing. Frame 0 starts at 10h + 80h + 00h = 90h, frame 1
        // at 10h + 80h + 10h = A0h; carries out of the byte are dropped.
        std::uint8_t sum = 16 + frames[f][2] + frames[f][3];
        for (std::uint32_t i = 0; i < 16; ++i) {
            ASSERT_EQ(monitor.count(start + i), 1u);
            frames[f][4 + i] = monitor.at(start + i);
            sum = static_cast<std::uint8_t>(sum + frames[f][4 + i]);
        }
        // A sum of 0 gives 100h, which the cast turns into 00h.
        replies[f] = static_cast<std::uint8_t>(0x100 - sum);
    }
    ASSERT_NE(replies[1], 0x00);  // the wrong reply must differ from the right one

    std::vector<std::string> expected = {
        "PC -> KL  00  -- zero byte",
        "KL -> PC  D5  -- D5h: loader present",
        "PC -> KL " + hexBytes(kStage1Image.data(), 32) + "  -- stage 1, 32 bytes",
        "KL -> PC  22  -- 22h: stage 1 running",
        "PC -> KL " + hexBytes(kStage2BackupImage.data(), 32) +
            "  -- stage 2, backup variant, 172 bytes",
    };
    // Long bursts are cut into lines of 32 bytes, and only the first carries the note. The 172
    // bytes leave four more full lines, at 32, 64, 96 and 128, and one of 12 bytes at 160.
    for (std::size_t at = 32; at < kStage2BackupImage.size(); at += 32) {
        expected.push_back("PC -> KL " + hexBytes(kStage2BackupImage.data() + at,
                                                  std::min<std::size_t>(32, 172 - at)));
    }
    expected.push_back("KL -> PC  55  -- 55h: stage 2 running");
    expected.push_back("PC -> KL " + hexBytes(frames[0], 20) + "  -- frame 0x08000, 16 bytes");
    expected.push_back("KL -> PC " + hexBytes(&replies[0], 1) + "  -- reply " +
                       hexName(replies[0]) + " ok");
    expected.push_back("PC -> KL " + hexBytes(frames[1], 20) + "  -- frame 0x08010, 16 bytes");
    expected.push_back("KL -> PC  00  -- reply 00h, " + hexName(replies[1]) + " expected");
    expected.push_back("Défaut de données en bootstrap 3: Checksum non reçue ou incorrecte");

    const std::vector<std::string> lines = linesOf(result.err);
    ASSERT_EQ(lines.size(), expected.size()) << result.err;
    // Group 1 is the time stamp, which may be padded on the left; group 2 is the rest, compared as
    // a whole.
    const std::regex stamped(R"(^ *([0-9]+) ms  (.*)$)");
    unsigned previous = 0;
    // Stops before the last line: the error message has no time stamp and is compared separately.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(lines[i], parts, stamped)) << lines[i];
        const unsigned stamp = static_cast<unsigned>(std::stoul(parts[1]));
        // Bursts may share a millisecond, so equal stamps pass, but time must not run backwards.
        EXPECT_GE(stamp, previous) << lines[i];
        previous = stamp;
        EXPECT_EQ(parts[2].str(), expected[i]) << i;
    }
    EXPECT_EQ(lines.back(), expected.back());
}

// The monitors' exchanges, fed to the annotator as a run makes them.
class Annotation : public testing::Test {
  protected:
    std::string send(std::vector<std::uint8_t> bytes, bool block = true) {
        return annotator.sent(bytes.data(), bytes.size(), block);
    }
    // Unlike send, passes false for block. The end-of-file frame is a single byte too, but goes
    // through send.
    std::string sendByte(std::uint8_t byte) { return annotator.sent(&byte, 1, false); }

    // Up to the monitor's start: the handshake and a monitor of one frame.
    void startMonitor(const Stage2Image& stage2) {
        // A byte that arrives before the zero byte belongs to no exchange and must not disturb the
        // handshake.
        EXPECT_EQ(annotator.received(0x41), "left over, drained");
        EXPECT_EQ(sendByte(0x00), "zero byte");
        EXPECT_EQ(annotator.received(0xD5), "D5h: loader present");
        send(std::vector<std::uint8_t>(kStage1Image.begin(), kStage1Image.end()));
        EXPECT_EQ(annotator.received(0x22), "22h: stage 1 running");
        send(std::vector<std::uint8_t>(stage2.begin(), stage2.end()));
        EXPECT_EQ(annotator.received(0x55), "55h: stage 2 running");
        // 02h + 80h + 00h + 12h + 34h = C8h, so the right reply is 100h - C8h = 38h. The wrong 00h
        // below is noted, and the annotator still follows the next frame.
        EXPECT_EQ(send({0x00, 0x02, 0x80, 0x00, 0x12, 0x34}), "frame 0x08000, 2 bytes");
        EXPECT_EQ(annotator.received(0x00), "reply 00h, 38h expected");
        EXPECT_EQ(send({0x01}), "end-of-file frame");
        EXPECT_EQ(annotator.received(0xFF), "reply FFh ok");
    }

    WireAnnotator annotator;
};

TEST_F(Annotation, FlashMonitorProtectionUnprotectEraseAndWrite) {
    startMonitor(kStage2FlashImage);
    // The values 0 to 18 do not matter: in this phase each byte gets the same note. The 19 must be
    // used up before the 06h.
    for (int n = 0; n < 19; ++n) {
        EXPECT_EQ(annotator.received(static_cast<std::uint8_t>(n)), "protection bytes");
    }
    EXPECT_EQ(sendByte(0x06), "06h: unprotect");
    EXPECT_EQ(annotator.received(0x06), "06h: unprotected");
    // Bit 7 asks for the erase and the low bits give the sector: 80h erases sector 0, 01h keeps
    // sector 1, 82h erases sector 2. The echo confirms it, while 05h means no answer.
    EXPECT_EQ(sendByte(0x80), "sector 0: erase");
    EXPECT_EQ(annotator.received(0x80), "sector 0 erased");
    EXPECT_EQ(sendByte(0x01), "sector 1: keep");
    EXPECT_EQ(annotator.received(0x01), "sector 1 not erased");
    EXPECT_EQ(sendByte(0x82), "sector 2: erase");
    EXPECT_EQ(annotator.received(0x05), "05h, no answer for sector 2");
    // The page frame sets the upper address, so offset 0010h in the next frame is shown as
    // 0x30010. Its reply is 100h - (02h + 03h) = FBh.
    EXPECT_EQ(send({0x02, 0x03}), "page frame, 0x30000");
    EXPECT_EQ(annotator.received(0xFB), "reply FBh ok");
    EXPECT_EQ(send({0x00, 0x01, 0x00, 0x10, 0xAA}), "frame 0x30010, 1 bytes");
    EXPECT_EQ(annotator.received(0x45), "reply 45h ok");
    EXPECT_EQ(send({0x01}), "end-of-file frame");
    EXPECT_EQ(annotator.received(0xFF), "");  // the flash monitor does not answer it
}

TEST_F(Annotation, BackupMonitorRestoreGroupsAndTheirReplies) {
    startMonitor(kStage2BackupImage);
    EXPECT_EQ(sendByte(0x72), "72h: restore command");
    EXPECT_EQ(annotator.received(0x72), "72h: restore taken");
    for (int group = 0; group < 2; ++group) {
        // The expected reply is the plain sum of the group, not its complement as for frames: 1 +
        // 2 + ... + 16 = 136 = 88h. The group number advances after 16 bytes even with no reply in
        // between.
        for (std::uint8_t i = 1; i <= 16; ++i) {
            EXPECT_EQ(sendByte(i), "group " + std::to_string(group));
        }
    }
    // Each group's reply is read after its 16th byte; here the second one's alone.
    EXPECT_EQ(annotator.received(0x00), "group 1: reply 00h, 88h expected");
}

TEST_F(Annotation, BackupMonitorStream) {
    startMonitor(kStage2BackupImage);
    EXPECT_EQ(sendByte(0x53), "53h: backup command");
    EXPECT_EQ(annotator.received(0x20), "20h, 53h expected");
    // The same 06h was "unprotect" for the flash monitor; here the stage 2 image sent earlier
    // makes it the start byte. The wrong echo just before does not stop the annotator.
    EXPECT_EQ(sendByte(0x06), "06h: start byte");
    EXPECT_EQ(annotator.received(0x10), "backup data");
}

}  // namespace
}  // namespace kl720::test
