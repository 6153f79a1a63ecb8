// The dashboard: owns the receiver and the texture registry and draws one
// complete frame from the receiver's fields.
#pragma once

#include "gps.h"
#include "textures.h"

class gui {
public:
    textures tex;
    gps_device* gps;

    gui();
    gui(const gui&) = delete;
    gui& operator=(const gui&) = delete;
    void draw();
};
