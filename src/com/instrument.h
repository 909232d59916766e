#pragma once
// The instrument as one profile: how its port is recognised and set up, the
// frame it is commanded with, the pace of its answer, how its bytes decode
// and the columns of its records. Everything that differs between models is
// here; the link, the download, the receive loop and Save read it from here.
#include "com/serial_settings.h"
#include "com/gb2312.h"

#include <QStringView>
#include <QtGlobal>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// Head, one command byte, tail.
struct CommandFrame {
    std::uint8_t head;
    std::uint8_t tail;
    std::uint8_t read_records;  // asks for every stored record
};

// How the instrument's bytes become text, one line at a time (gb2312.h
// tells what each of these gives).
struct TextDecoder {
    QString (*decode)(std::string_view bytes);
    std::size_t (*boundary)(std::string_view bytes, std::size_t at_most);
    std::size_t (*whole_length)(std::string_view bytes);
};

enum class NumberRule {
    whole,    // record numbers
    decimal,  // measurements
};
enum class CellAlign { centre, right };

// One field of a record line, in the order the line gives them.
struct RecordColumn {
    QStringView title;         // row 1's when the first line gives no titles
    NumberRule rule;
    CellAlign align;           // of the field's numbers; titles are centred
    const char *not_a_number;  // Save's refusal ("Save"; %1 the line, %2 the field)
    const char *refused;       // the checks' reason for the same ("Checks")
};

struct InstrumentProfile {
    // The text a USB port's hardware id carries for the instrument.
    const char *hwid_tag;
    SerialSettings line;
    CommandFrame frame;
    // The answer has no end marker: quiet this long after bytes, it is over.
    std::chrono::milliseconds answer_over_after;
    // Silence this long after the command: the instrument is off or not ready.
    std::chrono::milliseconds answer_starts_within;
    TextDecoder decoder;
    std::span<const RecordColumn> columns;
};

// Whole sentences, each translated as one.
inline constexpr RecordColumn height_distance_columns[] = {
    {u"Number", NumberRule::whole, CellAlign::centre,
     QT_TRANSLATE_NOOP("Save", "Line %1: the record number \"%2\" does not read as a whole number."),
     QT_TRANSLATE_NOOP("Checks", "Save stops here: the record number does not read as a whole number")},
    {u"Height(m)", NumberRule::decimal, CellAlign::right,
     QT_TRANSLATE_NOOP("Save", "Line %1: the height \"%2\" does not read as a number."),
     QT_TRANSLATE_NOOP("Checks", "Save stops here: the height does not read as a number")},
    {u"Distance(m)", NumberRule::decimal, CellAlign::right,
     QT_TRANSLATE_NOOP("Save", "Line %1: the distance \"%2\" does not read as a number."),
     QT_TRANSLATE_NOOP("Checks", "Save stops here: the distance does not read as a number")},
};

// A second model is one more entry.
inline constexpr InstrumentProfile instrument_profiles[] = {
    {
        "VID:PID=0483:5740",
        // CDC-ACM devices stay silent until the host raises DTR.
        {119200, 7, SerialParity::odd, 2, SerialFlow::none, true, true},
        {0x5A, 0x35, 0xBB},
        // About 10,836 characters a second (119200 baud, 11 bits a
        // character), a record line every 2 ms or so, and the receive loop
        // looks at the port at least every 0.1 s. A second without bytes is
        // hundreds of lines' time and ten of the loop's pauses.
        std::chrono::milliseconds{1000},
        // It starts answering at once; a late answer still shows as it comes.
        std::chrono::milliseconds{3000},
        {gb2312_decode, gb2312_boundary, gb2312_whole_length},
        height_distance_columns,
    },
};

// The one the program talks to.
inline constexpr const InstrumentProfile &instrument_profile = instrument_profiles[0];

// The text a USB port's hardware id carries for the instrument (0483:5740).
inline constexpr const char *DEVICE_HWID_TAG = instrument_profile.hwid_tag;

// Sized at compile time, so that a record's fields sit in plain arrays.
inline constexpr std::size_t record_columns = instrument_profile.columns.size();
