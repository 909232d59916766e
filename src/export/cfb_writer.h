#pragma once
// The compound file that carries a workbook: one stream in the root storage.
#include <string>
#include <string_view>

// The bytes of a version-3 compound file (512-byte sectors) whose root holds
// the one stream `name` (at most 31 UTF-16 code units) with `content`.
// `content` must be at least 4,096 bytes long: shorter streams belong in the
// mini stream, which this writer does not make; callers whose format allows
// it pad their stream instead.
std::string cfb_one_stream(std::u16string_view name, std::string_view content);
