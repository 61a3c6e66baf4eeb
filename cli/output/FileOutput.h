#pragma once

#include <array>
#include <streambuf>

namespace orvanta::cli {

// An output stream buffer over a file descriptor. Writes go out whole, also when a signal
// interrupts them (the tool's stop signals do not restart calls). A write that fails fails the
// stream, with errno as the write left it. On a terminal every line end sends what is buffered.
class FileOutput : public std::streambuf {
public:
    FileOutput(int fd, bool flushAtLineEnd);
    ~FileOutput() override;
    FileOutput(const FileOutput&) = delete;
    FileOutput& operator=(const FileOutput&) = delete;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    bool writeOut();

    int fd_;
    bool flushAtLineEnd_;
    std::array<char, 64 * 1024> buffer_{};
};

}  // namespace orvanta::cli
