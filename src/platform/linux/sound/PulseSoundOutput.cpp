/*
 * Answers questions about sinks, and changes them, by turning the PulseAudio library's callbacks
 * into blocking calls. A public call fills a Request and hands it to run(), which waits for the
 * connection in ready(), starts the operation under the loop lock and sleeps until a callback on
 * the loop's thread calls finish(). Two locks are in play: the loop lock guards the library's
 * objects, the mutex guards the connection state and the answers, and where both are needed the
 * loop lock comes first. A lost or silent connection goes through dropLocked(), which fails the
 * waiting callers and arms the timer that connects again.
 */
#include "platform/linux/sound/PulseSoundOutput.h"

#include "platform/timing/Queue.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace {
// How long to wait before connecting again after the server went away.
constexpr pa_usec_t kRetryDelay = 2 * PA_USEC_PER_SEC;

// One question to the server; filled in by the library's thread.
struct Request {
    // Set by the caller: where the answer is announced.
    std::mutex* mutex = nullptr;
    std::condition_variable* wake = nullptr;
    // Written under the mutex after the fields below are filled in, so a caller that sees it set
    // there also sees the whole answer.
    bool done = false;
    bool ok = false;
    std::string name;
    bool mute = false;
    pa_cvolume volume{};
};
}

struct PulseSoundOutput::Impl {
    Impl(Queue& queue, std::chrono::milliseconds wait) : queue(queue), wait(wait) {}

    // Held by reference, so it has to outlive this object.
    Queue& queue;
    // Bounds each wait by itself: run() has one for the connection and one for the answer.
    const std::chrono::milliseconds wait;

    // Touched only with the loop lock held (or on the loop's thread, which holds it).
    pa_threaded_mainloop* loop = nullptr;
    pa_mainloop_api* api = nullptr;
    pa_context* context = nullptr;
    // Made once and then armed and disarmed; null tells scheduleRetryLocked() that no more
    // attempts are wanted.
    pa_time_event* retry = nullptr;
    // The default announced last on this connection, kept so that server events which leave it as
    // it was stay silent.
    std::string lastDefault;

    // Wakes callers waiting for an answer or for the connection.
    std::mutex mutex;
    std::condition_variable wake;
    // A copy of the context's state under the mutex, so callers can wait on it without holding up
    // the loop.
    pa_context_state_t state = PA_CONTEXT_UNCONNECTED;

    // The output itself; jobs posted from the loop's thread hold it weakly.
    std::shared_ptr<PulseSoundOutput*> owner;

    // Functions ending in Locked expect the loop lock to be held already; onRetry() calls them
    // without taking it because callbacks run with it held.
    void connectLocked();
    void releaseLocked();
    void dropLocked();
    void scheduleRetryLocked();
    void setState(pa_context_state_t s);
    void announce();
    bool ready();
    bool run(Request& request, const std::function<pa_operation*(pa_context*, Request*)>& start);
    static void finish(void* userdata, bool ok);

    std::optional<Request> sink(const QString& device);

    // Library callbacks, on the loop's thread. The Impl is their userdata.
    static void onState(pa_context* c, void* userdata);
    static void onEvent(pa_context* c, pa_subscription_event_type_t type, uint32_t index, void* userdata);
    static void onDefault(pa_context* c, const pa_server_info* info, void* userdata);
    static void onRetry(pa_mainloop_api* api, pa_time_event* event, const struct timeval* tv, void* userdata);
    // Request callbacks; the Request is their userdata.
    static void onServerInfo(pa_context* c, const pa_server_info* info, void* userdata);
    static void onSinkInfo(pa_context* c, const pa_sink_info* info, int eol, void* userdata);
    static void onSuccess(pa_context* c, int success, void* userdata);
};

PulseSoundOutput::PulseSoundOutput(Queue& mainQueue, std::chrono::milliseconds wait)
    : d_(std::make_unique<Impl>(mainQueue, wait))
{
    // A job that locks this keeps the pointer, not the output, so the output must not be destroyed
    // while such a job is running.
    d_->owner = std::make_shared<PulseSoundOutput*>(this);
    d_->loop = pa_threaded_mainloop_new();
    // With a null loop, ready() returns false, so every question and every write fails at once.
    if (!d_->loop)
        return;
    d_->api = pa_threaded_mainloop_get_api(d_->loop);
    pa_threaded_mainloop_lock(d_->loop);
    // Made disarmed (no time given), and before connecting, because a failed connectLocked() needs
    // it to plan the next attempt.
    d_->retry = d_->api->time_new(d_->api, nullptr, &Impl::onRetry, d_.get());
    d_->connectLocked();
    pa_threaded_mainloop_unlock(d_->loop);
    // Without a running thread the state would never settle and each caller would sit out its full
    // wait; dropping the context sets it to failed, so they return at once.
    if (pa_threaded_mainloop_start(d_->loop) < 0) {
        pa_threaded_mainloop_lock(d_->loop);
        d_->dropLocked();
        pa_threaded_mainloop_unlock(d_->loop);
    }
}

PulseSoundOutput::~PulseSoundOutput()
{
    if (!d_->loop)
        return;
    pa_threaded_mainloop_lock(d_->loop);
    if (d_->retry)
        d_->api->time_free(d_->retry);
    // Cleared before dropLocked(), which would otherwise arm the timer just freed.
    d_->retry = nullptr;
    d_->dropLocked();
    pa_threaded_mainloop_unlock(d_->loop);
    // Stopping joins the loop's thread, which needs the loop lock to finish, so the lock must be
    // released first.
    pa_threaded_mainloop_stop(d_->loop);
    pa_threaded_mainloop_free(d_->loop);
}

void PulseSoundOutput::Impl::connectLocked()
{
    context = pa_context_new(api, "Peeklid");
    if (!context) {
        scheduleRetryLocked();
        return;
    }
    // Registered before connecting, so no state change on the way to ready is missed.
    pa_context_set_state_callback(context, &Impl::onState, this);
    // A desktop tool never starts a sound server of its own.
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        dropLocked();
}

void PulseSoundOutput::Impl::releaseLocked()
{
    if (!context)
        return;
    // Disconnecting changes the state as well; with the callbacks gone, that change does not come
    // back as a lost connection and arm another retry.
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_set_subscribe_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
    context = nullptr;
}

void PulseSoundOutput::Impl::dropLocked()
{
    releaseLocked();
    // Wakes callers in ready() and run(), whose conditions both end on a failed state.
    setState(PA_CONTEXT_FAILED);
    scheduleRetryLocked();
}

void PulseSoundOutput::Impl::scheduleRetryLocked()
{
    if (!retry)
        return;
    struct timeval when {};
    pa_gettimeofday(&when);
    pa_timeval_add(&when, kRetryDelay);
    // Restarting moves the one deadline instead of adding a second: two failures a second apart
    // lead to one attempt, two seconds after the later one.
    api->time_restart(retry, &when);
}

void PulseSoundOutput::Impl::setState(pa_context_state_t s)
{
    {
        std::lock_guard lock(mutex);
        state = s;
    }
    wake.notify_all();
}

void PulseSoundOutput::Impl::announce()
{
    // Emitted from the queue, not here: a listener that asked for the default device on the loop's
    // thread would wait for an answer which that same thread has to deliver.
    queue.async([weak = std::weak_ptr(owner)] {
        if (auto output = weak.lock())
            emit (*output)->defaultDeviceChanged();
    });
}

void PulseSoundOutput::Impl::onState(pa_context* c, void* userdata)
{
    auto* self = static_cast<Impl*>(userdata);
    // A context that has been replaced no longer speaks for the connection.
    if (c != self->context)
        return;
    const pa_context_state_t s = pa_context_get_state(c);
    self->setState(s);
    if (s == PA_CONTEXT_READY) {
        pa_context_set_subscribe_callback(c, &Impl::onEvent, self);
        // The library keeps its own reference until the operation ends, so ours can go at once;
        // this holds for the query below too.
        if (auto* op = pa_context_subscribe(c, PA_SUBSCRIPTION_MASK_SERVER, nullptr, nullptr))
            pa_operation_unref(op);
        // A new connection may mean a new server with another default.
        self->lastDefault.clear();
        if (auto* op = pa_context_get_server_info(c, &Impl::onDefault, self))
            pa_operation_unref(op);
    } else if (!PA_CONTEXT_IS_GOOD(s)) {
        // The context is dropped and replaced by the retry, outside its own callback.
        self->scheduleRetryLocked();
    }
}

void PulseSoundOutput::Impl::onEvent(pa_context* c, pa_subscription_event_type_t type, uint32_t, void* userdata)
{
    // The type also carries the kind of change in other bits, so the facility is masked out before
    // comparing.
    if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SERVER)
        return;
    if (auto* op = pa_context_get_server_info(c, &Impl::onDefault, userdata))
        pa_operation_unref(op);
}

void PulseSoundOutput::Impl::onDefault(pa_context* c, const pa_server_info* info, void* userdata)
{
    auto* self = static_cast<Impl*>(userdata);
    if (c != self->context || !info)
        return;
    const std::string name = info->default_sink_name ? info->default_sink_name : "";
    // Server events come for other changes as well. An empty name is not remembered: if the
    // default goes from A to none and back to A, nothing is announced.
    if (name.empty() || name == self->lastDefault)
        return;
    self->lastDefault = name;
    self->announce();
}

void PulseSoundOutput::Impl::onRetry(pa_mainloop_api* api, pa_time_event* event, const struct timeval*,
                                     void* userdata)
{
    auto* self = static_cast<Impl*>(userdata);
    // Disarms the timer, so each arming gives one attempt.
    api->time_restart(event, nullptr);
    // Good includes a connection still being set up, which is left to finish.
    if (self->context && PA_CONTEXT_IS_GOOD(pa_context_get_state(self->context)))
        return;
    self->releaseLocked();
    self->connectLocked();
}

bool PulseSoundOutput::Impl::ready()
{
    if (!loop)
        return false;
    std::unique_lock lock(mutex);
    // Returns at once when the connection is ready or has failed; the time is spent only while it
    // is being set up.
    const bool settled = wake.wait_for(lock, wait, [this] { return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state); });
    bool isReady = state == PA_CONTEXT_READY;
    // Released before the loop lock is taken: onState() takes the mutex while the loop lock is
    // held, and the opposite order here could deadlock.
    lock.unlock();
    if (!settled) {
        // The server accepted the connection but does not answer: stop waiting for it.
        pa_threaded_mainloop_lock(loop);
        // The connection may have become ready between the timeout and this lock, so it is judged
        // again before being dropped.
        isReady = context && pa_context_get_state(context) == PA_CONTEXT_READY;
        if (!isReady)
            dropLocked();
        pa_threaded_mainloop_unlock(loop);
    }
    return isReady;
}

void PulseSoundOutput::Impl::finish(void* userdata, bool ok)
{
    auto* request = static_cast<Request*>(userdata);
    {
        std::lock_guard lock(*request->mutex);
        request->ok = ok;
        request->done = true;
    }
    // Reached after the mutex is released, yet the request still exists: run() must get the loop
    // lock before it returns, and this callback holds it.
    request->wake->notify_all();
}

bool PulseSoundOutput::Impl::run(Request& request, const std::function<pa_operation*(pa_context*, Request*)>& start)
{
    if (!ready())
        return false;
    request.mutex = &mutex;
    request.wake = &wake;
    pa_threaded_mainloop_lock(loop);
    // The connection can go away between ready() and this lock, so it is checked again before the
    // operation starts.
    pa_operation* op = context && pa_context_get_state(context) == PA_CONTEXT_READY ? start(context, &request) : nullptr;
    pa_threaded_mainloop_unlock(loop);
    if (!op)
        return false;

    bool answered;
    {
        std::unique_lock lock(mutex);
        // Also ends when the connection is lost, since no answer will come then.
        wake.wait_for(lock, wait, [&] { return request.done || state != PA_CONTEXT_READY; });
    }
    pa_threaded_mainloop_lock(loop);
    {
        std::lock_guard lock(mutex);
        answered = request.done;
    }
    if (!answered) {
        // With the loop locked the answer can no longer arrive: cancel it, so the
        // request may go, and give up on a server that does not answer.
        pa_operation_cancel(op);
        dropLocked();
    }
    pa_operation_unref(op);
    pa_threaded_mainloop_unlock(loop);
    // Read without the mutex: the operation has finished or been cancelled, so nobody writes to
    // the request now.
    return request.done && request.ok;
}

void PulseSoundOutput::Impl::onServerInfo(pa_context*, const pa_server_info* info, void* userdata)
{
    auto* request = static_cast<Request*>(userdata);
    if (info && info->default_sink_name)
        request->name = info->default_sink_name;
    finish(userdata, info && info->default_sink_name && *info->default_sink_name);
}

// Called once with the sink's data and once more to end the list, or with a negative eol on error;
// the request is finished on that last call, not on the data.
void PulseSoundOutput::Impl::onSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* userdata)
{
    auto* request = static_cast<Request*>(userdata);
    if (info) {
        request->name = info->name ? info->name : "";
        request->mute = info->mute != 0;
        // Copied, because the library's structure is valid only during the callback.
        request->volume = info->volume;
        return;
    }
    finish(userdata, eol > 0 && !request->name.empty());
}

void PulseSoundOutput::Impl::onSuccess(pa_context*, int success, void* userdata) { finish(userdata, success != 0); }

std::optional<Request> PulseSoundOutput::Impl::sink(const QString& device)
{
    Request request;
    // Must live until run() has called the lambda, which passes on its bare pointer.
    const QByteArray name = device.toUtf8();
    if (!run(request, [&](pa_context* c, Request* r) {
            return pa_context_get_sink_info_by_name(c, name.constData(), &Impl::onSinkInfo, r);
        }))
        return std::nullopt;
    return request;
}

std::optional<QString> PulseSoundOutput::defaultDevice()
{
    Request request;
    if (!d_->run(request, [](pa_context* c, Request* r) { return pa_context_get_server_info(c, &Impl::onServerInfo, r); }))
        return std::nullopt;
    return QString::fromStdString(request.name);
}

std::optional<bool> PulseSoundOutput::settable(const QString& device, Control, uint32_t element)
{
    // Both controls belong to the sink as a whole; the server changes either.
    if (element != 0 || !d_->sink(device))
        return std::nullopt;
    return true;
}

std::optional<float> PulseSoundOutput::read(const QString& device, Control control, uint32_t element)
{
    if (element != 0)
        return std::nullopt;
    const auto sink = d_->sink(device);
    if (!sink)
        return std::nullopt;
    if (control == Control::mute)
        return sink->mute ? 1.0f : 0.0f;
    // The loudest channel against the normal level: channels at 65536 and 32768 read as 1.0, and a
    // sink amplified to 98304 reads as 1.5.
    return float(pa_cvolume_max(&sink->volume)) / float(PA_VOLUME_NORM);
}

bool PulseSoundOutput::write(const QString& device, Control control, uint32_t element, float value)
{
    // A NaN would pass through the clamp below unchanged and have no meaningful rounding.
    if (element != 0 || !std::isfinite(value))
        return false;
    const QByteArray name = device.toUtf8();
    Request request;
    if (control == Control::mute) {
        const int on = value >= 0.5f ? 1 : 0;
        return d_->run(request, [&](pa_context* c, Request* r) {
            return pa_context_set_sink_mute_by_name(c, name.constData(), on, &Impl::onSuccess, r);
        });
    }
    // The present volume supplies the channel count and the balance that the new one keeps.
    auto sink = d_->sink(device);
    if (!sink || !pa_cvolume_valid(&sink->volume))
        return false;
    const double scaled = std::clamp(double(value), 0.0, double(PA_VOLUME_MAX) / PA_VOLUME_NORM) * PA_VOLUME_NORM;
    const auto target = pa_volume_t(std::lround(scaled));
    pa_cvolume volume = sink->volume;
    // Scaling sets the loudest channel to the target and the rest in proportion: (65536, 32768)
    // written as 0.5 becomes (32768, 16384). Channels that are all at zero have no proportion, so
    // they are set alike.
    if (pa_cvolume_max(&volume) > 0)
        pa_cvolume_scale(&volume, target);
    else
        pa_cvolume_set(&volume, volume.channels, target);
    return d_->run(request, [&](pa_context* c, Request* r) {
        return pa_context_set_sink_volume_by_name(c, name.constData(), &volume, &Impl::onSuccess, r);
    });
}

