// The Win32 window, menu, message, GDI and WGL calls the application shell
// makes, and OpenGL 1.1. On Windows they come from the system; elsewhere
// window_fltk.cpp provides them on top of FLTK and Mesa.
#pragma once

#ifdef _WIN32
#include <GL/gl.h>
#include <windows.h>
#else
#include <GL/gl.h>
#include <cstdint>

#include "platform/win32_types.h"

// Handles are pointers to the layer's own records; a device context is a
// type of its own, as on Windows, so that a window cannot stand in for one.

#define WINAPI
#define CALLBACK

typedef unsigned int UINT;
typedef long LONG;
typedef char* LPSTR;
typedef std::uintptr_t WPARAM;
typedef std::intptr_t LPARAM;
typedef std::intptr_t LRESULT;
typedef std::uintptr_t UINT_PTR;

struct shell_window;
struct menu_node;
typedef shell_window* HWND;
typedef menu_node* HMENU;
typedef struct device_context* HDC;
typedef struct gl_context* HGLRC;
typedef struct instance* HINSTANCE;
typedef struct icon* HICON;
typedef struct cursor* HCURSOR;
typedef struct brush* HBRUSH;
typedef void* HGDIOBJ;

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct POINT {
    LONG x;
    LONG y;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

struct PIXELFORMATDESCRIPTOR {
    WORD nSize;
    WORD nVersion;
    DWORD dwFlags;
    BYTE iPixelType;
    BYTE cColorBits;
    BYTE cRedBits;
    BYTE cRedShift;
    BYTE cGreenBits;
    BYTE cGreenShift;
    BYTE cBlueBits;
    BYTE cBlueShift;
    BYTE cAlphaBits;
    BYTE cAlphaShift;
    BYTE cAccumBits;
    BYTE cAccumRedBits;
    BYTE cAccumGreenBits;
    BYTE cAccumBlueBits;
    BYTE cAccumAlphaBits;
    BYTE cDepthBits;
    BYTE cStencilBits;
    BYTE cAuxBuffers;
    BYTE iLayerType;
    BYTE bReserved;
    DWORD dwLayerMask;
    DWORD dwVisibleMask;
    DWORD dwDamageMask;
};

#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_KEYDOWN 0x0100
#define WM_COMMAND 0x0111
#define WM_INITMENUPOPUP 0x0117
#define WM_APP 0x8000
#define INFINITE 0xFFFFFFFFu

#define VK_TAB 0x09
#define VK_ESCAPE 0x1B
#define PM_REMOVE 0x0001
#define QS_ALLINPUT 0x04FFu
#define CS_OWNDC 0x0020
#define WS_POPUPWINDOW 0x80880000u
#define WS_DLGFRAME 0x00400000u
#define WS_VISIBLE 0x10000000u
#define WS_CLIPCHILDREN 0x02000000u
#define MF_STRING 0x0000u
#define MF_CHECKED 0x0008u
#define MF_POPUP 0x0010u
#define MF_BYPOSITION 0x0400u
#define MF_SEPARATOR 0x0800u
#define MB_ICONERROR 0x0010u
#define MB_ICONINFORMATION 0x0040u
#define IDOK 1
#define SW_SHOWDEFAULT 10
#define IMAGE_ICON 1
#define LR_LOADFROMFILE 0x0010u
#define BLACK_BRUSH 4
#define PFD_DRAW_TO_WINDOW 0x0004u
#define PFD_SUPPORT_OPENGL 0x0020u
#define PFD_DOUBLEBUFFER 0x0001u
#define PFD_TYPE_RGBA 0
#define PFD_MAIN_PLANE 0

#define MAKEINTRESOURCEA(id)                                                                       \
    (reinterpret_cast<LPCSTR>(static_cast<UINT_PTR>(static_cast<WORD>(id))))
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define LOWORD(value) (static_cast<WORD>(static_cast<UINT_PTR>(value) & 0xffff))

WORD RegisterClassA(const WNDCLASSA* window_class);
HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu_bar, HINSTANCE instance,
                     LPVOID param);
BOOL DestroyWindow(HWND window);
BOOL PeekMessageA(MSG* msg, HWND window, UINT first, UINT last, UINT remove);
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all,
                                DWORD milliseconds, DWORD wake_mask);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
void PostQuitMessage(int exit_code);
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int width, int height, UINT flags);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
HGDIOBJ GetStockObject(int object);
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* request);
BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* request);
BOOL SwapBuffers(HDC dc);
HGLRC wglCreateContext(HDC dc);
BOOL wglMakeCurrent(HDC dc, HGLRC context);
BOOL wglDeleteContext(HGLRC context);
HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id_or_popup, LPCSTR text);
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_popup, LPCSTR text);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL ShowWindow(HWND window, int show);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuStringA(HMENU menu, UINT item, LPSTR text, int size, UINT flags);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show);
#endif
