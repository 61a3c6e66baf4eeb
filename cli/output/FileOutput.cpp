/*
 * Buffers a stream's text in a fixed array and hands it to write(). The put pointers mark what is
 * pending: overflow() and xsputn() add to it, and writeOut() sends it when the array is full, at a
 * line end if asked, on a flush and on destruction. Success or failure, writeOut() leaves the
 * array empty.
 */
#include "FileOutput.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace orvanta::cli {

FileOutput::FileOutput(int fd, bool flushAtLineEnd) : fd_(fd), flushAtLineEnd_(flushAtLineEnd) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

FileOutput::~FileOutput() { writeOut(); }

bool FileOutput::writeOut() {
    const char* next = pbase();
    const char* const end = pptr();
    while (next < end) {
        const ssize_t wrote = ::write(fd_, next, static_cast<std::size_t>(end - next));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            // What cannot be written is dropped, so that the buffer never blocks the tool.
            setp(buffer_.data(), buffer_.data() + buffer_.size());
            return false;
        }
        // write() may take only part of the text; the loop goes on with the rest.
        next += wrote;
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return true;
}

FileOutput::int_type FileOutput::overflow(int_type c) {
    if (!writeOut()) return traits_type::eof();
    // An eof argument asks for a flush only, and eof as the result would mean failure.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    // The array was just emptied, so there is room for c.
    pbump(1);
    if (flushAtLineEnd_ && traits_type::to_char_type(c) == '\n' && !writeOut()) return traits_type::eof();
    return c;
}

std::streamsize FileOutput::xsputn(const char* text, std::streamsize count) {
    std::streamsize done = 0;
    while (done < count) {
        if (pptr() == epptr() && !writeOut()) return done;
        const auto room = static_cast<std::streamsize>(epptr() - pptr());
        const std::streamsize piece = std::min(room, count - done);
        std::memcpy(pptr(), text + done, static_cast<std::size_t>(piece));
        pbump(static_cast<int>(piece));
        done += piece;
    }
    // One write after the whole text, however many line ends it holds.
    if (flushAtLineEnd_ && std::memchr(text, '\n', static_cast<std::size_t>(count)) != nullptr &&
        !writeOut()) {
        // A count short of what was asked makes the ostream set badbit.
        return 0;
    }
    return done;
}

int FileOutput::sync() { return writeOut() ? 0 : -1; }

}  // namespace orvanta::cli
