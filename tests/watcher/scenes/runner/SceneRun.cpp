/*
 * Plays a scene script against a watcher living in a `WatcherWorld` and returns what happened as a
 * `SceneRecord`. `Player` sets the clock, preferences and stored profile before the watcher
 * starts; `play` then goes frame by frame, carrying out due actions first and taking a sample
 * after each action and each frame. During a frame the watcher calls back into `find` to learn who
 * is in view, and cover changes arrive in `coverChanged`. The player moves the clock itself, up to
 * each frame or action and by the cost of each analysis.
 */
#include "watcher/scenes/runner/SceneRun.h"

#include "watcher/WatcherWorld.h"
#include "watcher/identity/prints/ProfileFile.h"
#include "watcher/scenes/runner/SceneActor.h"
#include "watcher/scenes/runner/script/ScenePrinter.h"

#include <QFile>
#include <QObject>

#include <algorithm>
#include <cmath>

namespace {

// A weekday morning, so the counts land on one day.
constexpr std::chrono::seconds sceneStart{1773136800};
// Prints of the user the profile holds when a scene says so: twice what it
// needs before it judges anyone.
constexpr int profilePrints = 12;

std::vector<ScreenInfo> screensOf(const SceneScript::Settings& settings)
{
    std::vector<ScreenInfo> screens;
    for (const SceneScript::Screen& s : settings.screens)
        screens.push_back(FakeScreens::make(s.id, s.frame, s.size, s.builtIn));
    return screens;
}

// A missing list stays missing instead of turning into an empty set, so the cover is told the two
// apart.
std::optional<Cover::IDs> idsOf(const std::optional<std::vector<uint32_t>>& screens)
{
    if (!screens)
        return std::nullopt;
    return Cover::IDs(screens->begin(), screens->end());
}

// Good for one run: `play` moves the record out at its end. The callbacks hold `this`, so the
// object must stay where it is while the world is alive.
class Player {
public:
    Player(const SceneScript& script, WatchSensitivity sensitivity, bool log)
        : script_(script), world_(screensOf(script.settings), script.settings.defaults), printer_(script.identities, script.file)
    {
        record_.sensitivity = sensitivity;
        record_.rules = WatchRules::forSensitivity(sensitivity);
        record_.duration = script.timeline.duration;
        for (const SceneScript::Actor& actor : script.actors)
            actors_.emplace_back(actor);
        emitted_.resize(actors_.size());
        // The -1 stands for no track yet, so an actor's first analysis does not report walking.
        moving_.resize(actors_.size(), {-1, 0.0});

        // Set before the watcher starts, because `addUpActivity` later asks for the days from this
        // same moment on.
        world_.clock.setWall(std::chrono::system_clock::time_point(sceneStart));
        if (script.settings.externalCamera)
            world_.cameraSystem.setDevices({cameras::webcam()});
        Prefs& prefs = world_.prefs;
        prefs.setWatchSensitivity(sensitivity);
        prefs.setWatchShowAgain(script.settings.showAgain);
        prefs.setWatchWink(script.settings.gestures);
        prefs.setWatchCameraScreen(script.settings.cameraScreen);
        prefs.setWatchLog(log);
        storeProfile();

        // The printer and the find step must be in place before `play` starts the watcher, which
        // will call them.
        world_.printer = &printer_;
        world_.find = [this](WatchState& state, const VideoFrame&, double now) { find(state, now); };
        QObject::connect(&world_.cover, &Cover::changed, [this] { coverChanged(); });
    }

    SceneRecord play()
    {
        world_.cover.start();
        prefs().setWatchOn(script_.settings.watchOn);
        Watcher& watcher = world_.start();
        // Notes the moments when `lastCaught` is set; a change that clears it is left out.
        QObject::connect(&watcher.state(), &WatcherState::lastCaughtChanged, [this] {
            if (world_.watcher->state().lastCaught())
                record_.caught.push_back(sceneTime());
        });
        if (script_.settings.testWindow)
            watcher.setTesting(true);
        // Start-up work is finished first, so that scene time 0 is a moment when the watcher is
        // ready.
        world_.settle();
        start_ = world_.clock.monotonic();

        const SceneScript::Timeline& timeline = script_.timeline;
        size_t nextAction = 0;
        // The addend saves a frame that rounding would lose: 0.29 s at 100 frames a second gives
        // 28.999999999999996, which must count as 29. The loop includes both ends, so 4 s at 10
        // frames a second makes 41 frames.
        const auto frames = size_t(std::floor(timeline.duration * timeline.fps + 1e-9));
        for (size_t k = 0; k <= frames; ++k) {
            const double due = double(k) / timeline.fps;
            // Actions due by this frame come first, each at its own time, so they must be sorted
            // by `at`. One that is later than the last frame is not played.
            while (nextAction < script_.actions.size() && script_.actions[nextAction].at <= due) {
                moveTo(script_.actions[nextAction].at);
                act(script_.actions[nextAction++]);
            }
            // Frames that come while the last analysis still runs are dropped.
            if (sceneTime() > due + 1e-9)
                continue;
            // With 10 frames a second and a cost of 0.15 s, analysing the frame at 0 s leaves the
            // clock at 0.15 s. The frame due at 0.1 s is dropped and the one at 0.2 s is the next
            // to run.
            moveTo(due);
            frame();
        }
        // Work still waiting must finish before the activity and the log are read, or its share
        // would be absent from the record.
        world_.settle();
        addUpActivity();
        readLog();
        return std::move(record_);
    }

private:
    Prefs& prefs() { return world_.prefs; }
    Watcher& watcher() { return *world_.watcher; }
    // Seconds since the camera started, to the nanosecond: the clock counts
    // from 1000 s, and its last bits must not move a keyframe.
    double sceneTime() const { return sceneTime(world_.clock.monotonic()); }
    double sceneTime(double monotonic) const { return std::round((monotonic - start_) * 1e9) / 1e9; }

    // Puts the user's prints into the face profile before the watcher loads it.
    void storeProfile()
    {
        std::vector<FeaturePrint> prints;
        for (size_t i = 0; i < script_.identities.size(); ++i)
            if (script_.identities[i].profile)
                for (int k = 0; k < profilePrints; ++k)
                    prints.push_back(printer_.profileOf(i, k));
        if (prints.empty())
            return;
        // Pointers are taken only once `prints` is full, since a growing vector may move its
        // elements.
        std::vector<const FeaturePrint*> pointers;
        for (const FeaturePrint& p : prints)
            pointers.push_back(&p);
        ProfileFile(world_.dir.file("data/peeklid/you2.prints")).save(printer_.revision(), pointers);
    }

    // Moves the clock and every queue's time on to scene time `t`.
    void moveTo(double t)
    {
        // Time does not go back: when an analysis has already carried the clock past `t`, nothing
        // moves and the action happens at the later time.
        const double step = t - sceneTime();
        if (step <= 0)
            return;
        world_.clock.advance(step);
        for (FakeQueue* queue : {&world_.eyesQueue, &world_.watchQueue, &world_.cameraQueue, &world_.mainQueue})
            queue->advance(step);
    }

    // Cover and preference actions take effect through direct calls, while the face menu's are
    // posted to the main queue. Those lambdas copy the point and run when the world settles below,
    // ahead of the sample.
    void act(const SceneScript::Action& action)
    {
        using K = SceneScript::ActionKind;
        switch (action.kind) {
        case K::blur: world_.cover.show(idsOf(action.screens)); break;
        case K::show: world_.cover.hide(idsOf(action.screens)); break;
        case K::watchOn: prefs().setWatchOn(true); break;
        case K::watchOff: prefs().setWatchOn(false); break;
        case K::openTest: watcher().setTesting(true); break;
        case K::closeTest: watcher().setTesting(false); break;
        // The camera-test window's face menu, as its clicks arrive.
        case K::ignore: world_.mainQueue.async([this, p = action.point] { watcher().toggleIgnore(p); }); break;
        case K::markYou: world_.mainQueue.async([this, p = action.point] { watcher().markYou(p); }); break;
        case K::markNotYou: world_.mainQueue.async([this, p = action.point] { watcher().markNotYou(p); }); break;
        case K::forgetFace: world_.mainQueue.async([this] { watcher().forgetFace(); }); break;
        }
        world_.settle();
        // What the action changed at once, before the next frame's analysis.
        analysed_ = false;
        // Taken as a sample without analysis, so it says nothing of the actors but does show the
        // watcher's new state.
        sample(world_.clock.monotonic());
    }

    // One camera frame, run through the queues in their order.
    void frame()
    {
        // Cleared for each frame; it becomes true again only if the watcher really calls `find`.
        analysed_ = false;
        // Read before the queues run, because `find` advances the clock. The sample must carry the
        // time of the frame, not that of the finished analysis.
        const double now = world_.clock.monotonic();
        world_.capture.sendFrame(frame_, now);
        // Work on one queue can post to another, so the rounds go on until one of them finds all
        // four empty. Adding the counts drains every queue in each round, where `||` would stop at
        // the first that had work.
        while (world_.eyesQueue.drain() + world_.watchQueue.drain() + world_.mainQueue.drain() +
                   world_.cameraQueue.drain() > 0) {
        }
        sample(now);
    }

    // The scene's find step: the actors in view at `now`, as measures.
    void find(WatchState& state, double now)
    {
        analysed_ = true;
        // `sample` compares this with the tracks' own times to pick out those touched by this
        // analysis.
        analysedAt_ = now;
        state.input.clear();
        std::vector<std::pair<QRectF, size_t>> faces;
        const double t = sceneTime(now);
        for (size_t i = 0; i < actors_.size(); ++i) {
            // Kept for `sample`, which finds an actor's track and face again by this box. It is
            // empty for an actor out of view.
            emitted_[i] = actors_[i].measure(t, state.focal.focal);
            if (!emitted_[i])
                continue;
            state.input.measures.push_back(*emitted_[i]);
            // The printer learns which identity belongs to which box. A measure of a body alone
            // has no face to print and is left out.
            if (!emitted_[i]->bodyOnly)
                faces.emplace_back(emitted_[i]->box, actors_[i].script().identity);
            if (const auto body = actors_[i].body(t))
                state.input.people.push_back(*body);
        }
        printer_.setFaces(std::move(faces));
        // The analysis takes its time here, so whatever it sets off is stamped later than the
        // frame: with a cost of 0.1 s, a blur from the frame at 2.0 s is recorded no earlier than
        // 2.1 s.
        world_.clock.advance(script_.timeline.cost);
    }

    // Facts of the whole watcher are read every time, those of the actors just after an analysis.
    void sample(double frameTime)
    {
        SceneRecord::Sample s;
        s.t = sceneTime(frameTime);
        s.analysed = analysed_;
        s.someoneLooking = watcher().state().someoneLooking();
        s.actors.resize(actors_.size());
        s.profile = watcher().state().youViews();
        s.seat = world_.defaults.hasStored(QStringLiteral("watchSeat"));
        s.ignored = prefs().watchIgnored();
        if (analysed_) {
            const WatchState& state = watcher().watchState();
            for (size_t i = 0; i < actors_.size(); ++i) {
                SceneRecord::ActorSample& a = s.actors[i];
                if (!emitted_[i])
                    continue;
                a.inView = true;
                const QRectF& box = emitted_[i]->box;
                // A track belongs to the actor when it has the box handed over and was seen in
                // this very analysis. The box alone is not enough, as an older track may have kept
                // the same one.
                for (const WatchTrack& track : state.tracking.tracks) {
                    if (track.box != box || track.lastSeen != analysedAt_)
                        continue;
                    a.tracked = true;
                    a.evidence = track.evidence;
                    a.looking = track.lookStreak > 0;
                    a.caught = track.lastAlert == analysedAt_;
                    // Walking adds the time step to the moving time; a new
                    // track's first analysis cannot tell.
                    auto& [movingId, moving] = moving_[i];
                    // Track 7 going from 0.4 s to 0.5 s of moving time is walking. If the actor is
                    // then held by track 8, the answer is no until a later analysis sees that
                    // track's time grow. Both remembered values must be replaced after this
                    // comparison, not before.
                    a.walking = movingId == track.id && track.movingTime > moving;
                    movingId = track.id;
                    moving = track.movingTime;
                    a.you = state.you.youID == track.id;
                    break;
                }
                // Shown faces are matched by box on their own, so an actor without a track can
                // still get a role and a label.
                for (const WatchFace& face : watcher().state().faces())
                    if (face.box == box) {
                        a.role = face.role;
                        a.label = face.label;
                    }
            }
        }
        record_.samples.push_back(std::move(s));
    }

    // Compares the blurred screens with those known before. One change can give two events: going
    // from {1} to {2} records a blur of 2 and a show of 1, both at the same time.
    void coverChanged()
    {
        const Cover::IDs now = world_.cover.blurred();
        Cover::IDs added, removed;
        std::set_difference(now.begin(), now.end(), blurred_.begin(), blurred_.end(), std::inserter(added, added.end()));
        std::set_difference(blurred_.begin(), blurred_.end(), now.begin(), now.end(),
                            std::inserter(removed, removed.end()));
        if (!added.empty())
            record_.events.push_back({sceneTime(), true, added});
        if (!removed.empty())
            record_.events.push_back({sceneTime(), false, removed});
        // Must come last, since both differences above need the old set.
        blurred_ = now;
    }

    // Adds all days since the start into a single one without a date, so a run that crosses
    // midnight still has one set of totals.
    void addUpActivity()
    {
        const auto from = std::chrono::system_clock::time_point(sceneStart);
        record_.activity = Activity::Day::fresh(QString());
        for (const Activity::Day& day : world_.activity.days(from, world_.clock.wall())) {
            Activity::Day same = day;
            same.date.clear();
            record_.activity.add(same);
        }
    }

    void readLog()
    {
        QFile file(world_.dir.file("state/peeklid/watch.log"));
        // Without a log file the record's log simply stays empty.
        if (file.open(QIODevice::ReadOnly))
            record_.log = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    // Held by reference, so the script must outlive the player.
    const SceneScript& script_;
    WatcherWorld world_;
    ScenePrinter printer_;
    std::vector<SceneActor> actors_;
    // What the last analysis was handed, per actor.
    std::vector<std::optional<WatchMeasure>> emitted_;
    // Per actor: the track last seen holding it and that track's moving time then.
    std::vector<std::pair<int64_t, double>> moving_;
    // The same plain picture serves every frame, because `find` takes the actors from the script
    // and does not look at it.
    FramePtr frame_ = VideoFrame::filled(SceneActor::pictureWidth, SceneActor::pictureHeight, 90);
    double start_ = 0;
    bool analysed_ = false;
    double analysedAt_ = 0;
    // The blurred set as of the last change, empty at the start.
    Cover::IDs blurred_;
    SceneRecord record_;
};

}  // namespace

namespace SceneRun {

// Each run gets its own player and world, so nothing carries over from one sensitivity to the
// next.
SceneRecord run(const SceneScript& script, WatchSensitivity sensitivity, bool log)
{
    return Player(script, sensitivity, log).play();
}

}  // namespace SceneRun
