#pragma once

#include <QString>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

// The watcher's diagnostic log: lines of text, each after the local time as
// "HH:mm:ss.SSS", appended to a file only its owner can read; never truncated,
// never rotated, and never a picture. Shared by whoever writes to it (the
// analysis and the frame side); the file closes when the last holder lets go.
// A log that cannot be opened writes nothing and harms nothing.
class LogFile {
public:
    // "peeklid/watch.log" in the XDG state folder ($XDG_STATE_HOME, else ~/.local/state).
    static QString standardPath();
    static std::shared_ptr<LogFile> open(const QString& path = standardPath());

    // Creates the file's folder and the file as owner-only; an existing file
    // is narrowed to owner-only too. Only a plain file at the path itself is
    // written: a symbolic link, a FIFO or a device leaves the log closed.
    explicit LogFile(const QString& path);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }

    // Any thread. One line per call, never interleaved with another's. Text in UTF-8.
    void write(std::string_view text);
    void write(const char* text) { write(std::string_view(text)); }
    void write(const QString& text);

private:
    int fd_ = -1;
    std::mutex mutex_;
    // Reused for every line, so a write allocates only for a longer line than before.
    std::string line_;
};
