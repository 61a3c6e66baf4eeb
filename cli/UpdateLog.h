#pragma once

#include <memory>
#include <string>

#include "JsonRecords.h"

namespace orvanta::cli {

// The update log of --log: one "update" object per line, appended by every process and station
// that shares the file. Each record is one write of one whole line, made durable before the next:
// lines of several writers never mix, and a record that is reported written is on the disk.
class UpdateLog {
public:
    struct Opening {
        std::unique_ptr<UpdateLog> log;
        std::string error;  // without a log: why
    };

    // Opens `path` for appending, making it (mode 0644) if it is not there; never through a link.
    static Opening open(const std::string& path);

    ~UpdateLog();
    UpdateLog(const UpdateLog&) = delete;
    UpdateLog& operator=(const UpdateLog&) = delete;

    // Appends `record`, with the host, the user and the tool's version. False, with the reason
    // in `error`, when it could not be written whole.
    bool append(Json record, std::string& error);

    const std::string& path() const { return path_; }

private:
    UpdateLog(int fd, std::string path);

    int fd_;
    std::string path_;
    std::string host_;
    std::string user_;
};

}  // namespace orvanta::cli
