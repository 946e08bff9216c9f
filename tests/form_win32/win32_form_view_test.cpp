// The form view on the Win32 controls: what the logic shows reaches the controls, labels size
// themselves keeping their anchored edge, and nothing the program selects or ticks comes back as
// the operator's event; what the operator does does.

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "form/backup_form_table.h"
#include "form/flash_control_names.h"
#include "form/flash_form_table.h"
#include "tests/form_win32/form_harness.h"

namespace kl720::test {
namespace {

// How many pixels of the control's client area, as painted now, satisfy `wanted`.
int paintedPixels(HWND handle, const std::function<bool(COLORREF)>& wanted) {
    ::RedrawWindow(handle, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    // RDW_UPDATENOW has the control painted before RedrawWindow returns, so the pixels read below
    // show its present state without any message being pumped.
    RECT client{};
    ::GetClientRect(handle, &client);
    HDC dc = ::GetDC(handle);
    int count = 0;
    for (int y = client.top; y < client.bottom; ++y) {
        for (int x = client.left; x < client.right; ++x) {
            // GetPixel answers CLR_INVALID for a point outside the clipping region, so `wanted`
            // must cope with that value too.
            if (wanted(::GetPixel(dc, x, y))) {
                ++count;
            }
        }
    }
    ::ReleaseDC(handle, dc);
    return count;
}

// All three components must be below 96. RGB(90, 90, 90), as at the smoothed edge of a letter,
// counts as dark; RGB(0, 0, 128) does not.
bool isDark(COLORREF colour) {
    return colour != CLR_INVALID && GetRValue(colour) < 96 && GetGValue(colour) < 96 &&
           GetBValue(colour) < 96;
}

// Each test gets its own flash form, so the lists, ticks and recorded events start as the table
// and the harness set them.
class FlashView : public ::testing::Test {
  protected:
    FormHarness harness{form::flashFormTable(), kFlashTerminalProfile};
};

TEST_F(FlashView, ASelectorWithoutAnItemShowsTheTextItIsGiven) {
    // An item is picked first, so that the next call has a selection to clear and not only a text
    // to show.
    harness.view.showInSelector("Vitesse", "19200", 1);
    EXPECT_EQ(harness.view.selectorText("Vitesse"), "19200");
    harness.view.showInSelector("Vitesse", "Vitesse", -1);
    EXPECT_EQ(::SendMessageW(harness.handle("Vitesse"), CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(harness.view.selectorText("Vitesse"), "Vitesse");
    // The text is on the screen, not only kept: the field shows dark letters, and none once the
    // text is empty.
    const int withText = paintedPixels(harness.handle("Vitesse"), isDark);
    harness.view.showInSelector("Vitesse", "", -1);
    const int withoutText = paintedPixels(harness.handle("Vitesse"), isDark);
    // Dark pixels that are not letters, such as an arrow or a frame, are in both counts, so the
    // difference comes from the text; it must be more than 20 pixels.
    EXPECT_GT(withText, withoutText + 20);
}

TEST_F(FlashView, AnItemBeyondTheListShowsTheTextWithoutAnItem) {
    // An index past the end is not brought back to the last item. It acts as -1 does: nothing is
    // picked and the given text is shown.
    harness.view.showInSelector("Port", "COM7", 99);
    EXPECT_EQ(::SendMessageW(harness.handle("Port"), CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(harness.view.selectorText("Port"), "COM7");
}

TEST_F(FlashView, FillingASelectorKeepsWhatItShows) {
    harness.view.fillSelector("ComboB_choix_appli", {"Compl\u00e8te", "Application"});
    // Filling the list picks nothing by itself, so the selector still shows its empty text.
    EXPECT_EQ(harness.view.selectorText("ComboB_choix_appli"), "");
    harness.view.showInSelector("ComboB_choix_appli", "Application", 1);
    // The new list no longer holds the text on show, which must stay all the same. The count of 3,
    // not 5, shows that the new items replace the old ones.
    harness.view.fillSelector("ComboB_choix_appli", {"Une", "Deux", "Trois"});
    EXPECT_EQ(::SendMessageW(harness.handle("ComboB_choix_appli"), CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(harness.view.selectorText("ComboB_choix_appli"), "Application");
}

TEST_F(FlashView, TheProgramsSelectionsAndTicksRunNoHandler) {
    harness.view.showInSelector("Port", "COM2", 1);
    harness.view.showInSelector("ComboB_choix_appli", "", -1);
    // The first flag is the tick and the second whether the box is enabled, as the checks below on
    // this box and on sector box 3 show.
    harness.view.showCheck("Chb_eff_sauv_base", true, true);
    harness.view.showCheck(form::flash_controls::sectorBoxName(3), true, false);
    // Notifications that were posted rather than sent would arrive only now, so the queue is
    // emptied before the events are found empty.
    harness.pump();
    EXPECT_TRUE(harness.logic.events.empty());
    EXPECT_EQ(::SendMessageW(harness.handle("Chb_eff_sauv_base"), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_FALSE(::IsWindowEnabled(harness.handle(form::flash_controls::sectorBoxName(3))));
}

TEST_F(FlashView, TheOperatorsClickTickAndPickReachTheLogic) {
    // As the controls notify them when the operator uses them.
    ::SendMessageW(harness.handle("Chb_eff_sauv_appli"), BM_CLICK, 0, 0);
    ::SendMessageW(harness.handle("Button1"), BM_CLICK, 0, 0);
    ::SendMessageW(harness.handle("Port"), WM_KEYDOWN, VK_DOWN, 0);
    harness.pump();
    // The events come in the order of the messages above. The 1 is the box's new state, and the
    // down arrow goes from no item to the first, which is item 0.
    EXPECT_EQ(harness.logic.events, (std::vector<std::string>{"ticked Chb_eff_sauv_appli 1",
                                                              "clicked Button1", "picked Port 0"}));
}

TEST_F(FlashView, EnterThatTheFocusedControlLeavesUnusedPressesTheDefaultButton) {
    // A check box has the focus because it makes no use of Enter itself.
    HWND box = harness.handle("Chb_eff_sauv_base");
    ::SetFocus(box);
    // The message goes through the thread's own delivery, where dialog keys are handled. Sent
    // straight to the box, it would bypass that step and press nothing.
    MSG enter{box, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    harness.thread.deliver(enter);
    harness.pump();
    // One event only: the button is pressed once and the focused box is not ticked.
    EXPECT_EQ(harness.logic.events, (std::vector<std::string>{"clicked Button1"}));
}

// A label's text, then where its edges are.
struct Resize {
    const char* label;
    form::Anchor anchor;
};

TEST_F(FlashView, ShowTextSizesALabelKeepingItsAnchoredEdge) {
    const Resize cases[] = {
        {"Label2", form::Anchor::Left},
        {"Lb_etat_boot", form::Anchor::Left},
        {"Label4", form::Anchor::Right},
        {"Label5", form::Anchor::FixedSize},
    };
    for (const Resize& resize : cases) {
        SCOPED_TRACE(resize.label);
        const form::Control& control = form::at(form::flashFormTable(), resize.label);
        // The table's anchor is checked first, so that a change in the table shows up as such and
        // not as a wrong edge further down.
        ASSERT_EQ(control.anchor, resize.anchor);
        HWND label = harness.handle(resize.label);
        // A short text comes before a long one, so that comparing the two places shows which edge
        // moved and which stayed.
        harness.view.showText(resize.label, "ab");
        const RECT narrow = placeOf(label);
        harness.view.showText(resize.label, "C:\\Donn\u00e9es\\t\u00e9l\u00e9chargement.h86");
        const RECT wide = placeOf(label);
        EXPECT_EQ(textOf(label), L"C:\\Donn\u00e9es\\t\u00e9l\u00e9chargement.h86");
        EXPECT_EQ(wide.top, control.place.top);
        switch (resize.anchor) {
            case form::Anchor::Left:
                EXPECT_EQ(narrow.left, control.place.left);
                EXPECT_EQ(wide.left, control.place.left);
                EXPECT_GT(wide.right, narrow.right + 100);
                break;
            case form::Anchor::Right:
                // The table's left is where the right edge belongs, so both texts must end there
                // and the longer one must grow leftwards.
                EXPECT_EQ(narrow.right, control.place.left);
                EXPECT_EQ(wide.right, control.place.left);
                EXPECT_LT(wide.left, narrow.left - 100);
                break;
            case form::Anchor::FixedSize:
                EXPECT_EQ(wide.left, control.place.left);
                // The width is the table's for both texts: the short one does not shrink the label
                // and the long one does not widen it.
                EXPECT_EQ(wide.right - wide.left, control.place.width);
                EXPECT_EQ(narrow.right - narrow.left, control.place.width);
                break;
        }
    }
}

// The rightmost column that `text` inks when drawn from x 0 in `font`, or -1.
int rightmostInk(HFONT font, const std::wstring& text) {
    HDC dc = ::CreateCompatibleDC(nullptr);
    // Ink beyond the bitmap is not seen, so the bitmap must be wider and taller than the texts
    // measured here.
    constexpr int kWidth = 800;
    constexpr int kHeight = 40;
    HBITMAP bitmap = ::CreateCompatibleBitmap(::GetDC(nullptr), kWidth, kHeight);
    HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
    HGDIOBJ oldFont = ::SelectObject(dc, font);
    RECT all{0, 0, kWidth, kHeight};
    ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::SetTextColor(dc, RGB(0, 0, 0));
    ::SetBkMode(dc, TRANSPARENT);
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &all,
                DT_LEFT | DT_TOP | DT_NOPREFIX | DT_SINGLELINE | DT_NOCLIP);
    // Stays -1 when nothing is inked, as for an empty text.
    int rightmost = -1;
    // Columns are read from left to right, so the last one with ink wins. The break leaves only
    // the inner loop: one inked pixel settles a column, and the search goes on with the next. The
    // ground was filled white, so a smoothed edge counts as ink too.
    for (int x = 0; x < kWidth; ++x) {
        for (int y = 0; y < kHeight; ++y) {
            if (::GetPixel(dc, x, y) != RGB(255, 255, 255)) {
                rightmost = x;
                break;
            }
        }
    }
    ::SelectObject(dc, oldFont);
    ::SelectObject(dc, oldBitmap);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    return rightmost;
}

// Texts that end in a glyph whose ink reaches past its advance, as working-folder paths do.
TEST_F(FlashView, ALabelSizedToItsTextHoldsAllOfItsInk) {
    for (const char* text :
         {"Z:\\tmp\\wexp\\f\\bootstra.h86", "Z:\\tmp\\f\\Sauv_720.h86", "C:\\KL720\\KL760.h86"}) {
        SCOPED_TRACE(text);
        harness.view.showText("Label1", text);
        HWND label = harness.handle("Label1");
        // The ink is measured in the label's own font; another font would give another width.
        auto font = reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0));
        ASSERT_NE(font, nullptr);
        const RECT place = placeOf(label);
        // Columns count from 0, so ink in column 99 needs a label at least 100 wide; hence less
        // than, not equal.
        EXPECT_LT(rightmostInk(font, textOf(label)), place.right - place.left);
    }
}

TEST_F(FlashView, AGaugeDrawsItsBarAndItsPercentageInTheMiddle) {
    HWND gauge = harness.handle("Gauge2");
    const auto lightYellow = [](COLORREF c) { return c == RGB(0xFF, 0xFF, 0x80); };
    // At the start the gauge has no pixel of its bar's colour, so the pixels counted later belong
    // to the bar.
    EXPECT_EQ(paintedPixels(gauge, lightYellow), 0);
    form::ControlChange change = form::ControlChange::percentOf(40);
    // The change goes straight to the controls on this thread, without being posted, so its effect
    // can be read on the next line.
    harness.window.controls().apply("Gauge2", change);
    EXPECT_EQ(textOf(gauge), L"40%");
    const int forty = paintedPixels(gauge, lightYellow);
    harness.window.controls().apply("Gauge2", form::ControlChange::percentOf(80));
    const int eighty = paintedPixels(gauge, lightYellow);
    // The inside is 223 by 23 pixels; the figure in the middle covers some of the bar.
    EXPECT_GT(forty, 223 * 23 * 30 / 100);
    EXPECT_LT(forty, 223 * 23 * 40 / 100 + 1);
    // The bar is twice as long, but the figure now hides more of it, so only one and a half times
    // the pixels are asked for.
    EXPECT_GT(eighty, forty * 3 / 2);
    // The figure is drawn in black in the middle third.
    HDC dc = ::GetDC(gauge);
    int black = 0;
    for (int y = 2; y < 23; ++y) {
        for (int x = 75; x < 150; ++x) {
            // Only pure black counts, so the smoothed edges of the digits are left out.
            black += ::GetPixel(dc, x, y) == RGB(0, 0, 0) ? 1 : 0;
        }
    }
    ::ReleaseDC(gauge, dc);
    EXPECT_GT(black, 10);
}

TEST(BackupView, PlaceWindowPutsTheWindowAtTheFormsPlaceWithTheProfilesOuterSize) {
    FormHarness harness(form::backupFormTable(), kBackupToolProfile);
    ::SetWindowPos(harness.window.handle(), nullptr, 300, 200, 400, 300, SWP_NOZORDER);
    // The window was just moved and resized elsewhere, so the place and size found below can only
    // come from this call.
    harness.view.placeWindow();
    RECT outer{};
    ::GetWindowRect(harness.window.handle(), &outer);
    // Plain numbers are used here, not the form's constants or the profile, so that a change to
    // either of those is noticed.
    EXPECT_EQ(outer.left, 110);
    EXPECT_EQ(outer.top, 92);
    EXPECT_EQ(outer.right - outer.left, 812);
    EXPECT_EQ(outer.bottom - outer.top, 558);
}

TEST(BackupView, ShowTextReachesTheHiddenField) {
    FormHarness harness(form::backupFormTable(), kBackupToolProfile);
    harness.view.showText("Edit1", "trace \u00e9crite");
    EXPECT_EQ(textOf(harness.handle("Edit1")), L"trace \u00e9crite");
    EXPECT_FALSE(::IsWindowVisible(harness.handle("Edit1")));
}

TEST(BackupView, CloseWindowEndsTheFormThroughTheLogic) {
    FormHarness harness(form::backupFormTable(), kBackupToolProfile);
    // The handle is kept beforehand, because it is needed to ask whether the window still exists
    // after the close.
    HWND window = harness.window.handle();
    harness.view.closeWindow();
    EXPECT_EQ(harness.logic.events, (std::vector<std::string>{"close"}));
    EXPECT_FALSE(::IsWindow(window));
}

}  // namespace
}  // namespace kl720::test
