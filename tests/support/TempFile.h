/*
 * Puts the given bytes on disk under a chosen name, in a folder no other object shares, for as
 * long as the object lives.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

namespace orvanta::test {

// A file in a fresh temporary folder, removed with the folder when the object goes.
class TempFile {
public:
    explicit TempFile(std::string_view content, const std::string& name = "firmware.hex") {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvanta-test-XXXXXX").string();
        // mkdtemp writes the unique name over the X's, so it needs a modifiable string.
        folder_ = mkdtemp(pattern.data());
        path_ = folder_ / name;
        // The unnamed stream closes at the semicolon, so the content is on file before the
        // constructor returns.
        std::ofstream(path_, std::ios::binary) << content;
    }
    ~TempFile() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    // A copy's destructor would remove the folder while the other object still uses it.
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string string() const { return path_.string(); }
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    std::filesystem::path path_;
};

}  // namespace orvanta::test
