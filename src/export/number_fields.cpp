#include "export/number_fields.h"

#include <QChar>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>

namespace {

// The field as ASCII: white space becomes a blank (trimmed from the ends
// here, refused inside by the grammar), a digit of any script its ASCII
// digit. False for any character that no number can contain.
bool ascii_form(QStringView field, std::string &out)
{
    out.resize(static_cast<std::size_t>(field.size())); // never more characters than code units
    std::size_t n = 0;
    for (qsizetype i = 0; i < field.size(); ++i) {
        char32_t c = field[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < field.size() && field[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(field[i].unicode(), field[i + 1].unicode());
            ++i;
        }
        if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E')
            out[n++] = static_cast<char>(c);
        else if (QChar::isSpace(c))
            out[n++] = ' ';
        else if (QChar::category(c) == QChar::Number_DecimalDigit)
            out[n++] = static_cast<char>('0' + QChar::digitValue(c));
        else
            return false;
    }
    out.resize(n);
    const auto first = out.find_first_not_of(' ');
    if (first == std::string::npos) {
        out.clear();
        return true;
    }
    out.erase(out.find_last_not_of(' ') + 1);
    out.erase(0, first);
    return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Moves `at` past a run of digits; returns how many there were.
std::size_t skip_digits(const std::string &s, std::size_t &at)
{
    const std::size_t from = at;
    while (at < s.size() && is_digit(s[at]))
        ++at;
    return at - from;
}

// from_chars takes no leading plus sign.
const char *number_start(const std::string &s) { return s.data() + (s[0] == '+' ? 1 : 0); }

// The decimal exponent of the first significant digit of a grammatical,
// nonzero number: tells a value that underflows from one that overflows.
long long magnitude(const std::string &s)
{
    const std::size_t mantissa_end = std::min(s.find_first_of("eE"), s.size());
    const std::size_t point = std::min(s.find('.'), mantissa_end);
    const std::size_t first = s.find_first_of("123456789");
    long long m = first < point ? static_cast<long long>(point - first - 1) : -static_cast<long long>(first - point);
    if (mantissa_end == s.size())
        return m;
    std::size_t at = mantissa_end + 1;
    const bool negative = s[at] == '-';
    if (s[at] == '+' || s[at] == '-')
        ++at;
    long long exponent = 0;
    for (; at < s.size(); ++at)
        exponent = std::min(exponent * 10 + (s[at] - '0'), 1'000'000'000'000LL);
    return negative ? m - exponent : m + exponent;
}


// The common field, ASCII digits with at most a sign, a point and an
// exponent and no blanks, read in one pass over the text without a copy.
// A number of at most 2^53 times a power of ten within 10^22 is then exact
// in one multiplication or division, which IEEE rounds correctly. Every
// other field (blanks, other scripts' digits, more digits, larger exponents,
// anything refused) is left to the general reading: nullopt here says only
// "not by this path".
struct plain_number {
    bool negative = false;
    uint64_t digits = 0;     // all the significant digits, as one integer
    int point_shift = 0;     // digits after the point, less the exponent
    bool has_point_or_exponent = false;
};

constexpr std::size_t most_plain_digits = 15;

// Moves `at` past a run of ASCII digits, taken into `digits`. Worked in
// locals: through the references, every digit went to memory and back.
void plain_digits(const char16_t *&at, const char16_t *end, uint64_t &digits)
{
    const char16_t *p = at;
    uint64_t taken = digits;
    for (; p < end && static_cast<char16_t>(*p - u'0') < 10; ++p)
        taken = taken * 10 + (*p - u'0');
    at = p;
    digits = taken;
}

// Reads the plain number that starts at `at` and leaves `at` where it
// stops, which is the caller's to judge; false when the number is not plain.
// Inlined, which GCC would not do on its own: as a call, the number and
// `at` went through memory for each of a line's fields.
[[gnu::always_inline]] inline bool plain_prefix(const char16_t *&at, const char16_t *end, plain_number &n)
{
    if (at < end && (*at == u'+' || *at == u'-'))
        n.negative = *at++ == u'-';
    const char16_t *const integer = at;
    plain_digits(at, end, n.digits);
    std::size_t count = static_cast<std::size_t>(at - integer);
    if (at < end && *at == u'.') {
        n.has_point_or_exponent = true;
        const char16_t *const fraction = ++at;
        plain_digits(at, end, n.digits);
        n.point_shift = static_cast<int>(at - fraction);
        count += static_cast<std::size_t>(at - fraction);
    }
    // Up to 15 digits, leading zeros counted, stay below 2^53 whatever they
    // are, and no check per digit is needed; more, whose integer may have
    // wrapped around, go the general way.
    if (count == 0 || count > most_plain_digits)
        return false;
    if (at < end && (*at == u'e' || *at == u'E')) {
        n.has_point_or_exponent = true;
        ++at;
        bool negative_exponent = false;
        if (at < end && (*at == u'+' || *at == u'-'))
            negative_exponent = *at++ == u'-';
        int exponent = 0, exponent_digits = 0;
        for (; at < end && *at >= u'0' && *at <= u'9' && exponent_digits < 4; ++at, ++exponent_digits)
            exponent = exponent * 10 + (*at - u'0');
        if (exponent_digits == 0)
            return false;
        n.point_shift += negative_exponent ? exponent : -exponent;
    }
    return true;
}

std::optional<plain_number> plain_form(QStringView field)
{
    plain_number n;
    const char16_t *at = field.utf16(), *const end = at + field.size();
    if (!plain_prefix(at, end, n) || at != end)
        return std::nullopt;
    return n;
}

bool exact_in_one_step(const plain_number &n) { return n.point_shift >= -22 && n.point_shift <= 22; }

// A plain double, not an optional: the optional's copies through memory cost
// more than the division.
double plain_value(const plain_number &n)
{
    static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const double digits = static_cast<double>(n.digits);
    const double value = n.point_shift >= 0 ? digits / powers[n.point_shift] : digits * powers[-n.point_shift];
    return n.negative ? -value : value;
}

double plain_whole_value(const plain_number &n)
{
    const double digits = static_cast<double>(n.digits);
    return n.negative && digits != 0 ? -digits : digits; // a record number -0 is the number 0
}

} // namespace

bool whole_number_of(QStringView field, double &value)
{
    if (const auto plain = plain_form(field); plain && !plain->has_point_or_exponent) {
        value = plain_whole_value(*plain);
        return true;
    }
    std::string s;
    if (!ascii_form(field, s) || s.empty())
        return false;
    std::size_t at = s[0] == '+' || s[0] == '-' ? 1 : 0;
    if (skip_digits(s, at) == 0 || at != s.size())
        return false;
    double read;
    const auto [end, ec] = std::from_chars(number_start(s), s.data() + s.size(), read, std::chars_format::fixed);
    if (ec != std::errc{})
        return false; // too large for a double
    value = read == 0 ? 0.0 : read; // a record number -0 is the number 0
    return true;
}

bool decimal_of(QStringView field, double &value)
{
    if (const auto plain = plain_form(field); plain && exact_in_one_step(*plain)) {
        value = plain_value(*plain);
        return true;
    }
    std::string s;
    if (!ascii_form(field, s) || s.empty())
        return false;
    std::size_t at = s[0] == '+' || s[0] == '-' ? 1 : 0;
    std::size_t digits = skip_digits(s, at);
    if (at < s.size() && s[at] == '.') {
        ++at;
        digits += skip_digits(s, at);
    }
    if (digits == 0)
        return false;
    if (at < s.size() && (s[at] == 'e' || s[at] == 'E')) {
        ++at;
        if (at < s.size() && (s[at] == '+' || s[at] == '-'))
            ++at;
        if (skip_digits(s, at) == 0)
            return false;
    }
    if (at != s.size())
        return false;
    double read;
    const auto [end, ec] = std::from_chars(number_start(s), s.data() + s.size(), read);
    if (ec == std::errc{}) {
        value = read;
        return true;
    }
    // Out of range: too small for any double rounds to zero, too large is
    // no measurement.
    if (magnitude(s) >= 0)
        return false;
    value = s[0] == '-' ? -0.0 : 0.0;
    return true;
}

const char16_t *read_plain_number(const char16_t *at, const char16_t *end, bool whole, double &value)
{
    plain_number n;
    if (!plain_prefix(at, end, n))
        return nullptr;
    if (whole ? n.has_point_or_exponent : !exact_in_one_step(n))
        return nullptr;
    value = whole ? plain_whole_value(n) : plain_value(n);
    return at;
}

void append_number_as_typed(std::string &out, QStringView field)
{
    // A field of printable ASCII alone that a rule read is its own ASCII form.
    const std::size_t start = out.size();
    for (const QChar c : field) {
        if (c.unicode() <= ' ' || c.unicode() >= 0x7F) {
            out.resize(start);
            break;
        }
        out += static_cast<char>(c.unicode());
    }
    if (out.size() - start == static_cast<std::size_t>(field.size()))
        return;
    std::string s;
    ascii_form(field, s);
    out += s;
}
