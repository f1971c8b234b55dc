#pragma once

#include "platform/vision/FeaturePrint.h"

#include <QString>

#include <span>
#include <vector>

// Where the user's face profile is kept ("you2.prints", owner-only) and the
// rules its file follows: written whole or not at all; a file that cannot be
// read is kept aside as "you2.prints.unreadable-<time>" before the first save
// writes a new one; a file of another print model is simply replaced.
class ProfileFile {
public:
    // Larger than any profile (160 prints of a few hundred numbers).
    static constexpr qint64 maxBytes = 8 * 1024 * 1024;

    // An empty path keeps nothing: loads nothing and saves nowhere.
    explicit ProfileFile(QString path = {});

    // "peeklid/you2.prints" in the XDG data folder ($XDG_DATA_HOME, else
    // ~/.local/share); empty when there is none.
    static QString standardPath();

    // The stored prints of `revision`; none when the file is missing, of
    // another revision, or unreadable (then it is kept aside at the next save).
    std::vector<FeaturePrint> load(int revision);

    // Replaces the file with these prints. False when nothing was written:
    // the folder or the file could not be made, or something other than a
    // plain file sits at the path (a folder, say), which is left alone.
    bool save(int revision, std::span<const FeaturePrint* const> prints);

    // Deletes the file and every copy of it kept aside: the user asked for
    // their face to be forgotten. Failures are ignored.
    void remove();

    const QString& path() const { return path_; }
    // Where an unreadable file was moved to, once that happened.
    const QString& setAsidePath() const { return setAside_; }

private:
    QString path_;
    bool setAsidePending_ = false;
    QString setAside_;
};
