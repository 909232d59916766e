#include "app/command_line.h"
#include "app/version.h"

#include <string_view>

namespace {

constexpr std::string_view help_text =
    "Usage: datamanage [--help | --version]\n"
    "\n"
    "Downloads the stored records of a surveying instrument attached over USB\n"
    "(a serial port with USB ids 0483:5740), shows them as editable text and\n"
    "saves them as an Excel 97-2003 workbook (.xls).\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Every download is kept as it arrived, in a file named by the date and time\n"
    "of the Read, in the program's local data folder under \"downloads\"\n"
    "(~/.local/share/datamanage/downloads on Linux). Ctrl+O in the text, or\n"
    "dropping a file onto it, opens such a file (or any text file) again.\n"
    "\n"
    "The button labels are Chinese when the locale (LC_ALL, LC_CTYPE or LANG)\n"
    "is zh_CN. See datamanage(1) for the instrument's port and its permissions.\n";

} // namespace

std::optional<std::string> command_line_answer(int argc, const char *const *argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--version")
            return std::string("datamanage ") + datamanage_version + '\n';
        if (argument == "--help")
            return std::string(help_text);
    }
    return std::nullopt;
}
