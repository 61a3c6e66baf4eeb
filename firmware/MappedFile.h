#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>

namespace orvanta {

// A regular file mapped into memory for reading, where the system offers that: a large firmware
// file is then read without copying it. Unmapped when the object goes.
class MappedFile {
public:
    // The mapped file, or none when it is not a regular file of at least `minimumSize` bytes or
    // cannot be mapped; the caller then reads it the ordinary way.
    static std::unique_ptr<MappedFile> map(const std::filesystem::path& path, std::size_t minimumSize);

    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::string_view text() const { return {static_cast<const char*>(data_), size_}; }

private:
    MappedFile(void* data, std::size_t size) : data_(data), size_(size) {}

    void* data_;
    std::size_t size_;
};

}  // namespace orvanta
