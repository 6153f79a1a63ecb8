// The GL state the dashboard is drawn in, set once after its context is made
// current: by the program's window and by every off-screen context alike.
#pragma once

// Transparent black clear colour, no depth test, alpha blending, 2D
// texturing, and screen space as an orthographic projection with an identity
// model-view pushed once.
void set_fixed_gl_state();
