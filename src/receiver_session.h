// The receiver chosen in the window: the "&Receiver" menu, the choice it
// shows, what is remembered of it, and the reader that is told of a new
// choice. Made by the entry point, used by the window procedure.
//
// Threads: the window's thread owns it and alone calls it.
#pragma once

#include <string>

#include "receiver_choice.h"
#include "receiver_menu.h"
#include "receiver_thread.h"

class receiver_session {
public:
    // Inserts the menu into the bar at `position` and works out what to
    // read first: `named` on the command line, else what is remembered, else
    // the search, which starts from `searched`. A damaged settings file or a
    // port that is gone is said on standard error here.
    receiver_session(HMENU bar, UINT position, const receiver_choice& named,
                     const std::string& searched);
    receiver_session(const receiver_session&) = delete;
    receiver_session& operator=(const receiver_session&) = delete;

    // What the reader is to read.
    gps_source source() const { return source_of(choice_, searched_); }

    // The reader told of each new choice, and the status bar that says what
    // it reads; none until this is called.
    void attach(receiver_thread& reader, HWND status_bar)
    {
        reader_ = &reader;
        status_bar_ = status_bar;
    }

    // Takes what the reader last handed over into `shown` and says it in the
    // status bar, after anything that the user has yet to be told.
    void take_change(gps_device& shown);

    // WM_INITMENUPOPUP: the menu is filled again when it is the one opening.
    void menu_opens(HMENU popup);

    // WM_COMMAND: true when the id was the menu's, which is then done: the
    // choice changes, is remembered and read at once.
    bool run_command(HWND window, UINT command);

    // The About box's line on the source and speed in use.
    std::string in_use(const gps_device& latest) const { return source_in_use(choice_, latest); }

private:
    void choose(const receiver_request& request);
    void tell(const std::string& note);

    receiver_menu menu_;
    std::string place_;
    std::string searched_;
    receiver_choice choice_;
    settings remembered_;
    std::string note_;
    receiver_thread* reader_ = nullptr;
    HWND status_bar_ = nullptr;
};
