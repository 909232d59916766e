// What a console shows of the lines written through the standard streams:
// started from a console (cmd) as the windowed program is, this program
// writes Chinese text through them, split inside characters as a long echo
// can be, then reads the console's screen back and compares. Prints the
// verdict to its standard error's handle as well as the exit status:
//   0 the screen shows the text, 1 it does not, 2 no console was reached.
#include "com/standard_streams.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace {

// Lines on the screen from `from` on, trailing blanks dropped.
std::wstring screen_lines(HANDLE console, COORD from, int count, SHORT width)
{
    std::wstring lines;
    for (int row = 0; row < count; ++row) {
        std::wstring line(std::size_t(width), L' ');
        DWORD read = 0;
        ReadConsoleOutputCharacterW(console, line.data(), DWORD(width), {0, SHORT(from.Y + row)}, &read);
        line.resize(line.find_last_not_of(L' ') + 1);
        lines += line + L'\n';
    }
    return lines;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    standard_streams_attach();
    const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (console == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(console, &info))
        return 2;
    const COORD start = info.dwCursorPosition;
    // 数据管理 and a title line as the instrument sends it, in UTF-8 pieces
    // of one to four bytes, so that most pieces end inside a character.
    const std::string text = "\n\xE6\x95\xB0\xE6\x8D\xAE\xE7\xAE\xA1\xE7\x90\x86 C:\\\xE6\xB5\x8B\xE9\x87\x8F\\a.xls\n"
                             "['\xE7\x82\xB9\xE5\x8F\xB7', 'H(m)']\n";
    for (std::size_t at = 0, n = 1; at < text.size(); at += n, n = n % 4 + 1)
        write_standard_output(std::string_view(text).substr(at, n));
    const std::wstring expected = L"\n数据管理 C:\\测量\\a.xls\n['点号', 'H(m)']\n";
    const std::wstring shown = screen_lines(console, start, 3, info.dwSize.X);
    // The first line is the rest of the line the cursor stood on.
    const std::wstring shown_after_first = shown.substr(shown.find(L'\n'));
    const bool same = shown_after_first == expected;
    write_standard_error(same ? "console shows the text\n" : "console shows something else\n");
    return same ? 0 : 1;
}
