/*
 * Runs the three-phase start-up of the instrument's loader against a scripted port on a fake
 * clock. A zero byte, stage 1 and stage 2 are written in turn, and each must draw its own answer
 * before the next goes out. The script is a peer function called on each write, which queues its
 * answers with a delay in milliseconds. A run gives back nothing on success, or a text and caption
 * for the phase that failed. The timing tests compare fake-clock ticks, so they check the limits
 * without real waiting.
 */
#include "link/bootstrap_handshake.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/scripted_port.h"

namespace kl720 {
namespace {

using test::FakeTick;
using test::ScriptedPort;

// Copies a fixed-size image to a vector so that it can be compared with a recorded write.
std::vector<std::uint8_t> bytesOf(const auto& image) {
    return {image.begin(), image.end()};
}

// In the order of the writes: D5h for the zero byte, 22h for stage 1, 55h for stage 2.
constexpr std::array<std::uint8_t, 3> kRightAnswers = {0xD5, 0x22, 0x55};

// The handshake against a ROM loader played by a script on the fake clock.
class Handshake : public ::testing::Test {
  protected:
    Handshake() : port(clock) { port.open(1); }

    LinkOutcome run(const Stage2Image& stage2) {
        // The last step, called after the drain, is left empty here; the handshake has to accept
        // that.
        const HandshakeSteps steps{
            stage2, [this](std::string_view status) { lastStatus = status; }, {}};
        started = clock.now();
        return runBootstrapHandshake(port, steps);
    }

    // Answers the zero byte, stage 1 and stage 2 with `answers` in turn, 1 ms after each, and
    // goes silent after a wrong one. The driver holds stage 2 for `stage2HoldMs` first.
    void playLoader(std::array<std::uint8_t, 3> answers, std::uint32_t stage2HoldMs = 0) {
        // The lambda is mutable and owns phase, so its count lives on from write to write. Setting
        // a new peer starts again at the zero byte.
        port.setPeer([answers, stage2HoldMs, phase = std::size_t{0}](
                         ScriptedPort& p, const std::vector<std::uint8_t>&) mutable {
            if (phase >= answers.size()) {
                return;
            }
            if (phase == 2) {
                // The hold has to come before the answer is queued, so that the loader's reply
                // falls after the block has left the driver.
                p.holdWrite(stage2HoldMs);
            }
            p.answer({answers[phase]}, 1);
            if (answers[phase] != kRightAnswers[phase]) {
                // Puts phase at 3, and the increment below makes it 4. Both are past the last
                // answer, so later writes return at the top and get nothing.
                phase = answers.size();
            }
            ++phase;
        });
    }

    // ticksBetween is used because the clock starts 400h, or 1024 ms, before its 32-bit wrap; a
    // later tick can be the smaller number.
    std::uint32_t elapsed() { return ticksBetween(started, clock.now()); }

    FakeTick clock{0xFFFFFC00u};  // every run crosses the tick's wrap
    ScriptedPort port;
    std::string lastStatus;
    Tick started = 0;
};

TEST_F(Handshake, BringsUpStageTwoWithEachVariantByteForByte) {
    for (const Stage2Image* variant : {&kStage2FlashImage, &kStage2BackupImage}) {
        SCOPED_TRACE(variant == &kStage2FlashImage ? "flash" : "backup");
        // Each variant gets its own clock and port, so the recorded writes and the peer's phase
        // start from nothing.
        FakeTick variantClock;
        ScriptedPort line(variantClock);
        line.open(1);
        line.answer({0x33, 0x44});  // left over from an earlier session: drained, never answered
        std::vector<std::string> seen;
        bool drained = false;
        line.setPeer([phase = 0](ScriptedPort& p, const std::vector<std::uint8_t>&) mutable {
            p.answer({kRightAnswers[static_cast<std::size_t>(phase++)]}, 1);
        });
        const HandshakeSteps steps{
            *variant, [&seen](std::string_view status) { seen.push_back(std::string(status)); },
            [&] {
                // Looked at from inside the callback, because this is the one moment between the
                // drain and the zero byte; after the run the old bytes would be gone in either
                // case.
                drained = line.pendingAnswers() == 0;
                seen.push_back("after drain");
            }};
        // An empty outcome means success, so has_value() being false is the good case.
        ASSERT_FALSE(runBootstrapHandshake(line, steps).has_value());
        ASSERT_EQ(line.writes().size(), 3u);
        EXPECT_EQ(line.writes()[0], std::vector<std::uint8_t>{0x00});
        EXPECT_EQ(line.writes()[1], bytesOf(kStage1Image));
        EXPECT_EQ(line.writes()[2], bytesOf(*variant));
        EXPECT_TRUE(drained);
        // The callback's entry sits between the first two status texts, which fixes its place:
        // after the opening status and before stage 1.
        EXPECT_EQ(seen, (std::vector<std::string>{" Initialisation transmission ", "after drain",
                                                  " Phase 1: envoi des 32 caractères ",
                                                  " Phase 2: envoi des 172 caractères "}));
    }
}

TEST(StageImages, VariantsDifferOnlyInSysconAndAddrsel1) {
    // Collects every offset that differs, so a stray change elsewhere in either image fails the
    // test as surely as a missing one.
    std::vector<std::size_t> differing;
    for (std::size_t i = 0; i < kStage2FlashImage.size(); ++i) {
        if (kStage2FlashImage[i] != kStage2BackupImage[i])
            differing.push_back(i);
    }
    EXPECT_EQ(differing, (std::vector<std::size_t>{0x04, 0x0C}));
    EXPECT_EQ(kStage2FlashImage[0x04], 0x00);
    EXPECT_EQ(kStage2FlashImage[0x0C], 0x83);
    EXPECT_EQ(kStage2BackupImage[0x04], 0x04);
    EXPECT_EQ(kStage2BackupImage[0x0C], 0x04);
}

struct FailureCase {
    const char* name;
    std::array<std::uint8_t, 3> answers;
    const char* text;
    // The last status shown before the failure. Each phase announces itself before it waits, so
    // this text names the phase that failed.
    const char* bootStatus;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class HandshakeFailure : public Handshake, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(HandshakeFailure, ReportsThePhaseThatFailed) {
    const FailureCase& c = GetParam();
    playLoader(c.answers);
    const LinkOutcome failure = run(kStage2FlashImage);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->text, c.text);
    EXPECT_EQ(failure->caption, "Défaut de communication");
    EXPECT_EQ(lastStatus, c.bootStatus);
}

// The zeros after a wrong answer are placeholders: with {D5h, 23h, 0} the loader falls silent
// after 23h and the third value is never sent.
INSTANTIATE_TEST_SUITE_P(Phases, HandshakeFailure,
                         ::testing::Values(FailureCase{"IdentificationWrong",
                                                       {0xD4, 0, 0},
                                                       "Initialisation: Caractère D5h non recu",
                                                       " Initialisation transmission "},
                                           FailureCase{"StageOneWrong",
                                                       {0xD5, 0x23, 0},
                                                       "Bootstap 1: Caractère 22h non recu",
                                                       " Phase 1: envoi des 32 caractères "},
                                           FailureCase{"StageTwoWrong",
                                                       {0xD5, 0x22, 0x54},
                                                       "Bootstap 2: Caractère 55h non recu",
                                                       " Phase 2: envoi des 172 caractères "},
                                           // 20h is what a silent line compares as.
                                           FailureCase{"StageTwoBlank",
                                                       {0xD5, 0x22, 0x20},
                                                       "Bootstap 2: Caractère 55h non recu",
                                                       " Phase 2: envoi des 172 caractères "}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Handshake, AnEchoOfTheZeroByteFailsPhaseZeroEvenWhenD5hFollows) {
    port.setPeer([](ScriptedPort& p, const std::vector<std::uint8_t>&) {
        // Phase 0 judges the first byte that arrives. The 00h decides it, and the D5h right behind
        // is not searched for.
        p.answer({0x00, 0xD5}, 1);
    });
    const LinkOutcome failure = run(kStage2FlashImage);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->text, "Initialisation: Caractère D5h non recu");
    EXPECT_EQ(port.written(), std::vector<std::uint8_t>{0x00}) << "nothing after the zero byte";
}

TEST_F(Handshake, ASilentInstrumentFailsPhaseZeroAfterALittleOverASecond) {
    const LinkOutcome failure = run(kStage2FlashImage);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->text, "Initialisation: Caractère D5h non recu");
    EXPECT_EQ(port.written(), std::vector<std::uint8_t>{0x00}) << "the zero byte went out";
    // 50 ms pause, one empty read to drain, then more than 1000 ms of 40 ms reads.
    EXPECT_GT(elapsed(), 50u + 1000u);
    // The last 40 ms are one extra read: 25 reads of 40 ms make exactly 1000, which is not yet
    // more than the limit, so a 26th is made.
    EXPECT_LE(elapsed(), 51u + 40u + 1000u + 40u);
}

TEST_F(Handshake, AnAnswerJustInsideEachLimitIsTaken) {
    // D5h after 1000 ms, 22h after 5000 ms, 55h after 1000 ms: each limit is "more than".
    port.setPeer([phase = 0](ScriptedPort& p, const std::vector<std::uint8_t>&) mutable {
        // Milliseconds, in the order of the writes. Each answer arrives exactly on its limit, so a
        // comparison with "at least" in place of "more than" would fail here.
        static constexpr std::uint32_t kLimits[] = {1000, 5000, 1000};
        p.answer({kRightAnswers[static_cast<std::size_t>(phase)]}, kLimits[phase]);
        ++phase;
    });
    EXPECT_FALSE(run(kStage2FlashImage).has_value());
}

// The stage-2 limit runs from before the block is written: a driver that holds the block back
// eats into the 1000 ms.
class HeldBackStageTwo : public Handshake, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(HeldBackStageTwo, CountsTheTimeTheDriverTakesForTheBlock) {
    const std::uint32_t holdMs = GetParam();
    playLoader(kRightAnswers, holdMs);
    const LinkOutcome failure = run(kStage2FlashImage);
    // With a 500 ms hold the answer comes at about 501 ms and is in time. With 1300 ms the limit
    // has passed before the loader can answer at all.
    if (holdMs < 1000) {
        EXPECT_FALSE(failure.has_value());
    } else {
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->text, "Bootstap 2: Caractère 55h non recu");
    }
}

INSTANTIATE_TEST_SUITE_P(HoldMs, HeldBackStageTwo, ::testing::Values(500u, 1300u));

TEST_F(Handshake, LeavesALineThatNeverFallsSilentAfterItsDrainBound) {
    // The bytes are queued ahead of the run, the last at 4995 ms, and no peer is set. The line is
    // busy whatever the handshake writes.
    for (int i = 0; i < 1000; ++i) {
        port.answer({0xAA}, static_cast<std::uint32_t>(5 * i));  // a byte every 5 ms for 5 s
    }
    const LinkOutcome failure = run(kStage2FlashImage);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->text, "Initialisation: Caractère D5h non recu");
    // The zero byte went out once the drain gave up, a little after its bound.
    ASSERT_FALSE(port.written().empty());
    EXPECT_GT(elapsed(), 50u + kDrainBoundMs);
    // The 5 ms allow for the gap between two bytes, and the rest for the wait of phase 0. The
    // lower bound leaves that wait out, as an AAh can settle the phase early.
    EXPECT_LE(elapsed(), 51u + kDrainBoundMs + 5u + 1000u + 40u);
}

}  // namespace
}  // namespace kl720
