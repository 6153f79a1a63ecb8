/*
 * Ties the Receiver menu, the current choice, the remembered settings and the reading thread
 * together on the window's thread. The constructor loads settings and picks the first choice;
 * menu_opens refills the menu, run_command turns a command into a request, and choose applies it,
 * saves the settings and, once attach has been called, hands the new source to the reader. Notes
 * go to standard error and collect in note_, which take_change shows ahead of the reader's status
 * until the next choice clears it.
 */
#include "receiver_session.h"

#include <chrono>
#include <iostream>

#include "platform/settings_store.h"
#include "platform/source_dialog.h"
#include "platform/status_bar.h"
#include "status_line.h"

namespace {

const char separator[] = " \xC2\xB7 ";  // a middle dot between blanks

}  // namespace

receiver_session::receiver_session(HMENU bar, UINT position, const receiver_choice& named,
                                   const std::string& searched)
    : menu_(bar, position), place_(user_settings_place()), searched_(searched)
{
    const starting_receiver start =
        choose_starting_receiver(named, load_settings(place_), list_serial_ports());
    choice_ = start.choice;
    remembered_ = start.remembered;
    tell(start.note);
    // Saved at start only when the recent list changed; a failed save becomes another note.
    if (start.remembered_changed)
        tell(save_settings(place_, remembered_));
}

void receiver_session::menu_opens(HMENU popup)
{
    // A fresh port list each opening keeps command ids matching the items as last shown, which
    // request_of relies on.
    if (menu_.is_mine(popup))
        menu_.rebuild(choice_, list_serial_ports(), remembered_.recent);
}

bool receiver_session::run_command(HWND window, UINT command)
{
    const receiver_request request = menu_.request_of(command);
    if (request.kind == receiver_request::nothing)
        return false;
    if (request.kind != receiver_request::ask_for_source) {
        choose(request);
        return true;
    }
    // The dialog starts from the current port; if it is cancelled the choice stays as it is.
    std::string name = choice_.port;
    if (ask_for_source_name(window, chosen_source_problem, name)) {
        receiver_request typed;
        typed.kind = receiver_request::read_port;
        typed.port = name;
        choose(typed);
    }
    return true;
}

void receiver_session::choose(const receiver_request& request)
{
    if (request.kind == receiver_request::set_speed)
        choose_speed(choice_, remembered_, request.baud);
    else
        choose_port(choice_, remembered_, request.port);
    // What the user was told before is about the choice just replaced.
    note_.clear();
    tell(save_settings(place_, remembered_));
    // Before attach the choice is still changed and saved but no reader is told.
    if (reader_)
        reader_->read_from(source());
}

void receiver_session::tell(const std::string& note)
{
    if (note.empty())
        return;
    std::cerr << "fixwatch: " << note << std::endl;
    // Notes accumulate, joined by the separator, until choose clears them.
    note_ = note_.empty() ? note : note_ + separator + note;
}

void receiver_session::take_change(gps_device& shown)
{
    // Nothing is shown until attach has given a reader and a status bar.
    if (!reader_)
        return;
    reader_->latest(shown);
    const std::string reader_says = status_text(shown, std::chrono::steady_clock::now());
    show_status(status_bar_, note_.empty() ? reader_says : note_ + separator + reader_says);
}
