// The application shell: the entry point WinMain, the window procedure and
// the GL context of the one window.
#pragma once

#include <string>

#include "gui.h"
#include "menu.h"
#include "platform/window_api.h"

extern menu m;
extern gui* g;

LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void EnableOpenGL(HWND hwnd, HDC* hDC, HGLRC* hRC);
void DisableOpenGL(HWND hwnd, HDC hDC, HGLRC hRC);

// The About box's text: twelve lines, each ending in a line feed.
std::string about_text();
