#include "app/hush/Hush.h"

#include "cover/Cover.h"
#include "settings/Prefs.h"
#include "platform/files/Defaults.h"
#include "platform/desktop/Media.h"
#include "platform/Shared.h"
#include "platform/timing/Queue.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

namespace {
using Control = SoundOutput::Control;

// A volume this low counts as still silenced when giving it back.
constexpr float kSilentVolume = 0.01f;
}

Hush& Hush::shared() { return Shared<Hush>::get(); }

Hush::Hush(Services services) : s_(std::move(services)) {}

void Hush::start()
{
    if (started_)
        return;
    started_ = true;

    // What an earlier run muted and never gave back (it crashed while hushed).
    if (const auto stored = s_.prefs.defaults().object(QString::fromLatin1(silencedKey)); stored && stored->isObject()) {
        const QJsonObject devices = stored->toObject();
        for (auto it = devices.begin(); it != devices.end(); ++it) {
            for (const QJsonValue& entry : it.value().toArray()) {
                const QJsonArray fields = entry.toArray();
                if (fields.size() < 2)
                    continue;
                const auto element = Prefs::toUInt32(fields.at(1).toDouble());
                if (fields.at(0).toString() == QLatin1String("mute"))
                    leftovers_[it.key()].push_back({Control::mute, element});
                else if (fields.at(0).toString() == QLatin1String("volume") && fields.size() >= 3)
                    leftovers_[it.key()].push_back({Control::volume, element, float(fields.at(2).toDouble())});
            }
        }
    }
    giveBackLeftovers();

    connect(&s_.cover, &Cover::changed, this, [this] {
        // Decided on a later turn, once the call that changed the cover (and the
        // watcher's note of its own screens) is complete.
        s_.mainQueue.async([self = QPointer<Hush>(this)] {
            if (self)
                self->update();
        });
    });
    connect(&s_.prefs, &Prefs::changed, this, [this](const QString& key) {
        if (key == QLatin1String("muteSound"))
            update();
    });
    connect(&s_.sound, &SoundOutput::defaultDeviceChanged, this, [this] {
        // The server may have just come back: a good moment for what an earlier run left.
        giveBackLeftovers();
        if (hushed_ && s_.prefs.muteSound())
            mute();
    });
}

void Hush::update()
{
    std::set<uint32_t> manual = s_.cover.blurred();
    for (uint32_t id : s_.autoBlurred())
        manual.erase(id);
    const bool active = !manual.empty();

    if (active != hushed_) {
        hushed_ = active;
        if (active) {
            if (s_.prefs.pauseMedia())
                pause();
        } else {
            playIfPaused();
            unmute();
            return;
        }
    } else if (!hushed_) {
        unmute();
        return;
    }
    if (s_.prefs.muteSound())
        mute();
    else
        unmute();
}

void Hush::pause()
{
    if (!s_.media.available())
        return;
    QPointer<Hush> self(this);
    s_.media.anyPlaying([self](bool playing) {
        // The screens may have been shown again while the question was out.
        if (self && playing && self->hushed_)
            self->resume_ = self->s_.media.pause();
    });
}

void Hush::playIfPaused()
{
    if (!resume_)
        return;
    resume_ = false;
    if (s_.prefs.resumeMedia())
        s_.media.play();
}

void Hush::mute()
{
    // An earlier run's mute on this device must be undone first, or it would
    // look like the user's own and stay after this hush.
    giveBackLeftovers();
    const auto device = s_.sound.defaultDevice();
    if (!device || device->isEmpty() || silenced_.count(*device))
        return;
    silenced_[*device] = silence(*device);
    remember();
}

std::vector<Hush::Saved> Hush::silence(const QString& device)
{
    // The device as a whole first, then its two channels.
    static const std::vector<std::vector<uint32_t>> groups = {{0}, {1, 2}};
    for (const auto& group : groups) {
        for (const Control control : {Control::mute, Control::volume}) {
            std::vector<uint32_t> elements;
            for (uint32_t element : group)
                if (s_.sound.settable(device, control, element).value_or(false))
                    elements.push_back(element);
            if (elements.empty())
                continue;
            std::vector<Saved> saved;
            for (uint32_t element : elements) {
                const auto value = s_.sound.read(device, control, element);
                if (!value)
                    continue;
                // A switch already on, or a volume already at 0, is the user's and stays so.
                if (control == Control::mute && *value == 0 && s_.sound.write(device, control, element, 1))
                    saved.push_back({control, element});
                if (control == Control::volume && *value > 0 && s_.sound.write(device, control, element, 0))
                    saved.push_back({control, element, *value});
            }
            return saved;
        }
    }
    return {};
}

bool Hush::giveBack(const QString& device, const Saved& saved)
{
    if (saved.control == Control::mute)
        return s_.sound.write(device, Control::mute, saved.element, 0);
    const auto now = s_.sound.read(device, Control::volume, saved.element);
    if (!now)
        return false;
    // A volume the user raised in the meantime is theirs.
    if (*now >= kSilentVolume)
        return true;
    return s_.sound.write(device, Control::volume, saved.element, saved.previous);
}

void Hush::unmute()
{
    if (silenced_.empty())
        return;
    for (const auto& [device, records] : silenced_)
        for (const Saved& saved : records)
            giveBack(device, saved);
    silenced_.clear();
    remember();
}

void Hush::giveBackLeftovers()
{
    if (leftovers_.empty())
        return;
    for (auto it = leftovers_.begin(); it != leftovers_.end();) {
        auto& records = it->second;
        // A device that is not there now keeps its records for a later try.
        std::erase_if(records, [&](const Saved& saved) { return giveBack(it->first, saved); });
        it = records.empty() ? leftovers_.erase(it) : std::next(it);
    }
    remember();
}

void Hush::remember()
{
    Silenced all = leftovers_;
    for (const auto& [device, records] : silenced_)
        all[device].insert(all[device].end(), records.begin(), records.end());
    QJsonObject devices;
    for (const auto& [device, records] : all) {
        QJsonArray entries;
        for (const Saved& saved : records) {
            if (saved.control == Control::mute)
                entries.append(QJsonArray{QStringLiteral("mute"), double(saved.element)});
            else
                entries.append(QJsonArray{QStringLiteral("volume"), double(saved.element), double(saved.previous)});
        }
        if (!entries.isEmpty())
            devices.insert(device, entries);
    }
    Defaults& defaults = s_.prefs.defaults();
    const QString key = QString::fromLatin1(silencedKey);
    if (devices.isEmpty()) {
        if (defaults.hasStored(key))
            defaults.remove(key);
    } else {
        defaults.set(key, devices);
    }
}

void Hush::restore()
{
    hushed_ = false;
    unmute();
    playIfPaused();
}
