#include "com/standard_streams.h"
#include "com/standard_streams_system.h"

#include <iostream>
#include <streambuf>

namespace {

// Unbuffered: every piece goes out as it is written, as the echoes of Copy
// and Save and the diagnostic lines must reach a terminal at once. A failed
// write is reported as written, so that a closed stream never puts the
// C++ stream into a failed state or makes its caller give up.
class stream_buffer : public std::streambuf {
public:
    explicit stream_buffer(standard_stream stream) : stream_(stream) {}

protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        const char byte = traits_type::to_char_type(c);
        standard_stream_write(stream_, std::string_view(&byte, 1));
        return c;
    }

    std::streamsize xsputn(const char *bytes, std::streamsize n) override
    {
        standard_stream_write(stream_, std::string_view(bytes, std::size_t(n)));
        return n;
    }

private:
    const standard_stream stream_;
};

} // namespace

void standard_streams_attach()
{
    standard_streams_open();
    // Never destroyed: the C++ library flushes std::cout once more after the
    // last static object of the program is gone, at exit.
    std::cout.rdbuf(new stream_buffer(standard_stream::output));
    std::cerr.rdbuf(new stream_buffer(standard_stream::error));
}

bool write_standard_output(std::string_view utf8) { return standard_stream_write(standard_stream::output, utf8); }

bool write_standard_error(std::string_view utf8) { return standard_stream_write(standard_stream::error, utf8); }
