/*
 * Keeps one record under a mutex for two kinds of writer and a reader that copies it whole. The
 * two writers fill separate fields, so a finished analysis cannot undo new settings, nor settings
 * the last analysis.
 */
#include "watcher/EyeShareSlot.h"

#include "watcher/setup/LogFile.h"

void EyeShareSlot::copyTo(EyeShare& into) const
{
    std::lock_guard guard(lock_);
    into = shared_;
}

void EyeShareSlot::writePass(const EyeShare& values)
{
    std::lock_guard guard(lock_);
    shared_.youBox = values.youBox;
    shared_.youTime = values.youTime;
    shared_.pose = values.pose;
    shared_.seated = values.seated;
    shared_.turning = values.turning;
    shared_.interval = values.interval;
    shared_.face = values.face;
    shared_.body = values.body;
    shared_.others = values.others;
    shared_.bodies = values.bodies;
    shared_.bodiesTime = values.bodiesTime;
}

void EyeShareSlot::writeSettings(bool gestures, std::shared_ptr<LogFile> log)
{
    std::lock_guard guard(lock_);
    shared_.gestures = gestures;
    shared_.log = std::move(log);
}
