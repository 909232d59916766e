// The .xls file: the Workbook stream (globals, then the one worksheet) in
// its compound file, handed on without being held whole in memory.
#include "xls/cfb_writer.h"
#include "xls/xls_records.h"

#include <unordered_map>

namespace biff {
namespace {

void add_format(sheet_needs &needs, xls_format format)
{
    if (std::find(needs.formats.begin(), needs.formats.end(), format) == needs.formats.end())
        needs.formats.push_back(format);
}

sheet_needs gather(const xls_workbook &book, const xls_number_rows &rows)
{
    sheet_needs needs;
    needs.string_of_text.assign(book.texts.size(), 0);
    std::unordered_map<std::u16string_view, uint32_t> seen;
    for (const xls_cell &c : book.cells) {
        add_format(needs, c.format);
        if (!c.is_text)
            continue;
        const std::u16string_view s = book.texts[c.text];
        auto [at, added] = seen.try_emplace(s, static_cast<uint32_t>(needs.strings.strings.size()));
        if (added)
            needs.strings.strings.push_back(s);
        needs.string_of_text[c.text] = at->second;
        ++needs.strings.references;
    }
    if (rows.count)
        for (const xls_format format : rows.column_formats)
            add_format(needs, format);
    return needs;
}

} // namespace
} // namespace biff

bool xls_write_file(const xls_workbook &book, const xls_sink &sink) { return xls_write_file(book, {}, sink); }

bool xls_write_file(const xls_workbook &book, const xls_number_rows &rows, const xls_sink &sink)
{
    using namespace biff;
    const sheet_needs needs = gather(book, rows);
    std::size_t sheet_offset_at;
    std::string globals = globals_substream(book, needs, sheet_offset_at);
    patch_u32(globals, sheet_offset_at, static_cast<uint32_t>(globals.size()));
    const std::string head = sheet_head(book, rows), tail = sheet_tail();
    const std::size_t stream_size = globals.size() + head.size() + cell_records_size(book.cells, rows) + tail.size();
    // Zero bytes after the last EOF are read past by every reader, and keep
    // the stream out of the compound file's mini stream.
    const std::string padding(stream_size < 4096 ? 4096 - stream_size : 0, '\0');
    const cfb_frame frame = cfb_frame_one_stream(u"Workbook", stream_size + padding.size());

    return sink(frame.head) && sink(globals) && sink(head) && put_cells(book, rows, needs, sink) && sink(tail) &&
           sink(padding) && sink(frame.tail);
}
