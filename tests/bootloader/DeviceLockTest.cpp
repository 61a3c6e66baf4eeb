#include "bootloader/DeviceLock.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempFile.h"

namespace orvanta {
namespace {

// A device path that names no file, unique to this test and this process.
std::string fallbackPath(const std::string& name) {
    return "sim:lock-test-" + std::to_string(::getpid()) + "-" + name;
}

TEST(DeviceLock, TheDeviceNodeItselfIsLocked) {
    // A file stands for the device node: it is opened a second time and locked, and nothing
    // else is made or written anywhere.
    test::TempFile node("device node");
    const std::string path = node.string();
    auto held = DeviceLock::acquire(path);
    ASSERT_NE(held.lock, nullptr) << held.error;
    EXPECT_FALSE(std::filesystem::exists(DeviceLock::fallbackFile(path)));

    const auto second = DeviceLock::acquire(path);
    EXPECT_EQ(second.lock, nullptr);
    EXPECT_EQ(second.result, DeviceLookup::Busy);
    EXPECT_EQ(second.holder, ::getpid());  // from the kernel's list of locks
    EXPECT_EQ(DeviceLock::holder(path), ::getpid());

    held.lock.reset();
    EXPECT_EQ(DeviceLock::holder(path), 0);
    EXPECT_NE(DeviceLock::acquire(path).lock, nullptr);
    EXPECT_EQ(test::readWholeFile(path), "device node");

    // Never through a link.
    const std::string link = (node.folder() / "hidraw-link").string();
    ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
    const auto linked = DeviceLock::acquire(link);
    EXPECT_EQ(linked.result, DeviceLookup::LockFailed);
    EXPECT_NE(linked.error.find("symbolic link"), std::string::npos) << linked.error;
}

TEST(DeviceLock, FallbackFilesAreNamedSafely) {
    const auto file = DeviceLock::fallbackFile("sim:1-2:1.0");
    EXPECT_EQ(file.filename(), "orvanta-sim_3A1-2_3A1.0.lock");
    EXPECT_EQ(file.parent_path(), std::filesystem::temp_directory_path());
    EXPECT_EQ(DeviceLock::fallbackFile("x/../../etc/passwd").parent_path(),
              std::filesystem::temp_directory_path());
    EXPECT_LE(DeviceLock::fallbackFile(std::string(500, ':')).filename().string().size(), 64u);
}

// Anyone may leave something at a fallback lock file's name: it is never followed, written or
// emptied, and nothing but a regular file of one link is locked.
TEST(DeviceLock, FallbackUsesNothingButAPlainFile) {
    test::TempFile target("keep me");
    struct Case {
        const char* name;
        std::function<void(const std::string& lockFile)> make;
        DeviceLookup failure;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"a symbolic link",
         [&](const std::string& f) { ASSERT_EQ(::symlink(target.string().c_str(), f.c_str()), 0); },
         DeviceLookup::LockFailed, "Too many levels of symbolic links"},
        {"a hard link",
         [&](const std::string& f) { ASSERT_EQ(::link(target.string().c_str(), f.c_str()), 0); },
         DeviceLookup::LockFailed, "has other links"},
        {"a FIFO", [](const std::string& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0666), 0); },
         DeviceLookup::LockFailed, "not a regular file"},
        {"a folder", [](const std::string& f) { ASSERT_EQ(::mkdir(f.c_str(), 0777), 0); },
         DeviceLookup::LockFailed, "Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string devicePath = fallbackPath(c.name);
        const std::string lockFile = DeviceLock::fallbackFile(devicePath).string();
        c.make(lockFile);
        const auto attempt = DeviceLock::acquire(devicePath);
        EXPECT_EQ(attempt.lock, nullptr);
        EXPECT_EQ(attempt.result, c.failure);
        EXPECT_NE(attempt.error.find(c.error), std::string::npos) << attempt.error;
        EXPECT_EQ(test::readWholeFile(target.string()), "keep me");
        std::filesystem::remove(lockFile);
    }

    // A plain file is made once, for everyone, and locked; held, it is busy.
    const std::string devicePath = fallbackPath("plain");
    const std::string lockFile = DeviceLock::fallbackFile(devicePath).string();
    auto held = DeviceLock::acquire(devicePath);
    ASSERT_NE(held.lock, nullptr) << held.error;
    struct stat status {};
    ASSERT_EQ(::stat(lockFile.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0666u);
    EXPECT_EQ(status.st_size, 0);
    const auto second = DeviceLock::acquire(devicePath);
    EXPECT_EQ(second.result, DeviceLookup::Busy);
    EXPECT_EQ(second.holder, ::getpid());
    held.lock.reset();
    EXPECT_NE(DeviceLock::acquire(devicePath).lock, nullptr);
    std::filesystem::remove(lockFile);
}

}  // namespace
}  // namespace orvanta
