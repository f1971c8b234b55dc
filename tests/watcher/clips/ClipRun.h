#pragma once

// One run of the real peeklid with a recorded clip as its camera, in a home of
// its own, watching from the start at the sensitivity given ("maximum" unless
// told): what the X server showed over the clip, sampled, and the activity
// file it left. The test feeds the camera, so the clip starts once the
// detectors are ready and plays as slowly as the machine needs.

#include "app/shell/launch/SingleInstance.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QRegion>
#include <QThread>

#include "support/PeeklidHome.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace ClipRun {

// Where the vision models are, as peeklid would look for them in this user's
// home; empty when one of them is missing.
inline QString modelFolder()
{
    QString folder = qEnvironmentVariable("PEEKLID_MODELS");
    if (folder.isEmpty()) {
        const QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
        folder = (cache.isEmpty() ? QDir::homePath() + "/.cache" : cache) + "/peeklid/models";
    }
    for (const char* model :
         {"blazeface-back.onnx", "blazeface-front.onnx", "faceres.onnx", "handdetect.onnx", "handlandmark-lite.onnx",
          "posenet.onnx"})
        if (!QFile::exists(folder + "/" + model))
            return {};
    return folder;
}

// Makes the clips (once per recipe) into `folder`: an empty answer when they
// are there, else why not.
inline QString makeClips(const QString& script, const QString& folder)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PEEKLID_MODELS", modelFolder());
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start("bash", {script, folder});
    if (!process.waitForFinished(600000)) {
        process.kill();
        process.waitForFinished();
        return "making the clips took too long";
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString("making the clips failed (status %1)").arg(process.exitCode());
    return {};
}

// Peeklid's covers as the X server has them: mapped, not see-through
// override-redirect windows named "Peeklid" under the root.
struct Covers {
    QRect root;
    QRegion shown;
    bool wholeScreen() const { return !root.isEmpty() && shown.intersected(root) == QRegion(root); }
    bool none() const { return shown.isEmpty(); }
};

class XView {
public:
    XView() : c_(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(c_))
            return;
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        auto* reply = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, 22, "_NET_WM_WINDOW_OPACITY"), nullptr);
        opacity_ = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
    }
    ~XView() { xcb_disconnect(c_); }
    XView(const XView&) = delete;
    XView& operator=(const XView&) = delete;

    bool connected() const { return screen_ != nullptr; }

    Covers covers() const
    {
        Covers result;
        if (!screen_)
            return result;
        result.root = QRect(0, 0, screen_->width_in_pixels, screen_->height_in_pixels);
        auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, screen_->root), nullptr);
        const xcb_window_t* children = tree ? xcb_query_tree_children(tree) : nullptr;
        for (int i = 0; tree && i < xcb_query_tree_children_length(tree); ++i) {
            const xcb_window_t window = children[i];
            auto* attributes = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr);
            const bool candidate = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                                   attributes->override_redirect;
            std::free(attributes);
            if (!candidate || property(window, XCB_ATOM_WM_NAME) != "Peeklid")
                continue;
            const QByteArray opacity = property(window, opacity_);
            if (opacity.size() == 4 && *reinterpret_cast<const uint32_t*>(opacity.constData()) == 0)
                continue;
            auto* geometry = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr);
            if (geometry)
                result.shown += QRect(geometry->x, geometry->y, geometry->width, geometry->height);
            std::free(geometry);
        }
        std::free(tree);
        return result;
    }

private:
    QByteArray property(xcb_window_t window, xcb_atom_t atom) const
    {
        auto* reply = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
        QByteArray value;
        if (reply)
            value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
        std::free(reply);
        return value;
    }

    xcb_connection_t* c_;
    const xcb_screen_t* screen_ = nullptr;
    xcb_atom_t opacity_ = XCB_ATOM_NONE;
};

// The day's counters summed over the activity file's days.
struct Counts {
    qint64 people = 0, passing = 0, lookers = 0, looks = 0, palms = 0, fists = 0, covers = 0, winks = 0;
};

inline Counts countsIn(const QString& path)
{
    QFile file(path);
    Counts counts;
    if (!file.open(QIODevice::ReadOnly))
        return counts;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    const QJsonArray days = document.isArray() ? document.array() : document.object().value("days").toArray();
    for (const QJsonValue& value : days) {
        const QJsonObject day = value.toObject();
        auto add = [&](qint64& into, const char* key) { into += day.value(key).toInteger(); };
        add(counts.people, "people");
        add(counts.passing, "passing");
        add(counts.lookers, "lookers");
        add(counts.looks, "looks");
        add(counts.palms, "palms");
        add(counts.fists, "fists");
        add(counts.covers, "covers");
        add(counts.winks, "winks");
    }
    return counts;
}

// What the X server showed at one moment, seconds into the clip (negative
// before it began).
struct Sample {
    double at = 0;
    bool covered = false;     // some cover is mapped
    bool everyScreen = false; // the covers hide every screen
};

// Milliseconds since the epoch, the clock the watch log's stamps are read in.
inline qint64 wallNow() { return QDateTime::currentMSecsSinceEpoch(); }

// A clip's pictures as the camera sends them: one JPEG each, in order.
struct Frames {
    std::vector<QByteArray> jpegs;
    double fps = 15;
    double length() const { return double(jpegs.size()) / fps; }
};

// Reads the pictures of an MJPEG Matroska clip (GStreamer parts them with
// headers that give each one's size); none when it cannot.
inline std::optional<Frames> framesOf(const QString& clip)
{
    QProcess demux;
    demux.start("gst-launch-1.0", {"-q", "filesrc", "location=" + clip, "!", "matroskademux", "!", "multipartmux",
                                   "boundary=frame", "!", "fdsink", "fd=1"});
    if (!demux.waitForFinished(120000) || demux.exitStatus() != QProcess::NormalExit || demux.exitCode() != 0)
        return std::nullopt;
    const QByteArray stream = demux.readAllStandardOutput();
    static const QByteArray lengthField = "Content-Length: ";
    Frames frames;
    qsizetype at = 0;
    for (;;) {
        const qsizetype field = stream.indexOf(lengthField, at);
        const qsizetype body = stream.indexOf("\r\n\r\n", field);
        if (field < 0 || body < 0)
            break;
        const qsizetype size = stream.mid(field + lengthField.size(), body - field - lengthField.size()).toLongLong();
        if (size <= 0 || body + 4 + size > stream.size())
            return std::nullopt;
        frames.jpegs.push_back(stream.mid(body + 4, size));
        at = body + 4 + size;
    }
    if (frames.jpegs.empty())
        return std::nullopt;
    return frames;
}

// When each decision pass the watch log shows began, in seconds of its local
// time of day (past midnight the count goes on).
inline std::vector<double> passStamps(const QString& log)
{
    static const QRegularExpression stamped(R"(^(\d\d):(\d\d):(\d\d)\.(\d\d\d) (?:LOOKING|-) \d+ )",
                                            QRegularExpression::MultilineOption);
    std::vector<double> stamps;
    for (auto it = stamped.globalMatch(log); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        double at = m.captured(1).toInt() * 3600 + m.captured(2).toInt() * 60 + m.captured(3).toInt() +
                    m.captured(4).toInt() / 1000.0;
        while (!stamps.empty() && at < stamps.back())
            at += 24 * 3600;
        stamps.push_back(at);
    }
    return stamps;
}

// How peeklid kept up while its camera showed the clip's first picture: when
// its detectors were ready and how often it then analysed the picture.
struct Readiness {
    // Seconds from peeklid's start to its first decision pass.
    double loadTime = 0;
    // Seconds between decision passes, as the watch log times them.
    double analysisEvery = 0;
};

// One peeklid with a clip as its camera, fed by the test through a pipe: the
// clip's first picture as a still until the detectors are ready, then the
// clip, its last picture held after its end. So what peeklid sees of the
// clip does not depend on how long its detectors take to load. With a `pace`
// above 1 the clip plays that many times slower and the watcher's clock runs
// as much slower, so a slow build sees it as a quick one does at full speed.
class Session {
public:
    explicit Session(Frames frames, double pace = 1, const QString& sensitivity = "maximum")
        : frames_(std::move(frames)), pace_(pace)
    {
        env_.insert("PEEKLID_CAMERA_SOURCE", "fdsrc fd=0 ! jpegdec");
        env_.insert("PEEKLID_WATCH_CLOCK_RATE", QString::number(1 / pace));
        env_.insert("PEEKLID_MODELS", modelFolder());
        env_.insert("PEEKLID_ACTIVITY", home_.filePath("activity.json"));
        env_.insert("XDG_STATE_HOME", home_.filePath("state"));
        env_.insert("XDG_DATA_HOME", home_.filePath("data"));
        // Away from the desktop's bus and sound: a gesture's blur would mute it.
        env_.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home_.filePath("no-bus"));
        env_.insert("PULSE_SERVER", "unix:" + home_.filePath("no-sound-server"));
        QDir().mkpath(home_.filePath("config/peeklid"));
        QFile settings(home_.filePath("config/peeklid/settings.json"));
        // The watch log tells when the detectors are ready.
        if (settings.open(QIODevice::WriteOnly))
            settings.write(QJsonDocument(QJsonObject{{"watchOn", true},
                                                     {"watchLog", true},
                                                     {"watchSensitivity", sensitivity},
                                                     {"buttonOn", false}})
                               .toJson());
    }

    ~Session()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    // Starts peeklid and waits for it to watch the still; false when it never did.
    bool start()
    {
        process_.setProcessEnvironment(env_);
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        process_.start(PEEKLID_BINARY, {});
        if (!process_.waitForStarted(10000))
            return false;
        startedAt_ = wallNow();
        return feedStillUntil(startedAt_ + 60000, 200, [&] {
            const auto state = SingleInstance::state(home_.socket());
            return state && state->contains("watch=watching");
        });
    }

    // Shows the still until peeklid has made `passes` decision passes, at
    // most `timeoutMs`: how it kept up, or none when its detectors never got
    // ready. The still is the user alone at the desk, as every clip opens;
    // it comes a few times a second while the detectors load, then at the
    // clip's rate.
    std::optional<Readiness> waitForAnalyses(int passes = 6, int timeoutMs = 240000)
    {
        const qint64 deadline = wallNow() + timeoutMs;
        std::vector<double> stamps;
        const bool began = feedStillUntil(deadline, 200, [&] { return !passStamps(watchLog()).empty(); });
        if (!began)
            return std::nullopt;
        const double loadTime = double(wallNow() - startedAt_) / 1000;
        feedStillUntil(deadline, qint64(1000 / frames_.fps), [&] {
            stamps = passStamps(watchLog());
            return int(stamps.size()) >= passes;
        });
        if (stamps.size() < 3)
            return std::nullopt;
        // The typical gap, after the first pass's own warming up.
        std::vector<double> gaps;
        for (size_t i = 2; i < stamps.size(); ++i)
            gaps.push_back(stamps[i] - stamps[i - 1]);
        std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
        return Readiness{loadTime, gaps[gaps.size() / 2]};
    }

    // Plays the clip from its first picture, `pace` wall seconds to a clip second.
    void play()
    {
        clipStart_ = wallNow();
        sent_ = -1;
    }

    // Goes on feeding the clip and samples the screen every `stepMs` until
    // `seconds` into it; `each` sees every sample as it is taken.
    std::vector<Sample> watch(double seconds, int stepMs = 50, const std::function<void(const Sample&)>& each = {})
    {
        std::vector<Sample> samples;
        qint64 nextSample = wallNow();
        for (;;) {
            const qint64 now = wallNow();
            const double at = clipSeconds(now);
            if (at >= seconds || process_.state() != QProcess::Running)
                break;
            // A picture that cannot go yet is left out, as a camera drops what is not taken.
            const qint64 due = qint64(at * frames_.fps);
            if (due != sent_ && process_.bytesToWrite() == 0) {
                process_.write(frames_.jpegs[std::min<size_t>(size_t(due), frames_.jpegs.size() - 1)]);
                sent_ = due;
            }
            if (now >= nextSample) {
                const Covers covers = x_.covers();
                samples.push_back({at, !covers.none(), covers.wholeScreen()});
                if (each)
                    each(samples.back());
                nextSample += stepMs;
            }
            flushOrRest();
        }
        return samples;
    }

    double pace() const { return pace_; }
    qint64 pid() const { return process_.processId(); }

    // Ends peeklid as the system would; true when it saved and exited cleanly.
    bool stop()
    {
        process_.terminate();
        if (!process_.waitForFinished(20000))
            return false;
        return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }

    Counts counts() const { return countsIn(home_.filePath("activity.json")); }

    QString watchLog() const
    {
        QFile file(home_.filePath("state/peeklid/watch.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    double clipSeconds(qint64 wall) const { return double(wall - clipStart_) / 1000 / pace_; }

    // Sends the first picture every `everyMs` until `done` or `deadline`.
    bool feedStillUntil(qint64 deadline, qint64 everyMs, const std::function<bool()>& done)
    {
        qint64 nextStill = 0, nextCheck = 0;
        while (wallNow() < deadline && process_.state() == QProcess::Running) {
            const qint64 now = wallNow();
            if (now >= nextStill && process_.bytesToWrite() == 0) {
                process_.write(frames_.jpegs.front());
                nextStill = now + everyMs;
            }
            if (now >= nextCheck) {
                if (done())
                    return true;
                nextCheck = now + 50;
            }
            flushOrRest();
        }
        return false;
    }

    void flushOrRest()
    {
        if (process_.bytesToWrite() > 0)
            process_.waitForBytesWritten(5);
        else
            QThread::msleep(5);
    }

    Frames frames_;
    PeeklidHome home_;
    QProcessEnvironment& env_ = home_.env;
    QProcess process_;
    qint64 startedAt_ = 0;
    qint64 clipStart_ = 0;
    qint64 sent_ = -1;
    double pace_ = 1;
    XView x_;
};

// Whether some sample between the two times (seconds into the clip) passes.
inline bool anyBetween(const std::vector<Sample>& samples, double from, double to,
                       const std::function<bool(const Sample&)>& check)
{
    for (const Sample& s : samples)
        if (s.at >= from && s.at <= to && check(s))
            return true;
    return false;
}

}  // namespace ClipRun
