// The two number rules of Save on their own, against the reference grammar:
// the same verdict and, when accepted, the same value, for any field. Fast,
// so it covers far more fields than fuzz_save can.
//
// Input: one byte (bit 0: UTF-16 rather than UTF-8), then the field.
#include "export/number_fields.h"
#include "fuzz_check.h"
#include "number_grammar.h"

namespace {

void same_verdict(const QString &field, bool whole)
{
    const std::optional<double> got = whole ? read_whole_number(field) : read_decimal(field);
    const std::optional<double> want = whole ? reference_whole_number(field) : reference_decimal(field);
    FUZZ_CHECK(got.has_value() == want.has_value() && (!got || *got == *want),
               "%s field \"%s\": read %s %.17g, the grammar says %s %.17g", whole ? "whole" : "decimal",
               field.toUtf8().constData(), got ? "as" : "not", got.value_or(0), want ? "as" : "not",
               want.value_or(0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    fuzz_bytes in{data, size};
    const bool utf16 = in.u8() & 1;
    const QString field = utf16 ? QString(reinterpret_cast<const QChar *>(in.at), qsizetype(in.left / 2))
                                : QString::fromUtf8(reinterpret_cast<const char *>(in.at), qsizetype(in.left));
    same_verdict(field, true);
    same_verdict(field, false);
    return 0;
}
