// Each form built from its table as Win32 controls: every control of the table is there, under
// its parent, in its place, with its text, font and colours; the focus order, the menu and the
// caption are the table's.

#include <gtest/gtest.h>
#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

#include "form/backup_form_table.h"
#include "form/flash_form_table.h"
#include "tests/form_win32/form_harness.h"

namespace kl720::test {
namespace {

using form::Anchor;
using form::Control;
using form::Kind;

// One form under test. The table is kept as a function and the profile as a reference, so kForms,
// a global set up before main, holds only where to find them and reads neither until a test asks.
struct FormCase {
    const char* name;
    const form::FormTable& (*table)();
    const ProgramProfile& profile;
};

// GoogleTest finds this by argument-dependent lookup and prints the form's name for the parameter
// instead of the bytes of the struct.
void PrintTo(const FormCase& form, std::ostream* out) {
    *out << form.name;
}

const FormCase kForms[] = {
    {"FlashTerminal", &form::flashFormTable, kFlashTerminalProfile},
    {"BackupTool", &form::backupFormTable, kBackupToolProfile},
};

// Splits the placement checks. A label anchored left or right takes its size from its text; a
// FixedSize label and the other kinds keep the table's width and height.
bool sizesToItsText(const Control& control) {
    return control.kind == Kind::Label && control.anchor != Anchor::FixedSize;
}

// The kinds whose window text can be compared with the table directly. Selectors are left out, as
// their text is read through the view when no item is picked.
bool hasText(Kind kind) {
    return kind == Kind::Label || kind == Kind::CheckBox || kind == Kind::Button;
}

bool hasFont(Kind kind) {
    return hasText(kind) || kind == Kind::Selector || kind == Kind::LineSelector ||
           kind == Kind::Gauge;
}

// The size a text takes in Arial of the control's height and weight, measured by the test with
// a font of its own.
SIZE textExtent(const Control& control, const std::wstring& text) {
    // A negative height asks GDI for the height of the characters without the internal leading, so
    // a table height of 13 is passed as -13. A positive 13 would choose a smaller font.
    HFONT font =
        ::CreateFontW(-control.font.pixels, 0, 0, 0, control.font.bold ? FW_BOLD : FW_NORMAL, FALSE,
                      FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                      DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial");
    HDC dc = ::CreateCompatibleDC(nullptr);
    // The font that was selected before is kept, because a font must be out of the device context
    // before it is deleted.
    HGDIOBJ before = ::SelectObject(dc, font);
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    // The last character's ink may reach past its advance, by one column at least; the label
    // takes it in.
    ABC last{};
    // An empty text has no last character, and back() on an empty string is undefined; its width
    // stays as measured.
    if (!text.empty()) {
        // abcC is negative when the glyph reaches past its advance. With -3 the width grows by 3;
        // with -1, 0 or a positive value, or when the call fails, it grows by 1.
        const bool bearing =
            ::GetCharABCWidthsW(dc, text.back(), text.back(), &last) && last.abcC < -1;
        extent.cx += bearing ? -last.abcC : 1;
    }
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    // The height is that of a line in this font, so it does not depend on the text, even an empty
    // one.
    extent.cy = metrics.tmHeight;
    ::SelectObject(dc, before);
    ::DeleteDC(dc);
    ::DeleteObject(font);
    return extent;
}

// Each TEST_P below runs once for each entry of kForms. GoogleTest makes a new fixture for each
// run, so the harness builds the form afresh and no text, selection or event carries over from
// another test.
class Win32Form : public ::testing::TestWithParam<FormCase> {
  protected:
    const form::FormTable& table() const { return GetParam().table(); }
    FormHarness harness{GetParam().table(), GetParam().profile};
};

TEST_P(Win32Form, EveryControlOfTheTableIsAWindowUnderItsParent) {
    for (const Control& control : table().controls) {
        SCOPED_TRACE(control.name);
        HWND handle = harness.handle(control.name);
        ASSERT_NE(handle, nullptr);
        // An empty parent name in the table means that the control sits directly on the form's
        // window.
        HWND parent =
            control.parent.empty() ? harness.window.handle() : harness.handle(control.parent);
        EXPECT_EQ(::GetParent(handle), parent);
        // IsWindowVisible is true only if the ancestors are visible too, so this also needs the
        // form's window to be shown by the time the harness is ready.
        EXPECT_EQ(::IsWindowVisible(handle) != FALSE, control.kind != Kind::HiddenEdit);
    }
}

TEST_P(Win32Form, EveryControlTakesItsPlace) {
    for (const Control& control : table().controls) {
        SCOPED_TRACE(control.name);
        const RECT place = placeOf(harness.handle(control.name));
        // The top is checked for every control, since an anchor concerns only the left and right
        // edges.
        EXPECT_EQ(place.top, control.place.top);
        if (sizesToItsText(control)) {
            // The anchored edge stays where the table puts it; the size is the text's.
            const SIZE extent = textExtent(control, utf16(control.text));
            // For a right-anchored label the table's left is the x of its right edge. With a left
            // of 200 and a text 60 wide, the label spans 140 to 200.
            if (control.anchor == Anchor::Right) {
                EXPECT_EQ(place.right, control.place.left);
            } else {
                EXPECT_EQ(place.left, control.place.left);
            }
            EXPECT_EQ(place.right - place.left, extent.cx);
            EXPECT_EQ(place.bottom - place.top, extent.cy);
        } else {
            EXPECT_EQ(place.left, control.place.left);
            EXPECT_EQ(place.right - place.left, control.place.width);
            EXPECT_EQ(place.bottom - place.top, control.place.height);
        }
    }
}

TEST_P(Win32Form, EveryTextIsTheTablesWithItsAccents) {
    for (const Control& control : table().controls) {
        SCOPED_TRACE(control.name);
        HWND handle = harness.handle(control.name);
        if (hasText(control.kind)) {
            EXPECT_EQ(textOf(handle), utf16(control.text));
        }
        if (control.kind == Kind::Selector || control.kind == Kind::LineSelector) {
            // Without an item picked, a selector shows the table's text.
            EXPECT_EQ(::SendMessageW(handle, CB_GETCURSEL, 0, 0), CB_ERR);
            EXPECT_EQ(harness.view.selectorText(control.name), control.text);
            // The counts must agree before the loop, which uses the table's indexes to ask the
            // list for its items.
            ASSERT_EQ(::SendMessageW(handle, CB_GETCOUNT, 0, 0),
                      static_cast<LRESULT>(control.items.size()));
            for (std::size_t i = 0; i < control.items.size(); ++i) {
                // CB_GETLBTEXT is not told the size of the buffer, so it must have room for the
                // longest item and its terminating null.
                wchar_t item[256] = {};
                ::SendMessageW(handle, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
                EXPECT_EQ(std::wstring(item), utf16(control.items[i]));
            }
        }
    }
}

TEST_P(Win32Form, EveryItemOfASelectorFitsItsField) {
    for (const Control& control : table().controls) {
        if (control.kind != Kind::Selector && control.kind != Kind::LineSelector) {
            continue;
        }
        SCOPED_TRACE(control.name);
        COMBOBOXINFO parts{};
        // GetComboBoxInfo fails unless the size of the structure is filled in beforehand.
        parts.cbSize = sizeof(parts);
        ASSERT_TRUE(::GetComboBoxInfo(harness.handle(control.name), &parts));
        // rcItem is the part that shows the picked item, without the drop-down button, so it is
        // the width the text really has.
        const int field = parts.rcItem.right - parts.rcItem.left;
        // An item that measures 60 pixels needs a field of at least 61.
        for (const std::string& item : control.items) {
            // The text starts a pixel inside the field.
            EXPECT_LE(textExtent(control, utf16(item)).cx + 1, field) << item;
        }
    }
}

TEST_P(Win32Form, EveryFontIsArialOfTheTablesHeightAndWeight) {
    for (const Control& control : table().controls) {
        if (!hasFont(control.kind)) {
            continue;
        }
        SCOPED_TRACE(control.name);
        // WM_GETFONT answers null for a control that was never given a font and draws in the
        // system's, so the check below catches a font that was not set.
        auto font =
            reinterpret_cast<HFONT>(::SendMessageW(harness.handle(control.name), WM_GETFONT, 0, 0));
        ASSERT_NE(font, nullptr);
        LOGFONTW shown{};
        ASSERT_NE(::GetObjectW(font, sizeof(shown), &shown), 0);
        // GetObjectW gives back the font as it was asked for, not the face GDI may put in its
        // place, so height, weight and name can be compared exactly.
        EXPECT_EQ(shown.lfHeight, -control.font.pixels);
        EXPECT_EQ(shown.lfWeight, control.font.bold ? FW_BOLD : FW_NORMAL);
        EXPECT_EQ(std::wstring(shown.lfFaceName), L"Arial");
    }
}

TEST_P(Win32Form, LabelsShowTheirColoursAndOthersTheirParents) {
    HDC dc = ::CreateCompatibleDC(nullptr);
    for (const Control& control : table().controls) {
        if (control.kind != Kind::Label && control.kind != Kind::CheckBox) {
            continue;
        }
        SCOPED_TRACE(control.name);
        HWND handle = harness.handle(control.name);
        // The test asks the parent what a label or check box asks it before painting. The answer
        // is the background brush, and the handler sets the text colour in dc on the way, which is
        // why the same dc is read below before the next control is asked.
        const auto brush = reinterpret_cast<HBRUSH>(
            ::SendMessageW(::GetParent(handle), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                           reinterpret_cast<LPARAM>(handle)));
        ASSERT_NE(brush, nullptr);
        LOGBRUSH ground{};
        ::GetObjectW(brush, sizeof(ground), &ground);
        const Colour expected = control.background.value_or(kButtonFace);
        // kButtonFace is compared with the system's current colour, which depends on the desktop's
        // settings; other colours are compared as they are.
        const COLORREF expectedGround =
            expected == kButtonFace ? ::GetSysColor(COLOR_BTNFACE) : expected;
        EXPECT_EQ(ground.lbColor, expectedGround);
        EXPECT_EQ(::GetTextColor(dc), control.textColour);
    }
    ::DeleteDC(dc);
}

TEST_P(Win32Form, TabFollowsTheTablesFocusOrder) {
    const auto& order = table().focusOrder;
    // The order needs at least one entry, for front() and for the modulo in the loop.
    ASSERT_FALSE(order.empty());
    HWND window = harness.window.handle();
    HWND current = harness.handle(order.front());
    // The loop goes one step past the last entry to check that Tab wraps round. With three
    // controls, i = 3 gives index 0, so after the third comes the first.
    for (std::size_t i = 1; i <= order.size(); ++i) {
        const std::string& expected = order[i % order.size()];
        // No key is sent and the focus does not move: the dialog manager is asked for the next tab
        // stop, and each answer is the start of the next question.
        current = ::GetNextDlgTabItem(window, current, FALSE);
        // The window reached is turned back into its table entry by its identifier, so a failure
        // names the control. Null means that the stop is not a control of the table.
        const form::Control* reached =
            harness.window.controls().controlOfId(::GetDlgCtrlID(current));
        ASSERT_NE(reached, nullptr) << "after " << order[i - 1];
        EXPECT_EQ(reached->name, expected) << "after " << order[i - 1];
    }
}

TEST_P(Win32Form, TheMenuIsTheTablesAndEachCommandReachesTheLogicByName) {
    HMENU bar = ::GetMenu(harness.window.handle());
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(::GetMenuItemCount(bar), 1);
    wchar_t title[64] = {};
    ::GetMenuStringW(bar, 0, title, 64, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(title), utf16(table().menuTitle));
    HMENU commands = ::GetSubMenu(bar, 0);
    // The counts must agree before the loop, which reads the commands by the table's indexes.
    ASSERT_EQ(::GetMenuItemCount(commands), static_cast<int>(table().menu.size()));
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < table().menu.size(); ++i) {
        wchar_t text[64] = {};
        ::GetMenuStringW(commands, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
        EXPECT_EQ(std::wstring(text), utf16(table().menu[i].text));
        // As the menu sends it when the operator picks the command.
        ::SendMessageW(harness.window.handle(), WM_COMMAND,
                       MAKEWPARAM(::GetMenuItemID(commands, static_cast<int>(i)), 0), 0);
        expected.push_back("clicked " + table().menu[i].name);
    }
    // Messages are not pumped before this, so each event must be recorded while its WM_COMMAND is
    // handled. Comparing the whole list also shows that a command gives one event and no more.
    EXPECT_EQ(harness.logic.events, expected);
}

TEST_P(Win32Form, TheWindowHasTheTablesCaptionAtTheFormsPlaceAndTheProfilesSize) {
    EXPECT_EQ(textOf(harness.window.handle()), utf16(table().caption));
    harness.view.placeWindow();
    RECT outer{};
    ::GetWindowRect(harness.window.handle(), &outer);
    EXPECT_EQ(outer.left, form::kFormLeft);
    EXPECT_EQ(outer.top, form::kFormTop);
    // GetWindowRect includes the frame, caption and menu, so the size is compared with the
    // profile's outer size and not with the client area.
    EXPECT_EQ(outer.right - outer.left, GetParam().profile.outerWidth);
    EXPECT_EQ(outer.bottom - outer.top, GetParam().profile.outerHeight);
}

// The last argument ends each test's name with the form's name instead of an index. GoogleTest
// needs these names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(BothForms, Win32Form, ::testing::ValuesIn(kForms),
                         [](const auto& info) { return std::string(info.param.name); });

// The accented texts as the operator must read them, written here in UTF-16 apart from the
// table's UTF-8.
struct AccentCase {
    const char* control;
    const wchar_t* shown;
};

TEST(Win32FormAccents, TheFlashTerminalsAccentedTextsAreShownRight) {
    FormHarness harness(form::flashFormTable(), kFlashTerminalProfile);
    const AccentCase cases[] = {
        {"Lb_type_appli", L"Type de t\u00e9l\u00e9chargement:"},
        {"Lb_Titre_flash", L"Op\u00e9ration sur la flash:"},
        {"Lb_Chb_bloc", L"Efface-\u00e9crit."},
        {"Label41", L"Bloc logiciel non s\u00e9lectionn\u00e9"},
        {"Lb_etat_bloc0", L"non d\u00e9fini"},
    };
    for (const AccentCase& shown : cases) {
        EXPECT_EQ(textOf(harness.handle(shown.control)), shown.shown) << shown.control;
    }
    HMENU commands = ::GetSubMenu(::GetMenu(harness.window.handle()), 0);
    // Positions in the menu count from 0, so position 1 below is the second command.
    wchar_t choose[64] = {};
    ::GetMenuStringW(commands, 1, choose, 64, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(choose), L"s\u00e9lection");
}

TEST(Win32FormAccents, TheBackupToolsCaptionAndGuideKeepTheirAccents) {
    FormHarness harness(form::backupFormTable(), kBackupToolProfile);
    EXPECT_EQ(textOf(harness.window.handle()),
              L"Sauvegarde et restitution des donn\u00e9es du KL720 version 2.0");
    EXPECT_EQ(textOf(harness.handle("Lb_Mod_Empl1")),
              L"1 - S\u00e9lection du fichier de sauvegarde: commande \"Fichiers - "
              L"s\u00e9lection\".");
}

}  // namespace
}  // namespace kl720::test
