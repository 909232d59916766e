#pragma once
// The compound file that carries a workbook: one stream in the root storage.
#include <cstdint>
#include <string>
#include <string_view>

// What goes before and after the stream's bytes: the header, then the
// padding of the stream's last sector, the directory and the allocation
// tables. The stream itself is never copied: it can be megabytes long.
struct cfb_frame {
    std::string head;
    std::string tail;
};

// The frame of a version-3 compound file (512-byte sectors) whose root holds
// the one stream `name` (at most 31 UTF-16 code units) of `stream_size`
// bytes. The stream must be at least 4,096 bytes long: shorter streams belong
// in the mini stream, which this writer does not make; callers whose format
// allows it pad their stream instead.
cfb_frame cfb_frame_one_stream(std::u16string_view name, uint64_t stream_size);
