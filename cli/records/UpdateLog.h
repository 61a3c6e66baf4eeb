#pragma once

#include <memory>
#include <string>

#include "JsonRecords.h"

namespace orvanta::cli {

// The update log of --log: one "update" object per line, appended by every process and station
// that shares the file. Each record is one write of one whole line, made durable before the next:
// lines of several writers never mix, and a record that is reported written is on the disk.
//
// The path is opened anew for each record, so that a log renamed or removed meanwhile (logrotate,
// an operator) gets its next record in the file the path names now. A record always starts a line
// of its own: after a line cut short (a full disk, a power cut) it begins with a line end.
class UpdateLog {
public:
    struct Opening {
        std::unique_ptr<UpdateLog> log;
        std::string error;  // without a log: why
    };

    // Checks that `path` can take records: it is opened for appending, and made (mode 0644) if it
    // is not there. Never through a symbolic link in its last part, and never a FIFO or a
    // socket, which could hold the tool before anything was said.
    static Opening open(const std::string& path);

    UpdateLog(const UpdateLog&) = delete;
    UpdateLog& operator=(const UpdateLog&) = delete;

    // Appends `record`, with the host, the user and the tool's version. False, with the reason
    // in `error`, when it could not be written whole. Safe to call from several threads.
    bool append(Json record, std::string& error) const;

    const std::string& path() const { return path_; }

private:
    explicit UpdateLog(std::string path);

    std::string path_;
    std::string host_;
    std::string user_;
};

}  // namespace orvanta::cli
