// The GPS daemon's side of its client protocol that Fixwatch needs: asking
// for the NMEA sentences it passes through from its receivers, and telling
// them from its own reports.
#pragma once

#include <string>

// The request that starts the daemon's stream of sentences, from `device`
// only when that is not empty.
std::string watch_request(const std::string& device);

// The daemon's own reports are JSON objects, one a line.
bool is_daemon_report(const std::string& line);

// The daemon's answer to a watch request that it took.
bool is_watch_answer(const std::string& line);

// The message of a report of the class ERROR (the daemon knows no such
// device, say); "" for any other line.
std::string daemon_error(const std::string& line);
