/*
 * Checks wrappedLines against real GDI text measurement, using the guide's own label texts and
 * widths from the form table and then constructed edge cases. The fixture supplies the device
 * context and font on which the break positions depend, and measures widths with that same
 * context.
 */
#include "form_win32/wrapped_lines.h"

#include <gtest/gtest.h>

#include "form/backup_control_names.h"
#include "form/backup_form_table.h"
#include "form_win32/text_conversion.h"

namespace kl720::form_win32 {
namespace {

// A memory DC with Arial of the guide's height selected.
class GuideFont : public ::testing::Test {
  protected:
    GuideFont() {
        // A negative height asks for 13 units of character height, without the internal leading a
        // positive cell height would include.
        font_ = ::CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                              DEFAULT_PITCH | FF_SWISS, L"Arial");
        dc_ = ::CreateCompatibleDC(nullptr);
        // The previous font is kept because a font still selected into a DC must not be deleted;
        // the destructor puts it back first.
        before_ = ::SelectObject(dc_, font_);
    }
    ~GuideFont() override {
        ::SelectObject(dc_, before_);
        ::DeleteDC(dc_);
        ::DeleteObject(font_);
    }

    int widthOf(const std::wstring& text) const {
        SIZE size{};
        ::GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &size);
        return size.cx;
    }

    HFONT font_;
    HDC dc_;
    HGDIOBJ before_;
};

std::wstring withoutTrailingBlanks(std::wstring line) {
    // On a line of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
    // line is erased.
    line.erase(line.find_last_not_of(L' ') + 1);
    return line;
}

// The operating guide's lines 4 and 5 carry runs of blanks that push a word onto the second line:
// the blanks hang past the edge, and the word before them stays on the first line.
TEST_F(GuideFont, TheGuidesBlanksPushTheNextWordOntoTheSecondLine) {
    struct Case {
        int line;
        const wchar_t* secondLineStart;
    };
    for (const Case c : {Case{4, L"imprimante"}, Case{5, L"(vis"}}) {
        const form::Control& label =
            form::at(form::backupFormTable(), form::backup_controls::guideLineName(c.line));
        SCOPED_TRACE(label.name);
        const std::wstring text = wideText(label.text);
        const std::vector<std::wstring> lines = wrappedLines(dc_, text, label.place.width);
        // Fatal on purpose, since lines[0] and lines[1] are indexed below.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1].rfind(c.secondLineStart, 0), 0u);
        // Measured without the trailing blanks, as those may hang past the edge.
        EXPECT_LE(widthOf(withoutTrailingBlanks(lines[0])), label.place.width);
        EXPECT_EQ(lines[0] + lines[1], text) << "nothing lost or added";
    }
}

TEST_F(GuideFont, AWordWiderThanTheLineStandsAloneAndShortTextsStayOnOneLine) {
    // At width 60 the path fits on no line, so "a " and "b" end up on lines of their own around
    // it. The blank after the path stays with the path.
    const std::vector<std::wstring> lines =
        wrappedLines(dc_, L"a Z:\\un\\chemin\\tres\\long\\KL760.h86 b", 60);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], L"Z:\\un\\chemin\\tres\\long\\KL760.h86 ");
    EXPECT_EQ(wrappedLines(dc_, L"Etat inactif", 400), std::vector<std::wstring>{L"Etat inactif"});
    EXPECT_TRUE(wrappedLines(dc_, L"", 400).empty());
}

}  // namespace
}  // namespace kl720::form_win32
