/*
 * Loads, saves and deletes the profile file, leaving the byte format to ProfileCodec. load notes
 * in setAsidePending_ that the file could not be used, and save hands that flag on when it
 * replaces the file, so load has to come before the first save for an unreadable file to be
 * noticed.
 */
#include "watcher/identity/prints/ProfileFile.h"

#include "platform/files/OwnerOnlyFolder.h"
#include "platform/files/StoredFile.h"
#include "watcher/identity/prints/ProfileCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

ProfileFile::ProfileFile(QString path) : path_(std::move(path)) {}

QString ProfileFile::standardPath()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return {};
    return base + QStringLiteral("/peeklid/you2.prints");
}

std::vector<FeaturePrint> ProfileFile::load(int revision)
{
    if (path_.isEmpty())
        return {};
    const QFileInfo info(path_);
    if (!info.exists())
        return {};
    // A folder, a FIFO or a device is not ours to read or to move.
    if (!info.isFile())
        return {};
    QFile file(path_);
    // A file that is too large or cannot be opened is treated like a damaged one: nothing is
    // loaded, and the next save is told to set it aside.
    if (info.size() > maxBytes || !file.open(QIODevice::ReadOnly)) {
        setAsidePending_ = true;
        return {};
    }
    // Bounded, so a file that grows after the size check cannot fill the memory.
    const QByteArray data = file.read(maxBytes + 1);
    const ProfileCodec::Decoded decoded = ProfileCodec::decode(data, revision);
    if (decoded.status == ProfileCodec::Decoded::Status::unreadable) {
        setAsidePending_ = true;
        return {};
    }
    // For another revision this is empty and the flag stays unset, so the next save simply
    // replaces the file.
    return decoded.prints;
}

bool ProfileFile::save(int revision, std::span<const FeaturePrint* const> prints)
{
    if (path_.isEmpty() || !OwnerOnlyFolder::make(QFileInfo(path_).absolutePath()))
        return false;
    // The user's unreadable file is kept, never written over.
    return StoredFile::replace(path_, ProfileCodec::encode(revision, prints), setAsidePending_, setAside_);
}

void ProfileFile::remove()
{
    // Cleared because the file it speaks of is about to go.
    setAsidePending_ = false;
    if (path_.isEmpty())
        return;
    const QFileInfo info(path_);
    if (info.isFile())
        QFile::remove(path_);
    const QDir folder = info.absoluteDir();
    const QStringList asides =
        folder.entryList({info.fileName() + QStringLiteral(".unreadable-*")}, QDir::Files | QDir::Hidden);
    for (const QString& name : asides)
        QFile::remove(folder.filePath(name));
}
