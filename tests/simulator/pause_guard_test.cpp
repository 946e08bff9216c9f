#include "simulator/guard/pause_guard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>
#include <thread>

#include "link/tick.h"
#include "simulator/instrument/instrument_stage_images.h"
#include "simulator/memory/sample_files.h"
#include "simulator_test_support.h"

namespace kl720::sim::test {
namespace {

using namespace std::chrono_literals;
using Phase = Instrument::Phase;

// The places where the PC pauses after an answer, as its runs make the pauses.
enum class Pause {
    Stage1,
    Stage2,
    LoaderFrame,
    LoaderPage,  // 200 ms before a loader frame that changes the page, ahead of its 1 ms
    Unprotect,
    Erase,
    Erase11,
    WriteStart,
    WritePage,
    StartByte,
    RestoreStart,
};

// Data in sectors 0, 4 and 5: the write's frame 0 is a data frame and frames 1 and 3 change the
// page. The paged variant begins with the page frame of page 0, so that its frame 0 changes the
// page.
constexpr const char* kApplication = "application.h86";
constexpr const char* kPagedApplication = "paged.h86";

// The figure after "cut short by " in a sentence, in milliseconds; -1 when there is none.
double shortfallMs(const std::string& sentence) {
    const std::string marker = "cut short by ";
    const std::size_t at = sentence.find(marker);
    if (at == std::string::npos) {
        return -1;
    }
    return std::strtod(sentence.c_str() + at + marker.size(), nullptr);
}

std::string hexBytes(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    for (std::uint8_t byte : bytes) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X ", byte);
        text += hex;
    }
    return text;
}

// One step of a session as the PC's runs play it: the pauses it makes, what it sends in one
// write, and what it then reads back.
struct Exchange {
    std::vector<std::pair<Pause, unsigned>> pauses;  // where and how many ms, in order
    std::vector<std::uint8_t> sent;
    std::vector<std::uint8_t> answer;  // empty: nothing awaited
};

std::vector<Exchange> frameExchanges(const std::vector<WireFrame>& frames, Pause eachFrame,
                                     unsigned eachFrameMs, Pause page, unsigned pageMs) {
    std::vector<Exchange> exchanges;
    for (const WireFrame& frame : frames) {
        Exchange exchange{{}, frame.bytes, {frame.expectedReply}};
        if (frame.bytes[0] == 0x02 || frame.bytes[0] == 0x04) {
            exchange.pauses.emplace_back(page, pageMs);
        }
        if (eachFrameMs != 0) {
            exchange.pauses.emplace_back(eachFrame, eachFrameMs);
        }
        exchanges.push_back(exchange);
    }
    return exchanges;
}

// A session of the PC's against the instrument: every pause made on the PC's own tick, unless a
// test cuts it short or has the bytes after it sent along with the bytes before. A test may also
// end the session once a given pause has been played.
class PausingPc : public SimulatorTest {
  protected:
    PausingPc() {
        writeHexFile(scratch.file(kApplication),
                     {{0x00010, 0x11}, {0x00011, 0x22}, {0x10000, 0x33}, {0x20000, 0x44}});
        const std::string pageZero = ":020000020000FC\r\n";
        std::vector<std::uint8_t> paged(pageZero.begin(), pageZero.end());
        const std::vector<std::uint8_t> rest = readBytes(scratch.file(kApplication));
        paged.insert(paged.end(), rest.begin(), rest.end());
        writeBytes(scratch.file(kPagedApplication), paged);
    }

    InstrumentConfig guardedConfig() const {
        InstrumentConfig config = quickConfig();
        config.guardPauses = true;
        return config;
    }

    // Up to the end of the flash write of `application`, every sector erased.
    std::vector<Exchange> flashSession(const std::string& application) const {
        std::vector<Exchange> exchanges = bringUp(stage2FlashVariant());
        const std::vector<Exchange> loading = monitorLoading("bootstra.h86");
        exchanges.insert(exchanges.end(), loading.begin(), loading.end());
        // The flash monitor's 19 protection bytes follow the reply to the end-of-file frame.
        for (std::uint8_t sector = 0; sector < 19; ++sector) {
            exchanges.back().answer.push_back(sector);
        }
        exchanges.push_back({{{Pause::Unprotect, 1}}, {0x06}, {0x06}});
        for (int sector = 0; sector < 19; ++sector) {
            const auto command = static_cast<std::uint8_t>(0x80 | sector);
            exchanges.push_back(
                {{sector == 11 ? std::pair(Pause::Erase11, 500u) : std::pair(Pause::Erase, 1u)},
                 {command},
                 {command}});
        }
        std::vector<WireFrame> frames;
        for (const HexRecord& record : readHexFile(scratch.file(application)).records) {
            frames.push_back(frameFor(record));
        }
        // A data frame goes as soon as the previous reply is in: the PC's 1 ms pause of the
        // write falls between a frame and the read of its reply. No reply to the end-of-file
        // frame is read.
        std::vector<Exchange> write =
            frameExchanges(frames, Pause::WriteStart, 0, Pause::WritePage, 300);
        write.front().pauses.insert(write.front().pauses.begin(), {Pause::WriteStart, 1});
        write.back().answer.clear();
        exchanges.insert(exchanges.end(), write.begin(), write.end());
        return exchanges;
    }

    // A backup, then a restore of its first four groups.
    std::vector<Exchange> backupSession() const {
        std::vector<Exchange> exchanges = bringUp(stage2BackupVariant());
        const std::vector<Exchange> loading = monitorLoading("Sauv_720.h86");
        exchanges.insert(exchanges.end(), loading.begin(), loading.end());
        const std::vector<std::uint8_t> data = sampleDataBytes();
        std::vector<std::uint8_t> image;
        for (std::size_t group = 0; group < 512; ++group) {
            unsigned sum = 0;
            for (std::size_t i = 0; i < 16; ++i) {
                image.push_back(data[group * 16 + i]);
                sum += data[group * 16 + i];
            }
            image.push_back(static_cast<std::uint8_t>(sum));
        }
        exchanges.push_back({{}, {0x53}, {0x53}});
        exchanges.push_back({{{Pause::StartByte, 1}}, {0x06}, image});
        exchanges.push_back({{}, {0x72}, {0x72}});
        for (std::size_t group = 0; group < 4; ++group) {
            const auto first = image.begin() + static_cast<long>(group * 17);
            exchanges.push_back({{}, {first, first + 16}, {first[16]}});
        }
        exchanges[exchanges.size() - 4].pauses.emplace_back(Pause::RestoreStart, 1);
        return exchanges;
    }

    void play(const std::vector<Exchange>& exchanges) {
        for (std::size_t i = 0; i < exchanges.size(); ++i) {
            const Exchange& exchange = exchanges[i];
            if (!isSentEarly(exchange)) {
                for (const auto& [where, ms] : exchange.pauses) {
                    pause(where, ms);
                }
                std::vector<std::uint8_t> bytes = exchange.sent;
                if (i + 1 < exchanges.size() && isSentEarly(exchanges[i + 1])) {
                    bytes.insert(bytes.end(), exchanges[i + 1].sent.begin(),
                                 exchanges[i + 1].sent.end());
                }
                pc->write(bytes);
            }
            const std::vector<std::uint8_t> answer = pc->read(exchange.answer.size(), 1000);
            if (answer != exchange.answer) {
                throw std::runtime_error("exchange " + std::to_string(i) + " got " +
                                         hexBytes(answer) + "instead of " +
                                         hexBytes(exchange.answer) + violationsText());
            }
            for (const auto& played : exchange.pauses) {
                if (stopAfter == played.first) {
                    return;
                }
            }
        }
    }

    // Waited instead of the PC's pause there.
    std::map<Pause, std::chrono::milliseconds> cutShort;
    // Sent with the bytes before, without waiting for their answer.
    std::optional<Pause> sentEarly;
    std::optional<Pause> stopAfter;

  private:
    std::vector<Exchange> bringUp(const std::vector<std::uint8_t>& stage2) const {
        return {{{}, {0x00}, {0xD5}},
                {{{Pause::Stage1, 1}}, stage1Image(), {0x22}},
                {{{Pause::Stage2, 1}}, stage2, {0x55}}};
    }

    // The monitor file's frames, with the page frame of page 0 after the first one.
    std::vector<Exchange> monitorLoading(const std::string& file) const {
        std::vector<WireFrame> frames;
        for (const HexRecord& record : readHexFile(scratch.file(file)).records) {
            frames.push_back(frameFor(record));
        }
        frames.insert(frames.begin() + 1, WireFrame{{0x02, 0x00}, 0xFE});
        return frameExchanges(frames, Pause::LoaderFrame, 1, Pause::LoaderPage, 200);
    }

    bool isSentEarly(const Exchange& exchange) const {
        for (const auto& pause : exchange.pauses) {
            if (sentEarly == pause.first) {
                return true;
            }
        }
        return false;
    }

    void pause(Pause where, unsigned ms) {
        const auto shorter = cutShort.find(where);
        if (shorter == cutShort.end()) {
            ticks.pauseMs(ms);
        } else {
            std::this_thread::sleep_for(shorter->second);
        }
    }

    SystemTick ticks;
};

struct LineCase {
    const char* name;
    bool paceAtLineRate;
    unsigned adapterLatencyMs;
};

void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.name;
}

class CorrectPc : public PausingPc, public ::testing::WithParamInterface<LineCase> {};

TEST_P(CorrectPc, IsNeverToldItCutAPauseShort) {
    InstrumentConfig config = guardedConfig();
    config.paceAtLineRate = GetParam().paceAtLineRate;
    config.adapterLatencyMs = GetParam().adapterLatencyMs;
    startInstrument(config);
    play(flashSession(kPagedApplication));
    ASSERT_TRUE(instrument->waitForPhase(Phase::Finished, 2000));
    instrument->powerCycle();
    play(backupSession());
    EXPECT_TRUE(instrument->violations().empty()) << violationsText();
}

INSTANTIATE_TEST_SUITE_P(Lines, CorrectPc,
                         ::testing::Values(LineCase{"AnsweredAtOnce", false, 0},
                                           LineCase{"PacedAt115200", true, 0},
                                           LineCase{"PacedBehindA16MsAdapter", true, 16}),
                         [](const auto& info) { return std::string(info.param.name); });

class TooEagerPc : public PausingPc {};

TEST_F(TooEagerPc, IsToldEachPauseItCutShortAndByHowMuch) {
    startInstrument(guardedConfig());
    // Stage 1 goes right behind the zero byte, so that it is there the moment D5h has left
    // however late a busy machine wakes the PC.
    sentEarly = Pause::Stage1;
    cutShort = {{Pause::Erase11, 100ms}, {Pause::WritePage, 0ms}};
    play(flashSession(kApplication));

    const std::vector<std::string> violations = instrument->violations();
    ASSERT_EQ(violations.size(), 3u) << violationsText();
    struct Expected {
        const char* names;
        const char* pause;
        double leastShortMs;
        double mostShortMs;
    };
    const Expected expected[] = {
        // There as D5h left.
        {"ROM loader: the stage-1 image was sent before D5h reached the PC",
         "pause of 1 ms before it", 0.0, 1.0},
        // 100 ms after sector 10's answer instead of 500 ms.
        {"Flash monitor: the erase command of sector 11 came", "pause of 500 ms before it", 300.0,
         400.0},
        // Sent the moment the reply to frame 0 was in.
        {"Flash monitor: frame 1 of the write, an extended address frame, came",
         "pause of 300 ms before it", 250.0, 300.0},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string& sentence = violations[i];
        EXPECT_NE(sentence.find(expected[i].names), std::string::npos) << sentence;
        EXPECT_NE(sentence.find(expected[i].pause), std::string::npos) << sentence;
        const double shortMs = shortfallMs(sentence);
        EXPECT_GT(shortMs, expected[i].leastShortMs) << sentence;
        EXPECT_LE(shortMs, expected[i].mostShortMs) << sentence;
    }
}

// A protection byte held back past the PC's wait: the PC goes on to the unprotect command after
// its own pause, before that byte and those behind it have come. It could not pause after bytes
// it never saw.
class GivingUpPc : public PausingPc, public ::testing::WithParamInterface<int> {};

TEST_P(GivingUpPc, IsNotToldItCutAPauseShortAfterAHeldBackAnswer) {
    const int heldBack = GetParam();
    InstrumentConfig config = guardedConfig();
    config.faults.push_back({Step::ProtectionBytes, heldBack, FaultKind::Late, 0, 300});
    startInstrument(config);
    std::vector<Exchange> session = flashSession(kApplication);
    for (std::size_t i = 0; i < session.size(); ++i) {
        if (session[i].sent == std::vector<std::uint8_t>{0x06}) {
            // The PC takes what came within its wait; the rest comes before the unprotect's answer.
            std::vector<std::uint8_t>& before = session[i - 1].answer;
            const auto late = before.end() - (19 - heldBack);
            std::vector<std::uint8_t> answer(late, before.end());
            before.erase(late, before.end());
            answer.push_back(0x06);
            session[i].answer = answer;
            break;
        }
    }
    stopAfter = Pause::Unprotect;
    play(session);
    EXPECT_TRUE(instrument->violations().empty()) << violationsText();
}

INSTANTIATE_TEST_SUITE_P(ProtectionBytes, GivingUpPc, ::testing::Values(0, 9, 18),
                         [](const auto& info) { return "Byte" + std::to_string(info.param); });

enum class Session { Flash, FlashFromANewPage, Backup };

struct ShavedCase {
    const char* name;
    Session session;
    Pause pause;
    // Waited instead of the pause; none: the bytes went along with those before them.
    std::optional<std::chrono::milliseconds> waited;
    const char* names;
    const char* pauseText;
};

void PrintTo(const ShavedCase& c, std::ostream* out) {
    *out << c.name;
}

class ShavedPause : public PausingPc, public ::testing::WithParamInterface<ShavedCase> {};

TEST_P(ShavedPause, IsToldWithWhatCameAndThePauseItFollowed) {
    const ShavedCase& shaved = GetParam();
    startInstrument(guardedConfig());
    if (shaved.waited) {
        cutShort = {{shaved.pause, *shaved.waited}};
    } else {
        sentEarly = shaved.pause;
    }
    stopAfter = shaved.pause;
    switch (shaved.session) {
        case Session::Flash:
            play(flashSession(kApplication));
            break;
        case Session::FlashFromANewPage:
            play(flashSession(kPagedApplication));
            break;
        case Session::Backup:
            play(backupSession());
            break;
    }
    const std::vector<std::string> violations = instrument->violations();
    ASSERT_EQ(violations.size(), 1u) << violationsText();
    EXPECT_NE(violations[0].find(shaved.names), std::string::npos) << violations[0];
    EXPECT_NE(violations[0].find(shaved.pauseText), std::string::npos) << violations[0];
    EXPECT_GT(shortfallMs(violations[0]), 0.0) << violations[0];
}

INSTANTIATE_TEST_SUITE_P(
    EveryOtherPlace, ShavedPause,
    ::testing::Values(
        ShavedCase{"Stage2", Session::Flash, Pause::Stage2, std::nullopt,
                   "Stage-1 loader: the stage-2 image was sent before 22h",
                   "pause of 1 ms before it was"},
        ShavedCase{"LoaderFrame", Session::Flash, Pause::LoaderFrame, std::nullopt,
                   "Stage-2 loader: frame 0 was sent before 55h", "pause of 1 ms before it was"},
        ShavedCase{"LoaderPageFrame", Session::Flash, Pause::LoaderPage, 100ms,
                   "Stage-2 loader: frame 1, an extended address frame, came",
                   "pause of 201 ms before it (200 ms for the new page, then 1 ms) was"},
        ShavedCase{"Unprotect", Session::Flash, Pause::Unprotect, std::nullopt,
                   "Flash monitor: the unprotect command was sent before 12h",
                   "pause of 1 ms before it was"},
        ShavedCase{"EraseCommand", Session::Flash, Pause::Erase, std::nullopt,
                   "Flash monitor: the erase command of sector 0 was sent before 06h",
                   "pause of 1 ms before it was"},
        ShavedCase{"WriteStart", Session::Flash, Pause::WriteStart, std::nullopt,
                   "Flash monitor: frame 0 of the write was sent before 92h",
                   "pause of 1 ms before it was"},
        ShavedCase{"WriteStartOnANewPage", Session::FlashFromANewPage, Pause::WritePage, 0ms,
                   "Flash monitor: frame 0 of the write, an extended address frame, came",
                   "pause of 301 ms before it (1 ms as the write begins, then 300 ms for the new "
                   "page) was"},
        ShavedCase{"StartByte", Session::Backup, Pause::StartByte, std::nullopt,
                   "Backup monitor: the start byte was sent before 53h",
                   "pause of 1 ms before it was"},
        ShavedCase{"RestoreStart", Session::Backup, Pause::RestoreStart, std::nullopt,
                   "Backup monitor: the first byte of restore group 0 was sent before 72h",
                   "pause of 1 ms before it was"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PauseSentences, NameThePauseAndItsShortfallFromJustUnderItsLength) {
    struct Case {
        PauseBefore before;
        unsigned pauseMs;
        const char* names;
    };
    const Case cases[] = {
        {{PausePoint::Stage1}, 1, "ROM loader: the stage-1 image"},
        {{PausePoint::Stage2}, 1, "Stage-1 loader: the stage-2 image"},
        {{PausePoint::LoaderFrame, 3}, 1, "Stage-2 loader: frame 3"},
        {{PausePoint::LoaderFrame, 3, true}, 201, "frame 3, an extended address frame,"},
        {{PausePoint::Unprotect}, 1, "Flash monitor: the unprotect command"},
        {{PausePoint::EraseCommand, 10}, 1, "the erase command of sector 10"},
        {{PausePoint::EraseCommand, 11}, 500, "the erase command of sector 11"},
        {{PausePoint::EraseCommand, 12}, 1, "the erase command of sector 12"},
        {{PausePoint::WriteFrame, 0}, 1, "frame 0 of the write"},
        {{PausePoint::WriteFrame, 0, true},
         301,
         "frame 0 of the write, an extended address frame,"},
        {{PausePoint::WriteFrame, 7, true},
         300,
         "frame 7 of the write, an extended address frame,"},
        {{PausePoint::StartByte}, 1, "Backup monitor: the start byte"},
        {{PausePoint::RestoreGroup, 0}, 1, "the first byte of restore group 0"},
    };
    for (const Case& c : cases) {
        const std::chrono::nanoseconds pause = std::chrono::milliseconds(c.pauseMs);
        const std::string pauseText =
            "; the PC's pause of " + std::to_string(c.pauseMs) + " ms before it";
        EXPECT_FALSE(cutShortPause(c.before, 0x8A, pause, false).has_value()) << c.names;

        const std::optional<std::string> late = cutShortPause(c.before, 0x8A, pause - 250us, false);
        ASSERT_TRUE(late.has_value()) << c.names;
        EXPECT_NE(late->find(std::string(c.names) + " came "), std::string::npos) << *late;
        EXPECT_NE(late->find(" ms after 8Ah reached the PC" + pauseText), std::string::npos)
            << *late;
        EXPECT_NE(late->find("was cut short by 0.25 ms."), std::string::npos) << *late;

        // Already waiting as the answer went out: however long the simulator took to read it.
        const std::optional<std::string> ahead = cutShortPause(c.before, 0x8A, 5s, true);
        ASSERT_TRUE(ahead.has_value()) << c.names;
        EXPECT_NE(
            ahead->find(std::string(c.names) + " was sent before 8Ah reached the PC" + pauseText),
            std::string::npos)
            << *ahead;
        EXPECT_NE(ahead->find("was cut short by " + std::to_string(c.pauseMs) + " ms, all of it."),
                  std::string::npos)
            << *ahead;
    }
    // A data frame of the write follows the previous reply at once, and so does a restore group
    // after the first: no pause to cut short, even sent before the answer.
    EXPECT_FALSE(cutShortPause({PausePoint::WriteFrame, 7}, 0x8A, 0ns, true).has_value());
    EXPECT_FALSE(cutShortPause({PausePoint::RestoreGroup, 1}, 0x8A, 0ns, true).has_value());
}

}  // namespace
}  // namespace kl720::sim::test
