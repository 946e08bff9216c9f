/*
 * Checks how the flash panel turns the calls of a run into changes posted to the window thread.
 * The fake thread keeps each post with its control, painting and change, so a test calls the panel
 * once or twice and reads the list. The cases cover the control and painting chosen, the limits
 * put on a gauge, and the refusal of sector and row numbers outside the flash.
 */
#include "form/form_panels.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "tests/form/fake_window.h"

namespace kl720::test {
namespace {

struct PanelCase {
    // Labels the failure messages, since the cases share one test.
    const char* what;
    std::function<void(form::FormFlashPanel&)> call;
    const char* control;
    form::Painting painting;
};

// Each thing a run shows goes to its control of the form, a status to be painted in every state
// it takes, the rest at its newest.
TEST(FormPanels, EachChangeGoesToItsControlWithItsPainting) {
    const PanelCase cases[] = {
        {"boot status", [](auto& p) { p.showBootStatus(" Initialisation ", kLightYellow); },
         "Lb_etat_boot", form::Painting::EveryState},
        {"transfer status", [](auto& p) { p.showTransferStatus(" Effacement ", kLightYellow); },
         "Lb_etat_flash", form::Painting::EveryState},
        {"gauge 1", [](auto& p) { p.showGauge(Gauge::Loading, 40); }, "Gauge1",
         form::Painting::Newest},
        {"gauge 2", [](auto& p) { p.showGauge(Gauge::Transfer, 140); }, "Gauge2",
         form::Painting::Newest},
        {"port", [](auto& p) { p.setPortSelectorEnabled(false); }, "Port", form::Painting::Newest},
        {"speed", [](auto& p) { p.setSpeedSelectorEnabled(true); }, "Vitesse",
         form::Painting::Newest},
        {"address", [](auto& p) { p.showAddress("1A2B0"); }, "Lb_adresse_ecrit",
         form::Painting::Newest},
        {"sector state", [](auto& p) { p.showSectorState(18, " effacé ", kLightYellow); },
         "Lb_etat_bloc18", form::Painting::EveryState},
        {"row colour", [](auto& p) { p.showRowColour(0, kLightRed); }, "Label3",
         form::Painting::Newest},
    };
    for (const PanelCase& c : cases) {
        // New objects for each case, so the list of posts holds that call's change alone and index
        // 0 is the one to look at.
        FakeView view;
        FakeWindowThread thread(view);
        form::FormFlashPanel panel(thread);
        c.call(panel);
        ASSERT_EQ(thread.posted.size(), 1u) << c.what;
        EXPECT_EQ(thread.posted[0].control, c.control) << c.what;
        EXPECT_EQ(thread.posted[0].painting, c.painting) << c.what;
    }
}

TEST(FormPanels, AGaugeIsHeldBetweenNoneAndAll) {
    FakeView view;
    FakeWindowThread thread(view);
    form::FormFlashPanel panel(thread);
    panel.showGauge(Gauge::Transfer, 140);
    panel.showGauge(Gauge::Transfer, -3);
    ASSERT_EQ(thread.posted.size(), 2u);
    // 140 is cut to 100 and -3 raised to 0; both are still posted, not dropped.
    EXPECT_EQ(thread.posted[0].change.value, 100);
    EXPECT_EQ(thread.posted[1].change.value, 0);
}

TEST(FormPanels, ASectorOutsideTheFlashIsAFaultNotASilence) {
    FakeView view;
    FakeWindowThread thread(view);
    form::FormFlashPanel panel(thread);
    // Sectors run from 0 to 18, so 19 is the first number past the end and -1 the last before the
    // start. The number is checked before anything is posted: the list is still empty after both
    // throws.
    EXPECT_THROW(panel.showSectorState(19, " effacé ", kLightYellow), std::out_of_range);
    EXPECT_THROW(panel.showRowColour(-1, kLightRed), std::out_of_range);
    EXPECT_TRUE(thread.posted.empty());
}

}  // namespace
}  // namespace kl720::test
