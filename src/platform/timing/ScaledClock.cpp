/*
 * Scales a source clock's seconds from construction onwards; the source is held by reference and
 * must outlive this clock.
 */
#include "platform/timing/ScaledClock.h"

ScaledClock::ScaledClock(const Clock& source, double rate)
    : source_(source), rate_(rate), start_(source.monotonic())
{
}

// With start 100 and rate 0.5, a source reading of 110 gives 105.
double ScaledClock::monotonic() const { return start_ + (source_.monotonic() - start_) * rate_; }

std::chrono::system_clock::time_point ScaledClock::wall() const { return source_.wall(); }

double ScaledClock::rateFrom(const QString& text)
{
    bool ok = false;
    const double rate = text.toDouble(&ok);
    return ok && rate > 0 && rate <= 1 ? rate : 1;
}
