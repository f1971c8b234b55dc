#include "platform/files/Defaults.h"

#include "platform/files/OwnerOnlyFolder.h"
#include "platform/files/StoredFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>

namespace {
// Settings are a few kilobytes; anything far larger is not ours.
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;
}

Defaults::Defaults() = default;

Defaults::Defaults(QString path) : path_(std::move(path)) { load(); }

QString Defaults::standardPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/peeklid/settings.json");
}

void Defaults::load()
{
    QFileInfo info(path_);
    if (!info.exists())
        return;
    QFile file(path_);
    bool ok = info.isFile() && info.size() <= kMaxFileSize && file.open(QIODevice::ReadOnly);
    QJsonObject parsed;
    if (ok) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
        ok = error.error == QJsonParseError::NoError && doc.isObject();
        parsed = doc.object();
        file.close();
    }
    if (ok) {
        stored_ = parsed;
        return;
    }
    // Keep the user's file for inspection or repair instead of writing over it.
    setAside_ = StoredFile::moveAside(path_);
}

void Defaults::registerDefaults(const QJsonObject& values)
{
    std::lock_guard lock(mutex_);
    for (auto it = values.begin(); it != values.end(); ++it)
        registered_.insert(it.key(), it.value());
}

std::optional<QJsonValue> Defaults::object(const QString& key) const
{
    std::lock_guard lock(mutex_);
    if (auto it = stored_.constFind(key); it != stored_.constEnd())
        return it.value();
    if (auto it = registered_.constFind(key); it != registered_.constEnd())
        return it.value();
    return std::nullopt;
}

bool Defaults::hasStored(const QString& key) const
{
    std::lock_guard lock(mutex_);
    return stored_.contains(key);
}

void Defaults::set(const QString& key, const QJsonValue& value)
{
    std::lock_guard lock(mutex_);
    stored_.insert(key, value);
    persistLocked();
}

void Defaults::remove(const QString& key)
{
    std::lock_guard lock(mutex_);
    stored_.remove(key);
    persistLocked();
}

QString Defaults::setAsidePath() const
{
    std::lock_guard lock(mutex_);
    return setAside_;
}

void Defaults::persistLocked() const
{
    if (path_.isEmpty())
        return;
    // A failed write goes unnoticed, as with any settings store; the values stay
    // in memory and the next change tries again.
    if (!OwnerOnlyFolder::make(QFileInfo(path_).absolutePath()))
        return;
    // Written as it is read back: compact, and never past the size load() takes,
    // so no change can leave a file the next start would set aside.
    const QByteArray data = QJsonDocument(stored_).toJson(QJsonDocument::Compact);
    if (data.size() > kMaxFileSize)
        return;
    StoredFile::write(path_, data);
}
