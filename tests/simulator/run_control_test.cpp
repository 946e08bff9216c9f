#include "simulator/wire/run_control.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace kl720::sim::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// An answer leaves when the wait for its time ends: a wait that ended early would make the
// simulated instrument answer sooner than the real one. Waits shorter than, about as long as and
// longer than the stretch that is spun at the end, and one whose time has passed.
TEST(RunControl, AWaitOnTimeNeverEndsBeforeItsTime) {
    const RunControl control;
    for (const Clock::duration ahead :
         {Clock::duration(-1ms), Clock::duration(0us), Clock::duration(30us),
          Clock::duration(150us), Clock::duration(200us), Clock::duration(250us),
          Clock::duration(2ms), Clock::duration(15ms)}) {
        for (int i = 0; i < 20; ++i) {
            const Clock::time_point when = Clock::now() + ahead;
            control.sleepUntilOnTime(when);
            const Clock::time_point ended = Clock::now();
            ASSERT_GE(ended, when)
                << std::chrono::duration_cast<std::chrono::microseconds>(ahead).count()
                << " us ahead";
        }
    }
}

// A stop cuts a long wait short, and one already pending stops even a wait that is all spun.
TEST(RunControl, AStopInterruptsAWaitWhereverItIs) {
    using Wait = void (RunControl::*)(RunControl::TimePoint) const;
    for (const Wait wait : {&RunControl::sleepUntil, &RunControl::sleepUntilOnTime}) {
        RunControl control;
        std::thread stopper([&control] {
            std::this_thread::sleep_for(20ms);
            control.requestStop();
        });
        EXPECT_THROW((control.*wait)(Clock::now() + 1h), Interrupted);
        stopper.join();
        for (const Clock::duration ahead :
             {Clock::duration(-1ms), Clock::duration(50us), Clock::duration(5ms)}) {
            EXPECT_THROW((control.*wait)(Clock::now() + ahead), Interrupted)
                << std::chrono::duration_cast<std::chrono::microseconds>(ahead).count() << " us";
        }
        control.clear();
        EXPECT_NO_THROW((control.*wait)(Clock::now() + 50us)) << "cleared";
    }
}

}  // namespace
}  // namespace kl720::sim::test
