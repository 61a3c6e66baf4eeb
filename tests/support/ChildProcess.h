#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace orvanta::test {

// A program started with its standard streams on files of the test's choosing. An empty path
// leaves that stream closed, "-" leaves it as the test's own.
class ChildProcess {
public:
    struct Streams {
        std::string in = "/dev/null";
        std::string out;
        std::string err;
    };

    // `user`: the user ID to run it as (the test must be root for that); -1: the test's own.
    ChildProcess(const std::vector<std::string>& args, const Streams& streams,
                 const std::vector<std::string>& environment = {}, int user = -1) {
        pid_ = ::fork();
        if (pid_ != 0) return;
        redirect(0, streams.in, O_RDONLY);
        redirect(1, streams.out, O_WRONLY | O_CREAT | O_TRUNC);
        redirect(2, streams.err, O_WRONLY | O_CREAT | O_TRUNC);
        for (const auto& setting : environment) ::putenv(const_cast<char*>(setting.c_str()));
        if (user >= 0 && (::setgroups(0, nullptr) != 0 || ::setgid(static_cast<gid_t>(user)) != 0 ||
                          ::setuid(static_cast<uid_t>(user)) != 0)) {
            ::_exit(126);
        }
        std::vector<char*> argv;
        for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ~ChildProcess() {
        if (pid_ > 0 && !waited_) {
            ::kill(pid_, SIGKILL);
            wait();
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }

    // Whether the program has installed its own handler for `number` yet (the kernel's SigCgt).
    bool catches(int number) const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("SigCgt:", 0) != 0) continue;
            const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
            return (caught >> (number - 1)) & 1U;
        }
        return false;
    }
    void signal(int number) const { ::kill(pid_, number); }

    // The exit code, or 128 + the signal that ended it, as a shell shows it.
    int wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        waited_ = true;
        return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    }

private:
    static void redirect(int fd, const std::string& path, int flags) {
        if (path == "-") return;
        ::close(fd);
        if (path.empty()) return;
        const int opened = ::open(path.c_str(), flags, 0644);
        if (opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }

    pid_t pid_ = -1;
    bool waited_ = false;
};

inline std::string readWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

}  // namespace orvanta::test
