/*
 * Runs loadMonitor on small hex files written to a temporary folder, with a scripted port standing
 * in for the stage-2 loader and a fake clock giving the time. Each test writes a file, usually
 * hands playLoader the frames to expect and the answers to give, then calls stream(). The peer
 * records each frame and its time of arrival, while the panel and the boxes record what the user
 * would see. The tests compare these records, and several also look at the process's descriptors
 * to see that the file was let go.
 */
#include "link/monitor_streaming.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>

#include "doubles/recording_boxes.h"
#include "doubles/recording_panel.h"
#include "doubles/temp_folder.h"
#include "line_setup/loader_bringup.h"
#include "link/hex_record_scanner.h"
#include "system/standard_error.h"
#include "tests/support/scripted_port.h"

namespace kl720 {
namespace {

using Bytes = std::vector<std::uint8_t>;

// True while this process holds the file open.
bool heldOpen(const std::string& path) {
    // The links under /proc/self/fd hold resolved paths, so the name is resolved before comparing.
    // canonical throws when the file does not exist, so callers ask only about a file they have
    // written.
    const auto target = std::filesystem::canonical(path);
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        // A descriptor may vanish during the listing; with the error code its link reads as an
        // empty path, which matches nothing, instead of throwing.
        if (std::filesystem::read_symlink(entry.path(), error) == target) {
            return true;
        }
    }
    return false;
}

// One exchange the stage-2 loader expects: a frame, then its answer (none: the loader stays
// silent from then on).
struct Exchange {
    std::size_t size;
    std::optional<std::uint8_t> answer;
};

// The monitor loading as a run shows it, against a stage-2 loader played on the fake clock.
class Streaming : public testing::Test {
  protected:
    Streaming() : progress(panel), port(clock) { port.open(1); }

    std::string write(const std::string& content) {
        // Binary mode keeps each \r\n as written, and the temporary stream closes at the end of
        // the statement, so the content is on disk before stream() opens it.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    void playLoader(std::vector<Exchange> script) {
        // The lambda owns its copy of the script, and `next` keeps its place from one frame to the
        // following one, hence mutable.
        port.setPeer([this, script, next = std::size_t{0}](test::ScriptedPort& p,
                                                           const Bytes& frame) mutable {
            received.push_back(frame);
            sentAt.push_back(clock.now());
            if (next >= script.size()) {
                return;  // more than the loader expected: shows in `received`
            }
            const Exchange& exchange = script[next++];
            // `next` has already moved on, so the message counts frames from 1.
            EXPECT_EQ(frame.size(), exchange.size) << "frame " << next;
            if (exchange.answer) {
                p.answer({*exchange.answer}, 1);
            } else {
                // Jumping to the end of the script leaves later frames recorded but unanswered.
                next = script.size();
            }
        });
    }

    // The snapshot is local, so it is destroyed before the caller looks for open descriptors, also
    // when loadMonitor throws.
    bool stream() {
        FileSnapshot file(path, kHexFileExtent);
        return loadMonitor(file, port, panel, boxes, progress);
    }

    // Members are initialised in this order: path needs folder, progress needs panel, and port
    // needs clock.
    test::TempFolder folder;
    std::string path = folder.file("bootstra.h86");
    test::FakeTick clock;
    test::RecordingBoxes boxes;
    test::RecordingPanel panel;
    ProgressPair progress;
    test::ScriptedPort port;
    std::vector<Bytes> received;
    std::vector<Tick> sentAt;
};

const std::string kMonitor =
    "monitor\r\n"
    ":020000021000EC\r\n"
    ":0400000300003800C1\r\n"
    ":0480000012345678E8\r\n"
    ":00000001FF\r\n";

TEST_F(Streaming, SendsEveryFrameInTurnAndEndsWithOperationDone) {
    write(kMonitor);
    // The sizes follow from the records: type and page make 2 bytes; type, count, two address
    // bytes and four data bytes make 8; the end record is its type alone.
    playLoader({{2, 0xFD}, {8, 0xE8}, {1, 0xFF}});
    ASSERT_TRUE(stream());
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0], (Bytes{0x02, 0x01}));
    // the start-address record in between is neither sent nor answered
    EXPECT_EQ(received[1], (Bytes{0x00, 0x04, 0x80, 0x00, 0x12, 0x34, 0x56, 0x78}));
    EXPECT_EQ(received[2], Bytes{0x01});
    EXPECT_TRUE(boxes.shown.empty());
    // The second blank belongs to the phase text itself, which starts with one.
    EXPECT_EQ(panel.events.front(), "boot:  Phase 3: envoi du fichier ");
    EXPECT_EQ(panel.boot.text, " Opération terminée ");
    EXPECT_EQ(panel.boot.colour, kGrey);
    EXPECT_EQ(panel.gauge1, 100);
    EXPECT_FALSE(heldOpen(path));
}

TEST_F(Streaming, AFileWithoutRecordsSendsNothingAndSucceeds) {
    // No line holds a colon, so there is no record at all, and the missing end record is no
    // failure.
    write("nothing to load\r\n");
    ASSERT_TRUE(stream());
    EXPECT_TRUE(port.written().empty());
    EXPECT_EQ(panel.boot.text, " Opération terminée ");
}

struct FailureCase {
    const char* name;
    std::string content;  // empty: no file at all
    std::vector<Exchange> loader;
    std::string text;
    std::string caption;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

// Streaming already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class StreamingFailure : public Streaming, public testing::WithParamInterface<FailureCase> {};

TEST_P(StreamingFailure, ReportsClosesTheFileAndKeepsThePhaseShown) {
    const FailureCase& c = GetParam();
    if (!c.content.empty()) {
        write(c.content);
    }
    playLoader(c.loader);
    EXPECT_FALSE(stream());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, "failure");
    EXPECT_EQ(boxes.shown[0].text, c.text);
    EXPECT_EQ(boxes.shown[0].caption, c.caption);
    EXPECT_EQ(panel.boot.text, " Phase 3: envoi du fichier ");
    EXPECT_EQ(panel.boot.colour, kLightYellow);
    // Nothing after the frame that failed.
    std::size_t answered = 0;
    while (answered < c.loader.size() && c.loader[answered].answer) {
        ++answered;
    }
    // The frame that gets no answer is still sent, hence the + 1; the script's size caps it when
    // the last answer was given but wrong. For wrongReply that is min(3, 2) = 2, for
    // silentOnTheSecond min(2, 2) = 2, and for an empty script 0.
    EXPECT_EQ(received.size(), std::min(answered + 1, c.loader.size()));
    if (!c.content.empty()) {
        EXPECT_FALSE(heldOpen(path));
    }
}

// 1Bh is 27, and the checksum E5h is right for it (1Bh + E5h = 100h), so the length is the only
// fault.
std::string withTwentySevenBytes() {
    std::string line = ":1B000000";
    for (int i = 0; i < 27; ++i) {
        line += "00";
    }
    return line + "E5\r\n";
}

// An empty script means the fault must be found before any frame goes out. In the truncated case
// the page frame is sent and answered first, so one frame is expected. The captions differ in
// their leading blank and prefix, and are compared exactly.
INSTANTIATE_TEST_SUITE_P(
    Cases, StreamingFailure,
    testing::Values(
        FailureCase{"missingFile", "", {}, "Fichier absent", "Défaut de données en bootstrap 3"},
        FailureCase{"truncated",
                    ":020000021000EC\r\n:00123400BA",
                    {{2, 0xFD}},
                    "Fin de fichier anormale",
                    " Défaut de données en bootstrap 3"},
        FailureCase{"lowerCase",
                    ":020000021000ec\r\n",
                    {},
                    "Caractère non ASCII",
                    "Non ASCII Défaut de données en bootstrap 3"},
        FailureCase{"wrongReply",
                    kMonitor,
                    {{2, 0xFD}, {8, 0xE9}},
                    "Checksum non reçue ou incorrecte",
                    "Défaut de données en bootstrap 3"},
        // two frames with the same reply: the answer to the first does not serve the second
        FailureCase{"silentOnTheSecond",
                    ":0480000012345678E8\r\n:0480000012345678E8\r\n:00000001FF\r\n",
                    {{8, 0xE8}, {8, std::nullopt}},
                    "Checksum non reçue ou incorrecte",
                    "Défaut de données en bootstrap 3"},
        FailureCase{"tooLong",
                    withTwentySevenBytes(),
                    {},
                    "Enregistrement trop long",
                    "Défaut de données en bootstrap 3"},
        FailureCase{"unknownType",
                    ":020000060001F7\r\n",
                    {},
                    "Type d'enregistrement inconnu",
                    "Défaut de données en bootstrap 3"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// Unlike a missing file, an empty one leaves stream() by an exception and shows no box. Another
// exception type would pass the catch and fail the test.
TEST_F(Streaming, AnEmptyFileGivesTheStandardReportAndSendsNothing) {
    write("");
    try {
        stream();
        FAIL() << "no failure";
    } catch (const StandardError& failure) {
        EXPECT_EQ(failure.text(), "Lecture au-delà de la fin de fichier.");
    }
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(port.written().empty());
    EXPECT_FALSE(heldOpen(path));
}

TEST_F(Streaming, TheGaugeFollowsEveryCharacterOfTheFile) {
    std::string content = ":00000001FF\r\n";
    // The 13 characters of the record are padded to 200, so each is worth half a percent: the
    // second gives 1, the last gives 100. The gauge must therefore go on through the blanks after
    // the end record.
    content.resize(200, ' ');
    write(content);
    playLoader({{1, 0xFF}});
    ASSERT_TRUE(stream());
    const std::vector<int>& shown = panel.gaugeHistory[0];
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), 1);  // 0 after the first character: no change to show
    EXPECT_EQ(shown.back(), 100);
    EXPECT_EQ(shown.size(), 100u);  // every percentage once, in order
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i], static_cast<int>(i) + 1);
    }
}

// The stage-2 loader needs more than 200 ms before a frame that changes its page, and 1 ms before
// any other frame; the answer's wait starts once the frame is written.
TEST_F(Streaming, PausesLongerBeforeAnExtendedAddressFrame) {
    // The page change stands between two data records, so the gaps on both sides of it show that
    // the long pause applies to that frame alone.
    write(":0480000012345678E8\r\n:020000021000EC\r\n:0480000012345678E8\r\n:00000001FF\r\n");
    playLoader({{8, 0xE8}, {2, 0xFD}, {8, 0xE8}, {1, 0xFF}});
    const Tick start = clock.now();
    ASSERT_TRUE(stream());
    ASSERT_EQ(sentAt.size(), 4u);
    // Each answer comes 1 ms after its frame.
    EXPECT_EQ(ticksBetween(start, sentAt[0]), 2u);
    // The long pause comes on top of the ordinary one: more than 200 ms takes 201 ticks, more than
    // 1 ms takes 2, 203 in all from the answer to the frame.
    EXPECT_EQ(ticksBetween(sentAt[0] + 1, sentAt[1]), 201u + 2u);
    EXPECT_EQ(ticksBetween(sentAt[1] + 1, sentAt[2]), 2u);
    EXPECT_EQ(ticksBetween(sentAt[2] + 1, sentAt[3]), 2u);
}

}  // namespace
}  // namespace kl720
