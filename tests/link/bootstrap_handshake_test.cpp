#include "link/bootstrap_handshake.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>

#include "settings/line_selectors.h"
#include "tests/support/pty_peer.h"
#include "tests/support/recording_boxes.h"
#include "tests/support/recording_panel.h"

namespace kl720 {
namespace {

using test::PtyPeer;
using test::RecordingBoxes;
using test::RecordingPanel;
using test::TempFolder;

std::vector<std::uint8_t> bytesOf(const auto& image) {
    return {image.begin(), image.end()};
}

class Handshake : public ::testing::Test {
  protected:
    Handshake() : port(ticks, boxes, folder.path()), peer(pty) {
        pty.linkAsPort(folder.path(), 1);
        EXPECT_EQ(port.open(1), 1);
        configureLine(port, 115200);
    }

    bool run(const Stage2Image& stage2) {
        const HandshakeSteps steps{stage2, [this] {
                                       drainedBeforeZero = !pty.readByte(0).has_value();
                                       panel.events.push_back("after drain");
                                   }};
        const bool ok = runBootstrapHandshake(port, panel, boxes, steps);
        peer.join();
        return ok;
    }

    // Plays the ROM loader and both stages, answering `answers` in turn; records what it got.
    void playLoader(std::array<std::uint8_t, 3> answers, const Stage2Image& expected) {
        peer.run([this, answers, &expected](PtyPeer& p) {
            received.push_back(p.take(1));
            p.send({answers[0]});
            if (answers[0] != 0xD5)
                return;
            received.push_back(p.take(32));
            p.send({answers[1]});
            if (answers[1] != 0x22)
                return;
            received.push_back(p.take(172));
            p.send({answers[2]});
            (void)expected;
        });
    }

    TempFolder folder;
    sim::PseudoTerminal pty;
    SystemTick ticks;
    RecordingBoxes boxes;
    RecordingPanel panel;
    SerialPort port;
    PtyPeer peer;
    std::vector<std::vector<std::uint8_t>> received;
    bool drainedBeforeZero = false;
};

TEST_F(Handshake, BringsUpStageTwoWithEachVariantByteForByte) {
    for (const Stage2Image* variant : {&kStage2FlashImage, &kStage2BackupImage}) {
        received.clear();
        panel.events.clear();
        pty.write({0x33, 0x44});  // left over from an earlier session: drained, never answered
        playLoader({0xD5, 0x22, 0x55}, *variant);
        ASSERT_TRUE(run(*variant));
        ASSERT_EQ(received.size(), 3u);
        EXPECT_EQ(received[0], std::vector<std::uint8_t>{0x00});
        EXPECT_EQ(received[1], bytesOf(kStage1Image));
        EXPECT_EQ(received[2], bytesOf(*variant));
        EXPECT_TRUE(drainedBeforeZero);
        EXPECT_EQ(panel.events,
                  (std::vector<std::string>{"boot:  Initialisation transmission ", "after drain",
                                            "boot:  Phase 1: envoi des 32 caractères ",
                                            "boot:  Phase 2: envoi des 172 caractères "}));
        EXPECT_EQ(panel.boot.colour, kLightYellow);
        EXPECT_TRUE(boxes.shown.empty());
    }
}

TEST(StageImages, VariantsDifferOnlyInSysconAndAddrsel1) {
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
    const char* bootStatus;
};

class HandshakeFailure : public Handshake, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(HandshakeFailure, ReportsThePhaseThatFailed) {
    const FailureCase& c = GetParam();
    playLoader(c.answers, kStage2FlashImage);
    EXPECT_FALSE(run(kStage2FlashImage));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, "failure");
    EXPECT_EQ(boxes.shown[0].text, c.text);
    EXPECT_EQ(boxes.shown[0].caption, "Défaut de communication");
    EXPECT_EQ(panel.boot.text, c.bootStatus);
    EXPECT_EQ(panel.boot.colour, kLightYellow);
}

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
    peer.run([](PtyPeer& p) {
        p.take(1);
        p.send({0x00, 0xD5});
    });
    EXPECT_FALSE(run(kStage2FlashImage));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Initialisation: Caractère D5h non recu");
}

TEST_F(Handshake, ASilentInstrumentFailsPhaseZeroAfterALittleOverASecond) {
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(run(kStage2FlashImage));
    const auto took = std::chrono::steady_clock::now() - before;
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Initialisation: Caractère D5h non recu");
    EXPECT_GT(took, std::chrono::milliseconds(1000));
    EXPECT_EQ(pty.readByte(0), std::optional<std::uint8_t>(0x00)) << "the zero byte went out";
}

// The stage-2 limit runs from before the block is written: a driver that holds the block back
// eats into the 1000 ms. The peer holds it back with XOFF, which the line obeys once IXON is on.
class HeldBackStageTwo : public Handshake, public ::testing::WithParamInterface<int> {};

TEST_P(HeldBackStageTwo, CountsTheTimeTheDriverTakesForTheBlock) {
    const int holdMs = GetParam();
    peer.run([holdMs](PtyPeer& p) {
        p.take(1);
        p.send({0xD5});
        p.take(32);
        termios t{};
        int device = ::open(p.pty().devicePath().c_str(), O_RDWR | O_NOCTTY);
        ::tcgetattr(device, &t);
        t.c_iflag |= IXON;
        ::tcsetattr(device, TCSANOW, &t);
        p.send({0x13, 0x22});  // XOFF stops the PC's output before the answer reaches it
        PtyPeer::sleepMs(holdMs);
        p.send({0x11});
        p.take(172);
        p.send({0x55});
        ::close(device);
    });
    const bool ok = run(kStage2FlashImage);
    if (holdMs < 1000) {
        EXPECT_TRUE(ok);
        EXPECT_TRUE(boxes.shown.empty());
    } else {
        EXPECT_FALSE(ok);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "Bootstap 2: Caractère 55h non recu");
    }
}

INSTANTIATE_TEST_SUITE_P(HoldMs, HeldBackStageTwo, ::testing::Values(500, 1300));

TEST_F(Handshake, LeavesALineThatNeverFallsSilentAfterItsDrainBound) {
    std::atomic<bool> babbling = true;
    peer.run([&babbling](PtyPeer& p) {
        while (babbling) {
            p.send({0xAA});
            PtyPeer::sleepMs(5);
        }
    });
    const auto before = std::chrono::steady_clock::now();
    const HandshakeSteps steps{kStage2FlashImage, {}};
    EXPECT_FALSE(runBootstrapHandshake(port, panel, boxes, steps));
    babbling = false;
    peer.join();
    const auto took = std::chrono::steady_clock::now() - before;
    EXPECT_LT(took, std::chrono::milliseconds(kDrainBoundMs + 2000));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Initialisation: Caractère D5h non recu");
}

}  // namespace
}  // namespace kl720
