#pragma once

// One run of the real peeklid with a recorded clip as its camera, in a home of
// its own, watching from the start at the "maximum" sensitivity: what the X
// server showed over one pass of the clip, sampled, and the activity file it
// left. Which pass is told by the watch log, whatever the detectors' load time.

#include "app/shell/SingleInstance.h"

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

// What the X server showed at one moment, seconds into the clip's judged pass
// (negative before it began).
struct Sample {
    double at = 0;
    bool covered = false;     // some cover is mapped
    bool everyScreen = false; // the covers hide every screen
};

// Milliseconds since the epoch, the clock the watch log's stamps are read in.
inline qint64 wallNow() { return QDateTime::currentMSecsSinceEpoch(); }

// Where the watch log places the clip: the capture started with the clip's
// first frame (the "camera" line) and the analyses began some time later (the
// first pass line), once the detectors were loaded. In milliseconds since the
// epoch; none while the log does not tell yet.
struct LogMarks {
    std::optional<qint64> captureStart, analysesBegan;
};

// The log's stamps are local times of day; `since` is a moment shortly before
// the log began, which gives them their date.
inline LogMarks marksIn(const QString& log, const QDateTime& since)
{
    static const QRegularExpression stamped(R"(^(\d\d:\d\d:\d\d\.\d\d\d) (.*)$)");
    static const QRegularExpression pass(R"(^(?:LOOKING|-) \d+ )");
    auto wall = [&](const QString& stamp) {
        QDateTime at(since.date(), QTime::fromString(stamp, "HH:mm:ss.zzz"));
        if (at < since.addSecs(-60))
            at = at.addDays(1);  // past midnight
        return at.toMSecsSinceEpoch();
    };
    LogMarks marks;
    for (const QString& line : log.split('\n')) {
        const QRegularExpressionMatch match = stamped.match(line);
        if (!match.hasMatch())
            continue;
        const QString text = match.captured(2);
        if (text.startsWith("camera ")) {
            // A capture that started over starts the clip over.
            marks.captureStart = wall(match.captured(1));
        } else if (marks.captureStart && pass.match(text).hasMatch()) {
            marks.analysesBegan = wall(match.captured(1));
            break;
        }
    }
    return marks;
}

// The pass of the clip the checks are judged on: the first that starts once
// the analyses are running. The camera plays the clip in real time and over
// and over from the moment it starts, however long the detectors then take to
// load, so the clip's first pass is seen only in part, or not at all.
struct Loop {
    // When its first frame came, in milliseconds since the epoch.
    qint64 start = 0;
    double length = 0;
    // Seconds into the pass before it when the analyses began; `length` when
    // they began with this one. Events after it were seen, and may be counted, twice.
    double seenFrom = 0;
    // Seconds from the capture's start to the first analysis: the detectors' load.
    double loadTime = 0;
};

inline Loop loopAfter(const LogMarks& marks, double length)
{
    const double load = double(*marks.analysesBegan - *marks.captureStart) / 1000;
    const double passes = std::ceil(load / length);
    return {*marks.captureStart + qint64(std::llround(passes * length * 1000)), length,
            length - (passes * length - load), load};
}

class Session {
public:
    // `clip`: the Matroska file the camera plays.
    explicit Session(const QString& clip)
    {
        env_.insert("PEEKLID_CAMERA_SOURCE", QString("filesrc location=\"%1\" ! decodebin").arg(clip));
        env_.insert("PEEKLID_MODELS", modelFolder());
        env_.insert("PEEKLID_ACTIVITY", home_.filePath("activity.json"));
        env_.insert("XDG_STATE_HOME", home_.filePath("state"));
        env_.insert("XDG_DATA_HOME", home_.filePath("data"));
        // Away from the desktop's bus and sound: a gesture's blur would mute it.
        env_.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home_.filePath("no-bus"));
        env_.insert("PULSE_SERVER", "unix:" + home_.filePath("no-sound-server"));
        QDir().mkpath(home_.filePath("config/peeklid"));
        QFile settings(home_.filePath("config/peeklid/settings.json"));
        // The watch log places the clip in time.
        if (settings.open(QIODevice::WriteOnly))
            settings.write(QJsonDocument(QJsonObject{{"watchOn", true},
                                                     {"watchLog", true},
                                                     {"watchSensitivity", "maximum"},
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

    // Starts peeklid and waits for its first camera frame; false when it never watched.
    bool start()
    {
        started_ = QDateTime::currentDateTime();
        process_.setProcessEnvironment(env_);
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        process_.start(PEEKLID_BINARY, {});
        if (!process_.waitForStarted(10000))
            return false;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 30000) {
            const auto state = SingleInstance::state(home_.socket());
            if (state && state->contains("watch=watching"))
                return true;
            QThread::msleep(10);
        }
        return false;
    }

    // Waits for the analyses to begin (at most `timeoutMs`), then tells which
    // pass of a clip `length` seconds long to judge; none when they never began.
    std::optional<Loop> judgedLoop(double length, int timeoutMs = 180000)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs && process_.state() == QProcess::Running) {
            const LogMarks marks = marksIn(watchLog(), started_);
            if (marks.analysesBegan)
                return loopAfter(marks, length);
            QThread::msleep(50);
        }
        return std::nullopt;
    }

    // Samples the screen every `stepMs` until `seconds` into the pass;
    // `each` sees every sample as it is taken.
    std::vector<Sample> watch(const Loop& loop, double seconds, int stepMs = 50,
                              const std::function<void(const Sample&)>& each = {})
    {
        std::vector<Sample> samples;
        for (;;) {
            const double at = double(wallNow() - loop.start) / 1000;
            if (at >= seconds)
                break;
            const Covers covers = x_.covers();
            samples.push_back({at, !covers.none(), covers.wholeScreen()});
            if (each)
                each(samples.back());
            QThread::msleep(stepMs);
        }
        return samples;
    }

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
    PeeklidHome home_;
    QProcessEnvironment& env_ = home_.env;
    QProcess process_;
    QDateTime started_;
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
