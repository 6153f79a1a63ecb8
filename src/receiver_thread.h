// The receiver read on a thread of its own, so that the window never waits
// for it. The thread runs the receiver's updates one after the other, as the
// window's loop once did, and after each update that changed what the window
// shows it keeps a copy of the receiver's fields and calls `on_change`.
//
// Threads: the reading thread owns the receiver it updates from start to
// stop. The thread that makes this object (the window's) owns the object,
// and alone calls latest(), read_from() and stop(). The copy handed over,
// the source chosen and the request to stop are guarded by one mutex. `on_change` runs on the
// reading thread: it should only post a message.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "gps.h"

class receiver_thread {
public:
    receiver_thread(const gps_source& source, std::function<void()> on_change);
    ~receiver_thread();
    receiver_thread(const receiver_thread&) = delete;
    receiver_thread& operator=(const receiver_thread&) = delete;

    // Copies the receiver's fields, as the last update left them, into
    // `fix`; before the first update, a receiver that is not connected.
    void latest(gps_device& fix);

    // Tells the reader to read `chosen` instead and returns at once: the
    // update under way gives up within one read of the port, the old source
    // is closed and the new one opened on the reading thread, and the fix,
    // satellites and figures start again.
    void read_from(const gps_source& chosen);

    // Tells the reader to stop and waits for it: the update under way gives
    // up within one read of the port. Idempotent.
    void stop();

private:
    void run();
    void pause_after(std::chrono::steady_clock::time_point update_started);
    bool publish_if_changed();
    void take_chosen_source();

    gps_device receiver_;
    std::function<void()> on_change_;

    std::mutex mutex_;
    std::condition_variable stop_requested_;
    bool stopping_ = false;
    // A source chosen by the window and not yet taken by the reader.
    bool source_chosen_ = false;
    gps_source chosen_;
    gps_device latest_;
    // A change is waiting for latest(): one call of on_change covers any
    // number of updates until then.
    bool change_waiting_ = false;

    // What the window last got, as the reading thread remembers it.
    bool shown_connected_ = false;
    std::string shown_label_;
    std::string shown_state_;

    std::thread thread_;
};
