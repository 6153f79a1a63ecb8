/*
 * The caption and prompt that both platforms' source dialogs show, kept in one place.
 */
#include "platform/source_dialog.h"

const char source_dialog_title[] = "Other source";
const char source_dialog_prompt[] =
    "A port, such as COM12 or /dev/ttyUSB1, or a network source,\n"
    "such as tcp://192.168.1.5:10110, udp://:10110 or gpsd://pi.local:";
