#include "receiver_thread.h"

#include <utility>

namespace {

using clock_type = std::chrono::steady_clock;

// Updates that end at once (no port to open, a network source waiting to
// try again) are started no more often than this: a receiver plugged in is
// still found within half a second, and the thread sleeps in between.
const std::chrono::milliseconds shortest_update_period(500);

}  // namespace

receiver_thread::receiver_thread(const gps_source& source, std::function<void()> on_change)
    : receiver_(source), on_change_(std::move(on_change)), latest_(source)
{
    receiver_.connected = false;
    receiver_.derive();
    latest_ = receiver_;
    thread_ = std::thread(&receiver_thread::run, this);
}

receiver_thread::~receiver_thread()
{
    stop();
}

void receiver_thread::latest(gps_device& fix)
{
    std::lock_guard<std::mutex> hold(mutex_);
    fix = latest_;
    change_waiting_ = false;
}

void receiver_thread::read_from(const gps_source& chosen)
{
    // The stop request is made under the lock, so that the reader, which
    // withdraws it under the lock when it takes the source, cannot take a
    // source and then see the request meant for it.
    std::lock_guard<std::mutex> hold(mutex_);
    chosen_ = chosen;
    source_chosen_ = true;
    receiver_.stop();
    stop_requested_.notify_all();
}

void receiver_thread::stop()
{
    {
        std::lock_guard<std::mutex> hold(mutex_);
        stopping_ = true;
    }
    receiver_.stop();
    stop_requested_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void receiver_thread::run()
{
    for (;;) {
        const clock_type::time_point started = clock_type::now();
        receiver_.gps_update();
        if (publish_if_changed())
            on_change_();
        pause_after(started);
        std::lock_guard<std::mutex> hold(mutex_);
        if (stopping_)
            return;
        take_chosen_source();
    }
}

// Called with the lock held, between two updates.
void receiver_thread::take_chosen_source()
{
    if (!source_chosen_)
        return;
    source_chosen_ = false;
    receiver_.read_from(chosen_);
    receiver_.link.stop_requested = false;
    receiver_.connected = false;
    receiver_.derive();
    // The window is told of the new source even before it says anything.
    latest_ = receiver_;
    shown_connected_ = false;
    shown_label_.clear();
    shown_state_.clear();
}

// An update that decoded nothing and ended early is followed by a pause, so
// that a source with nothing to read does not keep a core busy.
void receiver_thread::pause_after(clock_type::time_point update_started)
{
    if (receiver_.decoded)
        return;
    std::unique_lock<std::mutex> hold(mutex_);
    stop_requested_.wait_until(hold, update_started + shortest_update_period,
                               [this] { return stopping_ || source_chosen_; });
}

// True when the window should be told: a sentence was decoded, or the link
// or its state in words changed, and no earlier change is still waiting.
bool receiver_thread::publish_if_changed()
{
    const bool changed = receiver_.decoded || receiver_.connected != shown_connected_ ||
                         receiver_.source_label != shown_label_ ||
                         receiver_.source_state != shown_state_;
    if (!changed)
        return false;
    shown_connected_ = receiver_.connected;
    shown_label_ = receiver_.source_label;
    shown_state_ = receiver_.source_state;
    std::lock_guard<std::mutex> hold(mutex_);
    latest_ = receiver_;
    const bool tell = !change_waiting_;
    change_waiting_ = true;
    return tell;
}
